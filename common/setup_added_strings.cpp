/*
 * Supplies setup messages that a string table may lack. Each sz pointer starts at its built-in
 * English text, and SetupAddedStrings ties the pointer to its lookup name and that same text.
 * LoadSetupAddedStrings walks the array and points each variable at the table's text or back at
 * the English one.
 */
#include "setup_added_strings.h"

#include "string_file.h"

namespace {

char kLogDiskFull[] =
    "Setup could not write its uninstall log: the disk of the destination folder is full. Free some space on "
    "it or choose another folder.";
char kLogFolderError[] =
    "Setup could not create its uninstall log: the destination folder cannot be written. Choose another "
    "folder.";
char kFolderHasFiles[] =
    "The destination folder already holds files. Files there may be replaced by the game's own. Choose OK to "
    "install into it anyway, or Back to choose another folder.";

char kMediumUnreadable[] =
    "A file of the game could not be read from the installation disc, so the game has not been installed. "
    "Insert the disc again and run setup again.";
char kCannotWrite[] =
    "A file or folder of the game could not be written to the destination folder, so the game has not been "
    "installed. Make room or choose another folder, and run setup again.";
// Serves as a format with the path as its argument, so a table's own version must keep to a single
// %s as well.
char kFileInTheWay[] =
    "The file %s stands where the game puts a folder. It has been kept, and the game has not been installed: "
    "move the file away and run setup again.";
char kFolderInTheWay[] =
    "The folder %s stands where the game puts a file. It has been kept, and the game has not been installed: "
    "move the folder away and run setup again.";
char kRestartNeeded[] = "Some files were in use. Restart Windows to complete the installation.";

}  // namespace

// The built-in texts until a table gives its own.
char* szLogDiskFull = kLogDiskFull;
char* szLogFolderError = kLogFolderError;
char* szFolderHasFiles = kFolderHasFiles;
char* szMediumUnreadable = kMediumUnreadable;
char* szCannotWrite = kCannotWrite;
char* szFileInTheWay = kFileInTheWay;
char* szFolderInTheWay = kFolderInTheWay;
char* szRestartNeeded = kRestartNeeded;

// The size is fixed by the enum in the header. Raising it without adding a row would leave a row
// of null pointers, through which the loading loop would write.
const AddedString SetupAddedStrings[SETUP_ADDED_STRING_COUNT] = {
    {&szLogDiskFull, "szLogDiskFull", kLogDiskFull},
    {&szLogFolderError, "szLogFolderError", kLogFolderError},
    {&szFolderHasFiles, "szFolderHasFiles", kFolderHasFiles},
    {&szMediumUnreadable, "szMediumUnreadable", kMediumUnreadable},
    {&szCannotWrite, "szCannotWrite", kCannotWrite},
    {&szFileInTheWay, "szFileInTheWay", kFileInTheWay},
    {&szFolderInTheWay, "szFolderInTheWay", kFolderInTheWay},
    {&szRestartNeeded, "szRestartNeeded", kRestartNeeded},
};

void LoadSetupAddedStrings(CStringFile* file)
{
    for (const AddedString& entry : SetupAddedStrings) {
        // Set to null for each entry, so no text carries over from the entry before. A null file
        // skips the lookup and gives the English text.
        char* value = nullptr;
        *entry.var = file && file->MapString(entry.name, &value) && value ? value : (char*)entry.english;
    }
}

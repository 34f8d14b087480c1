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

}  // namespace

// The built-in texts until a table gives its own.
char* szLogDiskFull = kLogDiskFull;
char* szLogFolderError = kLogFolderError;
char* szFolderHasFiles = kFolderHasFiles;

const AddedString SetupAddedStrings[SETUP_ADDED_STRING_COUNT] = {
    {&szLogDiskFull, "szLogDiskFull", kLogDiskFull},
    {&szLogFolderError, "szLogFolderError", kLogFolderError},
    {&szFolderHasFiles, "szFolderHasFiles", kFolderHasFiles},
};

void LoadSetupAddedStrings(CStringFile* file)
{
    for (const AddedString& entry : SetupAddedStrings) {
        char* value = nullptr;
        *entry.var = file && file->MapString(entry.name, &value) && value ? value : (char*)entry.english;
    }
}

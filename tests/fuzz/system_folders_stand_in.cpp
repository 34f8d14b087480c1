// The model machine's system folders, for the uninstall engine's refusals: its Windows and
// system folders, a profile, Program Files (which holds nothing of the model's) and a Start-menu programs
// folder below the Windows folder, as Windows 95 and 98 keep it.
#include "system_folders.h"

#include <string.h>

namespace {

void Add(SystemFolders* folders, const char* path, int kind)
{
    SystemFolder* folder = &folders->folders[folders->count++];
    strcpy(folder->path, path);
    folder->kind = kind;
}

}  // namespace

const SystemFolders* CurrentSystemFolders()
{
    static SystemFolders folders;
    if (!folders.count) {
        Add(&folders, "c:\\windows", SYSTEM_FOLDER_WINDOWS);
        Add(&folders, "c:\\windows\\system32", SYSTEM_FOLDER_WINDOWS);
        Add(&folders, "c:\\windows\\profiles\\player", SYSTEM_FOLDER_GUARDED);
        Add(&folders, "c:\\program files", SYSTEM_FOLDER_ITSELF);
        Add(&folders, "c:\\windows\\start menu\\programs", SYSTEM_FOLDER_PROGRAMS);
    }
    return &folders;
}

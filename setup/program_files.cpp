/*
 * Looks for a programs folder in the registry first, and builds a path on the Windows folder's
 * drive only when the registry gives no usable string.
 */
#include "program_files.h"

#include <windows.h>

#include "paths.h"
#include "registry.h"
#include "runtime/memory.h"
#include "runtime/text.h"

char* GetProgramFilesDir()
{
    unsigned type = 0, size = 0;
    char* value = (char*)RegReadKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                                         "ProgramFilesDir", &type, &size);
    if (value) {
        // A string value read whole may lack its NUL; a non-string value is not a folder.
        if ((type == REG_SZ || type == REG_EXPAND_SZ) && size > 0) {
            char* text = (char*)ResizeBlock(value, size + 1);
            if (text) {
                text[size] = 0;
                if (text[0]) return text;
                // The resize may have moved the block, so the free below must get the new pointer.
                value = text;
            }
        }
        FreeBlock(value);
    }
    char* result = (char*)AllocateBlock(MAX_PATH);
    if (!result) return nullptr;
    char windows[MAX_PATH];
    UINT length = GetWindowsDirectoryA(windows, sizeof windows);
    if (length == 0 || length >= sizeof windows) CopyText(windows, "C:\\");
    char* rootEnd = FindRootEnd(windows);
    size_t rootLength = rootEnd ? (size_t)(rootEnd - windows) : 0;
    // sizeof counts the NUL: a root of 3 characters needs 3 + 14 = 17 bytes of the MAX_PATH
    // allocated. A missing root, or one that leaves too little room, is replaced by C:\.
    if (rootLength == 0 || rootLength + sizeof "Program Files" > MAX_PATH) {
        CopyText(windows, "C:\\");
        rootLength = 3;
    }
    CopyBytes(result, windows, rootLength);
    CopyText(result + rootLength, "Program Files");
    return result;
}

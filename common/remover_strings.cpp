#include "remover_strings.h"

#include <windows.h>
#include "remover_added_strings.h"
#include "scramble_table.h"
#include "string_file.h"
#include "runtime/memory.h"

// Defined here: the names only remover looks up (those setup shares are in shared_strings.cpp).
char* szDeleteQ = nullptr;
char* szWarning = nullptr;
char* szDeleted = nullptr;
char* szDeleting = nullptr;
char* szUninstallTitle = nullptr;
char* szFilesInUse = nullptr;
char* szFilesInUseOptions = nullptr;
char* szUsage = nullptr;
char* szSkip = nullptr;
char* szSkipText = nullptr;
char* szCancelText = nullptr;
char* szUninstallText = nullptr;
char* szInvalidLogfile = nullptr;
char* szRemaining = nullptr;
char* szRemaining2 = nullptr;
// The header declares 22 entries, so adding or dropping a name means changing REMOVER_STRING_COUNT
// too.
const NamedString RemoverStrings[] = {
    {&szDeleteQ, "szDeleteQ"},
    {&szWarning, "szWarning"},
    {&szDeleted, "szDeleted"},
    {&szDeleting, "szDeleting"},
    {&szUninstallTitle, "szUninstallTitle"},
    {&szFilesInUse, "szFilesInUse"},
    {&szFilesInUseOptions, "szFilesInUseOptions"},
    {&szUsage, "szUsage"},
    {&szSkip, "szSkip"},
    {&szSkipText, "szSkipText"},
    {&szCancel, "szCancel"},
    {&szCancelText, "szCancelText"},
    {&szUninstall, "szUninstall"},
    {&szUninstallText, "szUninstallText"},
    {&szInvalidLogfile, "szInvalidLogfile"},
    {&szRemaining, "szRemaining"},
    {&szRemaining2, "szRemaining2"},
    {&szOK, "szOK"},
    {&szRestartText, "szRestartText"},
    {&szRestartNow, "szRestartNow"},
    {&szRestartLater, "szRestartLater"},
    {&szInformation, "szInformation"},};

int LoadRemoverStrings(const char* path)
{
    CStringFile file(path, 0, ScrambleTable());
    if (file.GetError()) {
        MessageBoxA(NULL, file.GetError(), NULL, MB_OK);
        return 0;
    }
    for (const NamedString& entry : RemoverStrings) {
        file.MapString(entry.name, entry.var);
        if (IsBlankString(*entry.var)) {
            // A blank copy is dropped: the remover tests for null only.
            FreeBlock(*entry.var);
            *entry.var = nullptr;
        }
    }
    LoadRemoverAddedStrings(&file);
    return 1;
}

int IsBlankString(const char* text)
{
    if (!text) return 1;
    // The scan ends at the first line feed: a blank, a line feed and then "Text" count as blank,
    // while " a" does not.
    for (; *text && *text != '\n'; ++text) {
        char c = *text;
        if (c != ' ' && c != '\t' && c != '\v' && c != '\f' && c != '\r') return 0;
    }
    return 1;
}

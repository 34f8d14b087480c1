/*
 * Fills setup's global text pointers from the string table file strings.dat. SetupStrings pairs
 * each variable with the name it is looked up by, and LoadSetupStrings opens the file, maps the
 * whole list and reports any error in a message box. Only when all of that has passed does it have
 * LoadSetupAddedStrings fill the optional messages. The variables defined here are null until
 * then, so loading must come before any use of them.
 */
#include "setup_strings.h"

#include <windows.h>
#include "scramble_table.h"
#include "setup_added_strings.h"
#include "string_file.h"

// Defined here: the names only setup looks up (those remover shares are in shared_strings.cpp).
char* szWelcome = nullptr;
// A new text needs both a variable and a row in SetupStrings; without the row nothing in this
// loading sets the variable, and it stays null.
char* szAppName = nullptr;
char* szCompanyName = nullptr;
char* szBadLocation = nullptr;
char* szNotEnoughSpace = nullptr;
char* szInternalError = nullptr;
char* szFinish = nullptr;
char* szExitSetup = nullptr;
char* szTechnicalHelp = nullptr;
char* szPlay = nullptr;
char* szProgramFolder = nullptr;
char* szProgramExecutable = nullptr;
char* szChooseFolderTitle = nullptr;
char* szNoDisk = nullptr;
char* szFontName = nullptr;
char* szFontWidth = nullptr;
char* szFontHeight = nullptr;
char* szFreeDiskSpace = nullptr;
char* szUnknownDiskSpace = nullptr;
char* szDiskSpaceNeeded = nullptr;
char* szTempSwapSpace = nullptr;
char* szGameSwapSpace = nullptr;
char* szTempSwapSpaceWarning = nullptr;
char* szGameSwapSpaceWarning = nullptr;
char* szDest1 = nullptr;
char* szDest2 = nullptr;
char* szYes = nullptr;
char* szNo = nullptr;
char* szContinue = nullptr;
char* szInstall = nullptr;
char* szHelpFile = nullptr;
char* szChoose = nullptr;
char* szEreg = nullptr;
char* szEregTitle = nullptr;
char* szRegNow = nullptr;
char* szRegLater = nullptr;
char* szBack = nullptr;
char* szIcon = nullptr;
char* szAskToQuit = nullptr;
char* szSysReqTitle = nullptr;
char* szProblem = nullptr;
char* szIgnore = nullptr;
char* szOSError = nullptr;
char* szRAMError = nullptr;
char* szVRAMError = nullptr;
char* szCPUError = nullptr;
char* szBkColor = nullptr;
char* szBMP = nullptr;
char* szEregBMP = nullptr;
char* szBMP_xRel = nullptr;
char* szBMP_yRel = nullptr;
char* szBMP_xPercent = nullptr;
char* szBMP_yPercent = nullptr;
char* szDLG_xPercent = nullptr;
char* szDLG_yPercent = nullptr;
char* szVexoWebsite = nullptr;
char* szCPUSpeedReq = nullptr;
char* szRAMReq = nullptr;
char* szCopyTitle = nullptr;
char* szCopying = nullptr;
char* szDirectXError = nullptr;
char* szInsufficientDiskSpace = nullptr;
char* szVexoURL = nullptr;
char* szDovrakURL = nullptr;
char* szDovrakWebsite = nullptr;
char* szContest = nullptr;
// Every name listed here is required: a table that lacks one makes LoadSetupStrings fail. A text
// that older tables may not hold belongs in SetupAddedStrings instead, where it has a fallback.
// The order decides only which missing name is reported: with szWelcome and szContest both absent,
// the box speaks of szContest.
const NamedString SetupStrings[] = {
    {&szWelcome, "szWelcome"},
    {&szInformation, "szInformation"},
    {&szUninstall, "szUninstall"},
    {&szAppName, "szAppName"},
    {&szCompanyName, "szCompanyName"},
    {&szBadLocation, "szBadLocation"},
    {&szNotEnoughSpace, "szNotEnoughSpace"},
    {&szInternalError, "szInternalError"},
    {&szFinish, "szFinish"},
    {&szExitSetup, "szExitSetup"},
    {&szTechnicalHelp, "szTechnicalHelp"},
    {&szPlay, "szPlay"},
    {&szProgramFolder, "szProgramFolder"},
    {&szProgramExecutable, "szProgramExecutable"},
    {&szChooseFolderTitle, "szChooseFolderTitle"},
    {&szNoDisk, "szNoDisk"},
    {&szFontName, "szFontName"},
    {&szFontWidth, "szFontWidth"},
    {&szFontHeight, "szFontHeight"},
    {&szFreeDiskSpace, "szFreeDiskSpace"},
    {&szUnknownDiskSpace, "szUnknownDiskSpace"},
    {&szDiskSpaceNeeded, "szDiskSpaceNeeded"},
    {&szTempSwapSpace, "szTempSwapSpace"},
    {&szGameSwapSpace, "szGameSwapSpace"},
    {&szTempSwapSpaceWarning, "szTempSwapSpaceWarning"},
    {&szGameSwapSpaceWarning, "szGameSwapSpaceWarning"},
    {&szRestartText, "szRestartText"},
    {&szRestartNow, "szRestartNow"},
    {&szRestartLater, "szRestartLater"},
    {&szDest1, "szDest1"},
    {&szDest2, "szDest2"},
    {&szCancel, "szCancel"},
    {&szOK, "szOK"},
    {&szYes, "szYes"},
    {&szNo, "szNo"},
    {&szContinue, "szContinue"},
    {&szInstall, "szInstall"},
    {&szHelpFile, "szHelpFile"},
    {&szChoose, "szChoose"},
    {&szEreg, "szEreg"},
    {&szEregTitle, "szEregTitle"},
    {&szRegNow, "szRegNow"},
    {&szRegLater, "szRegLater"},
    {&szBack, "szBack"},
    {&szIcon, "szIcon"},
    {&szAskToQuit, "szAskToQuit"},
    {&szExitSetup, "szExitSetup"},
    {&szSysReqTitle, "szSysReqTitle"},
    {&szProblem, "szProblem"},
    {&szIgnore, "szIgnore"},
    {&szOSError, "szOSError"},
    {&szRAMError, "szRAMError"},
    {&szVRAMError, "szVRAMError"},
    {&szCPUError, "szCPUError"},
    {&szBkColor, "szBkColor"},
    {&szBMP, "szBMP"},
    {&szEregBMP, "szEregBMP"},
    {&szBMP_xRel, "szBMP_xRel"},
    {&szBMP_yRel, "szBMP_yRel"},
    {&szBMP_xPercent, "szBMP_xPercent"},
    {&szBMP_yPercent, "szBMP_yPercent"},
    {&szDLG_xPercent, "szDLG_xPercent"},
    {&szDLG_yPercent, "szDLG_yPercent"},
    {&szVexoWebsite, "szVexoWebsite"},
    {&szCPUSpeedReq, "szCPUSpeedReq"},
    {&szRAMReq, "szRAMReq"},
    {&szCopyTitle, "szCopyTitle"},
    {&szCopying, "szCopying"},
    {&szDirectXError, "szDirectXError"},
    {&szInsufficientDiskSpace, "szInsufficientDiskSpace"},
    {&szVexoURL, "szVexoURL"},
    {&szDovrakURL, "szDovrakURL"},
    {&szDovrakWebsite, "szDovrakWebsite"},
    {&szContest, "szContest"},};

// Returns 1 when every required text was found, otherwise 0. The user has then already seen the
// reason, so the caller need not show it again, but it must not go on to use the texts.
int LoadSetupStrings()
{
    CStringFile file("strings.dat", 0, ScrambleTable());
    // A constructor has no result, so a failed opening shows only in GetError. It is tested before
    // the lookups because they would replace this error with one about a missing name, hiding the
    // real cause.
    if (file.GetError()) {
        MessageBoxA(NULL, file.GetError(), NULL, MB_OK);
        return 0;
    }
    // The result of each lookup is passed over on purpose of the check below: one missing name
    // does not stop the rest from being mapped, and the error left in the file object tells
    // afterwards whether any failed.
    for (const NamedString& entry : SetupStrings)
        file.MapString(entry.name, entry.var);
    // Every failed lookup rewrote the error, so the box names the last missing name.
    if (file.GetError()) {
        MessageBoxA(NULL, file.GetError(), NULL, MB_OK);
        // Nothing is undone on this path: variables already mapped keep what they were given, and
        // the added strings still hold their built-in texts.
        return 0;
    }
    // Looked up once the table has passed: a table without them is a good one.
    LoadSetupAddedStrings(&file);
    // Whatever error the optional lookups may have left in the file object is not read any more,
    // so it cannot turn success into failure.
    return 1;
}

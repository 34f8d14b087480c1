/*
 * Holds, for the texts of both programs, what the checks need to know: which arguments the program
 * formats a text with, how and where it is shown, the size of its control in dialog units, whether
 * it is drawn in setup's font, and which other texts share the control. CheckTexts goes through
 * the rows by index up to g_textUseCount and skips those of the other program, while
 * TextFitsItsControl asks FindTextUse for one row. The rows are filled in by position and are
 * constant, so nothing has to be set up before they are read.
 */
#include "text_uses.h"

#include <cstring>

// Sizes from the templates: setup/setup.rc and remover/remover.rc.
const TextUse g_textUses[] = {
    // setup's message pages
    {FOR_SETUP, "szWelcome", nullptr, WRAPPED_LEFT, "WELCOME_DLG", 276, 88, true, nullptr},
    {FOR_SETUP, "szDirectXError", nullptr, WRAPPED_LEFT, "DXVER_DLG", 253, 78, true, nullptr},
    {FOR_SETUP, "szAskToQuit", nullptr, WRAPPED_CENTRED, "ASKTOQUIT_DLG", 218, 18, true, nullptr},
    {FOR_SETUP, "szExitSetup", nullptr, WRAPPED_CENTRED, "EXITSETUP_DLG", 200, 10, true, nullptr},
    {FOR_SETUP, "szFinish", nullptr, WRAPPED_LEFT, "FINISH_DLG", 223, 48, true, nullptr},
    {FOR_SETUP, "szNotEnoughSpace", nullptr, WRAPPED_LEFT, "DISKSPACE_DLG", 172, 41, true, nullptr},
    {FOR_SETUP, "szInsufficientDiskSpace", nullptr, WRAPPED_LEFT, "DISKSPACE_DLG", 172, 41, true, nullptr},
    {FOR_SETUP, "szBadLocation", nullptr, WRAPPED_LEFT, "BADLOCATION_DLG", 172, 43, true, nullptr},
    {FOR_SETUP, "szInternalError", nullptr, WRAPPED_LEFT, "UNINSTALLER_ERROR_DLG", 172, 50, true, nullptr},
    {FOR_SETUP, "szLogFolderError", nullptr, WRAPPED_LEFT, "BADLOCATION_DLG", 172, 43, true, nullptr},
    {FOR_SETUP, "szLogDiskFull", nullptr, WRAPPED_LEFT, "BADLOCATION_DLG", 172, 43, true, nullptr},
    {FOR_SETUP, "szFolderHasFiles", nullptr, WRAPPED_LEFT, "SWAP_SPACE_DLG", 218, 73, true, nullptr},
    // A failed copy's messages; the path in the two last is measured as a drive root.
    {FOR_SETUP, "szMediumUnreadable", nullptr, WRAPPED_LEFT, "COPYFAILED_DLG", 196, 57, true, nullptr},
    {FOR_SETUP, "szCannotWrite", nullptr, WRAPPED_LEFT, "COPYFAILED_DLG", 196, 57, true, nullptr},
    {FOR_SETUP, "szFileInTheWay", "r", WRAPPED_LEFT, "COPYFAILED_DLG", 196, 57, true, nullptr},
    {FOR_SETUP, "szFolderInTheWay", "r", WRAPPED_LEFT, "COPYFAILED_DLG", 196, 57, true, nullptr},
    {FOR_SETUP, "szRestartNeeded", nullptr, WRAPPED_LEFT, "FINISH_DLG", 223, 48, true, "szFinish"},
    {FOR_SETUP, "szGameSwapSpaceWarning", "ddr", WRAPPED_LEFT, "SWAP_SPACE_DLG", 218, 73, true, nullptr},
    {FOR_SETUP, "szTempSwapSpaceWarning", "ddr", WRAPPED_LEFT, "SWAP_SPACE_DLG", 218, 73, true, nullptr},
    // setup's pages
    {FOR_SETUP, "szDest1", nullptr, WRAPPED_LEFT, "INSTALL_TO", 233, 12, true, nullptr},
    {FOR_SETUP, "szDest2", "dd", WRAPPED_LEFT, "INSTALL_TO", 233, 34, true, nullptr},
    {FOR_SETUP, "szProblem", nullptr, WRAPPED_LEFT, "SYSREQ_DLG", 249, 30, true, nullptr},
    {FOR_SETUP, "szOSError", nullptr, WRAPPED_LEFT, "SYSREQ_DLG", 220, 54, false, "szCPUError szRAMError szVRAMError"},
    {FOR_SETUP, "szCPUError", nullptr, WRAPPED_LEFT, "SYSREQ_DLG", 220, 54, false, nullptr},
    {FOR_SETUP, "szRAMError", nullptr, WRAPPED_LEFT, "SYSREQ_DLG", 220, 54, false, nullptr},
    {FOR_SETUP, "szVRAMError", nullptr, WRAPPED_LEFT, "SYSREQ_DLG", 220, 54, false, nullptr},
    {FOR_SETUP, "szCopying", nullptr, WRAPPED_CENTRED, "STATUS_DLG", 257, 8, true, nullptr},
    // setup's buttons
    {FOR_SETUP, "szOK", nullptr, BUTTON_LABEL, "message pages", 50, 14, true, nullptr},
    {FOR_SETUP, "szCancel", nullptr, BUTTON_LABEL, "WELCOME_DLG", 50, 14, true, nullptr},
    {FOR_SETUP, "szYes", nullptr, BUTTON_LABEL, "ASKTOQUIT_DLG", 50, 14, true, nullptr},
    {FOR_SETUP, "szNo", nullptr, BUTTON_LABEL, "ASKTOQUIT_DLG", 50, 14, true, nullptr},
    {FOR_SETUP, "szContinue", nullptr, BUTTON_LABEL, "DXVER_DLG", 50, 14, true, nullptr},
    {FOR_SETUP, "szBack", nullptr, BUTTON_LABEL, "INSTALL_TO", 50, 14, true, nullptr},
    {FOR_SETUP, "szInstall", nullptr, BUTTON_LABEL, "INSTALL_TO", 50, 14, true, nullptr},
    {FOR_SETUP, "szChoose", nullptr, BUTTON_LABEL, "INSTALL_TO", 76, 14, true, nullptr},
    {FOR_SETUP, "szIgnore", nullptr, BUTTON_LABEL, "SYSREQ_DLG", 50, 14, true, nullptr},
    {FOR_SETUP, "szRegNow", nullptr, BUTTON_LABEL, "EREG_DLG", 73, 14, true, nullptr},
    {FOR_SETUP, "szRegLater", nullptr, BUTTON_LABEL, "EREG_DLG", 64, 14, true, nullptr},
    {FOR_SETUP, "szContest", nullptr, BUTTON_LABEL, "EREG_DLG", 80, 14, true, nullptr},
    // setup's captions
    {FOR_SETUP, "szInformation", nullptr, SHOWN_ELSEWHERE, "captions", 0, 0, false, nullptr},
    {FOR_SETUP, "szChooseFolderTitle", nullptr, SHOWN_ELSEWHERE, "INSTALL_TO", 0, 0, false, nullptr},
    {FOR_SETUP, "szSysReqTitle", nullptr, SHOWN_ELSEWHERE, "SYSREQ_DLG", 0, 0, false, nullptr},
    {FOR_SETUP, "szEregTitle", nullptr, SHOWN_ELSEWHERE, "EREG_DLG", 0, 0, false, nullptr},
    {FOR_SETUP, "szCopyTitle", nullptr, SHOWN_ELSEWHERE, "STATUS_DLG", 0, 0, false, nullptr},

    // the remover ("n": formatted with the game's name, "N": formatted with no name)
    {FOR_REMOVER, "szDeleteQ", "n", SHOWN_ELSEWHERE, "message box", 0, 0, false, nullptr},
    {FOR_REMOVER, "szLogDamaged", "n", WRAPPED_LEFT, "DAMAGED", 215, 41, false, nullptr},
    {FOR_REMOVER, "szLogForeign", "n", WRAPPED_LEFT, "DAMAGED", 215, 41, false, nullptr},
    {FOR_REMOVER, "szLogRemovable", "n", WRAPPED_LEFT, "DAMAGED", 215, 17, false, nullptr},
    {FOR_REMOVER, "szLeftAlone", nullptr, WRAPPED_LEFT, "DAMAGED", 215, 17, false, nullptr},
    {FOR_REMOVER, "szWarning", nullptr, SHOWN_ELSEWHERE, "captions", 0, 0, false, nullptr},
    {FOR_REMOVER, "szDeleted", "n", SHOWN_ELSEWHERE, "message box", 0, 0, false, nullptr},
    {FOR_REMOVER, "szDeleting", "n", ONE_LINE, "PROGRESS", 172, 10, false, nullptr},
    {FOR_REMOVER, "szUninstallTitle", nullptr, SHOWN_ELSEWHERE, "PROGRESS", 0, 0, false, nullptr},
    {FOR_REMOVER, "szFilesInUse", "n", WRAPPED_LEFT, "RESTART", 256, 18, false, nullptr},
    {FOR_REMOVER, "szFilesInUseOptions", "N", WRAPPED_LEFT, "RESTART", 256, 10, false, nullptr},
    {FOR_REMOVER, "szUsage", nullptr, SHOWN_ELSEWHERE, "message box", 0, 0, false, nullptr},
    {FOR_REMOVER, "szSkip", nullptr, BUTTON_LABEL, "RESTART", 61, 14, false, nullptr},
    {FOR_REMOVER, "szSkipText", "n", WRAPPED_LEFT, "RESTART", 185, 27, false, nullptr},
    {FOR_REMOVER, "szCancel", nullptr, BUTTON_LABEL, "RESTART", 61, 14, false, nullptr},
    {FOR_REMOVER, "szCancelText", "n", WRAPPED_LEFT, "RESTART", 185, 18, false, nullptr},
    {FOR_REMOVER, "szUninstall", nullptr, BUTTON_LABEL, "RESTART", 61, 14, false, nullptr},
    {FOR_REMOVER, "szUninstallText", nullptr, WRAPPED_LEFT, "RESTART", 185, 20, false, nullptr},
    {FOR_REMOVER, "szInvalidLogfile", nullptr, SHOWN_ELSEWHERE, "message box", 0, 0, false, nullptr},
    {FOR_REMOVER, "szRemaining", "n", WRAPPED_LEFT, "ERRORS", 215, 17, false, nullptr},
    {FOR_REMOVER, "szRemaining2", nullptr, WRAPPED_LEFT, "ERRORS", 215, 8, false, nullptr},
    {FOR_REMOVER, "szOK", nullptr, BUTTON_LABEL, "ERRORS", 50, 14, false, nullptr},
    {FOR_REMOVER, "szRestartText", "n", WRAPPED_CENTRED, "RESTARTNOW", 238, 31, false, nullptr},
    {FOR_REMOVER, "szRestartNow", nullptr, BUTTON_LABEL, "RESTARTNOW", 79, 14, false, nullptr},
    {FOR_REMOVER, "szRestartLater", nullptr, BUTTON_LABEL, "RESTARTNOW", 78, 14, false, nullptr},
    {FOR_REMOVER, "szInformation", nullptr, SHOWN_ELSEWHERE, "captions", 0, 0, false, nullptr},
    // the uninstall launcher, from the remover's table: its "%s" is the system's reason
    {FOR_REMOVER, "szRemoverNotStarted", "n", SHOWN_ELSEWHERE, "message box", 0, 0, false, nullptr},
};
// Taken from the array itself, so a new row is counted without a second edit. Such a row has to
// follow what the checks rely on. Null arguments mean the text is shown unformatted, and then even
// "%%" draws a warning; a string lists the arguments in the order the program passes them, and a
// first letter 'n' or 'N' switches to the remover's rules. A size of 0 x 0 goes only with
// SHOWN_ELSEWHERE, which is never measured; with a wrapped layout it would leave room for no line
// and warn about every text.
const int g_textUseCount = sizeof g_textUses / sizeof g_textUses[0];

// The program is part of the key because szOK, szCancel and szInformation have a row for each
// program, and these can differ: szCancel is 50 units wide in setup and 61 in the remover, which
// with a base unit of 6 makes 75 and 92 pixels, so a label may fit one and not the other. The
// result points into the constant table: it stays valid for the whole run and is not the caller's
// to free. The name must not be null, as strcmp reads it.
const TextUse* FindTextUse(TextProgram program, const char* name)
{
    // A plain search from the top that compares names exactly, case included, and stops at the
    // first match. No program has two rows with the same name, so the order of the rows does not
    // matter; a second row for a name would never be found here, though CheckTexts, which visits
    // the rows one by one, would still measure it and count it.
    for (int i = 0; i < g_textUseCount; ++i)
        if (g_textUses[i].program == program && strcmp(g_textUses[i].name, name) == 0) return &g_textUses[i];
    // Null means that the table has no row for this name in this program, so its control is not
    // known. The caller has to test for it before reading the row; TextFitsItsControl does so and
    // answers that the text fits.
    return nullptr;
}

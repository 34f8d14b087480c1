#include "install_worker.h"

#include "copy_page.h"
#include "copy_progress.h"
#include "install_files.h"
#include "install_outcome.h"
#include "install_session.h"
#include "path_facts.h"
#include "paths.h"
#include "process.h"
#include "session_undo.h"
#include "setup_strings.h"
#include "shortcuts.h"
#include "uninstall_entry.h"
#include "wizard_state.h"
#include "runtime/format.h"
#include "runtime/memory.h"

namespace {

// The language of the uninstaller's string table: uninst_e.dat on the medium.
const char kLanguageLetter = 'e';
const char kLauncherType[] = "EXECUTABLE";
const char kLauncherName[] = "UNINSTALLER";
// Counted for the launcher on top of its own size.
const unsigned kLauncherAllowance = 8000;

struct WorkerPaths {
    char uninstallFolder[MAX_PATH];
    char logPath[MAX_PATH];
    char launcher[MAX_PATH];
    char stringsSource[16];
};

// The paths of a run, from g_destPath; 0 when one of them does not fit MAX_PATH.
int BuildPaths(WorkerPaths* paths)
{
    char dest[MAX_PATH];
    FormatText(dest, sizeof dest, "%s", g_destPath);
    *FindTrailingSeparators(dest) = 0;
    int folder = FormatText(paths->uninstallFolder, MAX_PATH, "%s\\uninstall", dest);
    int log = FormatText(paths->logPath, MAX_PATH, "%s\\%s.log", paths->uninstallFolder, szAppName);
    int launcher = FormatText(paths->launcher, MAX_PATH, "%s\\Uninstall.exe", paths->uninstallFolder);
    FormatText(paths->stringsSource, sizeof paths->stringsSource, "uninst_%c.dat", kLanguageLetter);
    return folder < MAX_PATH && log < MAX_PATH && launcher < MAX_PATH;
}

void SetRunOptions(InstallSession* session, int real, unsigned* total)
{
    SetInstallOption(session, INSTALL_OPT_CALLBACK, (const void*)&CopyProgressCallback);
    SetInstallOption(session, INSTALL_OPT_REAL, (const void*)(INT_PTR)real);
    SetInstallOption(session, INSTALL_OPT_DEST, g_destPath);
    SetInstallOption(session, INSTALL_OPT_USERDATA, total);
}

// The five Start-menu names, copied and named for the menu's order; entries after one that
// could not be copied stay null.
void OrderShortcutNames(char** names)
{
    char* list[] = {szPlay, szTechnicalHelp, szUninstall, szVexoWebsite, szDovrakWebsite, nullptr};
    CopyBytes(names, list, sizeof list);
    OrderMenuNames(names);
    int i = 0;
    while (i < 5 && names[i]) ++i;
    for (; i < 6; ++i) names[i] = nullptr;
}

void FreeShortcutNames(char** names)
{
    for (int i = 0; i < 5 && names[i]; ++i) FreeIfNotNull(names[i]);
}

// A file named by the string table, taken in the destination unless it has a root; 0 when
// there is no name or the path would not fit.
int InDestination(const char* dest, const char* name, char* out)
{
    if (!name || !name[0]) return 0;
    int length = FindRootEnd(name) ? FormatText(out, MAX_PATH, "%s", name)
                                   : FormatText(out, MAX_PATH, "%s\\%s", dest, name);
    return length > 0 && length < MAX_PATH;
}

// The game's entry in the system's list of installed programs (installing runs with a log
// only): removed by the launcher as the uninstall link starts it, shown with the icon of the
// game's link (the game program's when the table names no icon, else the launcher's).
void AddProgramEntry(InstallSession* session, const WorkerPaths& paths)
{
    char dest[MAX_PATH];
    FormatText(dest, sizeof dest, "%s", g_destPath);
    *FindTrailingSeparators(dest) = 0;
    char icon[MAX_PATH];
    if (!InDestination(dest, szIcon, icon) && !InDestination(dest, szProgramExecutable, icon))
        FormatText(icon, sizeof icon, "%s", paths.launcher);
    // A drive root keeps its backslash.
    const char* location = IsDriveRoot(g_destPath) ? g_destPath : dest;
    UninstallEntry entry = {szAppName, szCompanyName, paths.launcher, paths.logPath, location, icon, 0};
    AddUninstallEntry(session, &entry);
}

// Every step of an installation, or of its counting run (real 0). A failed item does not
// stop the installation; the abort does, from any step-complete report.
void RunSteps(InstallSession* session, const WorkerPaths& paths, int real, unsigned* total, char** names)
{
    // The launcher and the remover's table are the same two files for every installation into
    // this folder (an add-on installed into its game's folder writes them too): each takes a
    // shared reference on them, so that they stay until the last of these is removed.
    unsigned launcherSize = GetResourceSize(kLauncherType, kLauncherName);
    if (real) {
        // Recorded before it is written, so that a setup ended meanwhile (killed, or the power
        // gone) leaves no file its log does not name; a launcher that was there takes one more
        // reference.
        LogInstalledItem(session, paths.launcher, INSTALL_SHARED, FileExists(paths.launcher));
        NoteStepResult(InstallFiles(session, nullptr, paths.launcher, INSTALL_SHARED));
        int written = WriteResourceToFile(kLauncherType, kLauncherName, paths.launcher);
        // A launcher cut short by a full disk abandons the installation at the end of the
        // next step, as a file copy cut short does; one that cannot be written at all too.
        if (!written && CopyStoppedForSpace(paths.launcher, launcherSize)) g_copyDiskFull = 1;
        else if (!written) NoteStepResult(INSTALL_CANNOT_WRITE);
    }
    *total += launcherSize + kLauncherAllowance;

    // Every operation's result is looked at: what could not be installed abandons the
    // installation (at the next step-complete report, or once the steps are over).
    int strings = InstallFiles(session, paths.stringsSource, "uninstall\\strings.dat", INSTALL_SHARED);
    if (real) NoteStepResult(strings);
    // The list entry comes before the game's data: an installation that is interrupted from
    // here on (killed, the power gone) is listed, and its removal takes what the log recorded.
    AddProgramEntry(session, paths);
    int data = InstallFiles(session, "data", "", INSTALL_SUBFOLDERS);
    if (real) NoteStepResult(data);

    OrderShortcutNames(names);
    AddGroupShortcut(session, szProgramFolder, names[0], szProgramExecutable, "", szIcon, 0);
    AddGroupShortcut(session, szProgramFolder, names[1], szHelpFile, nullptr, nullptr, 0);
    AddGroupShortcut(session, szProgramFolder, names[2], "uninstall\\Uninstall.exe", paths.logPath, nullptr, 0);
    char program[MAX_PATH];
    if (FindOpenCommand(".url", program) == 1) {
        AddGroupUrl(session, szProgramFolder, names[3], szVexoURL);
        AddGroupUrl(session, szProgramFolder, names[4], szDovrakURL);
    }
    // The links, kept until every entry of the group is recorded, are saved together now.
    SaveKeptLinks(session);
}

// What a rollback needs of the session, taken before it is closed: where its own records
// begin in the log, and the SharedDLLs values as it found them.
struct RunRecords {
    unsigned from;
    SharedValueFound* sharedFound;
};

RunRecords CloseSession(InstallSession* session)
{
    RunRecords run = {session->openedSize, TakeSharedValues(session)};
    CloseInstallLog(session);
    return run;
}

// Undoes what this run recorded, newest first, and puts every SharedDLLs value back as the
// run found it. Records an earlier installation into the same folder wrote stay: a quit
// during a reinstallation leaves the first installation whole and removable.
void RollBack(const char* logPath, const RunRecords& run)
{
    UndoRecordsFrom(logPath, run.from);
    RestoreSharedValues(run.sharedFound);
}

// The page state goes first: once the outcome is stored the page may close, and the main
// thread's own decision must come after this store, never before it.
void PublishOutcome(int outcome)
{
    g_setupState = outcome == COPY_FINISHED ? SETUP_FINISH : SETUP_EXIT;
    g_copyOutcome = outcome;
}

// Waits until the copy page has handled the close request. A page that has not published
// itself yet finds the stored outcome when it opens and closes itself.
void SendCloseRequest()
{
    HWND page = g_hwndStatus;
    if (page) SendMessageA(page, WM_COPY_CLOSE, 0, 0);
}

// Claims the finished outcome unless the user has confirmed quitting meanwhile (after the
// last progress report, when no report is left to abort from): then everything is undone.
void FinishOrUndo(const char* logPath, const RunRecords& run)
{
    g_setupState = SETUP_FINISH;
    int expected = COPY_RUNNING;
    if (g_copyOutcome.compare_exchange_strong(expected, COPY_FINISHED)) {
        FreeSharedValues(run.sharedFound);
        return;
    }
    RollBack(logPath, run);
    PublishOutcome(COPY_ROLLED_BACK);
}

DWORD Install()
{
    g_copyDiskFull = 0;
    ForgetSentProgress();
    ClearInstallOutcome();
    WorkerPaths paths;
    InstallSession* session = nullptr;
    int status = 0;
    if (BuildPaths(&paths)) session = OpenInstallLog(paths.logPath, &status);
    // Without a log the installation could be neither rolled back nor removed: nothing is
    // installed.
    if (!session) {
        PublishOutcome(status == INSTALL_DISK_FULL ? COPY_LOG_DISK_FULL : COPY_NO_LOG);
        SendCloseRequest();
        return 0;
    }

    unsigned total = 0;
    SetRunOptions(session, 1, &total);
    char* names[6] = {};
    // The steps are one operation for the path services: the drive and the folders of the
    // launcher, the tables and the Start-menu entries are looked up once (each InstallFiles
    // keeps facts of its own). They end here, after an abort too: the abort comes back to
    // this frame.
    PathFacts facts;
    StartPathFacts(&facts);
    // The Start-menu links are saved together at the end of the steps, and all of them are on
    // disk (or have failed) before the log closes; an abandoned installation saves none.
    LinkSaves saves;
    BeginLinkSaves(session, &saves);
    InstallAbortPoint abortPoint;
    BeginInstallAbort(&abortPoint);
    if (!INSTALL_ABORTED(&abortPoint)) RunSteps(session, paths, 1, &total, names);
    EndInstallAbort(&abortPoint);
    InstallSession* aborted = abortPoint.session;
    EndLinkSaves(&saves, !aborted);
    EndPathFacts(&facts);
    FreeShortcutNames(names);

    RunRecords run = CloseSession(aborted ? aborted : session);
    if (aborted) {
        RollBack(paths.logPath, run);
        PublishOutcome(g_copyDiskFull ? COPY_DISK_FULL : g_installFailure ? COPY_FAILED : COPY_ROLLED_BACK);
    } else if (g_installFailure || g_copyDiskFull) {
        // Met after the last step-complete report: undone all the same, never Finish.
        RollBack(paths.logPath, run);
        PublishOutcome(g_copyDiskFull ? COPY_DISK_FULL : COPY_FAILED);
    } else {
        FinishOrUndo(paths.logPath, run);
    }
    SendCloseRequest();
    return 0;
}

DWORD Count(unsigned* result)
{
    *result = 0xFFFFFFFF;
    WorkerPaths paths;
    BuildPaths(&paths);   // only the log path of the uninstall link depends on it, and links count 0
    int status = 0;
    InstallSession* session = OpenInstallLog(nullptr, &status);
    if (!session) return 0;

    unsigned total = 0;
    SetRunOptions(session, 0, &total);
    char* names[6] = {};
    PathFacts facts;   // one operation, as the installation's steps are
    StartPathFacts(&facts);
    InstallAbortPoint abortPoint;
    BeginInstallAbort(&abortPoint);
    if (!INSTALL_ABORTED(&abortPoint)) RunSteps(session, paths, 0, &total, names);
    EndInstallAbort(&abortPoint);
    EndPathFacts(&facts);
    InstallSession* aborted = abortPoint.session;
    FreeShortcutNames(names);
    CloseInstallLog(aborted ? aborted : session);
    if (!aborted) *result = total;
    return 0;
}

}  // namespace

DWORD WINAPI InstallWorker(void* result)
{
    if (result) return Count(static_cast<unsigned*>(result));
    return Install();
}

unsigned CountInstallBytes()
{
    unsigned count = 0;
    InstallWorker(&count);
    return count;
}

unsigned GetResourceSize(const char* type, const char* name)
{
    HRSRC resource = FindResourceA(nullptr, name, type);
    return resource ? (unsigned)SizeofResource(nullptr, resource) : 0;
}

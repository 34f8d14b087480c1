#include "bench_player.h"

#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "bench_clock.h"
#include "bench_tree.h"
#include "setup_ids.h"

namespace {

const DWORD kPageTimeoutMs = 120000;
// The least time a player spends on the Welcome page before pressing its button; setup uses it
// (the requirements page's measurements run meanwhile), so a driver that pressed at once would
// wait for what no player waits for. Left out of the time to the Destination page.
const DWORD kWelcomeReadingMs = 500;
// Likewise the least time a player spends on the remover's question before pressing Yes; the
// remover looks at the log meanwhile. Left out of the removal's time.
const DWORD kQuestionReadingMs = 500;
const int kMessageBoxText = 0xFFFF;

// A program and every process it starts, in a job whose port says when the last has ended.
struct Job {
    HANDLE job = nullptr;
    HANDLE port = nullptr;
    bool ended = false;
    std::vector<DWORD> processIds;

    ~Job()
    {
        if (job && !ended) TerminateJobObject(job, 99);
        if (job) CloseHandle(job);
        if (port) CloseHandle(port);
    }
};

bool StartInJob(Job* job, const std::string& commandLine, const char* folder)
{
    // The desktop's own process must be running before the job exists, or it would join it.
    GetDesktopWindow();
    job->job = CreateJobObjectA(nullptr, nullptr);
    job->port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
    if (!job->job || !job->port) return false;
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT association;
    association.CompletionKey = job->job;
    association.CompletionPort = job->port;
    if (!SetInformationJobObject(job->job, JobObjectAssociateCompletionPortInformation, &association, sizeof association))
        return false;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::string line = commandLine;
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, folder, &si, &pi))
        return false;
    bool assigned = AssignProcessToJobObject(job->job, pi.hProcess) != 0;
    if (assigned) {
        job->processIds.push_back(pi.dwProcessId);
        ResumeThread(pi.hThread);
    } else {
        TerminateProcess(pi.hProcess, 98);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return assigned;
}

// Takes in the job's news without waiting (or up to waitMs); true once every process has ended.
bool PollJob(Job* job, DWORD waitMs = 0)
{
    DWORD code = 0;
    ULONG_PTR key = 0;
    LPOVERLAPPED detail = nullptr;
    while (!job->ended && GetQueuedCompletionStatus(job->port, &code, &key, &detail, waitMs)) {
        if (code == JOB_OBJECT_MSG_NEW_PROCESS) job->processIds.push_back((DWORD)(ULONG_PTR)detail);
        if (code == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO) job->ended = true;
    }
    return job->ended;
}

bool WaitForJobEnd(Job* job, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    while (!PollJob(job, 50))
        if (GetTickCount() - start > timeoutMs) return false;
    return true;
}

bool InJob(const Job& job, DWORD processId)
{
    for (DWORD id : job.processIds)
        if (id == processId) return true;
    return false;
}

struct Search {
    const Job* job;
    std::vector<HWND> dialogs;
};

BOOL CALLBACK CollectDialog(HWND window, LPARAM parameter)
{
    Search* search = (Search*)parameter;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (!InJob(*search->job, processId) || !IsWindowVisible(window)) return TRUE;
    char name[16];
    if (GetClassNameA(window, name, sizeof name) && strcmp(name, "#32770") == 0) search->dialogs.push_back(window);
    return TRUE;
}

// The job's visible dialogs, topmost first.
std::vector<HWND> DialogsOf(Job* job)
{
    PollJob(job);
    Search search = {job, {}};
    EnumWindows(CollectDialog, (LPARAM)&search);
    return search.dialogs;
}

bool Has(HWND dialog, int id) { return GetDlgItem(dialog, id) != nullptr; }

typedef bool (*PageTest)(HWND dialog);

// Waits, looking every millisecond, for a dialog of the job other than notThis that passes
// the test; null when the job ended or the time ran out first.
HWND WaitFor(Job* job, PageTest test, HWND notThis = nullptr)
{
    DWORD start = GetTickCount();
    for (;;) {
        for (HWND dialog : DialogsOf(job))
            if (dialog != notThis && test(dialog)) return dialog;
        if (job->ended || GetTickCount() - start > kPageTimeoutMs) return nullptr;
        Sleep(1);
    }
}

bool IsMessagePage(HWND d) { return Has(d, IDC_FIRST_BUTTON) && Has(d, IDC_PAGE_TEXT) && !Has(d, IDC_PROGRESS_BAR); }
bool IsDestinationPage(HWND d) { return Has(d, IDC_INSTALL) && Has(d, IDC_DEST_PATH); }
// After the Install press: the first page with setup's OK button that is neither the copy page
// nor the requirements page (which, passed, is never shown).
bool IsEndPage(HWND d) { return IsMessagePage(d) && !Has(d, IDC_IGNORE); }
bool IsQuestionBox(HWND d) { return Has(d, kMessageBoxText) && Has(d, IDYES); }
bool IsFinalBox(HWND d) { return Has(d, kMessageBoxText) && Has(d, IDOK) && !Has(d, IDYES); }

void Press(HWND dialog, int id)
{
    PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

std::string ItemText(HWND dialog, int id)
{
    char text[MAX_PATH * 2] = "";
    SendDlgItemMessageA(dialog, id, WM_GETTEXT, sizeof text, (LPARAM)text);
    return text;
}

const char kUninstallKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

std::string ValueOf(HKEY key, const char* name)
{
    char text[1024] = "";
    DWORD size = sizeof text - 1, type = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, (BYTE*)text, &size) != ERROR_SUCCESS || type != REG_SZ) return "";
    text[size] = 0;
    return text;
}

// The uninstall command of the entry whose install location is the destination, as the list
// of installed programs runs it.
std::string UninstallCommandOf(const std::string& destination)
{
    HKEY list;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ, &list) != ERROR_SUCCESS) return "";
    std::string command;
    char name[256];
    for (DWORD i = 0; command.empty() && RegEnumKeyA(list, i, name, sizeof name) == ERROR_SUCCESS; ++i) {
        HKEY entry;
        if (RegOpenKeyExA(list, name, 0, KEY_READ, &entry) != ERROR_SUCCESS) continue;
        if (lstrcmpiA(ValueOf(entry, "InstallLocation").c_str(), destination.c_str()) == 0)
            command = ValueOf(entry, "UninstallString");
        RegCloseKey(entry);
    }
    RegCloseKey(list);
    return command;
}

bool Fail(const char* what)
{
    fprintf(stderr, "gibench: %s\n", what);
    return false;
}

bool RunSetup(const std::string& medium, unsigned expectFiles, PlayerRun* run)
{
    Job job;
    double start = NowMs();
    if (!StartInJob(&job, "\"" + medium + "setup.exe\"", medium.c_str())) return Fail("setup could not be started");
    HWND welcome = WaitFor(&job, IsMessagePage);
    if (!welcome) return Fail("setup's Welcome page did not come");
    run->startup = NowMs() - start;
    Sleep(kWelcomeReadingMs);
    double read = NowMs();
    Press(welcome, IDC_FIRST_BUTTON);
    HWND destination = WaitFor(&job, IsDestinationPage);
    if (!destination) return Fail("setup's Destination page did not come");
    run->toDestination = NowMs() - read + run->startup;
    run->destination = ItemText(destination, IDC_DEST_PATH);
    PlainRemove(run->destination);

    double pressed = NowMs();
    Press(destination, IDC_INSTALL);
    HWND finish = WaitFor(&job, IsEndPage, welcome);
    if (!finish) return Fail("setup's Finish page did not come");
    run->install = NowMs() - pressed;
    Press(finish, IDC_FIRST_BUTTON);
    if (!WaitForJobEnd(&job, kPageTimeoutMs)) return Fail("setup did not end");
    // The game's files and the uninstall folder's launcher, strings and log.
    TreeTotals installed = WalkTree(run->destination);
    if (installed.files != expectFiles + 3) return Fail("setup's installation is incomplete");
    return true;
}

bool RunRemover(PlayerRun* run)
{
    std::string command = UninstallCommandOf(run->destination);
    if (command.empty()) return Fail("the installed game has no uninstall entry");
    Job job;
    if (!StartInJob(&job, command, nullptr)) return Fail("the uninstall command could not be started");
    HWND question = WaitFor(&job, IsQuestionBox);
    if (!question) return Fail("the remover's question did not come");
    Sleep(kQuestionReadingMs);
    double pressed = NowMs();
    Press(question, IDYES);
    HWND final = WaitFor(&job, IsFinalBox, question);
    if (!final) return Fail("the remover's final message did not come");
    run->uninstall = NowMs() - pressed;
    Press(final, IDOK);
    if (!WaitForJobEnd(&job, kPageTimeoutMs)) return Fail("the remover did not end");
    if (PathExists(run->destination)) return Fail("the removal left the destination");
    return true;
}

}  // namespace

PlayerRun RunPlayer(const std::string& medium, unsigned expectFiles)
{
    PlayerRun run;
    run.ok = RunSetup(medium, expectFiles, &run) && RunRemover(&run);
    if (!run.ok && !run.destination.empty()) PlainRemove(run.destination);
    return run;
}

double RunSilently(const std::string& commandLine)
{
    Job job;
    double start = NowMs();
    if (!StartInJob(&job, commandLine, nullptr)) return -1;
    if (!WaitForJobEnd(&job, kPageTimeoutMs)) return -1;
    return NowMs() - start;
}

/*
 * Runs an uninstall chain inside a job object and follows it through the job's completion port.
 * StartProgram puts the first process into the job before any of its code runs. Poll then drains
 * the port into the run's sets of process ids, finds the remover by its file name and records new
 * windows. The waiting functions are loops around Poll, so the RemoverRun learns nothing between
 * calls. Once the chain has ended, CheckTempCleanedUp examines what is left in the run's temporary
 * folder.
 */
#include "remover_run.h"

#include <doctest/doctest.h>
#include <tlhelp32.h>

#include "shell_links.h"
#include "test_util.h"

namespace {

bool EndsWith(const std::string& text, const std::string& tail)
{
    // The size test comes first, as the subtraction would wrap around for a text shorter than the
    // tail. Letter case is ignored.
    return text.size() >= tail.size() && lstrcmpiA(text.c_str() + text.size() - tail.size(), tail.c_str()) == 0;
}

std::string ExeNameOf(DWORD processId)
{
    std::string name;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    // An empty name also comes back for a process that has already gone, so callers must not take
    // it for a match.
    if (snapshot == INVALID_HANDLE_VALUE) return name;
    PROCESSENTRY32 entry;
    entry.dwSize = sizeof entry;
    if (Process32First(snapshot, &entry)) {
        do {
            if (entry.th32ProcessID == processId) name = entry.szExeFile;
        } while (name.empty() && Process32Next(snapshot, &entry));
    }
    CloseHandle(snapshot);
    // Windows 9x puts the full path into szExeFile, NT only the file name; cutting at the last
    // backslash gives the same form for both.
    size_t slash = name.rfind('\\');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Records the new top-level windows of the chain's processes.
void RecordWindows(RemoverRun* run)
{
    for (const testutil::TopWindow& w : testutil::TopLevelWindows()) {
        // A window counts only if it was absent before the start and its process is known to
        // belong to the chain, so Poll must update processIds first.
        if (run->windowsBefore.count(w.window) || !run->processIds.count(w.processId)) continue;
        bool known = false;
        for (testutil::TopWindow& seen : run->windowsSeen) {
            if (seen.window != w.window) continue;
            known = true;
            seen.visible = seen.visible || w.visible;   // once seen visible, it stays so
            if (!w.title.empty()) seen.title = w.title;   // dialogs get their titles after creation
        }
        if (!known) run->windowsSeen.push_back(w);
    }
}

}  // namespace

RemoverRun::~RemoverRun()
{
    // A test that stops early must not leave programs running. Closing the job handle alone would
    // not end them.
    if (job && !ended) TerminateJobObject(job, 99);
    if (job) CloseHandle(job);
    if (port) CloseHandle(port);
}

std::string NewRunFolder(RemoverRun* run, const std::string& temp)
{
    // Every run gets a temporary folder of its own, so that its files are told from those of
    // earlier runs.
    static int runs = 0;
    run->temp = temp + "\\run" + std::to_string(++runs);
    // The counter starts at 1 in every test process, so run1 may still be there from an earlier
    // one and is cleared first.
    testutil::RemoveTree(run->temp);
    // The result is ignored because the parent usually exists already; if it is really lacking,
    // the required creation below fails.
    CreateDirectoryA(temp.c_str(), nullptr);
    REQUIRE(CreateDirectoryA(run->temp.c_str(), nullptr));
    return run->temp;
}

void StartProgram(RemoverRun* run, const std::string& commandLine, const std::string& temp)
{
    // The desktop process must exist before the job does, so that it never becomes part of it.
    GetDesktopWindow();
    // Taken before the program starts, so that RecordWindows can tell the chain's windows from
    // older ones.
    for (const testutil::TopWindow& w : testutil::TopLevelWindows()) run->windowsBefore.insert(w.window);

    if (run->temp.empty()) NewRunFolder(run, temp);
    run->job = CreateJobObjectA(nullptr, nullptr);
    run->port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
    REQUIRE(run->job);
    REQUIRE(run->port);
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT association;
    // Poll ignores this key, since only one job reports to the port.
    association.CompletionKey = run->job;
    association.CompletionPort = run->port;
    // The port is tied to the job while the job is still empty, so that no process message is
    // missed.
    REQUIRE(SetInformationJobObject(run->job, JobObjectAssociateCompletionPortInformation, &association,
                                    sizeof association));

    char oldTmp[MAX_PATH] = "", oldTemp[MAX_PATH] = "";
    GetEnvironmentVariableA("TMP", oldTmp, sizeof oldTmp);
    GetEnvironmentVariableA("TEMP", oldTemp, sizeof oldTemp);
    // The child inherits this process's environment, so the variables are changed here just for
    // the CreateProcessA call and put back right after it.
    SetEnvironmentVariableA("TMP", run->temp.c_str());
    SetEnvironmentVariableA("TEMP", run->temp.c_str());
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::string line = commandLine;
    // Started suspended, so that the program cannot start a child before it is in the job; such a
    // child would stay outside it and never be reported.
    BOOL started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                                  &si, &pi);
    SetEnvironmentVariableA("TMP", oldTmp);
    SetEnvironmentVariableA("TEMP", oldTemp);
    // Checked only now because a failing REQUIRE leaves the function, and the environment has to
    // be restored by then.
    REQUIRE_MESSAGE(started, commandLine);
    BOOL assigned = AssignProcessToJobObject(run->job, pi.hProcess);
    // Outside the job the suspended process would be out of reach of TerminateJobObject and would
    // linger, so it is ended directly.
    if (!assigned) TerminateProcess(pi.hProcess, 98);
    REQUIRE(assigned);
    run->launcherId = pi.dwProcessId;
    run->processIds.insert(pi.dwProcessId);
    ResumeThread(pi.hThread);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

bool Poll(RemoverRun* run)
{
    DWORD code = 0;
    ULONG_PTR key = 0;
    LPOVERLAPPED detail = nullptr;
    // A timeout of 0 takes just the messages already queued, so Poll never blocks.
    while (!run->ended && GetQueuedCompletionStatus(run->port, &code, &key, &detail, 0)) {
        // For these job messages the overlapped pointer carries a process id and must not be
        // dereferenced.
        DWORD id = (DWORD)(ULONG_PTR)detail;
        if (code == JOB_OBJECT_MSG_NEW_PROCESS) run->processIds.insert(id);
        if (code == JOB_OBJECT_MSG_EXIT_PROCESS || code == JOB_OBJECT_MSG_ABNORMAL_EXIT_PROCESS)
            run->exitedIds.insert(id);
        if (code == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO) run->ended = true;
    }
    if (!run->removerId) {
        // The remover is the chain's process that runs the copy in the temporary folder (the
        // launcher itself when the remover was started directly).
        std::string remover = TempRemover(*run);
        // Until the copy exists in the temporary folder its name is empty and nothing matches, so
        // the search is repeated on each Poll until it succeeds.
        for (DWORD id : run->processIds)
            if (!remover.empty() && lstrcmpiA(ExeNameOf(id).c_str(), remover.c_str()) == 0) run->removerId = id;
    }
    RecordWindows(run);
    return run->ended;
}

bool WaitForRemover(RemoverRun* run, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick count wraps around to 0.
    while (!run->removerId && GetTickCount() - start < timeoutMs) {
        if (Poll(run)) break;
        Sleep(2);
    }
    // Judged by the id and not by how the loop ended, as the Poll that reports the chain's end may
    // also have found the remover.
    return run->removerId != 0;
}

bool WaitForLauncherEnd(RemoverRun* run, DWORD timeoutMs)
{
    // Brings removerId up to date before the comparison. A directly started remover is its own
    // launcher, and waiting for its end would block until the user has answered.
    Poll(run);
    if (run->removerId == run->launcherId) return true;   // the remover was started directly
    DWORD start = GetTickCount();
    while (!run->exitedIds.count(run->launcherId) && GetTickCount() - start < timeoutMs) {
        if (Poll(run)) break;
        Sleep(2);
    }
    return run->exitedIds.count(run->launcherId) != 0;
}

bool WaitForEnd(RemoverRun* run, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    while (!Poll(run)) {
        if (GetTickCount() - start >= timeoutMs) {
            TerminateJobObject(run->job, 99);
            // Set by hand, as the port is not read again after the kill; the destructor then does
            // not terminate the job a second time.
            run->ended = true;
            return false;
        }
        Sleep(1);
    }
    return true;
}

HWND WaitForRemoverDialog(RemoverRun* run, const char* title, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    do {
        Poll(run);
        if (run->removerId) {
            // The zero timeout leaves the waiting to this loop, which must keep polling to notice
            // the chain's end.
            HWND found = testutil::WaitForDialog(run->removerId, title, 0);
            if (found) return found;
        }
        Sleep(5);
    } while (!run->ended && GetTickCount() - start < timeoutMs);
    return nullptr;
}

HWND WaitForRemoverBox(RemoverRun* run, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    // The body runs before the time is checked, so even a timeout of 0 looks once.
    do {
        Poll(run);
        if (run->removerId) {
            HWND found = testutil::WaitForMessageBox(run->removerId, 0);
            if (found) return found;
        }
        Sleep(5);
    } while (!run->ended && GetTickCount() - start < timeoutMs);
    return nullptr;
}

BoxSeen ReadBox(HWND box)
{
    BoxSeen seen;
    seen.caption = testutil::WindowText(box);
    seen.text = testutil::ItemText(box, testutil::MESSAGE_BOX_TEXT_ID);
    // The ids are tried in this fixed order, so a Yes/No box gives {IDYES, IDNO} wherever its
    // buttons stand.
    for (int id : {IDOK, IDCANCEL, IDYES, IDNO})
        if (testutil::ItemVisible(box, id)) seen.buttons.push_back(id);
    return seen;
}

std::string FormatRemoverText(const std::string& format, const std::string& name)
{
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        // With the name Foo, "Remove %s? 100%%" becomes "Remove Foo? 100%". The inserted name is
        // not scanned again, and a percent sign before anything else is copied as it is.
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            out += name;
            ++i;
        } else if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

void Answer(HWND dialog, int button)
{
    // Without the click there is nothing to wait for, so it is required; a dialog that stays open
    // is only recorded as a failure.
    REQUIRE(testutil::ClickButton(dialog, button));
    CHECK(testutil::WaitUntilGone(dialog));
}

std::vector<std::string> TempFiles(const RemoverRun& run)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((run.temp + "\\*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
    } while (FindNextFileA(search, &data));
    FindClose(search);
    return names;
}

std::string TempRemover(const RemoverRun& run)
{
    for (const std::string& name : TempFiles(run))
        if (EndsWith(name, ".exe")) return name;
    return "";
}

std::vector<std::string> RestartFileLines()
{
    char windows[MAX_PATH] = "";
    GetWindowsDirectoryA(windows, sizeof windows);
    std::string text = testutil::ReadFile(std::string(windows) + "\\wininit.ini");
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        // The empty piece between \r and \n is dropped: for "[rename]\r\n" the first line ends at
        // 8, and the next search starts and ends at 9.
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool ScheduledForDeletion(const std::string& path)
{
    if (testutil::ExpectedPlatform() == 2) {
        std::vector<std::string> moves = testutil::PendingMoves();
        for (size_t i = 0; i + 1 < moves.size(); i += 2) {
            std::string source = moves[i];
            if (source.compare(0, 4, "\\??\\") == 0) source = source.substr(4);
            if (lstrcmpiA(source.c_str(), path.c_str()) == 0 && moves[i + 1].empty()) return true;
        }
        return false;
    }
    // Windows 9x handles wininit.ini before long file names are available, so its entries hold
    // short paths. The short path can only be found while the file still exists.
    char shortPath[MAX_PATH] = "";
    DWORD length = GetShortPathNameA(path.c_str(), shortPath, sizeof shortPath);
    if (length == 0 || length >= sizeof shortPath) return false;
    for (const std::string& line : RestartFileLines())
        if (lstrcmpiA(line.c_str(), ("NUL=" + std::string(shortPath)).c_str()) == 0) return true;
    return false;
}

void CheckTempCleanedUp(const RemoverRun& run)
{
    std::vector<std::string> files = TempFiles(run);
    std::string remover = TempRemover(run);
    // The later checks need the copy's name, so the test stops here without one.
    REQUIRE_MESSAGE(!remover.empty(), "no remover copy in " << run.temp);
    CHECK(files.size() == 1);   // the strings copy is gone
    for (const std::string& f : files) CHECK_MESSAGE(EndsWith(f, ".exe"), f);
    CHECK_MESSAGE(ScheduledForDeletion(run.temp + "\\" + remover), remover << " not scheduled for deletion");
}

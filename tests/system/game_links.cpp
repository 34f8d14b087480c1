/*
 * Works on an installed game through its Start-menu group. GroupEntry turns a shown name into the
 * path of a shortcut file, which PlayThroughLink and RemoveThroughLink take and reject when it is
 * empty. Playing opens the shortcut through the shell, finds the game by its window class and
 * closes it; removing reads the shortcut, starts its command line and answers the remover's boxes
 * in turn. The expected texts come from ReadRemoverTexts, called while the installed table is
 * still there.
 */
#include "game_links.h"

#include <doctest/doctest.h>
#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>
#include <algorithm>

#include "gui_driver.h"
#include "remover_run.h"
#include "setup_strings_fixture.h"
#include "shell_links.h"
#include "test_util.h"

namespace {

const char kGameWindowClass[] = "StarfallHarbor";

// The blanks that order a menu, spaces and the bytes 0xA0, are put in front of names only
// in single-byte code pages.
std::string ShownName(const std::string& file)
{
    CPINFO codePage;
    // In a multi-byte code page the name stays untouched, as 0xA0 can belong to a double-byte
    // character there (in 936 it is a lead byte).
    if (GetCPInfo(CP_ACP, &codePage) && codePage.MaxCharSize > 1) return file;
    size_t start = file.find_first_not_of(" \xA0");
    // A name of blanks alone gives npos and is returned whole, since substr would throw on it.
    return start == std::string::npos ? file : file.substr(start);
}

// The program file of a running process.
std::string ProgramOf(DWORD processId)
{
    std::string path;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId);
    if (snapshot == INVALID_HANDLE_VALUE) return path;
    MODULEENTRY32 module;
    // Module32First fails unless dwSize is set beforehand.
    module.dwSize = sizeof module;
    // The first module of a process snapshot is its own executable, so no loop is needed. On
    // failure the path stays empty and the caller's comparison fails.
    if (Module32First(snapshot, &module)) path = module.szExePath;
    CloseHandle(snapshot);
    return path;
}

HWND WaitForGameWindow(DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    do {
        HWND window = FindWindowA(kGameWindowClass, nullptr);
        if (window && IsWindowVisible(window)) return window;
        Sleep(10);
    } while (GetTickCount() - start < timeoutMs);
    return nullptr;
}

std::string RunTemp()
{
    // The folder is made on the first call, and later removals in the same test process share it.
    static std::string temp = testutil::FreshDir("system-temp");
    return temp;
}

}  // namespace

std::vector<std::string> GroupEntries(const std::string& group)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((group + "\\*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(ShownName(data.cFileName));
    } while (FindNextFileA(search, &data));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

std::string GroupEntry(const std::string& group, const std::string& name)
{
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((group + "\\*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return "";
    std::string found;
    do {
        // The match is made on the shown name, but the result keeps the file's real name with its
        // leading blanks, or the path would not open.
        if (ShownName(data.cFileName) == name) found = group + "\\" + data.cFileName;
    } while (found.empty() && FindNextFileA(search, &data));
    FindClose(search);
    return found;
}

void PlayThroughLink(const std::string& link, const std::string& program)
{
    REQUIRE_MESSAGE(!link.empty(), "no Play shortcut");
    // The game is found by its window class alone, so a window already open would be mistaken for
    // the one started here.
    REQUIRE_FALSE(FindWindowA(kGameWindowClass, nullptr));
    SHELLEXECUTEINFOA run = {};
    run.cbSize = sizeof run;
    // The first flag returns a process handle, to be closed below; the second keeps a shell error
    // box from holding up the test.
    run.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    run.lpVerb = "open";
    run.lpFile = link.c_str();
    run.nShow = SW_SHOWNORMAL;
    REQUIRE_MESSAGE(ShellExecuteExA(&run), link);

    HWND window = WaitForGameWindow(15000);
    REQUIRE_MESSAGE(window, "the game's window did not appear");
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    CHECK(lstrcmpiA(ProgramOf(processId).c_str(), program.c_str()) == 0);
    // The handle is opened before WM_CLOSE so that the exit code can still be read once the
    // process has ended.
    HANDLE game = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, processId);
    REQUIRE(game);
    PostMessageA(window, WM_CLOSE, 0, 0);
    bool ended = testutil::WaitForProcessEnd(game, 10000);
    CHECK_MESSAGE(ended, "the game did not end on WM_CLOSE");
    if (!ended) TerminateProcess(game, 99);
    DWORD code = 99;
    GetExitCodeProcess(game, &code);
    CHECK(code == 0);
    CloseHandle(game);
    // The shell may succeed without handing back a process, so the handle can be null.
    if (run.hProcess) {
        WaitForSingleObject(run.hProcess, 10000);
        CloseHandle(run.hProcess);
    }
}

RemoverTexts ReadRemoverTexts(const std::string& stringsFile)
{
    testutil::SetupTexts table =
        testutil::ReadTableFile(stringsFile, {"szDeleteQ", "szWarning", "szDeleted", "szInformation"});
    REQUIRE_MESSAGE(table.size() == 4, "no remover table at " << stringsFile);
    // The members are filled by position: szWarning is the caption of the question, szInformation
    // that of the last message.
    return {table["szDeleteQ"], table["szWarning"], table["szDeleted"], table["szInformation"]};
}

void RemoveThroughLink(const std::string& link, const std::string& programName, const RemoverTexts& texts)
{
    REQUIRE_MESSAGE(!link.empty(), "no uninstall shortcut");
    testutil::LinkInfo shortcut = testutil::ReadLink(link);
    REQUIRE(shortcut.loaded);
    RemoverRun removal;
    StartProgram(&removal, "\"" + shortcut.target + "\" " + shortcut.arguments, RunTemp());
    HWND question = WaitForRemoverBox(&removal);
    REQUIRE_MESSAGE(question, "no question from the remover");
    BoxSeen asked = ReadBox(question);
    CHECK(asked.caption == texts.questionCaption);
    CHECK(asked.text == FormatRemoverText(texts.question, programName));
    // The launcher must end while the question is still open, hence this check before the answer.
    CHECK(WaitForLauncherEnd(&removal));
    Answer(question, IDYES);
    HWND done = WaitForRemoverBox(&removal, 30000);
    REQUIRE_MESSAGE(done, "no last message from the remover");
    BoxSeen told = ReadBox(done);
    CHECK(told.caption == texts.doneCaption);
    CHECK(told.text == FormatRemoverText(texts.done, programName));
    Answer(done, IDOK);
    REQUIRE(WaitForEnd(&removal));
    CheckTempCleanedUp(removal);
}

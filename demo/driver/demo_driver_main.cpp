// demodriver: plays the demo game's medium through as a player would, under Wine, for the
// demo job of the build: it installs the game from the CD-ROM drive page by page, saving a
// screenshot of each page, starts it from its Start-menu entry, removes it through its
// uninstall entry with the remover's questions answered, and checks that nothing of it is
// left. The tour goes through every other page and dialog too, with staged situations.
//   demodriver install SHOTS STATE   setup from D:, every page; the shared-file counts
//                                    before the installation are kept in the file STATE
//   demodriver report                what is installed: files, Start-menu entries, log
//   demodriver play SHOTS            the game from its Play entry; its window is closed
//   demodriver remove SHOTS STATE    the uninstall entry; then checks that nothing is left
//   demodriver tour SHOTS            every page and dialog (see tour.cpp for the stage)
// Exit code 0 when the step did its work, 1 (after a line saying why) when not, 2 for a
// wrong command line.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <algorithm>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>
#include "demo_steps.h"
#include "game_tables.h"
#include "gui_driver.h"
#include "installed_game.h"
#include "removal_run.h"
#include "setup_pages.h"
#include "setup_run.h"
#include "tour.h"

namespace {

const char kMedium[] = "D:";
const char kGameClass[] = "StarfallHarbor";

std::string FirstLine(const std::string& text)
{
    return text.substr(0, text.find_first_of("\r\n"));
}

// The normal run: every page setup shows on this machine, with the player's usual answers.
bool Install(const GameTables& tables, Shots* shots, const std::string& stateFile)
{
    const Texts& setup = tables.setup;
    if (!SaveSystemState(stateFile, CurrentSystemState())) return Fail("cannot write %s", stateFile.c_str());
    SetupRun run;
    run.setup = &setup;
    run.shots = shots;
    std::string program = std::string(kMedium) + "\\setup.exe";
    Say("starting %s from the CD-ROM drive", program.c_str());
    if (!StartSetup(&run, program)) return false;
    bool finished = false;
    for (;;) {
        Page page = NextPage(&run, 60000);
        const std::string& name = page.name;
        if (name == "end") break;
        if (name == "timeout") return Fail("no page of setup came within 60 s");
        if (name == "welcome") {
            Say("Welcome page: \"%s\"", FirstLine(testutil::ItemText(page.window, PAGE_TEXT)).c_str());
            if (!ShootScreen(shots, "welcome-screen") || !ShootWindow(shots, "welcome", page.window)) return false;
            Say("pressing %s", TextOf(setup, "szOK").c_str());
            if (!Press(&run, page, FIRST_BUTTON)) return false;
        } else if (name == "directx") {
            Say("DirectX warning (this system's DirectX is older than 5): the game is installed anyway");
            if (!ShootWindow(shots, "directx", page.window) || !Press(&run, page, FIRST_BUTTON)) return false;
        } else if (name == "ereg") {
            Say("Registration page (a US-English system, and register.exe on the medium), over the second picture");
            if (!ShootScreen(shots, "registration-screen") || !ShootWindow(shots, "registration", page.window))
                return false;
            Say("pressing %s", TextOf(setup, "szRegLater").c_str());
            if (!Press(&run, page, EREG_LATER)) return false;
        } else if (name == "destination") {
            Say("Destination page: %s", testutil::ItemText(page.window, DEST_PATH).c_str());
            Say("  \"%s\"", testutil::ItemText(page.window, DEST_SPACE).c_str());
            if (!ShootWindow(shots, "destination", page.window)) return false;
            Say("pressing %s", TextOf(setup, "szInstall").c_str());
            if (!Press(&run, page, DEST_INSTALL)) return false;
        } else if (name == "gameswap" || name == "tempswap") {
            Say("swap space warning: \"%s\"", testutil::ItemText(page.window, PAGE_TEXT).c_str());
            if (!ShootWindow(shots, name, page.window) || !Press(&run, page, FIRST_BUTTON)) return false;
        } else if (name == "sysreq") {
            Say("System requirements page lists problems: %s", testutil::ItemText(page.window, SYSREQ_LIST).c_str());
            if (!ShootWindow(shots, "sysreq", page.window)) return false;
            Say("pressing %s", TextOf(setup, "szIgnore").c_str());
            if (!Press(&run, page, SYSREQ_IGNORE)) return false;
        } else if (name == "copy") {
            Say("the system requirements are met; copying (\"%s\")", TextOf(setup, "szCopying").c_str());
            if (!WatchCopy(&run, page, "copy")) return false;
        } else if (name == "finish") {
            finished = true;
            Say("Finish page: \"%s\"", FirstLine(testutil::ItemText(page.window, PAGE_TEXT)).c_str());
            if (!ShootWindow(shots, "finish", page.window)) return false;
            if (!Press(&run, page, FIRST_BUTTON)) return false;
        } else if (name == "messagebox") {
            return Fail("setup says: %s", testutil::ItemText(page.window, testutil::MESSAGE_BOX_TEXT_ID).c_str());
        } else {
            std::string text = testutil::ItemText(page.window, PAGE_TEXT);
            return Fail("setup showed an unexpected page (%s): \"%s\" %s", name.c_str(),
                        testutil::WindowText(page.window).c_str(), text.c_str());
        }
    }
    if (!finished) return Fail("setup ended without its Finish page");
    DWORD code = 1;
    GetExitCodeProcess(run.process.hProcess, &code);
    Say("setup has ended (exit code %lu)", code);
    return true;
}

void ShowMenu(const InstalledGame& game)
{
    std::vector<MenuEntry> entries = MenuEntries(game);
    Say("Start menu folder %s:", game.groupFolder.c_str());
    if (entries.empty()) Say("    (nothing)");
    for (const MenuEntry& e : entries)
        Say("    %-42s -> %s%s%s", e.file.c_str(), e.target.c_str(), e.arguments.empty() ? "" : " ",
            e.arguments.c_str());
}

bool Report(const GameTables& tables)
{
    InstalledGame game = DefaultInstallation(tables.setup);
    if (!FolderExists(game.destination)) return Fail("nothing is installed in %s", game.destination.c_str());
    Say("installed in %s:", game.destination.c_str());
    for (const std::string& f : FilesBelow(game.destination)) Say("    %s", f.c_str());
    ShowMenu(game);
    std::vector<MenuEntry> entries = MenuEntries(game);
    const MenuEntry* play = FindEntry(entries, TextOf(tables.setup, "szPlay"));
    const MenuEntry* remove = FindEntry(entries, TextOf(tables.setup, "szUninstall"));
    for (const ListedProgram& p : InstalledPrograms())
        if (p.uninstallString.find(game.logPath) != std::string::npos) {
            Say("in the list of installed programs: \"%s\" (key %s)", p.displayName.c_str(), p.key.c_str());
            Say("    its uninstall command: %s", p.uninstallString.c_str());
            // A 32-bit installer on a 64-bit Windows: its entry and its shared counts are where
            // the system keeps every 32-bit program's.
            if (!RunsUnderWow64()) continue;
            std::string launcher = game.destination + "\\uninstall\\Uninstall.exe";
            if (!In32BitView("Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + p.key, "") ||
                !In32BitView("Microsoft\\Windows\\CurrentVersion\\SharedDLLs", launcher))
                return Fail("the list entry or the shared count of %s is not in the registry's 32-bit view", launcher.c_str());
            Say("    it and the shared counts are in the registry's 32-bit view (HKLM\\SOFTWARE\\Wow6432Node)");
        }
    if (play) Say("play entry: %s\\%s", game.groupFolder.c_str(), play->file.c_str());
    if (remove) Say("uninstall entry: %s\\%s", game.groupFolder.c_str(), remove->file.c_str());
    Say("install log: %s", game.logPath.c_str());
    return true;
}

HWND WaitForGameWindow(DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        HWND window = FindWindowA(kGameClass, nullptr);
        if (window && IsWindowVisible(window)) return window;
        if (GetTickCount() - start >= timeoutMs) return nullptr;
        Sleep(50);
    }
}

bool Play(const GameTables& tables, Shots* shots)
{
    InstalledGame game = DefaultInstallation(tables.setup);
    std::vector<MenuEntry> entries = MenuEntries(game);
    const MenuEntry* play = FindEntry(entries, TextOf(tables.setup, "szPlay"));
    if (!play) return Fail("the Start menu folder has no entry \"%s\"", TextOf(tables.setup, "szPlay").c_str());
    std::string link = game.groupFolder + "\\" + play->file;
    Say("opening the Start menu entry \"%s\"", play->file.c_str());
    if (!OpenAsShell(link)) return Fail("the shell could not open %s (error %lu)", link.c_str(), GetLastError());
    HWND window = WaitForGameWindow(30000);
    if (!window) return Fail("no window of class %s appeared within 30 s", kGameClass);
    HANDLE process = ProcessOfWindow(window);
    Say("the game's window is up: \"%s\" (class %s)", testutil::WindowText(window).c_str(), kGameClass);
    if (!ShootWindow(shots, "game", window)) return false;

    // A click in the sky catches a star: the window answers the mouse.
    RECT client;
    GetClientRect(window, &client);
    LPARAM where = MAKELPARAM(client.right / 3, client.bottom / 4);
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, where);
    PostMessageA(window, WM_LBUTTONUP, 0, where);
    Sleep(500);
    Say("after a click in the sky: \"%s\"", testutil::WindowText(window).c_str());

    Say("closing the game's window");
    PostMessageA(window, WM_CLOSE, 0, 0);
    if (!process || WaitForSingleObject(process, 15000) != WAIT_OBJECT_0) {
        if (process) CloseHandle(process);
        return Fail("the game did not end within 15 s of being closed");
    }
    DWORD code = 1;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    Say("the game has ended (exit code %lu)", code);
    return code == 0 || Fail("the game ended with exit code %lu", code);
}

// What a removal must leave: no destination, no Start-menu folder, the shared-file counts
// as they were before the installation and none naming a path of the game.
bool CheckNothingLeft(const InstalledGame& game, const std::string& stateFile)
{
    bool clean = true;
    if (FolderExists(game.destination)) {
        clean = Fail("the destination %s is still there:", game.destination.c_str());
        for (const std::string& f : FilesBelow(game.destination)) Say("    %s", f.c_str());
    } else {
        Say("the destination %s is gone", game.destination.c_str());
    }
    if (FolderExists(game.groupFolder)) {
        clean = Fail("the Start menu folder %s is still there", game.groupFolder.c_str());
        ShowMenu(game);
    } else {
        Say("the Start menu folder %s is gone", game.groupFolder.c_str());
    }
    SystemState before = LoadSystemState(stateFile), after = CurrentSystemState();
    std::vector<std::string> newKeys;
    for (const std::string& key : after.programKeys)
        if (std::find(before.programKeys.begin(), before.programKeys.end(), key) == before.programKeys.end())
            newKeys.push_back(key);
    if (!newKeys.empty()) {
        for (const std::string& key : newKeys)
            clean = Fail("the list of installed programs still holds %s", key.c_str());
    } else {
        Say("the list of installed programs is as before the installation (%u entries)",
            (unsigned)after.programKeys.size());
    }

    // The removal leaves the key as the installation found it: what it lowered to 1 ("not
    // shared") and what it deleted lose their values.
    bool countsClean = true;
    for (const auto& c : after.counts) {
        std::map<std::string, unsigned long>::const_iterator was = before.counts.find(c.first);
        if (was != before.counts.end() && was->second != c.second)
            countsClean = Fail("the shared-file count of %s was %lu before the installation and is %lu now",
                               c.first.c_str(), was->second, c.second);
        else if (was == before.counts.end())
            countsClean = Fail("a shared-file count of the installation is left at %lu: %s", c.second, c.first.c_str());
    }
    for (const auto& c : before.counts)
        if (!after.counts.count(c.first)) countsClean = Fail("the shared-file count of %s is gone", c.first.c_str());
    if (countsClean)
        Say("the shared-file counts (SharedDLLs) are as before the installation: %u values then and now",
            (unsigned)before.counts.size());
    clean = clean && countsClean;
    return clean;
}

bool Remove(const GameTables& tables, Shots* shots, const std::string& stateFile)
{
    InstalledGame game = DefaultInstallation(tables.setup);
    std::vector<MenuEntry> entries = MenuEntries(game);
    const MenuEntry* entry = FindEntry(entries, TextOf(tables.setup, "szUninstall"));
    if (!entry) return Fail("the Start menu folder has no entry \"%s\"", TextOf(tables.setup, "szUninstall").c_str());
    Say("opening the Start menu entry \"%s\" (%s %s)", entry->file.c_str(), entry->target.c_str(),
        entry->arguments.c_str());
    RemovalPlan plan;
    plan.programName = TextOf(tables.setup, "szAppName");
    RemovalSeen seen;
    if (!RunRemoval(tables.remover, game.groupFolder + "\\" + entry->file, plan, shots, &seen)) return false;
    if (!seen.progressShot) Say("(the progress window was too quick to photograph)");
    Say("checking that nothing of the game is left:");
    return CheckNothingLeft(game, stateFile);
}

int Usage()
{
    fprintf(stderr, "usage: demodriver install SHOTS STATE | report | play SHOTS | remove SHOTS STATE | tour SHOTS\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) return Usage();
    // Lines for a Linux terminal: line feeds without carriage returns.
    _setmode(_fileno(stdout), _O_BINARY);
    std::string command = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    size_t needed = command == "report" ? 0 : command == "install" || command == "remove" ? 2 : 1;
    if (args.size() != needed) return Usage();

    GameTables tables;
    std::string error;
    if (!LoadGameTables(kMedium, &tables, &error)) {
        Fail("the game's string tables cannot be read: %s", error.c_str());
        return 1;
    }
    Shots shots;
    shots.numbered = command != "tour";   // the guide's pictures are named by what they show
    if (!args.empty()) {
        shots.folder = args[0];
        CreateDirectoryA(shots.folder.c_str(), nullptr);
    }
    bool ok;
    if (command == "install") ok = Install(tables, &shots, args[1]);
    else if (command == "report") ok = Report(tables);
    else if (command == "play") ok = Play(tables, &shots);
    else if (command == "remove") ok = Remove(tables, &shots, args[1]);
    else if (command == "tour") ok = RunTour(tables, &shots);
    else return Usage();
    return ok ? 0 : 1;
}

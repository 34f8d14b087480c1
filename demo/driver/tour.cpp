// The tour: every page of setup and every dialog of the remover, each brought up the way a
// player meets it, photographed for the packager's guide. The stage is set by the script
// that runs the tour (scripts/run-demo.sh --tour):
//   D:  the demo medium with the test builds of GETINFO.dll and dxver.dll (CD-ROM)
//   E:  the same with many small files more, so that copy and removal last long enough to
//       be photographed part-way (CD-ROM)
//   S:  a drive of 2 MB (too small for the game), T: one of 8 MB (room for the game, not
//       for its swap space), U: one of 4 MB that holds the temporary folder U:\Temp
//   C:\tour\broken\setup.exe  the medium with a string table that lacks a name
// The driver itself fills drive T: during a copy and puts a file named uninstall where a
// destination's uninstall folder would go.
// The test libraries answer from setup's environment: GI_TEST_DXVER, GI_TEST_CPU_MHZ,
// GI_TEST_MEMORY, GI_TEST_VIDEO_MEMORY.
#include "tour.h"

#include <windows.h>
#include <string.h>
#include <vector>
#include "gui_driver.h"
#include "installed_game.h"
#include "removal_run.h"
#include "setup_run.h"

namespace {

const char kMedium[] = "D:\\setup.exe";
const char kLongMedium[] = "E:\\setup.exe";
const char kBrokenMedium[] = "C:\\tour\\broken\\setup.exe";
const char kGameClass[] = "StarfallHarbor";
// The name and e-mail boxes of the demo's registration program.
enum { REGISTER_NAME = 101, REGISTER_EMAIL = 102 };

struct Tour {
    const GameTables* tables;
    Shots* shots;
    const Texts& Setup() const { return tables->setup; }
};

void Scene(const char* what)
{
    Say("");
    Say("-- %s", what);
}

// Presses a button of the next page, which must be the one named; with a shot name, the
// page is photographed first.
bool Step(SetupRun* run, const char* name, int button, const char* shot = nullptr)
{
    Page page;
    if (!ExpectPage(run, name, &page)) return false;
    Say("%s: \"%s\"", page.name.c_str(), testutil::WindowText(page.window).c_str());
    if (shot && !ShootWindow(run->shots, shot, page.window)) return false;
    return Press(run, page, button);
}

// The folder browser: photographed when asked, the folder typed into its edit box, OK.
bool Browse(SetupRun* run, const char* folder, const char* shot = nullptr)
{
    Page browser;
    if (!ExpectPage(run, "browser", &browser)) return false;
    if (shot && !ShootWindow(run->shots, shot, browser.window)) return false;
    Say("typing %s into the folder browser, OK", folder);
    SetDlgItemTextA(browser.window, BROWSE_EDIT, folder);
    return Press(run, browser, IDOK);
}

bool Finish(SetupRun* run)
{
    return WaitForSetupEnd(run) || Fail("setup did not end");
}

// Register now: setup waits for the game's registration program, whose form is filled in
// and photographed, then cancelled (the medium is read-only, the form could not be kept
// there); setup goes on with the destination page.
bool RegisterNow(SetupRun* run, const Page& ereg)
{
    Say("pressing %s: setup starts register.exe nobg and waits for it", TextOf(*run->setup, "szRegNow").c_str());
    testutil::PostClick(ereg.window, EREG_NOW);
    HWND form = nullptr;
    for (DWORD start = GetTickCount(); !form && GetTickCount() - start < 20000; Sleep(50))
        for (const testutil::TopWindow& w : testutil::TopLevelWindows())
            if (w.visible && w.className == "#32770" && w.processId != run->process.dwProcessId &&
                w.processId != GetCurrentProcessId() && GetDlgItem(w.window, REGISTER_NAME))
                form = w.window;
    if (!form) return Fail("the registration program's form did not appear");
    SetDlgItemTextA(form, REGISTER_NAME, "Ada Lovelace");
    SetDlgItemTextA(form, REGISTER_EMAIL, "ada@harbour.example");
    if (!ShootWindow(run->shots, "register-form", form)) return false;
    Say("the registration form is up; cancelling it");
    testutil::PostClick(form, IDCANCEL);
    run->left = ereg.window;
    return testutil::WaitUntilGone(form) || Fail("the registration form stayed");
}

// Welcome, Cancel: the quit question (No, then Yes) and the Exit page.
bool QuitAtWelcome(Tour& tour)
{
    Scene("the quit question and the Exit page");
    SetupRun run;
    run.setup = &tour.Setup();
    run.shots = tour.shots;
    if (!StartSetup(&run, kMedium)) return false;
    Page welcome;
    if (!ExpectPage(&run, "welcome", &welcome)) return false;
    if (!ShootScreen(tour.shots, "setup-welcome-screen") || !ShootWindow(tour.shots, "setup-welcome", welcome.window))
        return false;
    if (!Press(&run, welcome, SECOND_BUTTON)) return false;
    if (!Step(&run, "asktoquit", SECOND_BUTTON, "setup-quit")) return false;
    if (!Step(&run, "welcome", SECOND_BUTTON)) return false;
    if (!Step(&run, "asktoquit", FIRST_BUTTON)) return false;
    if (!Step(&run, "exit", FIRST_BUTTON, "setup-exit")) return false;
    return Finish(&run);
}

// The warnings a player can meet before the copy: an old DirectX, folders setup cannot use,
// too little room, too little swap space, and a machine below the requirements.
bool Warnings(Tour& tour)
{
    Scene("the DirectX warning, registration, destination, folder browser, space warnings, requirements");
    SetupRun run;
    run.setup = &tour.Setup();
    run.shots = tour.shots;
    Environment stage = {{"GI_TEST_DXVER", "0"},        {"GI_TEST_CPU_MHZ", "60"},
                         {"GI_TEST_MEMORY", "8"},       {"GI_TEST_VIDEO_MEMORY", "0"},
                         {"TMP", "U:\\Temp"},           {"TEMP", "U:\\Temp"}};
    Say("setup with DirectX 0, a 60 MHz processor, 8 MB of memory, no video memory, temporary folder U:\\Temp");
    if (!StartSetup(&run, kMedium, stage)) return false;
    if (!Step(&run, "welcome", FIRST_BUTTON)) return false;
    if (!Step(&run, "directx", FIRST_BUTTON, "setup-directx")) return false;

    Page ereg;
    if (!ExpectPage(&run, "ereg", &ereg)) return false;
    if (!ShootScreen(tour.shots, "setup-registration-screen") ||
        !ShootWindow(tour.shots, "setup-registration", ereg.window))
        return false;
    if (!RegisterNow(&run, ereg)) return false;

    if (!Step(&run, "destination", DEST_CHOOSE, "setup-destination")) return false;
    if (!Browse(&run, "D:\\", "setup-browser")) return false;
    if (!Step(&run, "badlocation", FIRST_BUTTON, "setup-badlocation")) return false;
    if (!Browse(&run, "S:\\Starfall Harbor")) return false;
    if (!Step(&run, "destination", DEST_INSTALL)) return false;
    if (!Step(&run, "diskspace", FIRST_BUTTON, "setup-diskspace")) return false;
    if (!Step(&run, "destination", DEST_CHOOSE)) return false;
    if (!Browse(&run, "T:\\Starfall Harbor")) return false;
    if (!Step(&run, "destination", DEST_INSTALL, "setup-destination-other")) return false;
    if (!Step(&run, "gameswap", FIRST_BUTTON, "setup-gameswap")) return false;
    if (!Step(&run, "tempswap", FIRST_BUTTON, "setup-tempswap")) return false;
    Page sysreq;
    if (!ExpectPage(&run, "sysreq", &sysreq)) return false;
    Say("the system requirements page lists:");
    std::string problems = testutil::ItemText(sysreq.window, SYSREQ_LIST);
    for (size_t at = 0; at < problems.size();) {
        size_t end = problems.find('\n', at);
        if (end == std::string::npos) end = problems.size();
        Say("    %s", problems.substr(at, end - at).c_str());
        at = end + 1;
    }
    if (!ShootWindow(tour.shots, "setup-sysreq", sysreq.window) || !Press(&run, sysreq, PAGE_BACK)) return false;
    if (!Step(&run, "destination", PAGE_CANCEL)) return false;
    if (!Step(&run, "asktoquit", FIRST_BUTTON)) return false;
    if (!Step(&run, "exit", FIRST_BUTTON)) return false;
    return Finish(&run);
}

// A copy that fails: the page goes, setup says why, and the wizard ends on its Exit page (or,
// when the install log could not be made, goes back to the destination page, where the player
// quits).
bool CopyFails(SetupRun* run, const char* message, const char* shot)
{
    // The copy page may be gone before it is seen.
    Page page;
    if (!ExpectPage(run, (std::string("copy|") + message).c_str(), &page, 60000)) return false;
    if (page.name == "copy") {
        Say("copying");
        if (!WaitUntilLeft(page.window, run->process.dwProcessId, 120000)) return Fail("the copy did not end");
        run->left = page.window;
        if (!ExpectPage(run, message, &page)) return false;
    }
    Say("%s: \"%s\"", page.name.c_str(), testutil::ItemText(page.window, PAGE_TEXT).c_str());
    if (!ShootWindow(run->shots, shot, page.window) || !Press(run, page, FIRST_BUTTON)) return false;
    if (strcmp(message, "nolog") == 0 && (!Step(run, "destination", PAGE_CANCEL) || !Step(run, "asktoquit", FIRST_BUTTON)))
        return false;
    return Step(run, "exit", FIRST_BUTTON) && Finish(run);
}

// The drive fills up while setup copies (another program took the room after the checks):
// what was copied is removed again and setup says so.
bool DiskFills(Tour& tour)
{
    Scene("a disk that fills up during the copy");
    SetupRun run;
    run.setup = &tour.Setup();
    run.shots = tour.shots;
    // A slow processor keeps the requirements page up: the moment to fill the drive.
    if (!StartSetup(&run, kMedium, {{"GI_TEST_CPU_MHZ", "60"}})) return false;
    if (!Step(&run, "welcome", FIRST_BUTTON) || !Step(&run, "ereg", EREG_LATER) ||
        !Step(&run, "destination", DEST_CHOOSE) || !Browse(&run, "T:\\Starfall Harbor") ||
        !Step(&run, "destination", DEST_INSTALL) || !Step(&run, "gameswap", FIRST_BUTTON))
        return false;
    Page sysreq;
    if (!ExpectPage(&run, "sysreq", &sysreq)) return false;
    ULARGE_INTEGER free = {};
    GetDiskFreeSpaceExA("T:\\", &free, nullptr, nullptr);
    const char filler[] = "T:\\filler.bin";
    HANDLE file = CreateFileA(filler, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    std::string block(1 << 20, '\0');
    DWORD written = 0;
    for (ULONGLONG left = free.QuadPart - (1 << 20); file != INVALID_HANDLE_VALUE && left >= block.size();
         left -= block.size())
        WriteFile(file, block.data(), (DWORD)block.size(), &written, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    Say("another program has taken all but 1 MB of drive T:");
    if (!Press(&run, sysreq, SYSREQ_IGNORE) || !CopyFails(&run, "diskfull", "setup-disk-full")) return false;
    DeleteFileA(filler);
    return true;
}

// A destination where the uninstall folder cannot be made (a file of that name is there):
// without a log the game could not be removed, so setup installs nothing.
bool NoLog(Tour& tour)
{
    Scene("a destination where the install log cannot be made");
    const char folder[] = "C:\\tour\\blocked";
    CreateDirectoryA("C:\\tour", nullptr);
    CreateDirectoryA(folder, nullptr);
    HANDLE file = CreateFileA("C:\\tour\\blocked\\uninstall", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Fail("C:\\tour\\blocked\\uninstall could not be made");
    CloseHandle(file);
    Say("C:\\tour\\blocked holds a file named uninstall");
    SetupRun run;
    run.setup = &tour.Setup();
    run.shots = tour.shots;
    if (!StartSetup(&run, kMedium)) return false;
    return Step(&run, "welcome", FIRST_BUTTON) && Step(&run, "ereg", EREG_LATER) &&
           Step(&run, "destination", DEST_CHOOSE) && Browse(&run, folder) &&
           Step(&run, "destination", DEST_INSTALL) && Step(&run, "folderhasfiles", FIRST_BUTTON) &&
           CopyFails(&run, "nolog", "setup-no-log");
}

// An installation with the player's usual answers; with shot names for the copy page, it is
// held part-way for its picture and the quit question's.
bool Install(Tour& tour, const char* medium, const char* copyShot = nullptr, const char* questionShot = nullptr,
             const char* finishShot = nullptr)
{
    SetupRun run;
    run.setup = &tour.Setup();
    run.shots = tour.shots;
    if (!StartSetup(&run, medium)) return false;
    if (!Step(&run, "welcome", FIRST_BUTTON)) return false;
    if (!Step(&run, "ereg", EREG_LATER)) return false;
    if (!Step(&run, "destination", DEST_INSTALL)) return false;
    Page copy;
    // Without a picture to take, a copy that was over before its page was seen is fine.
    if (!ExpectPage(&run, copyShot || finishShot ? "copy" : "copy|finish", &copy, 60000)) return false;
    if (copy.name == "copy") {
        if (copyShot ? !HoldCopy(&run, copy, copyShot, questionShot ? questionShot : "", false)
                     : !WaitUntilLeft(copy.window, run.process.dwProcessId, 300000))
            return false;
        run.left = copy.window;
        if (!Step(&run, "finish", FIRST_BUTTON, finishShot)) return false;
    } else if (!Press(&run, copy, FIRST_BUTTON)) {
        return false;
    }
    return Finish(&run);
}

std::string UninstallEntry(const Tour& tour)
{
    InstalledGame game = DefaultInstallation(tour.Setup());
    std::vector<MenuEntry> entries = MenuEntries(game);
    const MenuEntry* entry = FindEntry(entries, TextOf(tour.Setup(), "szUninstall"));
    return entry ? game.groupFolder + "\\" + entry->file : "";
}

// Starts the game from its Play entry and leaves it running; its window, or null.
HWND StartGame(const Tour& tour, const char* shot = nullptr)
{
    InstalledGame game = DefaultInstallation(tour.Setup());
    std::vector<MenuEntry> entries = MenuEntries(game);
    const MenuEntry* play = FindEntry(entries, TextOf(tour.Setup(), "szPlay"));
    if (!play || !OpenAsShell(game.groupFolder + "\\" + play->file)) {
        Fail("the game could not be started from its Play entry");
        return nullptr;
    }
    for (DWORD start = GetTickCount(); GetTickCount() - start < 30000; Sleep(50)) {
        HWND window = FindWindowA(kGameClass, nullptr);
        if (window && IsWindowVisible(window)) {
            Say("the game is running (it holds Starfall.exe open)");
            if (shot && !ShootWindow(tour.shots, shot, window)) return nullptr;
            return window;
        }
    }
    Fail("the game's window did not appear");
    return nullptr;
}

bool CloseGame(HWND window)
{
    HANDLE process = ProcessOfWindow(window);
    PostMessageA(window, WM_CLOSE, 0, 0);
    bool ended = process && WaitForSingleObject(process, 15000) == WAIT_OBJECT_0;
    if (process) CloseHandle(process);
    Say("the game has been closed");
    return ended || Fail("the game did not end");
}

// A remover message box that the launcher started wrongly leads to; a confirmation that
// comes first (for the program named by the log) is answered Yes.
bool RemoverBox(const Tour& tour, const std::string& programName, const char* name, const char* shot)
{
    for (DWORD start = GetTickCount(); GetTickCount() - start < 30000; Sleep(20))
        for (const testutil::TopWindow& w : testutil::TopLevelWindows()) {
            if (!w.visible || w.className != "#32770") continue;
            std::string seen = RemoverWindowName(tour.tables->remover, programName, w.window);
            if (seen == "confirm") {
                Say("the remover asks for confirmation: Yes");
                testutil::PostClick(w.window, IDYES);
                Sleep(300);
            } else if (seen == name) {
                Say("the remover says: \"%s\"", testutil::ItemText(w.window, testutil::MESSAGE_BOX_TEXT_ID).c_str());
                if (!ShootWindow(tour.shots, shot, w.window)) return false;
                testutil::PostClick(w.window, IDOK);
                return testutil::WaitUntilGone(w.window) || Fail("the message stayed");
            }
        }
    return Fail("the remover's message %s did not come", name);
}

// The launcher started the wrong way: without the log's path, and with a log that is not
// there; the remover's messages for each.
bool LauncherStartedWrongly(const Tour& tour, const std::string& launcher, const std::string& missingLog)
{
    PROCESS_INFORMATION started;
    Say("the launcher started without the log's path");
    if (!StartProgram(launcher, "", Environment(), &started)) return Fail("%s did not start", launcher.c_str());
    CloseHandle(started.hProcess);
    CloseHandle(started.hThread);
    if (!RemoverBox(tour, "", "usage", "remover-usage")) return false;
    Say("the launcher started with a log that does not exist");
    if (!StartProgram(launcher, missingLog, Environment(), &started)) return Fail("%s did not start", launcher.c_str());
    CloseHandle(started.hProcess);
    CloseHandle(started.hThread);
    std::string name = missingLog.substr(missingLog.find_last_of('\\') + 1);
    return RemoverBox(tour, name.substr(0, name.find_last_of('.')), "invalidlog", "remover-invalid-log");
}

// A removal plan for the game that photographs nothing (each scene names its own shots).
RemovalPlan PlanWithoutShots(const Tour& tour)
{
    RemovalPlan plan;
    plan.programName = TextOf(tour.Setup(), "szAppName");
    plan.confirmShot = plan.progressShot = plan.restartShot = plan.errorsShot = plan.restartNowShot =
        plan.removedShot = "";
    return plan;
}

bool TableError(Tour& tour)
{
    Scene("a string table without a name setup needs");
    SetupRun run;
    run.setup = &tour.Setup();
    run.shots = tour.shots;
    return StartSetup(&run, kBrokenMedium) && Step(&run, "messagebox", IDOK, "setup-table-error") && Finish(&run);
}

// A copy long enough to be held part-way, and a removal long enough for the progress window.
bool LongCopyAndRemoval(Tour& tour)
{
    Scene("a long copy held part-way, the Finish page, and its removal");
    if (!Install(tour, kLongMedium, "setup-copy", "setup-copy-quit", "setup-finish")) return false;
    RemovalPlan plan = PlanWithoutShots(tour);
    plan.confirmShot = "remover-confirm";
    plan.progressShot = "remover-progress";
    plan.removedShot = "remover-removed";
    RemovalSeen seen;
    if (!RunRemoval(tour.tables->remover, UninstallEntry(tour), plan, tour.shots, &seen)) return false;
    return seen.progressShot || Fail("the remover's progress window could not be photographed");
}

// The game runs (its program is in use) while the player removes it and chooses Skip.
bool RemoveWhilePlayingSkip(Tour& tour)
{
    Scene("removal while the game runs: the files-in-use question, Skip, what was left");
    if (!Install(tour, kMedium)) return false;
    HWND game = StartGame(tour, "game");
    if (!game) return false;
    InstalledGame installed = DefaultInstallation(tour.Setup());
    if (!LauncherStartedWrongly(tour, installed.destination + "\\uninstall\\Uninstall.exe",
                                installed.destination + "\\uninstall\\No Such Game.log"))
        return false;
    RemovalPlan skip = PlanWithoutShots(tour);
    skip.restartShot = "remover-in-use";
    skip.errorsShot = "remover-errors";
    skip.restartAnswer = RESTART_SKIP;
    RemovalSeen seen;
    if (!RunRemoval(tour.tables->remover, UninstallEntry(tour), skip, tour.shots, &seen) || !CloseGame(game))
        return false;
    // What Skip left is the player's to delete, as the message says; the next installation
    // must find no game there, or it would take the files for someone else's and keep them.
    Say("deleting what Skip left, as a player would");
    return DeleteTree(installed.destination) || Fail("%s could not be deleted", installed.destination.c_str());
}

// The same with Uninstall: the files in use go at the next restart, which is offered.
bool RemoveWhilePlayingUninstall(Tour& tour)
{
    Scene("removal while the game runs: Uninstall, and the restart offer");
    if (!Install(tour, kMedium)) return false;
    HWND game = StartGame(tour);
    if (!game) return false;
    RemovalPlan later = PlanWithoutShots(tour);
    later.restartNowShot = "remover-restart";
    later.restartAnswer = RESTART_UNINSTALL;
    later.restartNowAnswer = RESTARTNOW_LATER;
    RemovalSeen seen;
    return RunRemoval(tour.tables->remover, UninstallEntry(tour), later, tour.shots, &seen) && CloseGame(game);
}

}  // namespace

bool RunTour(const GameTables& tables, Shots* shots)
{
    Tour tour{&tables, shots};
    if (!QuitAtWelcome(tour) || !Warnings(tour) || !TableError(tour) || !DiskFills(tour) || !NoLog(tour) ||
        !LongCopyAndRemoval(tour) || !RemoveWhilePlayingSkip(tour) || !RemoveWhilePlayingUninstall(tour))
        return false;
    Say("every page and dialog has been photographed");
    return true;
}

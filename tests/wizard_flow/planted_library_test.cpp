// setup.exe from a medium folder that also holds libraries of system names (a medium copied
// into a downloads folder): setup takes GETINFO.dll and dxver.dll from its folder, as the
// medium ships them, and no other library, neither at its start nor when it measures the
// graphics runtime and the video memory (the folder browser, whose library setup now loads at
// run time, still opens). setup is told to prefer a
// library file to Wine's own of that name, as Windows does with any library that is not one
// of its known ones. (comctl32 and version cannot be planted here: Wine's own shell32 imports
// them when setup starts, from wherever the search finds them first; that setup itself
// imports neither is read from its import table by binary_resources_native.)
#include <doctest/doctest.h>
#include <windows.h>
#include <string>
#include <vector>

#include "gui_driver.h"
#include "setup_ids.h"
#include "setup_run.h"
#include "test_util.h"

namespace {

// What the two libraries load to measure the graphics runtime and the video memory.
const char* const kPlanted[] = {"ddraw", "d3d8", "d3d9", "dinput", "dsound", "dmusic"};

const char kOverrides[] = "Software\\Wine\\AppDefaults\\setup.exe\\DllOverrides";

void SetOverrides(bool set)
{
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kOverrides, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    for (const char* name : kPlanted) {
        if (set) RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)"native,builtin", 15);
        else RegDeleteValueA(key, name);
    }
    RegCloseKey(key);
}

// The folder browser opened from the destination page and closed again, then Install.
void BrowseThenInstall(HWND destination)
{
    testutil::PostClick(destination, IDC_CHOOSE);
    HWND browser = testutil::WaitForDialog(CurrentSetupProcess(), "Choose Destination");
    CHECK(browser != nullptr);
    if (browser) CHECK(testutil::PressAndWait(browser, IDCANCEL));
    CHECK(testutil::PressAndWait(destination, IDC_INSTALL));
}

}  // namespace

TEST_CASE("setup takes no library of a system name from its folder, only GETINFO.dll and dxver.dll")
{
    std::string medium = StageMedium("flow_planted");
    // What the copy needs to complete: the remover's strings and a data tree.
    testutil::WriteFile(medium + "\\uninst_e.dat", "strings");
    REQUIRE(CreateDirectoryA((medium + "\\data").c_str(), nullptr));
    // The shipped libraries: they measure for real, loading the DirectX libraries.
    REQUIRE(CopyFileA(testutil::BuildPath("getinfo/GETINFO.dll").c_str(), (medium + "\\GETINFO.dll").c_str(), FALSE));
    REQUIRE(CopyFileA(testutil::BuildPath("dxver/dxver.dll").c_str(), (medium + "\\dxver.dll").c_str(), FALSE));
    std::string planted = testutil::BuildPath("tests/wizard_flow/planted_library.dll");
    for (const char* name : kPlanted)
        REQUIRE(CopyFileA(planted.c_str(), (medium + "\\" + name + ".dll").c_str(), FALSE));
    SetOverrides(true);

    SetupRun run = RunSetup(medium, {{"welcome", IDC_FIRST_BUTTON}, {"destination", 0, BrowseThenInstall}});
    SetOverrides(false);
    CAPTURE(Joined(run.pages));
    // Past the destination page: the requirements were measured (the page closes by itself
    // when the computer passes them) and the copy began; the shortest way out quits it. A copy
    // that is over before its page is seen goes straight on to Finish.
    REQUIRE(run.pages.size() >= 3);
    CHECK(run.pages[0] == "welcome");
    CHECK(run.pages[1] == "destination");
    CHECK((run.pages[2] == "sysreq" || run.pages[2] == "copy" || run.pages[2] == "finish"));
    CHECK(run.exitCode == 0);
    for (const char* name : kPlanted) {
        CAPTURE(std::string(name));
        CHECK_FALSE(testutil::Exists(medium + "\\" + name + ".dll.loaded"));
    }
}

// Installations from the CD that cannot be completed, as a player meets them: setup tells why,
// undoes what it had copied and ends on the Exit page, and nothing of the game is left.
#include <doctest/doctest.h>
#include <windows.h>

#include <string>

#include "setup_added_strings.h"
#include "setup_drive.h"
#include "system_state.h"
#include "test_util.h"

namespace {

// The first file found below the folder, depth first; empty when there is none.
std::string SomeFileBelow(const std::string& folder)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return "";
    std::string file, subfolder;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) file = folder + "\\" + name;
        else if (subfolder.empty()) subfolder = folder + "\\" + name;
    } while (file.empty() && FindNextFileA(search, &found));
    FindClose(search);
    return file.empty() && !subfolder.empty() ? SomeFileBelow(subfolder) : file;
}

}  // namespace

TEST_CASE("a file of the CD held open by another program: the cause told, the Exit page, nothing left")
{
    Medium demo = MediumIn('D');
    GamePlaces at = DefaultPlaces(demo);
    REQUIRE_FALSE(testutil::Exists(at.dest));
    std::string held = SomeFileBelow(demo.root + "\\data");
    REQUIRE_FALSE(held.empty());
    SystemState before = TakeSystemState();

    HANDLE holder = testutil::HoldOpenForReading(held);
    REQUIRE(holder != nullptr);
    SetupResult run = RunSetup(demo);
    testutil::ReleaseHeld(holder);

    CAPTURE(held);
    CAPTURE(run.Shown());
    CHECK(run.ended);
    CHECK(run.exitCode == 0);
    CHECK(run.ShownAs("welcome, ereg, destination, copy, message, exit"));
    // The medium's own text, or the built-in one when its table was made before the name.
    auto own = demo.texts.find("szMediumUnreadable");
    std::string expected = own != demo.texts.end() ? own->second : std::string(szMediumUnreadable);
    REQUIRE(run.messages.size() == 1);
    CHECK(run.messages[0] == expected);
    CHECK_FALSE(testutil::Exists(at.dest));
    CheckAsBefore(before);
}

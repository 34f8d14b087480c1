// Installations from the CD that cannot be completed, as a player meets them: setup tells why,
// undoes what it had copied and ends on the Exit page, and nothing of the game is left; the
// player's own files are as they were. A fault that comes during the copy comes while the
// player's Cancel holds it (the quit question is open, and answered No), so that it meets
// the copy at a known point: the CD taken out of its drive before the rest of the game's
// files, a file cut short while the copy is inside it.
#include <doctest/doctest.h>
#include <windows.h>

#include <functional>
#include <map>
#include <string>

#include "setup_added_strings.h"
#include "setup_drive.h"
#include "system_state.h"
#include "test_util.h"
#include "unix_command.h"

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

// The medium's own text of an added name, or the built-in one when its table was made before it.
std::string AddedText(const Medium& medium, const char* name, const char* builtIn)
{
    auto own = medium.texts.find(name);
    return own != medium.texts.end() ? own->second : std::string(builtIn);
}

std::string WithPath(std::string text, const std::string& path)
{
    size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, path);
    return text;
}

std::string Lower(std::string text)
{
    CharLowerBuffA(&text[0], (DWORD)text.size());
    return text;
}

// Whether a file of the medium's data has not yet reached the destination.
bool SomeDataMissing(const Medium& medium, const std::string& dest)
{
    bool missing = false;
    testutil::WalkTree(medium.root + "\\data", [&](const std::string& relative, const std::string&,
                                                  const WIN32_FIND_DATAA& found) {
        if (!testutil::IsFolderEntry(found) && !testutil::Exists(dest + "\\" + relative)) missing = true;
    });
    return missing;
}

// Waits (up to five seconds) until the path exists: with the quit question up, the copy goes on
// only to its next report, where it holds.
bool Appears(const std::string& path)
{
    DWORD start = GetTickCount();
    while (!testutil::Exists(path)) {
        if (GetTickCount() - start >= 5000) return false;
        Sleep(20);
    }
    return true;
}

// Drive G: holds the demo game with a folder of its own in its data (drives.sh): a large file,
// and a subfolder with a small one that the copy comes to after it.
const std::string kLargeFile = "\\data\\movies\\intro.avi";

// Cancel once the large file's copy has begun (its target is there), and No: the copy holds
// within a few chunks, inside the file.
SetupChoices HeldInside(const std::string& target)
{
    SetupChoices held;
    held.quitDuringCopy = true;
    held.goOnAfterAsking = true;
    held.askWhen = [target] {
        unsigned size = testutil::ListedSize(target);
        return size != 0xFFFFFFFF && size > 0;
    };
    return held;
}

// An installation that ends on the Exit page after one message, the one expected.
void CheckFailed(const SetupResult& run, const char* pages, const std::string& message)
{
    CAPTURE(run.Shown());
    CHECK(run.ended);
    CHECK(run.exitCode == 0);
    CHECK(run.ShownAs(pages));
    REQUIRE(run.messages.size() == 1);
    CHECK(Lower(run.messages[0]) == Lower(message));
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

TEST_CASE("the CD taken out of its drive during the copy: the cause told, the Exit page, nothing left")
{
    // The add-on's many small files: the copy is held early, with most of them still to come.
    Medium tides = MediumIn('E');
    GamePlaces at = DefaultPlaces(tides);
    REQUIRE_FALSE(testutil::Exists(at.company));
    SystemState before = TakeSystemState();

    bool begun = false, rest = false;
    SetupChoices held;
    held.quitDuringCopy = true;
    held.goOnAfterAsking = true;
    held.whileQuitAsked = [&] {
        // Cancel may come before the installation has opened its log; it has begun once the log is there.
        begun = Appears(at.log);
        rest = SomeDataMissing(tides, at.dest);
        TakeOutMedium('E');
    };
    SetupResult run = RunSetup(tides, held);
    PutBackMedium('E');

    CHECK(begun);
    CHECK(rest);
    CheckFailed(run, "welcome, destination, copy, asktoquit, message, exit",
                AddedText(tides, "szMediumUnreadable", szMediumUnreadable));
    CHECK_FALSE(testutil::Exists(at.company));
    CheckAsBefore(before);
}

TEST_CASE("the CD taken out, its folder renamed, or a file cut short while it is copied: the cause told, nothing left")
{
    // The file being copied is open: taken out or renamed, it reads on to its end, and the
    // folder that follows it cannot be searched any more; cut short, its read meets the end.
    Medium big = MediumIn('G');
    GamePlaces at = DefaultPlaces(big);
    const std::string source = big.root + kLargeFile, target = at.dest + kLargeFile.substr(5);
    const std::string data = PrefixPath("bigcd/data"), away = PrefixPath("bigcd/data.away");
    const std::string hostFile = PrefixPath("bigcd/data/movies/intro.avi");
    const unsigned whole = testutil::ListedSize(source);
    REQUIRE(whole > (64u << 20));
    auto cutShort = [&](unsigned copied) {
        unsigned cut = copied + (whole - copied) / 2;
        REQUIRE(RunUnixCommand({"truncate", "-s", std::to_string(cut), hostFile}));
        CHECK(testutil::ListedSize(source) == cut);
    };
    struct Case {
        const char* what;
        std::function<void(unsigned copied)> fault;
        std::function<void()> undo;
    } cases[] = {
        {"the CD taken out", [](unsigned) { TakeOutMedium('G'); }, [] { PutBackMedium('G'); }},
        {"the medium's data folder renamed", [&](unsigned) { REQUIRE(RunUnixCommand({"mv", data, away})); },
         [&] { REQUIRE(RunUnixCommand({"mv", away, data})); }},
        {"the file cut short", cutShort,
         [&] { REQUIRE(RunUnixCommand({"truncate", "-s", std::to_string(whole), hostFile})); }},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.what));
        REQUIRE_FALSE(testutil::Exists(at.dest));
        SystemState before = TakeSystemState();
        unsigned copied = 0;
        SetupChoices held = HeldInside(target);
        held.whileQuitAsked = [&] {
            copied = testutil::ListedSize(target);
            c.fault(copied);
        };
        SetupResult run = RunSetup(big, held);
        c.undo();

        CAPTURE(copied);
        CHECK(copied < whole);
        CheckFailed(run, "welcome, ereg, destination, copy, asktoquit, message, exit",
                    AddedText(big, "szMediumUnreadable", szMediumUnreadable));
        CHECK_FALSE(testutil::Exists(at.dest));
        CheckAsBefore(before);
    }
}

TEST_CASE("a destination that runs out of directory entries: the cause told, the Exit page, nothing left")
{
    // Drive U: has a dozen directory entries (drives.sh), fewer than the game's files and folders.
    Medium demo = MediumIn('D');
    const std::string dest = "U:\\Harbour";
    GamePlaces at = PlacesIn(demo, dest);
    REQUIRE(testutil::CountEntries("U:\\") == 0);
    SystemState before = TakeSystemState();

    SetupChoices elsewhere;
    elsewhere.folder = dest;
    SetupResult run = RunSetup(demo, elsewhere);

    CheckFailed(run, "welcome, ereg, destination, copy, message, exit",
                AddedText(demo, "szCannotWrite", szCannotWrite));
    CHECK(lstrcmpiA(run.destShown.c_str(), dest.c_str()) == 0);
    CHECK(testutil::CountEntries("U:\\") == 0);
    CHECK_FALSE(testutil::Exists(at.group));
    CheckAsBefore(before);
}

TEST_CASE("a player's file or folder where the game puts the other kind: kept, named, the Exit page, nothing left")
{
    Medium demo = MediumIn('D');
    GamePlaces at = DefaultPlaces(demo);
    struct Case {
        const char* what;
        const char* inTheWay;   // below the destination: the game's folder or file of that name
        bool folder;            // the player's item is a folder (holding a note)
        const char* name;       // the message
        const char* builtIn;
    } cases[] = {
        {"a file where the game's music folder goes", "music", false, "szFileInTheWay", szFileInTheWay},
        {"a folder where the game's readme goes", "Starfall.txt", true, "szFolderInTheWay", szFolderInTheWay},
    };
    for (const Case& c : cases) {
        CAPTURE(std::string(c.what));
        REQUIRE_FALSE(testutil::Exists(at.company));
        const std::string item = at.dest + "\\" + c.inTheWay;
        const std::string mine = c.folder ? item + "\\notes.txt" : item;
        REQUIRE(CreateDirectoryA(at.company.c_str(), nullptr));
        REQUIRE(CreateDirectoryA(at.dest.c_str(), nullptr));
        if (c.folder) REQUIRE(CreateDirectoryA(item.c_str(), nullptr));
        testutil::WriteFile(mine, "the player's own");
        std::map<std::string, std::string> players = TreeFiles(at.company);
        SystemState before = TakeSystemState();

        // The destination holds files already: setup asks first, and the player goes on.
        SetupResult run = RunSetup(demo);
        CheckFailed(run, "welcome, ereg, destination, folderhasfiles, copy, message, exit",
                    WithPath(AddedText(demo, c.name, c.builtIn), item));
        CHECK(TreeFiles(at.company) == players);
        CHECK_FALSE(testutil::Exists(at.group));
        CheckAsBefore(before);
        testutil::RemoveTree(at.company);
    }
}

// Temporary names and replacement or deletion at the next restart. Under nt40 the operations
// land in PendingFileRenameOperations, under win98 in C:\windows\wininit.ini; each case checks
// the side of the platform it runs on. Drive R: is a folder of the prefix (second_drive.sh).
#include <doctest/doctest.h>
#include <windows.h>
#include <stdlib.h>
#include <set>
#include <map>
#include <string>
#include <vector>

#include "restart.h"
#include "test_util.h"
#include "runtime/memory.h"

namespace {

using Names = std::set<std::string>;

// GetTempPathA returns the length without the NUL, so buf and n together give the exact text.
// Callers append a bare file name to it without a separator of their own.
std::string TempFolder()
{
    char buf[MAX_PATH];
    DWORD n = GetTempPathA(MAX_PATH, buf);
    REQUIRE(n > 0);
    // When the buffer is too small the function returns the size it needs instead of a length, so
    // a value this large would mean that buf holds no usable path.
    REQUIRE(n < MAX_PATH);
    return std::string(buf, n);   // ends with a backslash
}

std::string RestartFile()
{
    char buf[MAX_PATH];
    GetWindowsDirectoryA(buf, MAX_PATH);
    return std::string(buf) + "\\wininit.ini";
}

// GetShortPathNameA works on a path that exists, so an expected entry has to be built while its
// files are still there, before they are cleaned up. A path it cannot shorten ends the case here.
std::string Short(const std::string& path)
{
    char buf[MAX_PATH];
    DWORD n = GetShortPathNameA(path.c_str(), buf, MAX_PATH);
    REQUIRE(n > 0);
    REQUIRE(n < MAX_PATH);
    return buf;
}

// The names of files and subfolders directly inside the folder, not deeper. A folder that cannot
// be listed gives an empty set, the same as an empty folder. Because a set is sorted, two listings
// taken at different times can be compared with ==.
Names List(const std::string& folder)
{
    Names out;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return out;
    do {
        std::string n = fd.cFileName;
        if (n != "." && n != "..") out.insert(n);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return out;
}

// Reports what appeared since the listing in before, in sorted order. An entry that vanished does
// not show up here; cases that care about that compare two whole listings instead.
std::vector<std::string> Added(const std::string& folder, const Names& before)
{
    std::vector<std::string> out;
    for (const std::string& n : List(folder)) if (!before.count(n)) out.push_back(n);
    return out;
}

// Eight lowercase hexadecimal digits followed by exactly the extension.
bool IsTempName(const std::string& name, const std::string& extension)
{
    // The exact length is settled first, so the loop can read eight characters without running
    // past the end. With ".tmp" the name must have 12 characters, with an empty extension 8.
    if (name.size() != 8 + extension.size()) return false;
    for (int i = 0; i < 8; ++i) {
        char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return name.compare(8, std::string::npos, extension) == 0;
}

// Without a backslash rfind gives npos, and npos + 1 wraps to 0, so a bare name comes back whole.
std::string NameOf(const std::string& path) { return path.substr(path.rfind('\\') + 1); }

// Nothing scheduled from an earlier case.
void ResetRestartState()
{
    // Both stores are emptied whatever the platform, because the checks look at both: a leftover
    // in the one that is not in use would fail a later case.
    testutil::ClearPendingMoves();
    testutil::RemoveTree(RestartFile());
}

// Looks at both stores, so an entry that went to the wrong platform's place is caught too. It
// holds only after ResetRestartState, since a restart file that merely exists already counts as a
// failure.
void ExpectNothingScheduled()
{
    CHECK(testutil::PendingMoves().empty());
    CHECK(!testutil::Exists(RestartFile()));
}

// Registry entries carry full paths in the NT object form with this prefix. The "!" that marks a
// destination which may be overwritten goes in front of the prefix, so the callers add it
// themselves.
std::string NtPath(const std::string& path) { return "\\??\\" + path; }

// What Count gathers through the context pointer. lastBytes is overwritten at each report, so
// after a run it holds the value of the last one.
struct Counter {
    int calls = 0;
    int finals = 0;
    unsigned lastBytes = 0;
    bool cancelFirst = false;
};

void Count(CopyProgress* p, void* context)
{
    Counter* c = static_cast<Counter*>(context);
    ++c->calls;
    c->finals += p->final;
    c->lastBytes = p->bytesDone;
    // Asks for the cancel at every report that is not final, beginning with the first. The final
    // report is left alone, so a cancelled copy can still be checked for having sent one.
    if (c->cancelFirst && !p->final) p->cancel = 1;
}

// The space a file of this size takes on C:, in whole clusters and at least one, plus a fixed 400.
// With clusters of 4096 bytes, size 11 gives 4096 + 400 = 4496 and size 5000 gives 8192 + 400 =
// 8592.
unsigned SpaceOnC(unsigned size)
{
    DWORD spc = 0, bps = 0, fc = 0, tc = 0;
    REQUIRE(GetDiskFreeSpaceA("C:\\", &spc, &bps, &fc, &tc));
    unsigned cluster = spc * bps;
    unsigned clusters = (size + cluster - 1) / cluster;
    return (clusters ? clusters : 1) * cluster + 400;
}

std::string TakeName(char* heapName)
{
    REQUIRE(heapName != nullptr);
    std::string s = heapName;
    FreeBlock(heapName);
    return s;
}

}  // namespace

TEST_CASE("MakeTempName creates an empty file named by eight hex digits and the extension")
{
    std::string dir = testutil::FreshDir("temp_names");
    // A null extension and an empty one are different requests: null gives ".tmp", while "" gives
    // eight digits with nothing after them.
    struct Case { const char* name; std::string folder; const char* extension; std::string suffix; } cases[] = {
        {"no extension asked", dir, nullptr, ".tmp"},
        {"extension without a dot", dir, "tmp", ".tmp"},
        {"extension with a dot", dir, ".dat", ".dat"},
        {"other extension without a dot", dir, "exe", ".exe"},
        {"empty extension", dir, "", ""},
        {"folder with trailing backslashes", dir + "\\\\", "x", ".x"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        std::string name = TakeName(MakeTempName(c.folder.c_str(), c.extension));
        REQUIRE(name.size() > dir.size() + 1);
        // Exactly one backslash may stand between folder and name. For the folder passed with two
        // trailing ones, a leftover backslash would end up in the part that IsTempName tests and
        // fail there.
        CHECK(name.compare(0, dir.size() + 1, dir + "\\") == 0);
        CHECK(IsTempName(name.substr(dir.size() + 1), c.suffix));
        CHECK(testutil::Exists(name));
        CHECK(!testutil::IsFolder(name));
        CHECK(testutil::ReadFile(name).empty());
        testutil::RemoveTree(name);
    }
}

TEST_CASE("MakeTempName takes the tick count with its 16-bit halves swapped")
{
    std::string dir = testutil::FreshDir("temp_tick");
    DWORD before = GetTickCount();
    std::string name = TakeName(MakeTempName(dir.c_str(), "tmp"));
    DWORD after = GetTickCount();
    unsigned number = strtoul(NameOf(name).substr(0, 8).c_str(), nullptr, 16);
    // Swapping the halves twice gives the first value back, so the same step decodes the name.
    // Tick 0x00123456 becomes 34560012.tmp, and 0x34560012 swapped again is 0x00123456.
    DWORD tick = (number << 16) | (number >> 16);
    // One unsigned comparison tests both ends of the interval: a tick earlier than before wraps to
    // a huge difference and fails. It also holds when the tick count itself wraps to 0 between the
    // two readings.
    CHECK(tick - before <= after - before);
}

TEST_CASE("MakeTempName without a folder uses the temporary folder, an empty folder the current one")
{
    std::string name = TakeName(MakeTempName(nullptr, nullptr));
    std::string temp = TempFolder();
    CHECK(name.compare(0, temp.size(), temp) == 0);
    CHECK(IsTempName(name.substr(temp.size()), ".tmp"));
    CHECK(testutil::Exists(name));
    testutil::RemoveTree(name);

    std::string dir = testutil::FreshDir("temp_current");
    char saved[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, saved);
    SetCurrentDirectoryA(dir.c_str());
    std::string relative = TakeName(MakeTempName("", "dat"));
    // The current directory belongs to the whole process, so it is put back before the checks. The
    // returned name has no folder part, hence the full path in the existence check.
    SetCurrentDirectoryA(saved);
    CHECK(IsTempName(relative, ".dat"));
    CHECK(testutil::Exists(dir + "\\" + relative));
}

TEST_CASE("MakeTempName never hands out a name that is taken")
{
    // Every name that a stretch of ticks a few seconds ahead can give, and the next number of
    // each, is taken; calls made within that stretch must still come back with new empty files.
    std::string dir = testutil::FreshDir("temp_taken");
    // lead is the time in milliseconds left for writing the files, window the number of ticks
    // whose names are blocked. Two names per tick make up to 600 files.
    const DWORD lead = 6000, window = 300;
    DWORD first = GetTickCount() + lead;
    Names taken;
    for (DWORD k = 0; k < window; ++k) {
        DWORD tick = first + k;
        DWORD number = (tick << 16) | (tick >> 16);
        // Adding 1 changes the half that came from the tick's high word. Tick 0x00123456 therefore
        // blocks 34560012 and 34560013, and the second is not the name of the following tick,
        // which would be 34570012.
        for (DWORD n : {number, number + 1}) {
            char name[32];
            wsprintfA(name, "%08x.tmp", n);
            if (taken.insert(name).second) testutil::WriteFile(dir + "\\" + name, "taken");
        }
    }
    // The signed difference is negative while first still lies ahead, even across a wrap of the
    // tick count. If writing the files had used up the whole lead, part of the window would be
    // gone already, so the case stops.
    REQUIRE((LONG)(GetTickCount() - first) < 0);
    while ((LONG)(GetTickCount() - first) < 0) Sleep(1);
    Names handedOut;
    for (int i = 0; i < 3; ++i) {
        std::string name = NameOf(TakeName(MakeTempName(dir.c_str(), "tmp")));
        CAPTURE(name);
        CHECK(IsTempName(name, ".tmp"));
        CHECK(!taken.count(name));
        // insert reports false for a name seen before, so calls that fall into the same tick must
        // still give different names.
        CHECK(handedOut.insert(name).second);
        CHECK(testutil::Exists(dir + "\\" + name));
        CHECK(testutil::ReadFile(dir + "\\" + name).empty());
    }
    // The calls must have ended inside the blocked stretch. After it the plain tick names are free
    // again, and the checks above would pass without any collision having been met.
    REQUIRE(GetTickCount() - first < window);
    // A name can be refused correctly and its file still be emptied on the way, so the content of
    // every blocked file is compared as well.
    for (const std::string& n : taken) CHECK(testutil::ReadFile(dir + "\\" + n) == "taken");
}

TEST_CASE("MakeTempName gives null when no file can be made")
{
    std::string dir = testutil::FreshDir("temp_fail");
    CHECK(MakeTempName((dir + "\\missing folder").c_str(), "tmp") == nullptr);

    // A name of 259 bytes is the longest there is; one byte more is refused, not cut short.
    std::string folder = dir + "\\" + std::string(200 - dir.size(), 'f');
    REQUIRE(CreateDirectoryA(folder.c_str(), nullptr));
    // The folder path is 201 characters long, so 259 - (201 + 1 + 8) leaves 49 for the extension:
    // a dot and 48 letters. This needs dir to be no longer than 200 characters, or the unsigned
    // subtraction above wraps.
    size_t room = 259 - (folder.size() + 1 + 8);
    std::string fits = "." + std::string(room - 1, 'e');
    std::string name = TakeName(MakeTempName(folder.c_str(), fits.c_str()));
    CHECK(name.size() == 259);
    CHECK(testutil::Exists(name));
    testutil::RemoveTree(name);
    std::string tooLong = fits + "e";
    CHECK(MakeTempName(folder.c_str(), tooLong.c_str()) == nullptr);
    // The file that fitted was removed just before, so an entry found here could only come from
    // the refused call.
    CHECK(testutil::CountEntries(folder) == 0);
}

TEST_CASE("a replacement and a deletion are scheduled for the restart")
{
    ResetRestartState();
    std::string dir = testutil::FreshDir("restart_replace");
    std::string folder = dir + "\\Some Long Folder";
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string target = folder + "\\Long Target Name.dll", other = folder + "\\Other Long Name.txt";
    std::string source = dir + "\\new version.dll";
    testutil::WriteFile(target, "old");
    testutil::WriteFile(other, "to delete");
    testutil::WriteFile(source, "new content");

    std::string tempFolder = TempFolder();
    Names before = List(tempFolder);
    Counter counter;
    // The last argument 1 asks for the real run; the counting case further down passes 0. The new
    // content is expected in the temporary folder at once, while the target keeps its old content
    // until the restart.
    ScheduleReplace(source.c_str(), target.c_str(), Count, &counter, 1);

    std::vector<std::string> added = Added(tempFolder, before);
    REQUIRE(added.size() == 1);
    CHECK(IsTempName(added[0], ".tmp"));
    std::string temp = tempFolder + added[0];
    CHECK(testutil::ReadFile(temp) == "new content");
    CHECK(testutil::ReadFile(target) == "old");
    CHECK(counter.finals == 1);
    // The final report carries the disk space needed, not the length copied: "new content" has 11
    // bytes but takes a whole cluster.
    CHECK(counter.lastBytes == SpaceOnC(11));

    // A null source means deletion. Nothing is copied, so the same counter must still show one
    // final report afterwards.
    ScheduleReplace(nullptr, other.c_str(), Count, &counter, 1);
    CHECK(testutil::ReadFile(other) == "to delete");
    CHECK(counter.finals == 1);

    if (testutil::ExpectedPlatform() == 2) {
        // Registry entries come in pairs, source first and destination second. An empty
        // destination deletes the source when the system restarts.
        std::vector<std::string> expected = {NtPath(temp), "!" + NtPath(target), NtPath(other), ""};
        CHECK(testutil::PendingMoves() == expected);
        CHECK(!testutil::Exists(RestartFile()));
    } else {
        // In wininit.ini the order is reversed, destination=source, with short paths on both
        // sides, and NUL as the destination deletes. The last entry has no line break after it.
        CHECK(testutil::ReadFile(RestartFile()) ==
              "[Rename]\r\n" + Short(target) + "=" + Short(temp) + "\r\nNUL=" + Short(other));
        CHECK(testutil::PendingMoves().empty());
    }
    ResetRestartState();
}

TEST_CASE("an entry goes into the [Rename] section of an existing restart file; every other byte stays")
{
    std::string dir = testutil::FreshDir("restart_existing");
    std::string first = dir + "\\Locked Library.dll", second = dir + "\\Other Library.dll";
    testutil::WriteFile(first, "x");
    testutil::WriteFile(second, "y");
    // "@1" and "@2" stand for the entries of the two deletions, which are scheduled in turn.
    struct Case {
        const char* name;
        std::string before;
        // Expected on the wininit.ini side only. Each entry brings its line break in front of it
        // and goes after the section's last line that is not blank. So "A=B\r\n" becomes
        // "A=B\r\n@1\r\n@2\r\n": the old final break ends up behind the new entries. The added
        // breaks are CRLF even in a file with LF line ends.
        std::string after;
    } cases[] = {
        {"after a section that comes last", "[boot]\r\nshell=Explorer.exe",
         "[boot]\r\nshell=Explorer.exe\r\n[Rename]\r\n@1\r\n@2"},
        {"a section after [Rename]", "[Rename]\r\nA=B\r\n[CombineVxDs]\r\nC:\\x.vxd=1\r\n",
         "[Rename]\r\nA=B\r\n@1\r\n@2\r\n[CombineVxDs]\r\nC:\\x.vxd=1\r\n"},
        {"an empty file", "", "[Rename]\r\n@1\r\n@2"},
        {"a last line with its line break", "[boot]\r\n", "[boot]\r\n[Rename]\r\n@1\r\n@2"},
        {"a header in other letters and blanks, blank lines before the next section",
         "; comment\r\n  [ rename ]\r\nA=B\r\n\r\n[boot]\r\nx=y",
         "; comment\r\n  [ rename ]\r\nA=B\r\n@1\r\n@2\r\n\r\n[boot]\r\nx=y"},
        {"[Rename] last with a final line break", "[Rename]\r\nA=B\r\n", "[Rename]\r\nA=B\r\n@1\r\n@2\r\n"},
        {"an empty [Rename] before another section, LF line ends", "[Rename]\n[Other]\nk=v\n",
         "[Rename]\r\n@1\r\n@2\n[Other]\nk=v\n"},
        {"a section whose name only begins like it", "[RenameLater]\r\nA=B",
         "[RenameLater]\r\nA=B\r\n[Rename]\r\n@1\r\n@2"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        ResetRestartState();
        // Written after the reset, which deletes this very file.
        testutil::WriteFile(RestartFile(), c.before);
        CHECK(ScheduleReplace(nullptr, first.c_str(), nullptr, nullptr, 1) == 1);
        // The second call meets the file as the first one left it, so it must find the section
        // again, even one that was only just created, and put its entry after the first.
        CHECK(ScheduleReplace(nullptr, second.c_str(), nullptr, nullptr, 1) == 1);
        if (testutil::ExpectedPlatform() == 2) {
            CHECK(testutil::PendingMoves() == std::vector<std::string>{NtPath(first), "", NtPath(second), ""});
            // On the registry side an existing restart file is neither used nor changed.
            CHECK(testutil::ReadFile(RestartFile()) == c.before);
        } else {
            std::string expected = c.after;
            expected.replace(expected.find("@1"), 2, "NUL=" + Short(first));
            expected.replace(expected.find("@2"), 2, "NUL=" + Short(second));
            CHECK(testutil::ReadFile(RestartFile()) == expected);
        }
    }
    ResetRestartState();
}

TEST_CASE("a folder or a missing target")
{
    ResetRestartState();
    std::string dir = testutil::FreshDir("restart_folder");
    std::string folder = dir + "\\A Folder";
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string missing = dir + "\\Not There.dll", source = dir + "\\source.dll";
    testutil::WriteFile(source, "new");
    std::string tempFolder = TempFolder();
    Names before = List(tempFolder);

    // doctest runs the whole case again for each SUBCASE, so the setup above and the cleanup at
    // the end happen once for each of them.
    SUBCASE("deleting a folder")
    {
        // The registry side accepts a folder. The wininit.ini side must refuse it, return 0 and
        // write no entry at all.
        int scheduled = ScheduleReplace(nullptr, folder.c_str(), nullptr, nullptr, 1);
        CHECK(scheduled == (testutil::ExpectedPlatform() == 2 ? 1 : 0));
        if (testutil::ExpectedPlatform() == 2)
            CHECK(testutil::PendingMoves() == std::vector<std::string>{NtPath(folder), ""});
        else
            ExpectNothingScheduled();
    }
    SUBCASE("replacing a missing target")
    {
        int scheduled = ScheduleReplace(source.c_str(), missing.c_str(), nullptr, nullptr, 1);
        CHECK(scheduled == (testutil::ExpectedPlatform() == 2 ? 1 : 0));
        std::vector<std::string> added = Added(tempFolder, before);
        if (testutil::ExpectedPlatform() == 2) {
            REQUIRE(added.size() == 1);
            CHECK(testutil::PendingMoves() ==
                  std::vector<std::string>{NtPath(tempFolder + added[0]), "!" + NtPath(missing)});
        } else {
            ExpectNothingScheduled();
            CHECK(added.empty());   // the copy that nothing would move is gone again
        }
    }
    // On the registry side the copy would wait for a restart that does not come during the test,
    // so it is removed here. Otherwise it would stay in the temporary folder.
    for (const std::string& n : Added(tempFolder, before)) testutil::RemoveTree(tempFolder + n);
    ResetRestartState();
}

TEST_CASE("a copy to the temporary name that fails schedules nothing and leaves nothing")
{
    ResetRestartState();
    std::string dir = testutil::FreshDir("restart_failed_copy");
    std::string target = dir + "\\In Use.dll";
    testutil::WriteFile(target, "old");
    std::string tempFolder = TempFolder();
    Names before = List(tempFolder);

    SUBCASE("the source is missing")
    {
        Counter counter;
        CHECK(ScheduleReplace((dir + "\\missing.dll").c_str(), target.c_str(), Count, &counter, 1) == 0);
        // Even a copy that could not begin sends its one final report, so a caller that counts on
        // that report is not left waiting.
        CHECK(counter.finals == 1);
    }
    SUBCASE("the copy is cancelled")
    {
        std::string source = dir + "\\large.dll";
        // Count sets the cancel only in a report that is not final, so the copy has to last long
        // enough to make at least one of those.
        testutil::WriteFile(source, std::string(8 * 1024 * 1024, 'n'));
        Counter counter;
        counter.cancelFirst = true;
        CHECK(ScheduleReplace(source.c_str(), target.c_str(), Count, &counter, 1) == 0);
        CHECK(counter.finals == 1);
    }
    ExpectNothingScheduled();
    CHECK(Added(tempFolder, before).empty());
    CHECK(testutil::ReadFile(target) == "old");
    ResetRestartState();
}

TEST_CASE("a counting run schedules nothing and leaves nothing behind")
{
    ResetRestartState();
    std::string dir = testutil::FreshDir("restart_counting");
    std::string target = dir + "\\Counted Target.dll", source = dir + "\\source.dll";
    std::string otherDrive = "R:\\counted";
    CreateDirectoryA(otherDrive.c_str(), nullptr);
    std::string otherTarget = otherDrive + "\\Counted Target.dll";
    testutil::WriteFile(target, "old");
    testutil::WriteFile(otherTarget, "old");
    testutil::WriteFile(source, std::string(5000, 's'));
    std::string tempFolder = TempFolder();
    // All three places are listed because a copy could land in the temporary folder or, for the
    // target on the other drive, beside that target.
    Names beforeTemp = List(tempFolder), beforeDir = List(dir), beforeOther = List(otherDrive);

    Counter replace;
    ScheduleReplace(source.c_str(), target.c_str(), Count, &replace, 0);
    CHECK(replace.calls == 1);
    CHECK(replace.finals == 1);
    // The one report of a counting run already holds the full space for 5000 bytes, the same
    // amount a real copy ends with.
    CHECK(replace.lastBytes == SpaceOnC(5000));

    Counter beside;
    ScheduleReplace(source.c_str(), otherTarget.c_str(), Count, &beside, 0);
    CHECK(beside.calls == 1);

    Counter remove;
    ScheduleReplace(nullptr, target.c_str(), Count, &remove, 0);
    // A deletion takes no disk space, so a counting run has nothing to report for it.
    CHECK(remove.calls == 0);

    ExpectNothingScheduled();
    // Whole listings are compared rather than Added, so a file that disappeared would be noticed
    // too.
    CHECK(List(tempFolder) == beforeTemp);
    CHECK(List(dir) == beforeDir);
    CHECK(List(otherDrive) == beforeOther);
    CHECK(testutil::ReadFile(target) == "old");
}

TEST_CASE("a null target does nothing")
{
    ResetRestartState();
    std::string tempFolder = TempFolder();
    Names before = List(tempFolder);
    Counter counter;
    // A source and a callback are given, so the null target alone has to stop the call before
    // anything is copied or reported.
    ScheduleReplace("C:\\windows\\win.ini", nullptr, Count, &counter, 1);
    CHECK(counter.calls == 0);
    ExpectNothingScheduled();
    CHECK(List(tempFolder) == before);
}

TEST_CASE("a target on another drive than the temporary folder gets its copy beside it")
{
    ResetRestartState();
    // The case depends on this: only with the temporary folder on C: is a target on R: on another
    // drive.
    REQUIRE(TempFolder().compare(0, 3, "C:\\") == 0);
    std::string source = testutil::FreshDir("restart_other_drive") + "\\source.dll";
    testutil::WriteFile(source, "new build");
    testutil::RemoveTree("R:\\Game Folder");
    CreateDirectoryA("R:\\Game Folder", nullptr);
    // The root is written "R:" without a backslash because List and the path of the copy both add
    // one, which gives "R:\\".
    struct Case { const char* name; std::string folder; std::string target; } cases[] = {
        {"in a folder", "R:\\Game Folder", "R:\\Game Folder\\Game Library.dll"},
        {"in the drive root", "R:", "R:\\Root Library.dll"},
    };
    std::string tempFolder = TempFolder();
    Names beforeTemp = List(tempFolder);
    // The stores are not cleared between the two targets, so the expected entries pile up over the
    // loop and are compared once at the end, in the order of the calls.
    std::vector<std::string> expectedMoves;
    std::string expectedText = "[Rename]";
    for (const Case& c : cases) {
        CAPTURE(c.name);
        testutil::WriteFile(c.target, "old");
        // Listed after the old target is written, so the temporary copy is the only new name.
        Names before = List(c.folder);
        ScheduleReplace(source.c_str(), c.target.c_str(), nullptr, nullptr, 1);
        std::vector<std::string> added = Added(c.folder, before);
        REQUIRE(added.size() == 1);
        CHECK(IsTempName(added[0], ".tmp"));
        std::string temp = c.folder + "\\" + added[0];
        CHECK(testutil::ReadFile(temp) == "new build");
        expectedMoves.push_back(NtPath(temp));
        expectedMoves.push_back("!" + NtPath(c.target));
        expectedText += "\r\n" + Short(c.target) + "=" + Short(temp);
    }
    CHECK(List(tempFolder) == beforeTemp);
    if (testutil::ExpectedPlatform() == 2)
        CHECK(testutil::PendingMoves() == expectedMoves);
    else
        CHECK(testutil::ReadFile(RestartFile()) == expectedText);
    ResetRestartState();
}

TEST_CASE("deep paths give whole entries")
{
    // Two short paths of almost 260 bytes each make an entry far longer than one path.
    ResetRestartState();
    std::string folder = "R:";
    // Adds 9 characters a round, from 2 up to 236 after 26 levels. Each component has eight
    // characters and no extension, so it is already a valid short name and Short has little to
    // shorten.
    while (folder.size() + 9 < 240) {
        folder += "\\abcdefgh";
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    REQUIRE(testutil::IsFolder(folder));
    std::string target = folder + "\\target.dll", source = testutil::FreshDir("restart_deep") + "\\source.dll";
    testutil::WriteFile(target, "old");
    testutil::WriteFile(source, "new");
    Names before = List(folder);
    ScheduleReplace(source.c_str(), target.c_str(), nullptr, nullptr, 1);
    std::vector<std::string> added = Added(folder, before);
    REQUIRE(added.size() == 1);
    std::string temp = folder + "\\" + added[0];
    if (testutil::ExpectedPlatform() == 2) {
        CHECK(testutil::PendingMoves() == std::vector<std::string>{NtPath(temp), "!" + NtPath(target)});
    } else {
        std::string expected = "[Rename]\r\n" + Short(target) + "=" + Short(temp);
        // Makes sure the case tests what it is meant to. With paths of 247 and 249 characters the
        // text is 10 + 247 + 1 + 249 = 507 long, well beyond a buffer made for a single path.
        CHECK(expected.size() > 2 * 240);
        CHECK(testutil::ReadFile(RestartFile()) == expected);
    }
    ResetRestartState();
}

namespace {

// Handed to the thread by address and kept on the stack of the subcase, so the subcase has to wait
// for the thread before it ends.
struct DelayedRelease {
    HANDLE holder;
    DWORD delay;
};

DWORD WINAPI ReleaseLater(void* parameter)
{
    DelayedRelease* d = static_cast<DelayedRelease*>(parameter);
    Sleep(d->delay);
    testutil::ReleaseHeld(d->holder);
    return 0;
}

}  // namespace

TEST_CASE("a restart file held by another program is waited for, but not for ever")
{
    ResetRestartState();
    std::string dir = testutil::FreshDir("restart_held");
    std::string target = dir + "\\Held Target.dll", source = dir + "\\source.dll";
    testutil::WriteFile(target, "old");
    testutil::WriteFile(source, "new");
    testutil::WriteFile(RestartFile(), "[Rename]");
    std::string tempFolder = TempFolder();
    Names before = List(tempFolder);

    SUBCASE("released after a moment")
    {
        DelayedRelease d = {testutil::HoldOpen(RestartFile()), 300};
        REQUIRE(d.holder != nullptr);
        HANDLE thread = CreateThread(nullptr, 0, ReleaseLater, &d, 0, nullptr);
        DWORD start = GetTickCount();
        ScheduleReplace(nullptr, target.c_str(), nullptr, nullptr, 1);
        DWORD elapsed = GetTickCount() - start;
        // Waits until the thread is done with d, and until the file has been let go, before the
        // file is read below.
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        if (testutil::ExpectedPlatform() == 2) {
            CHECK(testutil::PendingMoves() == std::vector<std::string>{NtPath(target), ""});
            CHECK(testutil::ReadFile(RestartFile()) == "[Rename]");
        } else {
            // The hold lasts 300 ms, but the clock is read only after the thread was created, and
            // ticks are coarse. The lower bound therefore leaves 50 ms of room.
            CHECK(elapsed >= 250);
            CHECK(testutil::ReadFile(RestartFile()) == "[Rename]\r\nNUL=" + Short(target));
        }
    }
    SUBCASE("held throughout")
    {
        HANDLE holder = testutil::HoldOpen(RestartFile());
        REQUIRE(holder != nullptr);
        int scheduled = ScheduleReplace(source.c_str(), target.c_str(), nullptr, nullptr, 1);
        // That the call returns at all shows the waiting has an end. On the wininit.ini side it
        // then gives 0, while the registry side does not depend on the held file.
        CHECK(scheduled == (testutil::ExpectedPlatform() == 2 ? 1 : 0));
        // Released before the checks, since they read the file and the reset at the end deletes
        // it.
        testutil::ReleaseHeld(holder);
        std::vector<std::string> added = Added(tempFolder, before);
        if (testutil::ExpectedPlatform() == 2) {
            REQUIRE(added.size() == 1);
            CHECK(testutil::PendingMoves() ==
                  std::vector<std::string>{NtPath(tempFolder + added[0]), "!" + NtPath(target)});
        } else {
            CHECK(testutil::ReadFile(RestartFile()) == "[Rename]");
            // With no entry to move it, the copy made for the replacement must be gone again.
            CHECK(added.empty());
        }
        for (const std::string& n : added) testutil::RemoveTree(tempFolder + n);
    }
    ResetRestartState();
}

TEST_CASE("a replacement left for the restart is taken back with its temporary copy; every other scheduled operation stays")
{
    std::string dir = testutil::FreshDir("restart_cancel");
    std::string target = dir + "\\Game Program.exe", other = dir + "\\other.dll", notACopy = dir + "\\game.new";
    for (const std::string& path : {target, other, notACopy}) testutil::WriteFile(path, "x");
    auto copy = [&](const char* name) {
        std::string path = dir + "\\" + name;
        testutil::WriteFile(path, "new");
        return path;
    };
    if (testutil::ExpectedPlatform() == 2) {
        ResetRestartState();
        std::string first = copy("0000abcd.tmp"), second = copy("0000abce.tmp"), third = copy("0000abcf.tmp");
        const DWORD replace = MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING;
        REQUIRE(MoveFileExA(target.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
        REQUIRE(MoveFileExA(notACopy.c_str(), target.c_str(), replace));
        REQUIRE(MoveFileExA(first.c_str(), target.c_str(), replace));
        REQUIRE(MoveFileExA(second.c_str(), other.c_str(), replace));
        REQUIRE(MoveFileExA(third.c_str(), target.c_str(), replace));
        CHECK(CancelScheduledReplace(target.c_str()) == 2);
        CHECK(testutil::PendingMoves() == std::vector<std::string>{NtPath(target), "", NtPath(notACopy), "!" + NtPath(target),
                                                                   NtPath(second), "!" + NtPath(other)});
        CHECK(!testutil::Exists(first));
        CHECK(!testutil::Exists(third));
        CHECK(testutil::Exists(second));
        CHECK(testutil::Exists(notACopy));
        // Nothing left to take back: the list stays as it is.
        CHECK(CancelScheduledReplace(target.c_str()) == 0);
        CHECK(testutil::PendingMoves().size() == 6);
        // The last pending move taken back takes the list with it.
        ResetRestartState();
        first = copy("0000abcd.tmp");
        REQUIRE(MoveFileExA(first.c_str(), target.c_str(), replace));
        CHECK(CancelScheduledReplace(target.c_str()) == 1);
        CHECK(testutil::PendingMoves().empty());
        ResetRestartState();
        return;
    }

    // @1 and @3: the target's replacements from temporary copies; @O another file's from one;
    // @D the target's deletion; @N the target's replacement from a file that is no such copy.
    struct Case {
        const char* name;
        std::string before;
        std::string after;   // "-" for no restart file at all
        int cancelled;
        bool thirdGoes;
    } cases[] = {
        {"among other entries", "[Rename]\r\n@D\r\n@N\r\n@1\r\n@O\r\n@3", "[Rename]\r\n@D\r\n@N\r\n@O", 2, true},
        {"only in the [Rename] section", "[boot]\r\nshell=x\r\n[Rename]\r\n@1\r\n\r\n[Other]\r\n@3\r\n",
         "[boot]\r\nshell=x\r\n[Rename]\r\n\r\n[Other]\r\n@3\r\n", 1, false},
        {"the only entry of a file this service began", "[Rename]\r\n@1", "-", 1, false},
        {"LF line ends and a header in other letters", "[rename]\nA=B\n@1\n", "[rename]\nA=B\n", 1, false},
        {"an entry before any section", "@1\r\n[Rename]\r\n@O", "@1\r\n[Rename]\r\n@O", 0, false},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        ResetRestartState();
        std::string first = copy("0000abcd.tmp"), second = copy("0000abce.tmp"), third = copy("0000abcf.tmp");
        auto fill = [&](std::string text) {
            const std::pair<const char*, std::string> entries[] = {
                {"@1", Short(target) + "=" + Short(first)}, {"@3", Short(target) + "=" + Short(third)},
                {"@O", Short(other) + "=" + Short(second)}, {"@D", "NUL=" + Short(target)},
                {"@N", Short(target) + "=" + Short(notACopy)}};
            for (const auto& entry : entries)
                for (size_t at; (at = text.find(entry.first)) != std::string::npos;) text.replace(at, 2, entry.second);
            return text;
        };
        std::string after = c.after == "-" ? "" : fill(c.after);
        testutil::WriteFile(RestartFile(), fill(c.before));
        CHECK(CancelScheduledReplace(target.c_str()) == c.cancelled);
        CHECK(testutil::Exists(RestartFile()) == (c.after != "-"));
        CHECK(testutil::ReadFile(RestartFile()) == after);
        CHECK(testutil::Exists(first) == (c.cancelled == 0));
        CHECK(testutil::Exists(third) == !c.thirdGoes);
        CHECK(testutil::Exists(second));
        CHECK(testutil::Exists(notACopy));
    }
    ResetRestartState();
}

TEST_CASE("a replacement whose target is gone before the removal is still taken back, and no other")
{
    // On Windows 95 and 98 the restart file names the target by its short form, which the
    // system cannot tell once the file is gone: the folder's short form and the name decide.
    std::string dir = testutil::FreshDir("restart_cancel_gone");
    std::string tempFolder = TempFolder();
    const char* names[] = {"Game Program.exe", "game.exe", "Star fall.v2 map.dat"};
    for (const char* name : names) {
        CAPTURE(std::string(name));
        ResetRestartState();
        const std::string target = dir + "\\" + name, source = dir + "\\new.bin";
        // Another file of the folder gone too, and one that is there whose alias could be made
        // of the target's name: their replacements stay.
        const std::string gone = dir + "\\Other Program.exe", standing = dir + "\\Game Program 2.exe";
        testutil::WriteFile(source, "the new version");
        std::map<std::string, std::string> copyOf;
        for (const std::string& path : {gone, target, standing}) {
            testutil::WriteFile(path, "the old version");
            Names before = List(tempFolder);
            REQUIRE(ScheduleReplace(source.c_str(), path.c_str(), nullptr, nullptr, 1) == 1);
            std::vector<std::string> added = Added(tempFolder, before);
            REQUIRE(added.size() == 1);
            copyOf[path] = tempFolder + added[0];
        }
        std::string restartText = testutil::ReadFile(RestartFile());
        std::vector<std::string> pending = testutil::PendingMoves();
        const std::string targetEntry =
            testutil::ExpectedPlatform() == 2 ? "" : "\r\n" + Short(target) + "=" + Short(copyOf[target]);
        REQUIRE(DeleteFileA(target.c_str()));
        REQUIRE(DeleteFileA(gone.c_str()));

        CHECK(CancelScheduledReplace(target.c_str()) == 1);
        CHECK_FALSE(testutil::Exists(copyOf[target]));
        CHECK(testutil::Exists(copyOf[gone]));
        CHECK(testutil::Exists(copyOf[standing]));
        if (testutil::ExpectedPlatform() == 2) {
            CHECK(testutil::PendingMoves() == std::vector<std::string>{pending[0], pending[1], pending[4], pending[5]});
        } else {
            REQUIRE(restartText.find(targetEntry) != std::string::npos);
            restartText.erase(restartText.find(targetEntry), targetEntry.size());
            CHECK(testutil::ReadFile(RestartFile()) == restartText);
        }
        // Nothing else is taken for the file: the other two replacements stay.
        CHECK(CancelScheduledReplace(target.c_str()) == 0);
        for (const auto& copy : copyOf) testutil::RemoveTree(copy.second);
        testutil::RemoveTree(standing);
    }
    ResetRestartState();
}

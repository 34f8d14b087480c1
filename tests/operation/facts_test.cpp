// The facts an operation remembers of drives and folders, and that it forgets them when it
// ends: a drive that goes away, or a folder renamed, between two operations is seen by the
// second. Drive Q: stands for a folder of the prefix (q_drive.sh) that the tests move aside.
#include <doctest/doctest.h>
#include <windows.h>
#include <stdlib.h>
#include <string.h>
#include <string>

#include "files_fixture.h"
#include "path_facts.h"
#include "paths.h"

using files::Fixture;
using files::MakeTree;

namespace {

// The folder behind drive Q:, as a Windows path through drive Z: (the Unix root).
std::string QDriveFolder()
{
    const char* prefix = getenv("GI_WINE_PREFIX");
    std::string path = "Z:";
    for (const char* p = prefix ? prefix : ""; *p; ++p) path += *p == '/' ? '\\' : *p;
    return path + "\\qdrive";
}

void TakeQAway()
{
    REQUIRE(MoveFileA(QDriveFolder().c_str(), (QDriveFolder() + "_away").c_str()));
    REQUIRE(GetDriveTypeA("Q:\\") == DRIVE_TYPE_NO_ROOT);
}

void BringQBack()
{
    REQUIRE(MoveFileA((QDriveFolder() + "_away").c_str(), QDriveFolder().c_str()));
    REQUIRE(GetDriveTypeA("Q:\\") != DRIVE_TYPE_NO_ROOT);
}

std::string LongOf(const std::string& path)
{
    char buffer[MAX_PATH];
    strcpy(buffer, path.c_str());
    GetLongPath(buffer, nullptr);
    return buffer;
}

// A folder rename that changes only the letter case keeps the short alias; Wine makes it in two
// steps.
void RenameCase(const std::string& from, const std::string& to)
{
    std::string aside = from + "_aside";
    REQUIRE(MoveFileA(from.c_str(), aside.c_str()));
    REQUIRE(MoveFileA(aside.c_str(), to.c_str()));
}

}  // namespace

TEST_CASE("an operation asks once for a drive's facts and forgets them at its end; a failure is asked again")
{
    unsigned type = GetPathDriveType("Q:\\x");
    REQUIRE(type != DRIVE_TYPE_NO_ROOT);
    REQUIRE(type != DRIVE_TYPE_UNKNOWN);
    unsigned cluster = GetClusterSize("Q:\\x");
    REQUIRE(cluster > 1);

    PathFacts first;
    StartPathFacts(&first);
    CHECK(GetPathDriveType("Q:\\x") == type);
    CHECK(GetClusterSize("Q:\\x") == cluster);
    TakeQAway();
    // Within the operation the drive stays as it answered.
    CHECK(GetPathDriveType("Q:\\other\\path") == type);
    CHECK(GetClusterSize("Q:\\other\\path") == cluster);
    EndPathFacts(&first);

    // Outside any operation and in the next one the drive is asked again: it is gone.
    CHECK(GetPathDriveType("Q:\\x") == DRIVE_TYPE_NO_ROOT);
    PathFacts second;
    StartPathFacts(&second);
    CHECK(GetPathDriveType("Q:\\x") == DRIVE_TYPE_NO_ROOT);
    CHECK(GetClusterSize("Q:\\x") == 1);
    // A drive that did not answer is not remembered: it is seen as soon as it is back.
    BringQBack();
    CHECK(GetPathDriveType("Q:\\x") == type);
    CHECK(GetClusterSize("Q:\\x") == cluster);
    EndPathFacts(&second);
}

TEST_CASE("a folder's long form is remembered for one operation; a rename between two operations is seen")
{
    std::string dir = testutil::FreshDir("facts_rename");
    std::string folder = dir + "\\Long Name Folder";
    std::string renamed = dir + "\\LONG NAME FOLDER";
    REQUIRE(CreateDirectoryA(folder.c_str(), nullptr));
    testutil::WriteFile(folder + "\\file.txt", "f");
    testutil::WriteFile(folder + "\\other.txt", "o");
    char alias[MAX_PATH];
    REQUIRE(GetShortPathNameA(folder.c_str(), alias, sizeof alias) > 0);
    std::string shortFolder = alias;
    REQUIRE(shortFolder != folder);

    PathFacts outer;
    StartPathFacts(&outer);
    CHECK(LongOf(shortFolder + "\\file.txt") == folder + "\\file.txt");
    RenameCase(folder, renamed);
    // Only the last component is looked up now: the folder keeps the long form it had.
    CHECK(LongOf(shortFolder + "\\other.txt") == folder + "\\other.txt");

    // An operation started within it (from a callback) has facts of its own...
    PathFacts inner;
    StartPathFacts(&inner);
    CHECK(LongOf(shortFolder + "\\file.txt") == renamed + "\\file.txt");
    EndPathFacts(&inner);
    // ...and gives the outer one's back when it ends.
    CHECK(LongOf(shortFolder + "\\file.txt") == folder + "\\file.txt");
    EndPathFacts(&outer);

    CHECK(LongOf(shortFolder + "\\file.txt") == renamed + "\\file.txt");
    PathFacts next;
    StartPathFacts(&next);
    CHECK(LongOf(shortFolder + "\\file.txt") == renamed + "\\file.txt");
    // A file that goes is not found through the remembered folder: the path stays as written.
    REQUIRE(DeleteFileA((renamed + "\\file.txt").c_str()));
    CHECK(LongOf(shortFolder + "\\file.txt") == shortFolder + "\\file.txt");
    CHECK(LongOf(shortFolder + "\\other.txt") == renamed + "\\other.txt");
    EndPathFacts(&next);
    testutil::RemoveTree(dir);
}

TEST_CASE("remembering and recalling facts leaves the thread's last error as it was")
{
    SetLastError(4321);
    PathFacts facts;
    StartPathFacts(&facts);
    CHECK(GetLastError() == 4321);
    GetPathDriveType("C:\\x");
    GetClusterSize("C:\\x");
    SetLastError(4322);
    CHECK(GetPathDriveType("C:\\y") == DRIVE_TYPE_FIXED);
    CHECK(GetClusterSize("C:\\y") > 1);
    CHECK(GetLastError() == 4322);
    SetLastError(4323);
    EndPathFacts(&facts);
    CHECK(GetLastError() == 4323);
}

TEST_CASE("a drive that goes away between two installations is seen by the second")
{
    Fixture f("facts_install");
    REQUIRE(f.session != nullptr);
    MakeTree(f.setup, {{"data\\a.txt", "a"}, {"data\\sub\\b.txt", "bb"}});
    testutil::RemoveTree("Q:\\first");
    testutil::RemoveTree("Q:\\third");

    CHECK(f.Install("data", "Q:\\first", INSTALL_SUBFOLDERS) == INSTALL_OK);
    CHECK(testutil::ReadFile("Q:\\first\\sub\\b.txt") == "bb");
    CHECK(logread::CountRecords(f.log, "Q:\\first\\a.txt") == 1);

    TakeQAway();
    CHECK(f.Install("data", "Q:\\second", INSTALL_SUBFOLDERS) == INSTALL_CANNOT_WRITE);
    // Nothing was recorded for the drive that is not there, as for any drive without a root.
    for (const std::string& path : logread::RecordPaths(f.log)) {
        CAPTURE(path);
        CHECK(logread::Lower(path).find("q:\\second") == std::string::npos);
    }
    for (const logread::Report& r : f.recorder.reports)
        if (r.fileDone && logread::Lower(r.target).find("q:\\second\\") == 0) CHECK(r.status == INSTALL_CANNOT_WRITE);
    BringQBack();

    CHECK(f.Install("data", "Q:\\third", INSTALL_SUBFOLDERS) == INSTALL_OK);
    CHECK(testutil::ReadFile("Q:\\third\\a.txt") == "a");
    CHECK(logread::CountRecords(f.log, "Q:\\third\\sub\\b.txt") == 1);
    testutil::RemoveTree("Q:\\first");
    testutil::RemoveTree("Q:\\third");
}

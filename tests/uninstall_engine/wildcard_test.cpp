// Recorded paths with "*" or "?" in them. Such a path names no one file: the directory search
// would pick whatever it matches (another game's log, a system DLL), so it must stay as written,
// name nothing that exists and have nothing removed for it.
#include <doctest/doctest.h>
#include <windows.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "log_fixture.h"
#include "test_util.h"
#include "uninstall_engine.h"
#include "runtime/memory.h"

using fixture::DeleteRecord;
using fixture::DependencyRecord;
using fixture::Lower;
using fixture::Recorder;
using fixture::Stamp;

namespace {

// C:\gitest\wild with a.dll, b.dll, x.txt, the folder sub, and another game's folder b with
// its log other.log (which records b\data.txt).
struct WildTree {
    std::string dir, b, otherLog, otherData;
    std::vector<std::string> files;
    WildTree()
    {
        dir = testutil::FreshDir("wild");
        b = dir + "\\b";
        REQUIRE(CreateDirectoryA((dir + "\\sub").c_str(), nullptr));
        REQUIRE(CreateDirectoryA(b.c_str(), nullptr));
        for (const char* name : {"a.dll", "b.dll", "x.txt", "sub\\inside.dll"}) {
            files.push_back(dir + "\\" + name);
            testutil::WriteFile(files.back(), name);
        }
        otherData = b + "\\data.txt";
        otherLog = b + "\\other.log";
        testutil::WriteFile(otherData, "the other game's");
        fixture::WriteLog(otherLog, 2, {DeleteRecord(Stamp(5), otherData)});
        files.push_back(otherData);
        files.push_back(otherLog);
    }
    void CheckAllThere() const
    {
        for (const std::string& f : files) {
            CAPTURE(f);
            CHECK(testutil::Exists(f));
        }
        CHECK(testutil::IsFolder(dir + "\\sub"));
        CHECK(testutil::IsFolder(b));
    }
};

// The path field of a normalised delete record, unescaped.
std::string RecordedPath(const std::string& text)
{
    std::string normal = fixture::Normalised(text);
    size_t open = normal.find('"');
    size_t close = normal.rfind('"');
    REQUIRE(open != std::string::npos);
    REQUIRE(close > open);
    std::string path;
    std::string quoted = normal.substr(open + 1, close - open - 1);
    for (size_t i = 0; i < quoted.size(); ++i) {
        if (quoted[i] == '\\') ++i;
        if (i < quoted.size()) path += quoted[i];
    }
    return path;
}

}  // namespace

TEST_CASE("a path with a wildcard is normalised as written, and normalising again changes nothing")
{
    WildTree t;
    const std::string paths[] = {
        "c:\\*",
        "C:\\windows\\system32\\*.dll",
        t.dir + "\\*.*",
        t.dir + "\\?.dll",
        t.dir + "\\*\\..",
        t.b + "\\*.log",
    };
    for (const std::string& path : paths) {
        CAPTURE(path);
        std::string record = DeleteRecord(Stamp(1), path);
        CHECK(RecordedPath(record) == Lower(path));
        std::string once = fixture::Normalised(record);
        CHECK(fixture::Normalised(once) == once);
        char normal[MAX_PATH];
        CHECK(NormalisePath(path.c_str(), normal) == 1);
        CHECK(std::string(normal) == Lower(path));
    }
}

TEST_CASE("a delete record with a wildcard is reported missing and removes nothing")
{
    WildTree t;
    const std::string log = t.dir + "\\game.log";
    const std::vector<std::string> patterns = {
        t.dir + "\\*.dll", t.dir + "\\?.txt", t.dir + "\\*", t.dir + "\\*.*", t.dir + "\\s?b",
        t.dir + "\\*\\inside.dll", "C:\\windows\\system32\\*.dll", "c:\\*",
    };
    std::vector<std::string> lines;
    for (size_t i = 0; i < patterns.size(); ++i) lines.push_back(DeleteRecord(Stamp((unsigned)i + 1), patterns[i]));
    // The type-1 log of the report, with its time stamp of "0": a record whose time stamp is
    // none is not acted on at all.
    lines.push_back("0:delete::\"c:\\\\*\"");
    fixture::WriteLog(log, 1, lines);
    const size_t wildcards = patterns.size();

    Recorder detection;
    char* list = nullptr;
    UninstallFromLog(log.c_str(), &list, fixture::Record, &detection);
    REQUIRE(list != nullptr);
    CHECK(fixture::ListPaths(list) == std::vector<std::string>{Lower(log)});
    REQUIRE(detection.calls.size() == wildcards);
    for (const fixture::Call& c : detection.calls) {
        CAPTURE(c.path);
        CHECK(c.path.find_first_of("*?") != std::string::npos);
        CHECK(c.status == UNDO_MISSING);
        CHECK_FALSE(c.existedAtCall);
    }

    // The rest of the log would remove the log itself; only the wildcard records are undone.
    Recorder undo;
    UninstallFromLog(list, nullptr, fixture::Record, &undo);
    FreeBlock(list);
    CHECK(undo.calls.size() == wildcards);
    for (const fixture::Call& c : undo.calls) CHECK(c.status == UNDO_MISSING);
    t.CheckAllThere();
    CHECK(testutil::Exists(log));
    CHECK(testutil::Exists("C:\\windows\\system32\\kernel32.dll"));
    CHECK_FALSE(fixture::DeletionScheduled(Lower(t.files[0])));
}

TEST_CASE("a dependency with a wildcard pulls no other log into the removal")
{
    WildTree t;
    const std::string log = t.dir + "\\game.log";
    const std::string mine = t.dir + "\\x.txt";
    fixture::WriteLog(log, 2, {DependencyRecord(Stamp(1), t.b + "\\*.log"), DependencyRecord(Stamp(2), t.b + "\\other.lo?"),
                               DeleteRecord(Stamp(3), mine)});
    char* list = nullptr;
    UninstallFromLog(log.c_str(), &list, nullptr, nullptr);
    REQUIRE(list != nullptr);
    CHECK(fixture::ListPaths(list) == std::vector<std::string>{Lower(log)});
    UninstallFromLog(list, nullptr, nullptr, nullptr);
    FreeBlock(list);
    CHECK_FALSE(testutil::Exists(mine));
    // The other game's log and its file are untouched.
    CHECK(testutil::Exists(t.otherLog));
    CHECK(testutil::Exists(t.otherData));
}

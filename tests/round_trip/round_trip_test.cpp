// Installations through the install session, removed again from their logs through the
// uninstall engine: the whole machine state after the removal is compared with the state before
// the installation, and with what the installation is meant to leave behind.
#include <doctest/doctest.h>
#include <windows.h>

#include <algorithm>
#include <set>

#include "round_trip_fixture.h"
#include "test_util.h"

using namespace roundtrip;

namespace {

// Takes the list by value, so the caller's paths keep their case. Needed because the records read
// back are in lower case while LogChain gives the paths as they were built.
std::vector<std::string> Lowered(std::vector<std::string> paths)
{
    for (std::string& p : paths) p = Lower(p);
    return paths;
}

// Works on a copy, so the caller's list stays oldest first and can be compared again for the
// second pass.
std::vector<std::string> Reversed(std::vector<std::string> paths)
{
    std::reverse(paths.begin(), paths.end());
    return paths;
}

// Cuts at the last backslash, so "c:\gitest\tree\dest\bin" gives "c:\gitest\tree\dest". A path
// without a backslash comes back whole, because rfind then gives npos.
std::string ParentOf(const std::string& path)
{
    return path.substr(0, path.rfind('\\'));
}

// The state a removal should leave: the state before the installation with the references the
// installation took given back.
MachineState Removed(const MachineState& before, const MachineState& installedExpectation,
                     const std::vector<std::string>& sharedPaths)
{
    // The tree is that of the state before, so a caller whose installation overwrites a file for
    // good must put the new bytes into the result itself.
    MachineState removed = before;
    // The counts start from the installed state instead of being copied from before, because a
    // removal does not always restore them: a count of 1 goes to 2 on installation and back to 1
    // on removal, and that 1 is written as no value.
    removed.shared = installedExpectation.shared;
    // One reference is given back for each entry, so a path that was counted twice has to be
    // listed twice.
    for (const std::string& path : sharedPaths) ReleaseReference(removed, path);
    return removed;
}

}  // namespace

TEST_CASE("a nested tree: recorded folders first, removed to its last item and its log")
{
    Place p("tree");
    // The tree has a file of 70000 bytes, more than 64 KB, a file without bytes, a folder without
    // files and a file three folders down. Together they make ten items below the destination,
    // folders included.
    const std::vector<Entry> data = {
        {"readme.txt", "read me"},
        {"bin\\game.exe", "MZ game"},
        {"bin\\data\\level1.dat", std::string(70000, 'L')},
        {"bin\\data\\deep\\empty.bin", ""},
        {"docs\\manual.txt", "manual"},
        {"empty\\", ""},
    };
    MakeTree(p.src + "\\data", data);
    // Taken after the medium is made, so the source files are in both states and cancel out in the
    // comparisons.
    MachineState before = Snapshot(p.root);

    InstallSession* session = OpenSession(p.log, p.src, p.dest);
    CHECK(InstallFiles(session, "data", "", INSTALL_SUBFOLDERS) == INSTALL_OK);
    CHECK(CloseInstallLog(session) == INSTALL_OK);

    MachineState installed = Snapshot(p.root);
    MachineState expected = before;
    // The log's bytes are copied from the installed state, so this comparison proves that the log
    // exists but says nothing about its contents. The records are checked separately below.
    ExpectLogCreated(expected, before, p, installed);
    AddTree(expected, "dest", data);
    CHECK(Differences(expected, installed) == "");

    // The log: its chain and its own file first, then every item of the tree once, each folder
    // before anything inside it.
    std::vector<std::string> recorded = RecordedPaths(p.log);
    std::vector<std::string> chain = Lowered(p.LogChain());
    REQUIRE(recorded.size() > chain.size());
    CHECK(std::vector<std::string>(recorded.begin(), recorded.begin() + chain.size()) == chain);
    CHECK(recorded[chain.size()] == Lower(p.log));
    std::set<std::string> items;
    // Keys are relative to the root, and rfind with position 0 is a test for a prefix. What
    // remains is everything below dest except the log's folder and file, which the chain has
    // accounted for; the medium under src drops out as well.
    for (const auto& e : installed.tree)
        if (e.first.rfind("dest\\uninstall", 0) != 0 && e.first != "dest" && e.first.rfind("dest\\", 0) == 0)
            items.insert(Lower(p.root + "\\" + e.first));
    std::vector<std::string> tail(recorded.begin() + chain.size() + 1, recorded.end());
    CHECK(std::set<std::string>(tail.begin(), tail.end()) == items);
    // The sets would still be equal if an item were recorded twice; the equal sizes rule that out.
    CHECK(tail.size() == items.size());
    for (size_t i = 0; i < tail.size(); ++i) {
        CAPTURE(tail[i]);
        std::string parent = ParentOf(tail[i]);
        // Items directly in the destination have their parent in the chain part of the log, not in
        // the tail, so there is nothing to find for them.
        if (parent == Lower(p.dest)) continue;
        auto at = std::find(tail.begin(), tail.end(), parent);
        // A parent that was never recorded gives the end of the list, an index above any i, and
        // fails too. The order matters because the removal goes from the last record to the first:
        // a folder is reached after its contents and is empty by then.
        CHECK(at - tail.begin() < (long)i);
    }

    // Calls with 0 belong to the detection pass and calls with 1 to the undo pass, so each record
    // is expected once in both.
    UndoRecorder undo;
    CHECK(Remove(p.log, &undo) == std::vector<std::string>{Lower(p.log)});
    // One log: both passes go from its last record to its first, and nothing is in the way.
    CHECK(undo.Paths(0) == Reversed(recorded));
    CHECK(undo.Paths(1) == Reversed(recorded));
    for (const UndoCall& call : undo.calls) {
        CAPTURE(call.path);
        CHECK(call.status == UNDO_OK);
        // Counts above 1 are reported; a count of 1 is no sharing and reads 0.
        unsigned count = SharedCountIn(installed, call.path);
        CHECK(call.count == (count > 1 ? count : 0u));
    }

    MachineState removed = Snapshot(p.root);
    // Nothing of the destination existed before, so the old tree is the whole expectation and no
    // entry needs adjusting.
    CHECK(Differences(Removed(before, expected, p.LogChain()), removed) == "");
    CHECK_FALSE(testutil::Exists(p.dest));
}

TEST_CASE("an existing file that is not shared is overwritten, not recorded, and stays with the new bytes")
{
    struct Case {
        const char* name;
        bool readOnly;
    };
    // The read-only case shows that the attribute neither stops the overwriting nor survives it.
    const Case cases[] = {{"plain", false}, {"read-only", true}};
    for (const Case& c : cases) {
        CAPTURE(c.name);
        Place p(std::string("overwrite_") + (c.readOnly ? "ro" : "plain"));
        const std::vector<Entry> data = {{"game.exe", "new game"}, {"readme.txt", "read me"}};
        MakeTree(p.src + "\\data", data);
        MakeTree(p.dest, {{"game.exe", "old game, longer"}});
        // The attribute goes on after the old bytes are written and before the snapshot, so the
        // state before the installation includes it.
        if (c.readOnly) SetFileAttributesA((p.dest + "\\game.exe").c_str(), FILE_ATTRIBUTE_READONLY);
        MachineState before = Snapshot(p.root);
        // Confirms that the attribute was really set and that the snapshot sees it. Otherwise the
        // second case would quietly repeat the first.
        REQUIRE(before.tree["dest\\game.exe"] == FileEntry("old game, longer", c.readOnly));

        InstallSession* session = OpenSession(p.log, p.src, p.dest);
        // One overwritten file is enough to make the result INSTALL_REPLACED, although readme.txt
        // is new.
        CHECK(InstallFiles(session, "data", "", INSTALL_SUBFOLDERS) == INSTALL_REPLACED);
        CloseInstallLog(session);

        MachineState installed = Snapshot(p.root);
        MachineState expected = before;
        ExpectLogCreated(expected, before, p, installed);
        AddTree(expected, "dest", data);   // the old file lost its read-only attribute with its bytes
        CHECK(Differences(expected, installed) == "");
        std::vector<std::string> recorded = RecordedPaths(p.log);
        // A record would make the removal delete a file that was there before the installation.
        // The new readme.txt has its record, so the missing one is not a general failure to
        // record.
        CHECK(std::count(recorded.begin(), recorded.end(), Lower(p.dest + "\\game.exe")) == 0);
        CHECK(std::count(recorded.begin(), recorded.end(), Lower(p.dest + "\\readme.txt")) == 1);

        RollBack(p.log);
        MachineState want = Removed(before, expected, p.LogChain());
        // With no record for it, game.exe is not touched by the rollback and the old bytes do not
        // come back. The entry replaces both the old bytes and, in the second case, the read-only
        // mark that the state before still carries.
        want.tree["dest\\game.exe"] = FileEntry("new game");
        CHECK(Differences(want, Snapshot(p.root)) == "");
    }
}

TEST_CASE("a shared file counts up on install and down on removal, and stays while others count on it")
{
    struct Case {
        const char* name;
        bool existed;
        bool hasValue;
        unsigned value;
    };
    // The counts run as follows: a new file goes from none to 1 and is removed; an existing file
    // without a value goes to 2, the earlier owner being counted as one; 1 goes to 2 and 3 goes to
    // 4. Removal lowers each by one, and only the last case still has a value afterwards, 3.
    const Case cases[] = {
        {"new", false, false, 0},
        {"existing without a value", true, false, 0},
        {"existing with count 1", true, true, 1},
        {"existing with count 3", true, true, 3},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        Place p("shared");
        std::string shared = p.root + "\\system\\common.dll";
        MakeTree(p.src, {{"common.dll", "new library"}, {"data\\game.exe", "game"}});
        MakeTree(p.root, {{"system\\", ""}});
        if (c.existed) testutil::WriteFile(shared, "old library");
        // All cases use the same path, and the last one ends with a value of 3, so a leftover
        // value has to go before a case sets its own.
        testutil::RegDeleteValueIfAny(HKEY_LOCAL_MACHINE, kSharedDlls, shared);
        if (c.hasValue) testutil::RegSetDword(HKEY_LOCAL_MACHINE, kSharedDlls, shared, c.value);
        MachineState before = Snapshot(p.root);

        InstallSession* session = OpenSession(p.log, p.src, p.dest);
        CHECK(InstallFiles(session, "data", "", INSTALL_SUBFOLDERS) == INSTALL_OK);
        // The destination is a full path outside dest, so the library lands in the system folder
        // although the session's destination is elsewhere.
        CHECK(InstallFiles(session, "common.dll", shared.c_str(), INSTALL_SHARED) == INSTALL_OK);
        CloseInstallLog(session);

        MachineState installed = Snapshot(p.root);
        MachineState expected = before;
        ExpectLogCreated(expected, before, p, installed);
        AddTree(expected, "dest", {{"game.exe", "game"}});
        // Without a comparison flag an existing shared file is left as it is.
        expected.tree["system\\common.dll"] = FileEntry(c.existed ? "old library" : "new library");
        // The last argument tells whether the file was there already, which decides whether a
        // missing value counts as an earlier user.
        TakeReference(expected, shared, c.existed);
        CHECK(Differences(expected, installed) == "");
        std::vector<std::string> recorded = RecordedPaths(p.log);
        // Unlike an overwritten file that is not shared, an existing shared file is recorded,
        // since the removal needs the record to give its reference back.
        CHECK(std::count(recorded.begin(), recorded.end(), Lower(shared)) == 1);

        UndoRecorder undo;
        Remove(p.log, &undo);
        const UndoCall* call = undo.Find(1, shared);
        REQUIRE(call != nullptr);
        unsigned count = SharedCountIn(installed, shared);
        // The call reports the count before it is lowered: 0 for the new file, whose count is 1,
        // then 2, 2 and 4 for the other cases.
        CHECK(call->count == (count > 1 ? count : 0u));
        CHECK(call->status == UNDO_OK);

        std::vector<std::string> references = p.LogChain();
        references.push_back(shared);
        // No entry of the tree needs adjusting even where the file existed, because its old bytes
        // were left in place.
        MachineState want = Removed(before, expected, references);
        CHECK(Differences(want, Snapshot(p.root)) == "");
        // The file goes only when this installation was its only user.
        CHECK(testutil::Exists(shared) == c.existed);
        CHECK(SharedCountIn(Snapshot(p.root), shared) == (c.value > 1 ? c.value : 0u));   // 1 is written as none
    }
}

TEST_CASE("a shared file named by its short path counts on the value of its long path")
{
    struct Case {
        const char* name;
        bool existed;
        unsigned value;   // 0: no value
    };
    const Case cases[] = {
        {"another product's file counted once", true, 1},
        {"another product's file counted three times", true, 3},
        {"a new file", false, 0},
    };
    for (const Case& c : cases) {
        std::string name = c.name;
        CAPTURE(name);
        Place p("shared_short");
        MakeTree(p.src, {{"common.dll", "new library"}});
        // The name has a space and more than eight characters, so its short form has to differ
        // from it.
        MakeTree(p.root, {{"Shared Libraries\\", ""}});
        std::string shared = p.root + "\\Shared Libraries\\common.dll";
        if (c.existed) testutil::WriteFile(shared, "the other product's library");
        testutil::RegDeleteValueIfAny(HKEY_LOCAL_MACHINE, kSharedDlls, shared);
        if (c.value) testutil::RegSetDword(HKEY_LOCAL_MACHINE, kSharedDlls, shared, c.value);
        std::string shortFolder = ShortPath(p.root + "\\Shared Libraries");
        // On a volume that makes no short names both paths would be the same and the checks below
        // would prove nothing, so the test fails here instead.
        REQUIRE(Lower(shortFolder) != Lower(p.root + "\\Shared Libraries"));
        std::string shortName = shortFolder + "\\common.dll";

        InstallSession* session = OpenSession(p.log, p.src, p.dest);
        CHECK(InstallFiles(session, "common.dll", shortName.c_str(), INSTALL_SHARED) == INSTALL_OK);
        CloseInstallLog(session);
        MachineState installed = Snapshot(p.root);
        // An existing file goes from 1 to 2 or from 3 to 4, and the new file gets 1. The 2 for a
        // missing value stands for the earlier owner and this installation.
        CHECK(SharedCountIn(installed, shared) == (c.existed ? (c.value ? c.value + 1 : 2) : 1u));
        // A value under the short name would split the count of one file over two names, and a
        // removal could then delete the file while the other name still counted a user.
        CHECK_FALSE(HasSharedValue(installed, shortName));
        std::vector<std::string> recorded = RecordedPaths(p.log);
        // The record holds the long path too, so the removal lowers the same value that the
        // installation raised.
        CHECK(std::count(recorded.begin(), recorded.end(), Lower(shared)) == 1);

        RollBack(p.log);
        MachineState removed = Snapshot(p.root);
        CHECK(testutil::Exists(shared) == c.existed);
        if (c.existed) CHECK(testutil::ReadFile(shared) == "the other product's library");
        CHECK(SharedCountIn(removed, shared) == (c.value > 1 ? c.value : 0u));   // 1 is written as none
        CHECK_FALSE(HasSharedValue(removed, shortName));
        // The value outlives the test folder, so the count of 3 left by one case is deleted here.
        testutil::RegDeleteValueIfAny(HKEY_LOCAL_MACHINE, kSharedDlls, shared);
    }
}

TEST_CASE("two installations share a new file: the first removal keeps it, the second removes it")
{
    // Both orders are run, so neither the installation that brought the file nor the one that
    // found it is special on removal.
    for (int firstRemoved = 0; firstRemoved < 2; ++firstRemoved) {
        CAPTURE(firstRemoved);
        Place a("share_two");
        // The copy keeps both installations under one root, so one snapshot covers them and they
        // share the upper folders of their chains. Destination and log must be changed before the
        // sessions open.
        Place b = a;
        a.dest = a.root + "\\a";
        a.log = a.dest + "\\uninstall\\a.log";
        b.dest = b.root + "\\b";
        b.log = b.dest + "\\uninstall\\b.log";
        std::string shared = a.root + "\\system\\common.dll";
        // The medium of b is a folder inside that of a, and the two libraries have different
        // bytes, so the file's content shows whose copy is in place.
        MakeTree(a.src, {{"common.dll", "library of a"}, {"b\\common.dll", "library of b"}, {"a.txt", "a"}, {"b\\b.txt", "b"}});
        MakeTree(a.root, {{"system\\", ""}});
        testutil::RegDeleteValueIfAny(HKEY_LOCAL_MACHINE, kSharedDlls, shared);
        MachineState before = Snapshot(a.root);

        InstallSession* sa = OpenSession(a.log, a.src, a.dest);
        CHECK(InstallFiles(sa, "a.txt", "a.txt", 0) == INSTALL_OK);
        CHECK(InstallFiles(sa, "common.dll", shared.c_str(), INSTALL_SHARED) == INSTALL_OK);
        CloseInstallLog(sa);
        // This state in between is the starting point for b's log: the folders and references that
        // a added are already there when b adds its own.
        MachineState afterA = Snapshot(a.root);
        InstallSession* sb = OpenSession(b.log, a.src + "\\b", b.dest);
        CHECK(InstallFiles(sb, "b.txt", "b.txt", 0) == INSTALL_OK);
        CHECK(InstallFiles(sb, "common.dll", shared.c_str(), INSTALL_SHARED) == INSTALL_OK);
        CloseInstallLog(sb);

        MachineState installed = Snapshot(a.root);
        MachineState expected = before;
        ExpectLogCreated(expected, before, a, afterA);
        ExpectLogCreated(expected, afterA, b, installed);
        AddTree(expected, "", {{"a\\a.txt", "a"}, {"b\\b.txt", "b"}, {"system\\common.dll", "library of a"}});
        TakeReference(expected, shared, false);
        // The first installation finds no file and sets the count to 1, the second finds the file
        // of the first and raises it to 2. The bytes of a stay, as the second one leaves an
        // existing shared file alone.
        TakeReference(expected, shared, true);
        CHECK(Differences(expected, installed) == "");
        CHECK(SharedCountIn(installed, shared) == 2);

        Place first = firstRemoved == 0 ? a : b;
        Place second = firstRemoved == 0 ? b : a;
        RollBack(first.log);
        // This holds when a is removed first as well: the file that a brought stays for b.
        CHECK(testutil::ReadFile(shared) == "library of a");
        CHECK(SharedCountIn(Snapshot(a.root), shared) == 0);   // lowered to 1: written as none
        CHECK_FALSE(testutil::Exists(first.dest));
        CHECK(testutil::Exists(second.log));

        RollBack(second.log);
        // Each installation took one reference on every folder of its own chain, so the folders
        // common to both appear twice in the list, as does the library.
        std::vector<std::string> references = a.LogChain();
        for (const std::string& f : b.LogChain()) references.push_back(f);
        references.push_back(shared);
        references.push_back(shared);
        CHECK(Differences(Removed(before, expected, references), Snapshot(a.root)) == "");
        CHECK_FALSE(testutil::Exists(shared));
    }
}

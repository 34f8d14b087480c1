/*
 * Records what an installation changes on the computer (files and folders under Program Files and
 * the Start menus, shared-file counts, the list of installed programs) and compares a later state
 * with it. A test calls TakeSystemState before setup runs and CheckAsBefore after the removal,
 * which takes the second state itself. CheckIn32BitView belongs between the two, while the
 * installation is in place. The name lists are kept sorted, because the comparisons are set
 * differences and binary searches.
 */
#include "system_state.h"

#include <doctest/doctest.h>
#include <algorithm>

#include "shell_links.h"
#include "test_util.h"

namespace {

const char kCurrentVersion[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
const char kSharedDlls[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
const char kUninstallList[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The size is part of a file's entry, so a file that grew from 10 to 12 bytes is reported twice:
// the new entry as left behind and the old one as removed. A change that keeps the size is not
// noticed.
void ListEntries(const std::string& folder, std::vector<std::string>* out)
{
    testutil::WalkTree(folder, [&](const std::string&, const std::string& path, const WIN32_FIND_DATAA& found) {
        out->push_back(testutil::IsFolderEntry(found) ? path + "\\"
                                                      : path + " (" + std::to_string(found.nFileSizeLow) + " bytes)");
    });
}

// KEY_WOW64_64KEY: a 32-bit program's way to the 64-bit view on a 64-bit system.
const REGSAM kView64 = 0x0100;
// In the 64-bit view a 32-bit program's keys lie under Wow6432Node, so these two paths are opened
// together with kView64.
const char kSharedDlls64[] = "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
const char kUninstallList64[] = "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// A key that cannot be opened gives an empty list, the same as a key without subkeys.
std::vector<std::string> SubKeys(const char* path, REGSAM view = 0)
{
    std::vector<std::string> names;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ | view, &key) != ERROR_SUCCESS) return names;
    // Key names have at most 255 characters, so the buffer holds them in a double-byte code page
    // too, and the loop ends only when the names do.
    char name[1024];
    for (DWORD i = 0; RegEnumKeyA(key, i, name, sizeof name) == ERROR_SUCCESS; ++i) names.push_back(name);
    RegCloseKey(key);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

SystemState TakeSystemState()
{
    SystemState state;
    ListEntries(testutil::RegGet(HKEY_LOCAL_MACHINE, kCurrentVersion, "ProgramFilesDir").c_str(), &state.entries);
    // Both Start menus: the group goes to the all users' one, and must never land in the user's.
    ListEntries(testutil::ProgramsFolder(), &state.entries);
    // Where both menus are one folder it is listed once; otherwise each difference in it would be
    // reported twice.
    if (lstrcmpiA(testutil::ProgramsFolder().c_str(), testutil::UserProgramsFolder().c_str()) != 0)
        ListEntries(testutil::UserProgramsFolder(), &state.entries);
    std::sort(state.entries.begin(), state.entries.end());
    state.shared = testutil::SharedDllValues(false);   // names kept whole: double-byte paths
    state.installedPrograms = SubKeys(kUninstallList);
    return state;
}

void CheckAsBefore(const SystemState& before)
{
    SystemState now = TakeSystemState();
    std::vector<std::string> left, gone;
    // set_difference keeps what only its first range holds: now without before is left behind,
    // before without now is gone.
    std::set_difference(now.entries.begin(), now.entries.end(), before.entries.begin(), before.entries.end(),
                        std::back_inserter(left));
    std::set_difference(before.entries.begin(), before.entries.end(), now.entries.begin(), now.entries.end(),
                        std::back_inserter(gone));
    for (const std::string& entry : left) CHECK_MESSAGE(false, "left behind: " << entry);
    for (const std::string& entry : gone) CHECK_MESSAGE(false, "removed though it was there before: " << entry);
    CHECK(now.installedPrograms == before.installedPrograms);

    // A count that was there before must still exist with the same number, even if the
    // installation raised it in between.
    for (const auto& value : before.shared) {
        CAPTURE(value.first);
        auto found = now.shared.find(value.first);
        CHECK(found != now.shared.end());
        // CHECK goes on after a failure, so the iterator is tested again before it is used.
        if (found != now.shared.end()) CHECK(found->second == value.second);
    }
    // No value the installation made outlives its removal: what it lowered to 1 ("not shared")
    // and what it deleted lose their values, so the key is as it was.
    for (const auto& value : now.shared) {
        if (before.shared.count(value.first)) continue;
        CHECK_MESSAGE(false, "a shared-file count the installation made is left at " << value.second << ": "
                                 << value.first);
    }
}

// Asks only whether the value exists; neither its type nor its data is fetched.
static bool HasValue(const char* keyPath, const std::string& name, REGSAM view)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS) return false;
    bool found = RegQueryValueExA(key, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
}

void CheckIn32BitView(const SystemState& before, const std::vector<std::string>& sharedPaths)
{
    std::vector<std::string> now = SubKeys(kUninstallList), added;
    std::set_difference(now.begin(), now.end(), before.installedPrograms.begin(), before.installedPrograms.end(),
                        std::back_inserter(added));
    // With nothing added, the loop below would check nothing and pass, so an empty list ends the
    // test case. The same holds for sharedPaths.
    REQUIRE_FALSE(added.empty());
    // kUninstallList with kView64 is the 64-bit programs' own list. Each new entry has to be in
    // the 32-bit list and missing from this one.
    std::vector<std::string> in32 = SubKeys(kUninstallList64, kView64), in64 = SubKeys(kUninstallList, kView64);
    for (const std::string& entry : added) {
        CAPTURE(entry);
        CHECK(std::binary_search(in32.begin(), in32.end(), entry));
        CHECK_FALSE(std::binary_search(in64.begin(), in64.end(), entry));
    }
    REQUIRE_FALSE(sharedPaths.empty());
    for (const std::string& path : sharedPaths) {
        CAPTURE(path);
        CHECK(SharedCount(path) > 0);
        CHECK(HasValue(kSharedDlls64, path, kView64));
        CHECK_FALSE(HasValue(kSharedDlls, path, kView64));
    }
}

std::map<std::string, std::string> TreeFiles(const std::string& folder)
{
    std::map<std::string, std::string> files;
    // The empty prefix makes the names start below the folder, so trees under different roots can
    // be compared, such as a medium's data tree and its destination.
    testutil::CollectFiles(folder, "", &files);
    return files;
}

DWORD SharedCount(const std::string& path)
{
    bool found = false;
    DWORD count = testutil::RegGetDword(HKEY_LOCAL_MACHINE, kSharedDlls, path, &found);
    // A path without a value counts as 0, so the result does not tell a missing value from a
    // stored 0.
    return found ? count : 0;
}

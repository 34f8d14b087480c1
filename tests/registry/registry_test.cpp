// Registry wrappers against the prefix's own registry. Scratch keys live under
// HKCU\Software\gitest\registry.
#include <doctest/doctest.h>
#include <windows.h>
#include <stdlib.h>
#include <string.h>
#include <set>
#include <string>

#include "paths.h"
#include "registry.h"
#include "test_util.h"
#include "runtime/memory.h"

namespace {

const char kCurrentVersion[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
const char kScratch[] = "Software\\gitest\\registry";

// Deletes a key with everything below it, children first, because RegDeleteKeyA on Windows NT
// refuses a key that still has subkeys. The loop asks for index 0 each time, since every deletion
// moves the next subkey into that place; counting upwards would skip some. A key that cannot be
// opened, such as a missing one, is left without an error.
void DeleteTree(HKEY root, const std::string& key)
{
    HKEY k;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) return;
    char name[MAX_PATH];
    while (RegEnumKeyA(k, 0, name, sizeof name) == ERROR_SUCCESS) DeleteTree(root, key + "\\" + name);
    RegCloseKey(k);
    RegDeleteKeyA(root, key.c_str());
}

// A fresh, empty scratch key, opened with full access.
HKEY FreshKey()
{
    // Clears what an earlier test left, so each test starts without values or subkeys. The caller
    // closes the returned handle.
    DeleteTree(HKEY_CURRENT_USER, kScratch);
    HKEY k = nullptr;
    REQUIRE(RegCreateKeyExA(HKEY_CURRENT_USER, kScratch, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) ==
            ERROR_SUCCESS);
    return k;
}

bool KeyExists(HKEY root, const std::string& key)
{
    HKEY k;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

}  // namespace

TEST_CASE("RegReadKeyValue reads the Program Files folder with its NUL")
{
    unsigned type = 0, size = 0;
    // The returned block belongs to the caller, who frees it; the tests do so with free or
    // FreeIfNotNull.
    char* text = (char*)RegReadKeyValue(HKEY_LOCAL_MACHINE, kCurrentVersion, "ProgramFilesDir", &type, &size);
    REQUIRE(text != nullptr);
    CHECK(type == REG_SZ);
    REQUIRE(size > 1);
    CHECK(text[size - 1] == 0);
    // The size counts exactly one closing NUL: "C:\Program Files" has 16 characters and would give
    // 17.
    CHECK(strlen(text) + 1 == size);
    // Building the string from the size keeps the NUL in it, so this matches only if RegGet
    // returns the stored bytes with their NUL as well.
    CHECK(std::string(text, size) == testutil::RegGet(HKEY_LOCAL_MACHINE, kCurrentVersion, "ProgramFilesDir"));
    CHECK(FileExists(text));
    FreeIfNotNull(text);

    // The size and type arguments may be left out.
    text = (char*)RegReadKeyValue(HKEY_LOCAL_MACHINE, kCurrentVersion, "ProgramFilesDir", nullptr, nullptr);
    CHECK(text != nullptr);
    FreeIfNotNull(text);
}

TEST_CASE("RegReadKeyValue gives null for a missing value or key")
{
    CHECK(RegReadKeyValue(HKEY_LOCAL_MACHINE, kCurrentVersion, "NoSuchValue", nullptr, nullptr) == nullptr);
    CHECK(RegReadKeyValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\No Such Key", "ProgramFilesDir", nullptr, nullptr) ==
          nullptr);
    HKEY k = FreshKey();
    CHECK(RegReadValue(k, "missing", nullptr, nullptr) == nullptr);
    // A null name means the key's default value, which a fresh key does not have.
    CHECK(RegReadValue(k, nullptr, nullptr, nullptr) == nullptr);   // no default value set
    RegCloseKey(k);
}

TEST_CASE("RegWriteValue and RegReadValue round-trip values of each type")
{
    HKEY k = FreshKey();
    const DWORD count = 0x01020304;
    REQUIRE(RegWriteValue(k, "Count", REG_DWORD, &count, sizeof count) == 1);
    unsigned type = 0, size = 0;
    void* block = RegReadValue(k, "Count", &type, &size);
    REQUIRE(block != nullptr);
    CHECK(type == REG_DWORD);
    CHECK(size == 4);
    CHECK(*(DWORD*)block == count);
    FreeBlock(block);

    // A value name that is a full path, as the shared-file counts use.
    const char path[] = "C:\\Program Files\\Some Long Name\\shared.dll";
    REQUIRE(RegWriteValue(k, path, REG_DWORD, &count, 4) == 1);
    block = RegReadValue(k, path, nullptr, &size);
    REQUIRE(block != nullptr);
    CHECK(size == 4);
    FreeBlock(block);

    // The default value (null name).
    REQUIRE(RegWriteValue(k, nullptr, REG_SZ, "InternetShortcut", 17) == 1);
    block = RegReadValue(k, nullptr, &type, &size);
    REQUIRE(block != nullptr);
    CHECK(type == REG_SZ);
    CHECK(size == 17);
    CHECK(std::string((char*)block) == "InternetShortcut");
    FreeBlock(block);

    // An empty value is still a value.
    REQUIRE(RegWriteValue(k, "Empty", REG_BINARY, "", 0) == 1);
    size = 99;
    block = RegReadValue(k, "Empty", &type, &size);
    CHECK(block != nullptr);
    CHECK(type == REG_BINARY);
    CHECK(size == 0);
    FreeIfNotNull(block);
    RegCloseKey(k);
}

TEST_CASE("RegWriteValue reports a key that cannot be written")
{
    // Creates the scratch key and closes it at once, so that it exists and is empty when it is
    // reopened for reading only.
    HKEY k = FreshKey();
    RegCloseKey(k);
    HKEY readOnly = nullptr;
    REQUIRE(RegOpenKeyExA(HKEY_CURRENT_USER, kScratch, 0, KEY_READ, &readOnly) == ERROR_SUCCESS);
    const DWORD one = 1;
    // Windows 95/98 ignore the access asked for, so there a key opened for reading is writable.
    int expected = testutil::ExpectedPlatform() == 1 ? 1 : 0;
    CHECK(RegWriteValue(readOnly, "Count", REG_DWORD, &one, 4) == expected);
    RegCloseKey(readOnly);
    // Because the value written is 1, `expected` serves twice: 1 is both the success result and
    // the stored number, and 0 is both the failure result and what is read when nothing was
    // stored.
    CHECK(testutil::RegGetDword(HKEY_CURRENT_USER, kScratch, "Count") == (DWORD)expected);
}

TEST_CASE("RegCreateKeyFull creates a missing key and opens an existing one")
{
    HKEY scratch = FreshKey();
    RegCloseKey(scratch);
    // Neither "Created" nor "Deeper" exists yet, so a single call has to create both levels.
    std::string sub = std::string(kScratch) + "\\Created\\Deeper";
    REQUIRE(!KeyExists(HKEY_CURRENT_USER, sub));

    unsigned disposition = 0;
    HKEY created = RegCreateKeyFull(HKEY_CURRENT_USER, sub.c_str(), &disposition);
    REQUIRE(created != nullptr);
    CHECK(disposition == REG_CREATED_NEW_KEY);
    CHECK(KeyExists(HKEY_CURRENT_USER, sub));
    const DWORD one = 1;
    CHECK(RegWriteValue(created, "Marker", REG_DWORD, &one, 4) == 1);
    RegCloseKey(created);

    // `disposition` still holds REG_CREATED_NEW_KEY from the first call, so the check below also
    // shows that this call sets it anew.
    HKEY opened = RegCreateKeyFull(HKEY_CURRENT_USER, sub.c_str(), &disposition);
    REQUIRE(opened != nullptr);
    CHECK(disposition == REG_OPENED_EXISTING_KEY);
    // The marker written through the first handle is still there, so the key was opened and not
    // replaced by an empty one.
    CHECK(testutil::RegGetDword(HKEY_CURRENT_USER, sub, "Marker") == 1);
    RegCloseKey(opened);

    HKEY again = RegCreateKeyFull(HKEY_CURRENT_USER, sub.c_str(), nullptr);
    CHECK(again != nullptr);
    if (again) RegCloseKey(again);
}

TEST_CASE("RegOpenKeyFull opens for writing and gives null for a missing key")
{
    HKEY scratch = FreshKey();
    RegCloseKey(scratch);
    CHECK(RegOpenKeyFull(HKEY_CURRENT_USER, (std::string(kScratch) + "\\missing").c_str()) == nullptr);

    HKEY k = RegOpenKeyFull(HKEY_CURRENT_USER, kScratch);
    REQUIRE(k != nullptr);
    const DWORD seven = 7;
    // The write is the real test of the access: a handle opened for reading only would fail here
    // on Windows NT.
    CHECK(RegWriteValue(k, "Seven", REG_DWORD, &seven, 4) == 1);
    RegCloseKey(k);
    CHECK(testutil::RegGetDword(HKEY_CURRENT_USER, kScratch, "Seven") == 7);

    // The machine key the install engine counts shared files under.
    HKEY shared = RegCreateKeyFull(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", nullptr);
    // Created first, so that opening it below does not depend on whether this machine already has
    // the key.
    REQUIRE(shared != nullptr);
    RegCloseKey(shared);
    HKEY reopened = RegOpenKeyFull(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs");
    CHECK(reopened != nullptr);
    if (reopened) RegCloseKey(reopened);
}

TEST_CASE("RegEnumSubKey and RegEnumName list names until the index runs out")
{
    HKEY k = FreshKey();
    const char* subKeys[] = { "Alpha", "Beta Key", "Gamma" };
    for (const char* name : subKeys) {
        HKEY s = RegCreateKeyFull(k, name, nullptr);
        REQUIRE(s != nullptr);
        RegCloseKey(s);
    }
    const DWORD one = 1;
    REQUIRE(RegWriteValue(k, "First", REG_DWORD, &one, 4));
    REQUIRE(RegWriteValue(k, "C:\\Games\\shared.dll", REG_DWORD, &one, 4));

    std::set<std::string> keys;
    unsigned index = 0;
    for (char* name; (name = RegEnumSubKey(k, index)) != nullptr; ++index) {
        keys.insert(name);
        FreeBlock(name);
    }
    CHECK(index == 3);
    CHECK(keys == std::set<std::string>{ "Alpha", "Beta Key", "Gamma" });
    CHECK(RegEnumSubKey(k, 3) == nullptr);
    CHECK(RegEnumName(k, 100, 1) == nullptr);

    std::set<std::string> values;
    for (index = 0; char* name = RegEnumName(k, index, 0); ++index) {
        values.insert(name);
        FreeBlock(name);
    }
    CHECK(index == 2);
    CHECK(values == std::set<std::string>{ "First", "C:\\Games\\shared.dll" });
    CHECK(RegEnumName(k, 2, 0) == nullptr);
    RegCloseKey(k);

    HKEY empty = RegCreateKeyFull(HKEY_CURRENT_USER, (std::string(kScratch) + "\\Alpha").c_str(), nullptr);
    REQUIRE(empty != nullptr);
    CHECK(RegEnumSubKey(empty, 0) == nullptr);
    CHECK(RegEnumName(empty, 0, 0) == nullptr);
    RegCloseKey(empty);
}

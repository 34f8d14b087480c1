/*
 * Runs the probe program as a child and turns the lines it writes into a LibraryAnswers. The
 * overrides sit in the current user's registry, which the child reads as it starts, so they are
 * written before the run and deleted after it. DirectXRecord works on the registry too: it reads
 * the old value before it writes, so that its destructor can put it back.
 */
#include "library_run.h"

#include <algorithm>
#include <sstream>
#include "test_util.h"

namespace {

const char kOverrides[] = "Software\\Wine\\AppDefaults\\info_probe.exe\\DllOverrides";
const char kDirectXKey[] = "SOFTWARE\\Microsoft\\DirectX";

// Deleting the key first drops names from an earlier run, so an empty list just clears the
// overrides.
void SwitchOff(const std::vector<std::string>& libraries)
{
    RegDeleteKeyA(HKEY_CURRENT_USER, kOverrides);
    if (libraries.empty()) return;
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kOverrides, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    // An empty load order: the library is not loaded at all.
    for (const std::string& name : libraries) RegSetValueExA(key, name.c_str(), 0, REG_SZ, (const BYTE*)"", 1);
    RegCloseKey(key);
}

// Null deletes the value; the key itself stays, created if it was absent.
void SetRecord(const char* text)
{
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kDirectXKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    if (text) RegSetValueExA(key, "Version", 0, REG_SZ, (const BYTE*)text, (DWORD)strlen(text) + 1);
    else RegDeleteValueA(key, "Version");
    RegCloseKey(key);
}

}  // namespace

LibraryAnswers RunProbe(const std::string& getinfo, const std::string& dxver, const std::vector<std::string>& switchedOff)
{
    SwitchOff(switchedOff);
    std::string out = testutil::FreshDir("info_probe") + "\\answers.txt";
    LibraryAnswers answers;
    answers.exitCode = testutil::RunAndWait("\"" + testutil::BuildPath("tests/info_libraries/info_probe.exe") + "\" \"" +
                                            testutil::BuildPath(getinfo) + "\" \"" + testutil::BuildPath(dxver) +
                                            "\" \"" + out + "\"");
    SwitchOff({});
    std::string text = testutil::ReadFile(out);
    // The probe writes in text mode, so its lines end in \r\n and getline would leave the \r on
    // both texts.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    std::istringstream lines(text);
    std::string mhz, directX;
    std::getline(lines, mhz);
    std::getline(lines, answers.memory);
    std::getline(lines, answers.video);
    std::getline(lines, directX);
    // With no output to parse the strings stay empty and both numbers become 0; exitCode tells
    // that apart from real answers.
    answers.mhz = atoi(mhz.c_str());
    answers.directX = strtoul(directX.c_str(), nullptr, 10);
    return answers;
}

LoadedLibrary::LoadedLibrary(const std::string& buildPath) : module(LoadLibraryA(testutil::BuildPath(buildPath).c_str())) {}

LoadedLibrary::~LoadedLibrary()
{
    if (module) FreeLibrary(module);
}

FARPROC LoadedLibrary::Function(const char* name) const { return module ? GetProcAddress(module, name) : nullptr; }

DirectXRecord::DirectXRecord(const char* text)
{
    saved = testutil::RegGet(HKEY_LOCAL_MACHINE, kDirectXKey, "Version", &existed);
    SetRecord(text);
}

DirectXRecord::~DirectXRecord() { SetRecord(existed ? saved.c_str() : nullptr); }

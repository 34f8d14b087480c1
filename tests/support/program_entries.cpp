/*
 * Reads the machine's list of installed programs in two ways, straight from the registry and
 * through the output of Wine's uninstaller, so that the two can be compared. An entry is tied to
 * an installation by the arguments of its uninstall command, which must equal the log path.
 * ReadOnlyProgramList works on the same key: while it lives, the key's access list grants reading
 * alone, and its destructor restores the saved list.
 */
#include "program_entries.h"

#include "test_util.h"

namespace testutil {

const char kProgramListKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

namespace {

// Folds the letters A to Z only; other bytes, accented letters included, must match exactly.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return text;
}

// The text after the quoted program and its blanks.
std::string ArgumentsOf(const std::string& command)
{
    if (command.empty() || command[0] != '"') return std::string();
    size_t close = command.find('"', 1);
    if (close == std::string::npos) return std::string();
    size_t start = command.find_first_not_of(" \t", close + 1);
    return start == std::string::npos ? std::string() : command.substr(start);
}

}  // namespace

std::vector<ProgramEntry> ProgramEntries()
{
    std::vector<ProgramEntry> entries;
    HKEY list;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProgramListKey, 0, KEY_READ, &list) != ERROR_SUCCESS) return entries;
    char name[512];
    for (DWORD i = 0;; ++i) {
        // Set anew each round, because RegEnumKeyExA overwrites it with the length of the name it
        // found.
        DWORD length = sizeof name;
        if (RegEnumKeyExA(list, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        std::string key = std::string(kProgramListKey) + "\\" + name;
        ProgramEntry entry;
        entry.key = name;
        // Going through c_str() cuts the value at its first null, so that a stored terminator
        // cannot upset later comparisons.
        entry.displayName = RegGet(HKEY_LOCAL_MACHINE, key, "DisplayName").c_str();
        entry.uninstallString = RegGet(HKEY_LOCAL_MACHINE, key, "UninstallString").c_str();
        entry.displayIcon = RegGet(HKEY_LOCAL_MACHINE, key, "DisplayIcon").c_str();
        entry.publisher = RegGet(HKEY_LOCAL_MACHINE, key, "Publisher").c_str();
        entry.installLocation = RegGet(HKEY_LOCAL_MACHINE, key, "InstallLocation").c_str();
        entries.push_back(entry);
    }
    RegCloseKey(list);
    return entries;
}

std::vector<ProgramEntry> ProgramEntriesForLog(const std::string& logPath)
{
    // The whole argument text has to match, apart from letter case; quotes around a path would
    // count as part of it.
    std::vector<ProgramEntry> found;
    for (const ProgramEntry& entry : ProgramEntries())
        if (Lower(ArgumentsOf(entry.uninstallString)) == Lower(logPath)) found.push_back(entry);
    return found;
}

namespace {

std::string WineUninstaller()
{
    char system[MAX_PATH];
    GetSystemDirectoryA(system, sizeof system);
    return std::string(system) + "\\uninstaller.exe";
}

}  // namespace

std::vector<std::string> WineProgramList()
{
    std::vector<std::string> lines;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return lines;
    // The child should inherit the write end only; the read end stays with this process.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi = {};
    std::string line = "\"" + WineUninstaller() + "\" --list";
    BOOL started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    // Must come before the reading: the pipe reports its end only when no write handle is left, so
    // an open one here would make the loop wait for ever.
    CloseHandle(writeEnd);
    std::string output;
    if (started) {
        char buffer[4096];
        DWORD read = 0;
        while (::ReadFile(readEnd, buffer, sizeof buffer, &read, nullptr) && read) output.append(buffer, read);
        WaitForSingleObject(pi.hProcess, 10000);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    CloseHandle(readEnd);
    std::string current;
    // Either line-end character closes a line and empty lines are dropped, so "a\r\nb" gives "a"
    // and "b".
    for (char c : output) {
        if (c == '\r' || c == '\n') {
            if (!current.empty()) lines.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}

std::string WineRemoveCommand(const std::string& key)
{
    return "\"" + WineUninstaller() + "\" --remove \"" + key + "\"";
}

// Each step that fails leaves applied unset, and the destructor then only closes the key. The old
// access list is saved before anything is changed.
ReadOnlyProgramList::ReadOnlyProgramList()
{
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProgramListKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
        key = nullptr;
        return;
    }
    DWORD size = 0;
    // The first call has no buffer and serves to learn the size needed.
    RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size);
    saved.resize(size ? size : 1);
    if (RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, saved.data(), &size) != ERROR_SUCCESS) return;

    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) return;
    // Ample for one entry: 8 bytes of header and 20 for the entry with its one-part SID.
    char aclBytes[256];
    PACL acl = reinterpret_cast<PACL>(aclBytes);
    SECURITY_DESCRIPTOR descriptor;
    // An access list denies whatever it does not grant, so this single read entry blocks writing
    // for handles opened from now on. Handles already open keep their rights.
    if (InitializeAcl(acl, sizeof aclBytes, ACL_REVISION) && AddAccessAllowedAce(acl, ACL_REVISION, KEY_READ, everyone) &&
        InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
        SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE))
        applied = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
    // The access list holds its own copy of the SID.
    FreeSid(everyone);
}

ReadOnlyProgramList::~ReadOnlyProgramList()
{
    // The handle was opened with full access before the change, so it can put the old DACL back.
    if (key && applied) RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, saved.data());
    if (key) RegCloseKey(key);
}

}  // namespace testutil

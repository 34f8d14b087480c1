/*
 * Gives tests their surroundings: paths and platform from environment variables, scratch folders,
 * files held open by another process, and registry access. Tree functions build on WalkTree, which
 * calls a visitor for each entry, and the file holders share HoldOpenAs, whose process handle must
 * go back to ReleaseHeld. Most failures come back as an empty, zero or null result instead of an
 * exception, so a caller that must tell "absent" from "empty" uses the found flag or Exists.
 */
#include "test_util.h"

#include <stdlib.h>
#include <stdio.h>
#include <string.h>

namespace testutil {

int ExpectedPlatform()
{
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // "win98" gives 1, while "nt40", "win10-64" and an unset variable give 2.
    return PlatformName().rfind("win9", 0) == 0 || PlatformName() == "win95" || PlatformName() == "winme" ? 1 : 2;
}

std::string PlatformName()
{
    const char* p = getenv("GI_PLATFORM");
    return p ? p : "";
}

bool Is64BitSetting()
{
    std::string name = PlatformName();
    // The length check keeps the subtraction from wrapping on short names; "win10-64" ends in
    // "-64" and passes.
    return name.size() > 3 && name.compare(name.size() - 3, 3, "-64") == 0;
}

static std::string UnixToWindows(const char* unixPath)
{
    // Wine maps drive Z: to the Unix root by default, so "/src/a" becomes "Z:\src\a".
    std::string s = "Z:";
    for (const char* p = unixPath; *p; ++p) s += (*p == '/') ? '\\' : *p;
    return s;
}

std::string BuildPath(const std::string& relative)
{
    const char* b = getenv("GI_BUILD_DIR");
    std::string s = UnixToWindows(b ? b : "");
    std::string r = relative;
    for (char& c : r) if (c == '/') c = '\\';
    return s + "\\" + r;
}

std::string SourcePath(const std::string& relative)
{
    const char* b = getenv("GI_SOURCE_DIR");
    std::string s = UnixToWindows(b ? b : "");
    std::string r = relative;
    for (char& c : r) if (c == '/') c = '\\';
    return s + "\\" + r;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const std::string& path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool RemoveTree(const std::string& path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return true;
    // A read-only file or folder would refuse deletion. The attributes saved in a still tell which
    // of the two it is.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!(a & FILE_ATTRIBUTE_DIRECTORY)) return DeleteFileA(path.c_str()) != 0;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((path + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string n = fd.cFileName;
            // The result of the inner call can be ignored: whatever stays behind makes the final
            // RemoveDirectoryA fail, because the folder is not empty.
            if (n != "." && n != "..") RemoveTree(path + "\\" + n);
        } while (FindNextFileA(h, &fd));
        // An open search keeps the folder in use, so it must be closed before the folder is
        // removed.
        FindClose(h);
    }
    return RemoveDirectoryA(path.c_str()) != 0;
}

std::string FreshDir(const std::string& name)
{
    // CreateDirectoryA makes one level at a time, so the parent comes first; when it already
    // exists the call just fails.
    CreateDirectoryA("C:\\gitest", nullptr);
    std::string p = "C:\\gitest\\" + name;
    RemoveTree(p);
    CreateDirectoryA(p.c_str(), nullptr);
    return p;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    // CREATE_ALWAYS is refused on a read-only file, so the attribute is cleared first. For a new
    // file this call fails without effect.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD w = 0;
    // The leading :: picks the Windows function; without it the name would find this namespace's
    // own WriteFile.
    if (!bytes.empty()) ::WriteFile(h, bytes.data(), (DWORD)bytes.size(), &w, nullptr);
    CloseHandle(h);
}

std::string ReadFile(const std::string& path)
{
    // Sharing for writing as well lets a file be read while another process has it open for
    // writing, provided that process shares it for reading.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::string();
    std::string out;
    char buf[65536];
    DWORD r = 0;
    while (::ReadFile(h, buf, sizeof buf, &r, nullptr) && r > 0) out.append(buf, r);
    CloseHandle(h);
    return out;
}

int CountEntries(const std::string& folder)
{
    if (!IsFolder(folder)) return -1;
    int n = 0;
    WalkTree(folder, [&](const std::string&, const std::string&, const WIN32_FIND_DATAA&) { ++n; });
    return n;
}

// mode: what follows the path on holder.exe's command line.
HANDLE HoldOpenAs(const std::string& path, const char* mode);

HANDLE HoldOpen(const std::string& path)
{
    return HoldOpenAs(path, "");
}

HANDLE HoldOpenForReading(const std::string& path)
{
    return HoldOpenAs(path, " read");
}

HANDLE HoldOpenAs(const std::string& path, const char* mode)
{
    // Together with the process id this gives each call its own event name, so a holder cannot
    // signal the event of another one.
    static int serial = 0;
    char eventName[64];
    sprintf(eventName, "gitest_holder_%lu_%d", GetCurrentProcessId(), ++serial);
    // Created before the holder starts, so the name on its command line already exists. It is a
    // manual-reset event that starts unsignalled.
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, eventName);
    std::string cmd = "\"" + BuildPath("tests/holder.exe") + "\" " + eventName + " \"" + path + "\"" + mode;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::string buf = cmd;
    if (!CreateProcessA(nullptr, &buf[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        CloseHandle(ready);
        return nullptr;
    }
    CloseHandle(pi.hThread);
    HANDLE both[2] = {ready, pi.hProcess};
    // Waiting on the process too means that a holder which ends early is noticed at once instead
    // of after 20 seconds. Its exit gives WAIT_OBJECT_0 + 1, which is handled like a timeout.
    DWORD w = WaitForMultipleObjects(2, both, FALSE, 20000);
    CloseHandle(ready);
    if (w != WAIT_OBJECT_0) {
        TerminateProcess(pi.hProcess, 1);
        CloseHandle(pi.hProcess);
        return nullptr;
    }
    // The caller now owns this handle, and the file stays held as long as the process lives.
    return pi.hProcess;
}

void ReleaseHeld(HANDLE process)
{
    if (!process) return;
    TerminateProcess(process, 0);
    // TerminateProcess only starts the ending; the process's files are closed once its handle is
    // signalled, so a test can reopen the file after this.
    WaitForSingleObject(process, 10000);
    CloseHandle(process);
}

int RunAndWait(const std::string& commandLine, DWORD timeoutMs)
{
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    std::string buf = commandLine;
    if (!CreateProcessA(nullptr, &buf[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
    CloseHandle(pi.hThread);
    DWORD code = (DWORD)-1;
    if (WaitForSingleObject(pi.hProcess, timeoutMs) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 99);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    return (int)code;
}

std::string RegGet(HKEY root, const std::string& key, const std::string& value, bool* found)
{
    if (found) *found = false;
    HKEY k;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return std::string();
    DWORD type = 0, size = 0;
    std::string out;
    // The first query asks for the size alone, the second fills a buffer of that size. The bytes
    // are returned raw, so a string stored with its terminating NUL keeps it in the result.
    if (RegQueryValueExA(k, value.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        out.resize(size);
        if (RegQueryValueExA(k, value.c_str(), nullptr, &type, size ? (BYTE*)&out[0] : nullptr, &size) == ERROR_SUCCESS) {
            out.resize(size);
            if (found) *found = true;
        } else {
            out.clear();
        }
    }
    RegCloseKey(k);
    return out;
}

DWORD RegGetDword(HKEY root, const std::string& key, const std::string& value, bool* found)
{
    bool f = false;
    std::string v = RegGet(root, key, value, &f);
    if (found) *found = f && v.size() >= 4;
    // A value shorter than 4 bytes counts as not found; of a longer one the first 4 bytes are
    // used.
    if (!f || v.size() < 4) return 0;
    DWORD d;
    memcpy(&d, v.data(), 4);
    return d;
}

void RegSetDword(HKEY root, const std::string& key, const std::string& value, DWORD data)
{
    HKEY k;
    // Creates the key when it is missing, whereas RegDeleteValueIfAny only opens an existing one.
    if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) != ERROR_SUCCESS) return;
    RegSetValueExA(k, value.c_str(), 0, REG_DWORD, (const BYTE*)&data, 4);
    RegCloseKey(k);
}

void RegDeleteValueIfAny(HKEY root, const std::string& key, const std::string& value)
{
    HKEY k;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) return;
    RegDeleteValueA(k, value.c_str());
    RegCloseKey(k);
}

static const char kSessionManager[] = "System\\CurrentControlSet\\Control\\Session Manager";

std::vector<std::string> PendingMoves()
{
    std::vector<std::string> out;
    bool found = false;
    std::string v = RegGet(HKEY_LOCAL_MACHINE, kSessionManager, "PendingFileRenameOperations", &found);
    if (!found) return out;
    // Pairs of strings; empty strings are meaningful (a deletion), so split on every NUL.
    size_t start = 0;
    // One deletion stored as "src", NUL, NUL, NUL splits into "src", "" and "". The count of 3 is
    // odd and the last is empty, so it is dropped below and the pair "src", "" remains.
    while (start < v.size()) {
        size_t end = v.find('\0', start);
        if (end == std::string::npos) end = v.size();
        out.push_back(v.substr(start, end - start));
        start = end + 1;
    }
    // The list ends with the terminating empty string of the multi-string; drop trailing ones
    // beyond the pairs.
    while (out.size() % 2 == 1 && !out.empty() && out.back().empty()) out.pop_back();
    return out;
}

void ClearPendingMoves()
{
    HKEY k;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) return;
    RegDeleteValueA(k, "PendingFileRenameOperations");
    RegCloseKey(k);
}

std::map<std::string, DWORD> SharedDllValues(bool lowerNames)
{
    std::map<std::string, DWORD> values;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", 0, KEY_READ,
                      &key) != ERROR_SUCCESS)
        return values;
    for (DWORD index = 0;; ++index) {
        char name[1024];
        DWORD nameSize = sizeof name, type = 0;
        unsigned char data[64] = {};
        DWORD dataSize = sizeof data;
        LONG r = RegEnumValueA(key, index, name, &nameSize, nullptr, &type, data, &dataSize);
        if (r == ERROR_NO_MORE_ITEMS) break;
        if (r != ERROR_SUCCESS && r != ERROR_MORE_DATA) continue;
        if (lowerNames)
            for (char* c = name; *c; ++c)
                if (*c >= 'A' && *c <= 'Z') *c = (char)(*c - 'A' + 'a');
        DWORD count = 0;
        // Copies at most 4 bytes over a zeroed count, so a 2-byte value 05 00 gives 5 and a longer
        // one cannot overrun it.
        memcpy(&count, data, dataSize < sizeof count ? dataSize : sizeof count);
        values[name] = count;
    }
    RegCloseKey(key);
    return values;
}

unsigned ListedSize(const std::string& path)
{
    // A search reads the directory entry and never opens the file, so another process's refusal to
    // share does not matter.
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0xFFFFFFFF;
    FindClose(search);
    return found.nFileSizeLow;
}

std::string Pattern(size_t size, unsigned seed)
{
    std::string s(size, '\0');
    unsigned x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        // A linear congruential step modulo 2^32. Its low byte would repeat every 256 bytes and
        // hide swapped chunks, so bits 16 to 23 are used, which repeat only after 2^24 steps. Seed
        // 0 starts with x = 1, steps to 1103527590 and gives 0xC6 as first byte. The same size and
        // seed give the same bytes again.
        x = x * 1103515245u + 12345u;
        s[i] = (char)(x >> 16);
    }
    return s;
}

namespace {

void WalkBelow(const std::string& folder, const std::string& relative, const TreeVisitor& visit)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        std::string path = folder + "\\" + name;
        // The top level has no prefix: "a" is reported as "a", and an entry b inside it as "a\b".
        std::string below = relative.empty() ? name : relative + "\\" + name;
        visit(below, path, found);
        if (IsFolderEntry(found)) WalkBelow(path, below, visit);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

}  // namespace

void WalkTree(const std::string& folder, const TreeVisitor& visit)
{
    WalkBelow(folder, "", visit);
}

// Adds to the map without clearing it, so several trees can be gathered under different names.
// With below "app", a folder a becomes "app\a\" and its file b "app\a\b"; the closing backslash
// tells a folder from an empty file.
void CollectFiles(const std::string& folder, const std::string& below, std::map<std::string, std::string>* files)
{
    WalkTree(folder, [&](const std::string& relative, const std::string& path, const WIN32_FIND_DATAA& found) {
        std::string key = below.empty() ? relative : below + "\\" + relative;
        if (IsFolderEntry(found)) (*files)[key + "\\"] = "";
        else (*files)[key] = ReadFile(path);
    });
}

}  // namespace testutil

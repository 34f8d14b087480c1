/*
 * Sets up folders for a round trip, drives the install log's own functions and works out the state
 * a test should find afterwards. MakeTree changes the disk and AddTree makes the matching change
 * in an expected MachineState. OpenSession starts an installation, LogRecords and its callers read
 * back what was logged, and Remove or RollBack undoes it. ExpectLogCreated and ExpectChainReleased
 * account for the log's own folders, whose references would otherwise show up as differences.
 */
#include "round_trip_fixture.h"

#include <doctest/doctest.h>
#include <windows.h>
#include <stdlib.h>
#include <string.h>

#include "install_log.h"
#include "test_util.h"
#include "runtime/memory.h"

namespace roundtrip {

// Gives an empty string once no backslash is left, which ends the upward walk in AddTree: a\b\c
// gives a\b, then a, then nothing.
static std::string Parent(const std::string& path)
{
    size_t cut = path.rfind('\\');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// An entry path must not be empty, and one that ends in a backslash stands for a folder.
// CreateDirectoryA makes one level at a time, so the parent of the given folder must exist; its
// failure on folders already there is ignored.
void MakeTree(const std::string& folder, const std::vector<Entry>& entries)
{
    CreateDirectoryA(folder.c_str(), nullptr);
    for (const Entry& e : entries) {
        std::string path = folder + "\\" + e.path;
        // Every folder on the way, then the entry itself.
        for (size_t at = path.find('\\', folder.size() + 1); at != std::string::npos; at = path.find('\\', at + 1))
            CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
        if (e.path.back() != '\\') testutil::WriteFile(path, e.bytes);
    }
}

void AddTree(MachineState& state, const std::string& prefix, const std::vector<Entry>& entries)
{
    for (const Entry& e : entries) {
        std::string path = prefix.empty() ? e.path : prefix + "\\" + e.path;
        bool folder = path.back() == '\\';
        if (folder) path.pop_back();
        // The prefix gets an entry too: dest with bin\engine.dll adds dest\bin and dest.
        for (std::string up = Parent(path); !up.empty(); up = Parent(up)) state.tree[up] = kFolderEntry;
        state.tree[path] = folder ? kFolderEntry : FileEntry(e.bytes);
    }
}

// Only the source folder is made here. The destination stays absent, so a snapshot taken now shows
// it as new once the log is opened.
Place::Place(const std::string& name)
{
    root = testutil::FreshDir("rt_" + name);
    src = root + "\\src";
    dest = root + "\\dest";
    log = dest + "\\uninstall\\app.log";
    CreateDirectoryA(src.c_str(), nullptr);
}

std::vector<std::string> Place::LogChain() const
{
    std::vector<std::string> chain;
    std::string folder = Parent(log);
    for (size_t at = folder.find('\\', 3); at != std::string::npos; at = folder.find('\\', at + 1))
        chain.push_back(folder.substr(0, at));
    chain.push_back(folder);
    return chain;
}

InstallSession* OpenSession(const std::string& log, const std::string& source, const std::string& dest,
                            InstallCallback callback, void* userData)
{
    int status = -1;
    InstallSession* session = OpenInstallLog(log.c_str(), &status);
    REQUIRE_MESSAGE(session != nullptr, "opening " << log << " gave " << status);
    CHECK(status == INSTALL_OK);
    SetInstallOption(session, INSTALL_OPT_SOURCE, source.c_str());
    SetInstallOption(session, INSTALL_OPT_DEST, dest.c_str());
    SetInstallOption(session, INSTALL_OPT_CALLBACK, (const void*)callback);
    SetInstallOption(session, INSTALL_OPT_USERDATA, userData);
    return session;
}

std::vector<std::string> LogRecords(const std::string& log)
{
    std::vector<std::string> texts;
    // Write sharing is needed because tests read the log while an install session still holds it
    // open.
    HANDLE file = CreateFileA(log.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return texts;
    int type = ReadLogType(file);
    char* body = type ? ReadLogBody(file, type, LOG_SIGNATURE_LENGTH, nullptr) : nullptr;
    CloseHandle(file);
    if (!body) return texts;
    LogRecord* list = nullptr;
    ParseLogBody(body, &list);
    FreeBlock(body);
    // The parsed list runs from the newest record to the oldest; inserting at the front restores
    // the order of writing.
    for (LogRecord* r = list; r; r = r->next) texts.insert(texts.begin(), r->text);
    FreeRecordList(list);
    return texts;
}

std::string RecordPath(const std::string& text)
{
    char* start;
    char* end;
    if (!QuotedArgument(text.c_str(), 4, &start, &end)) return std::string();
    std::string field(start, end);
    // The added zero ends the text for the unescaping in place, and returning through c_str drops
    // whatever lies beyond the shortened result.
    field.push_back(0);
    UnescapeText(&field[0]);
    return field.c_str();
}

std::vector<std::string> RecordedPaths(const std::string& log)
{
    std::vector<std::string> paths;
    for (const std::string& text : LogRecords(log))
        if (RecordKind(text.c_str()) == RECORD_DELETE) paths.push_back(RecordPath(text));
    return paths;
}

// Doubles each backslash and puts one before each quote, so C:\a is written as C:\\a between the
// quotes. The record is not normalised; MakeRecord does that.
std::string RawRecord(const char* kind, const std::string& path)
{
    char stamp[17];
    MakeTimestamp(stamp);
    std::string escaped;
    for (char c : path) {
        if (c == '\\' || c == '"') escaped += '\\';
        escaped += c;
    }
    return std::string(stamp) + ":" + kind + "::\"" + escaped + "\"";
}

std::string MakeRecord(const char* kind, const std::string& path)
{
    std::string raw = RawRecord(kind, path);
    char* text = (char*)malloc(raw.size() + 1);
    memcpy(text, raw.c_str(), raw.size() + 1);
    // The call gets the address of the pointer and may change it, so the text is copied and freed
    // through the pointer as it stands afterwards.
    NormaliseRecord(&text);
    std::string normal = text;
    free(text);
    return normal;
}

std::vector<std::string> UndoRecorder::Paths(int undo) const
{
    std::vector<std::string> paths;
    for (const UndoCall& c : calls)
        if (c.undo == undo) paths.push_back(c.path);
    return paths;
}

// Only the argument is lowered, so a match relies on the undo reporting its paths in lower case.
// The result points into calls and is good only until another call is recorded.
const UndoCall* UndoRecorder::Find(int undo, const std::string& path) const
{
    for (const UndoCall& c : calls)
        if (c.undo == undo && c.path == Lower(path)) return &c;
    return nullptr;
}

void RecordUndo(UndoInfo* info, int undo, void* context)
{
    UndoRecorder* recorder = static_cast<UndoRecorder*>(context);
    recorder->calls.push_back({undo, info->path ? info->path : "", info->status, info->count});
}

// The list holds zero-terminated strings one after another and ends with an empty one; a null list
// gives no paths.
static std::vector<std::string> ListPaths(const char* list)
{
    std::vector<std::string> paths;
    for (const char* p = list; p && *p; p += strlen(p) + 1) paths.push_back(p);
    return paths;
}

// The first call collects the logs and reports the detection pass as 0; the second, given that
// list, does the undo and reports 1. The recorder must not be null, because RecordUndo uses it
// unchecked.
std::vector<std::string> Remove(const std::string& log, UndoRecorder* recorder)
{
    char* list = nullptr;
    UninstallFromLog(log.c_str(), &list, RecordUndo, recorder);
    REQUIRE_MESSAGE(list != nullptr, "no log collected from " << log);
    std::vector<std::string> paths = ListPaths(list);
    UninstallFromLog(list, nullptr, RecordUndo, recorder);
    FreeBlock(list);
    return paths;
}

void RollBack(const std::string& log)
{
    char* list = nullptr;
    UninstallFromLog(log.c_str(), &list, nullptr, nullptr);
    REQUIRE_MESSAGE(list != nullptr, "no log collected from " << log);
    UninstallFromLog(list, nullptr, nullptr, nullptr);
    FreeBlock(list);
}

// The root itself and the folders above it give an empty string, which ExpectLogCreated takes to
// mean that the folder existed already.
static std::string Relative(const Place& place, const std::string& path)
{
    return path.size() > place.root.size() ? path.substr(place.root.size() + 1) : std::string();
}

void ExpectLogCreated(MachineState& expected, const MachineState& before, const Place& place, const MachineState& actual)
{
    for (const std::string& folder : place.LogChain()) {
        std::string relative = Relative(place, folder);
        bool existed = relative.empty() || before.tree.count(relative);
        // An existing folder without a count goes to 2, while a destination folder made for the
        // log starts at 1.
        TakeReference(expected, folder, existed);
        if (!relative.empty()) expected.tree[relative] = kFolderEntry;
    }
    std::string log = Relative(place, place.log);
    auto file = actual.tree.find(log);
    CHECK_MESSAGE(file != actual.tree.end(), "no log file at " << place.log);
    // The log's records carry time stamps, so its size and hash cannot be predicted and are taken
    // from the actual state.
    if (file != actual.tree.end()) expected.tree[log] = file->second;
}

// Lowers the counts only and leaves the tree alone. Each log took references of its own, so two
// logs need two calls.
void ExpectChainReleased(MachineState& expected, const Place& place)
{
    for (const std::string& folder : place.LogChain()) ReleaseReference(expected, folder);
}

std::string WininitPath()
{
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    return std::string(windows) + "\\wininit.ini";
}

std::string ShortPath(const std::string& path)
{
    char shortPath[MAX_PATH];
    DWORD n = GetShortPathNameA(path.c_str(), shortPath, MAX_PATH);
    // The function returns 0 on failure and the needed size when the buffer is too small; both
    // give an empty string.
    return n && n < MAX_PATH ? std::string(shortPath) : std::string();
}

std::string NtName(const std::string& path)
{
    return "\\??\\" + path;
}

}  // namespace roundtrip

/*
 * Captures a machine's file tree, shared counts and restart work as plain maps and strings, and
 * reports how two such states differ. Snapshot reads the real state; tests build the expected one
 * by changing a copy with TakeReference and ReleaseReference, then pass both to Differences.
 * Shared counts are looked up by lower-case path, while tree keys keep their spelling.
 */
#include "machine_state.h"

#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <type_traits>

#include "test_util.h"

namespace roundtrip {

// The extern declaration in the header has to be seen first: a const at namespace scope is
// otherwise private to its own source file.
const char kSharedDlls[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return text;
}

static unsigned long long Fnv1a(const std::string& bytes)
{
    unsigned long long h = 1469598103934665603ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string FileEntry(const std::string& bytes, bool readOnly)
{
    // The longest entry has 42 characters: 5 for the word and space, 10 size digits, a space, 16
    // hash digits and 10 for the read-only mark.
    char text[80];
    snprintf(text, sizeof text, "file %u %016llx%s", (unsigned)bytes.size(), Fnv1a(bytes),
             readOnly ? " read-only" : "");
    return text;
}

static std::string WininitPath()
{
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    return std::string(windows) + "\\wininit.ini";
}

MachineState Snapshot(const std::string& root)
{
    MachineState state;
    testutil::WalkTree(root, [&](const std::string& relative, const std::string& path, const WIN32_FIND_DATAA& found) {
        state.tree[relative] = testutil::IsFolderEntry(found)
                                   ? kFolderEntry
                                   : FileEntry(testutil::ReadFile(path), (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0);
    });
    for (const auto& value : testutil::SharedDllValues()) state.shared[value.first] = value.second;
    state.pending = testutil::PendingMoves();
    state.wininitExists = testutil::Exists(WininitPath());
    state.wininit = testutil::ReadFile(WininitPath());
    return state;
}

template <typename Value>
static void CompareMaps(const char* what, const std::map<std::string, Value>& expected,
                        const std::map<std::string, Value>& actual, std::string& out)
{
    auto show = [](const Value& v) {
        char text[400];
        // The branch not taken has to be dropped at compile time, since an unsigned has no c_str.
        if constexpr (std::is_same<Value, unsigned>::value) snprintf(text, sizeof text, "%u", v);
        else snprintf(text, sizeof text, "%s", v.c_str());
        return std::string(text);
    };
    for (const auto& e : expected) {
        auto a = actual.find(e.first);
        if (a == actual.end()) out += std::string(what) + " " + e.first + ": expected " + show(e.second) + ", missing\n";
        else if (!(a->second == e.second))
            out += std::string(what) + " " + e.first + ": expected " + show(e.second) + ", got " + show(a->second) + "\n";
    }
    for (const auto& a : actual)
        if (!expected.count(a.first)) out += std::string(what) + " " + a.first + ": not expected, got " + show(a.second) + "\n";
}

// Spells out line ends and zero bytes, so that a difference in wininit.ini stays on one line and
// shows them.
static std::string Printable(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == 0) out += "\\0";
        else out += c;
    }
    return out;
}

std::string Differences(const MachineState& expected, const MachineState& actual)
{
    std::string out;
    CompareMaps("tree", expected.tree, actual.tree, out);
    CompareMaps("SharedDLLs", expected.shared, actual.shared, out);
    // Compared as one ordered list, because neighbouring strings belong together: a source and its
    // target, which is empty for a deletion.
    if (expected.pending != actual.pending) {
        out += "pending moves: expected [";
        for (const std::string& s : expected.pending) out += "\"" + s + "\" ";
        out += "], got [";
        for (const std::string& s : actual.pending) out += "\"" + s + "\" ";
        out += "]\n";
    }
    if (expected.wininitExists != actual.wininitExists || expected.wininit != actual.wininit)
        out += "wininit.ini: expected " + std::string(expected.wininitExists ? "\"" + Printable(expected.wininit) + "\"" : "none") +
               ", got " + (actual.wininitExists ? "\"" + Printable(actual.wininit) + "\"" : "none") + "\n";
    return out;
}

// A stored count of 0 gives the same answer as no value; HasSharedValue tells the two apart.
unsigned SharedCountIn(const MachineState& state, const std::string& path)
{
    auto v = state.shared.find(Lower(path));
    return v == state.shared.end() ? 0 : v->second;
}

bool HasSharedValue(const MachineState& state, const std::string& path)
{
    return state.shared.count(Lower(path)) != 0;
}

void TakeReference(MachineState& state, const std::string& path, bool existed)
{
    std::string name = Lower(path);
    auto v = state.shared.find(name);
    // A value left over from an earlier item is overwritten: a stale 5 becomes 1, not 6.
    if (!existed) state.shared[name] = 1;
    else if (v == state.shared.end()) state.shared[name] = 2;
    else ++v->second;
}

// Not an exact inverse of TakeReference: a count of 1 goes up to 2 and is then erased, not put
// back to 1. The counts after a removal therefore have to be worked out from the installed state,
// not copied from the one before.
void ReleaseReference(MachineState& state, const std::string& path)
{
    auto v = state.shared.find(Lower(path));
    if (v == state.shared.end()) return;
    if (v->second > 2) --v->second;
    else state.shared.erase(v);
}

}  // namespace roundtrip

// A snapshot of everything an installation and its removal can change: the tree below a test
// folder, the SharedDLLs reference counts, the NT pending moves and the 9x wininit.ini. Two
// snapshots are compared entry by entry, so a failure names exactly what differs.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace roundtrip {

extern const char kSharedDlls[];

struct MachineState {
    // Path below the root (as the file system spells it) -> "folder", or "file <size> <hash>"
    // with " read-only" when the attribute is set.
    std::map<std::string, std::string> tree;
    // Value name in lower case -> count (the first four bytes of the value).
    std::map<std::string, unsigned> shared;
    std::vector<std::string> pending;
    bool wininitExists = false;
    std::string wininit;
};

MachineState Snapshot(const std::string& root);

// The tree entry of a file with these bytes.
std::string FileEntry(const std::string& bytes, bool readOnly = false);
const char* const kFolderEntry = "folder";

// Empty when equal; otherwise one line per difference ("tree x: expected ... got ...").
std::string Differences(const MachineState& expected, const MachineState& actual);

// The count a SharedDLLs value holds in a state; 0 when there is none.
unsigned SharedCountIn(const MachineState& state, const std::string& path);
bool HasSharedValue(const MachineState& state, const std::string& path);

// After an installation took one reference on each path: a new item starts at 1, an existing
// one goes up by one, or to 2 when it had no value (its earlier owner never counted it).
void TakeReference(MachineState& state, const std::string& path, bool existed);
// After the removal gave every reference back: a count above 2 drops by one; a count of 2
// drops to 1, no sharing at all, which the removal writes as no value; and a count of 1 or 0
// is no sharing either, so its item goes and so does its value.
void ReleaseReference(MachineState& state, const std::string& path);

std::string Lower(std::string text);

}  // namespace roundtrip

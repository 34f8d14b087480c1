// Fixtures of the round-trip tests: small source trees, installations through the install
// session, the records of a log read back through the log functions, and removals through the
// uninstall engine with a callback that records every call.
#pragma once
#include <string>
#include <vector>

#include "install_files.h"
#include "machine_state.h"
#include "uninstall_engine.h"

namespace roundtrip {

// A path ending in a backslash is a folder; anything else a file with the bytes.
struct Entry {
    std::string path;
    std::string bytes;
};

void MakeTree(const std::string& folder, const std::vector<Entry>& entries);
// The tree entries the files and folders take below prefix (a path relative to the snapshot's
// root, or empty), folders above them included.
void AddTree(MachineState& state, const std::string& prefix, const std::vector<Entry>& entries);

// A test folder C:\gitest\<name> with the folders "src" (the medium) and nothing else; the
// destination "dest" and its log "dest\uninstall\app.log" do not exist yet.
struct Place {
    std::string root, src, dest, log;
    explicit Place(const std::string& name);
    // The folders of the log's chain below the drive root, nearest the root first.
    std::vector<std::string> LogChain() const;
};

// A session on the log with the source and destination folders set; fails the test when the
// log cannot be opened.
InstallSession* OpenSession(const std::string& log, const std::string& source, const std::string& dest,
                            InstallCallback callback = nullptr, void* userData = nullptr);

// The normalised records of a log, oldest first, read through the log functions.
std::vector<std::string> LogRecords(const std::string& log);
// The path of a "delete:" or "dependency:" record with its escapes removed, or empty.
std::string RecordPath(const std::string& text);
// The paths of the log's "delete:" records, oldest first.
std::vector<std::string> RecordedPaths(const std::string& log);
// A record of the kind for the path with a time stamp of now, as a writer that does not
// normalise would write it; MakeRecord gives it in normalised form, as this system writes it.
std::string RawRecord(const char* kind, const std::string& path);
std::string MakeRecord(const char* kind, const std::string& path);

struct UndoCall {
    int undo;
    std::string path;   // empty for registry records
    int status;
    unsigned count;
};

struct UndoRecorder {
    std::vector<UndoCall> calls;
    std::vector<std::string> Paths(int undo) const;
    const UndoCall* Find(int undo, const std::string& path) const;   // the first call, or null
};
void RecordUndo(UndoInfo* info, int undo, void* context);

// The removal as the remover runs it: collection with the callback (a detection pass over the
// starting log), then the undo pass over the collected list, which is freed. Returns the paths
// of the collected list.
std::vector<std::string> Remove(const std::string& log, UndoRecorder* recorder);
// The rollback as setup runs it after a quit: the same without a callback.
void RollBack(const std::string& log);

// The state expected after the log of place was created: its new folders and its file in the
// tree (the file's bytes taken from actual), and a reference on every folder of its chain.
void ExpectLogCreated(MachineState& expected, const MachineState& before, const Place& place, const MachineState& actual);
// Gives back the references of the log's chain.
void ExpectChainReleased(MachineState& expected, const Place& place);

// The restart file of Windows 95 and 98.
std::string WininitPath();
std::string ShortPath(const std::string& path);
// The NT pending-move name of a path.
std::string NtName(const std::string& path);

}  // namespace roundtrip

// Crafted install logs and a recording undo callback for the uninstall engine's tests.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

#include "uninstall_engine.h"

namespace fixture {

extern const char SHARED_DLLS[];

// A 16-digit time stamp that orders like n.
std::string Stamp(unsigned n);
// Doubles backslashes and escapes quotes, as a record's quoted argument holds them.
std::string Escape(const std::string& text);
std::string DeleteRecord(const std::string& stamp, const std::string& path);
std::string DependencyRecord(const std::string& stamp, const std::string& path);
std::string KeyRecord(const std::string& stamp, const std::string& keyText);
std::string ValueRecord(const std::string& stamp, const std::string& keyText, const std::string& value);

// Writes a log of the type (1 plain, 2 scrambled) holding the lines in file order, each after
// a CR LF as the install session writes them.
void WriteLog(const std::string& path, int type, const std::vector<std::string>& lines);

// The paths of a log path list; empty for a null list.
std::vector<std::string> ListPaths(const char* list);
// A log path list of the given paths.
std::string MakeList(const std::vector<std::string>& paths);

std::string Lower(std::string text);
// The last path component.
std::string LeafName(const std::string& path);
std::string ShortPath(const std::string& path);

struct Call {
    unsigned count;
    int status;
    bool hasPath;
    std::string path;
    int undo;
    bool existedAtCall;   // something existed at path when the callback ran
};

// Records every call; skips the record when skipAll is set.
struct Recorder {
    std::vector<Call> calls;
    bool skipAll = false;
    std::vector<std::string> Leaves() const;   // leaf names of the calls' paths, in call order
};
void Record(UndoInfo* info, int undo, void* context);

// The text as the line parser stores it.
std::string Normalised(const std::string& text);
// UndoRecord of the normalised text, with the given table or else one of its own.
void UndoOne(const std::string& text, int undo, Recorder* recorder, SharedCount** table = nullptr);

// The restart entries scheduled for a path: NT delayed deletes, or 9x wininit.ini lines.
bool DeletionScheduled(const std::string& path);

}  // namespace fixture

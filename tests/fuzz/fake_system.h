// The small machine the install log fuzz target runs the uninstall engine on: drives C: (fixed),
// D: (CD-ROM) and \\srv\share (network) holding a game, another product's files and shared
// DLLs, a registry with SharedDLLs counts and a few keys, and a code page (1252, or a model of
// 932 with lead bytes, unassigned pairs and full-width letters). Files the engine opens are
// written as plain files, named by their whole lower-case Windows path, into the current
// folder, where the log tool's stand-ins open them.
//
// The model also checks what the engine does to it, and aborts (a finding) when
//  - a directory search is handed a wildcard (only "<folder>\*.*" of the emptiness test is fine),
//  - anything is deleted, or scheduled for deletion, that the engine did not report to the
//    callback just before, in the undo pass, without the callback's veto.
#pragma once
#include <string>
#include <vector>

struct FakeMachine {
    bool codePage932;
    bool windowsNT;
};

struct FakeLog {
    std::string path;    // as the model names it (long form)
    std::string bytes;   // the whole file
};

// Puts the machine back into its first state, with these logs on disk.
void ResetFakeMachine(const FakeMachine& machine, const std::vector<FakeLog>& logs);
// Frees what the model holds (at the end of each input, so that leak checks see only the engine).
void ClearFakeMachine();
// Deletes the plain files from the current folder (at the end of the run).
void RemovePlainFiles();

// What the engine's callback was told last, and whether it vetoed it. With watching off (a run
// without a callback) nothing is checked.
void NoteReported(const char* path, int undo, int skipped);
void WatchReports(bool on);

// Lowering checks: every byte that LowerCaseText changed from original to lowered is an ASCII
// capital that became small, or part of a double-byte character of the code page that became
// its small form; a lead byte never took a non-trail byte along.
bool LoweredSoundly(const std::string& original, const std::string& lowered);

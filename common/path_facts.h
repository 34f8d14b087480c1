// Facts about drives and folders that one operation of the engines remembers while it runs: an
// InstallFiles call, an undo pass, a collection of logs, a counting run. Within it the path
// services ask the system once per drive root for its type and cluster size, and once per
// folder for its long form, instead of once per file; the operation's thread is the only one
// that sees the facts, and everything is forgotten when the operation ends, so the next one
// sees whatever changed meanwhile (a drive that came or went, a folder renamed).
//
// Only facts that the operation itself cannot change are kept: the type and cluster size of a
// drive that answered (a drive that did not is asked again), and the long form of a folder
// that was found, written without "." or ".." (the long form of a file below it is still
// searched for, so a folder removed meanwhile is seen by that search failing).
#pragma once
#include <stddef.h>

struct DriveFact;
struct FolderFact;

enum { PATH_FACT_CHAINS = 64 };

// The facts of one operation; the operation owns it (on its stack) from StartPathFacts to
// EndPathFacts. Its fields belong to the path services.
struct PathFacts {
    PathFacts* outer;   // the facts of an operation this one runs inside (from a callback), or null
    DriveFact* drives;
    FolderFact* folders[PATH_FACT_CHAINS];
    unsigned folderCount;
};

// Makes the facts the calling thread's until EndPathFacts; an operation started from a
// callback of another gets facts of its own and gives the outer ones back when it ends.
void StartPathFacts(PathFacts* facts);
// Forgets every fact and hands the thread back to the facts it had before StartPathFacts.
void EndPathFacts(PathFacts* facts);

// For the path services. The facts of the calling thread's running operation, or null; the
// thread's last error is left as it was.
PathFacts* CurrentPathFacts();
// A drive root's remembered facts: 1 and the value when known, else 0.
int RecallDriveType(PathFacts* facts, const char* root, unsigned* type);
int RecallClusterSize(PathFacts* facts, const char* root, unsigned* cluster);
void RememberDriveType(PathFacts* facts, const char* root, unsigned type);
void RememberClusterSize(PathFacts* facts, const char* root, unsigned cluster);
// The long form of a folder written as the first length bytes of folder: a pointer to the
// NUL-terminated long form (valid until the facts end) with its length, or null.
const char* RecallLongFolder(PathFacts* facts, const char* folder, size_t length, size_t* longLength);
void RememberLongFolder(PathFacts* facts, const char* folder, size_t length, const char* longForm, size_t longLength);

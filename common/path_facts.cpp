// The facts of the running operation, reached through a thread-local slot. Roots and folders
// are matched byte for byte as they are written: another spelling of the same folder is only
// looked up once more.
#include "path_facts.h"

#include <windows.h>
#include "runtime/memory.h"
#include "runtime/text.h"

struct DriveFact {
    DriveFact* next;
    int typeKnown;
    int clusterKnown;
    unsigned type;
    unsigned cluster;
    char root[1];   // NUL-terminated, allocated to fit
};

struct FolderFact {
    FolderFact* next;
    size_t length;       // of the folder as written
    size_t longLength;   // of its long form, stored after it (each NUL-terminated)
    char text[1];
};

namespace {

const DWORD kNoSlot = 0xFFFFFFFF;
// No slot until the one below is taken, before main runs, while the process has one thread;
// until then (and should no slot be free) nothing is remembered.
DWORD g_slot = kNoSlot;
const int g_slotTaken = (g_slot = TlsAlloc(), 1);

// An operation meets a few drives; a tree with more folders than this simply has the rest
// looked up every time.
const unsigned kMostFolders = 1024;

unsigned HashBytes(const char* text, size_t length)
{
    unsigned h = 2166136261u;
    for (size_t i = 0; i < length; ++i) h = (h ^ (unsigned char)text[i]) * 16777619u;
    return h;
}

DriveFact* FindDrive(PathFacts* facts, const char* root)
{
    for (DriveFact* d = facts->drives; d; d = d->next)
        if (CompareText(d->root, root) == 0) return d;
    return nullptr;
}

DriveFact* DriveEntry(PathFacts* facts, const char* root)
{
    DriveFact* entry = FindDrive(facts, root);
    if (entry) return entry;
    size_t length = TextLength(root);
    entry = (DriveFact*)AllocateBlock(sizeof(DriveFact) + length);
    if (!entry) return nullptr;
    FillBytes(entry, 0, sizeof(DriveFact));
    CopyBytes(entry->root, root, length + 1);
    entry->next = facts->drives;
    facts->drives = entry;
    return entry;
}

void SetCurrent(PathFacts* facts)
{
    if (g_slot == kNoSlot) return;
    DWORD error = GetLastError();
    TlsSetValue(g_slot, facts);
    SetLastError(error);
}

}  // namespace

void StartPathFacts(PathFacts* facts)
{
    FillBytes(facts, 0, sizeof *facts);
    facts->outer = CurrentPathFacts();
    SetCurrent(facts);
}

void EndPathFacts(PathFacts* facts)
{
    while (facts->drives) {
        DriveFact* next = facts->drives->next;
        FreeBlock(facts->drives);
        facts->drives = next;
    }
    for (FolderFact*& chain : facts->folders) {
        while (chain) {
            FolderFact* next = chain->next;
            FreeBlock(chain);
            chain = next;
        }
    }
    facts->folderCount = 0;
    SetCurrent(facts->outer);
}

PathFacts* CurrentPathFacts()
{
    if (g_slot == kNoSlot) return nullptr;
    // TlsGetValue clears the last error when it succeeds; callers read errors of their own.
    DWORD error = GetLastError();
    PathFacts* facts = (PathFacts*)TlsGetValue(g_slot);
    SetLastError(error);
    return facts;
}

int RecallDriveType(PathFacts* facts, const char* root, unsigned* type)
{
    DriveFact* d = facts ? FindDrive(facts, root) : nullptr;
    if (!d || !d->typeKnown) return 0;
    *type = d->type;
    return 1;
}

int RecallClusterSize(PathFacts* facts, const char* root, unsigned* cluster)
{
    DriveFact* d = facts ? FindDrive(facts, root) : nullptr;
    if (!d || !d->clusterKnown) return 0;
    *cluster = d->cluster;
    return 1;
}

void RememberDriveType(PathFacts* facts, const char* root, unsigned type)
{
    DriveFact* d = facts ? DriveEntry(facts, root) : nullptr;
    if (!d) return;
    d->type = type;
    d->typeKnown = 1;
}

void RememberClusterSize(PathFacts* facts, const char* root, unsigned cluster)
{
    DriveFact* d = facts ? DriveEntry(facts, root) : nullptr;
    if (!d) return;
    d->cluster = cluster;
    d->clusterKnown = 1;
}

const char* RecallLongFolder(PathFacts* facts, const char* folder, size_t length, size_t* longLength)
{
    if (!facts) return nullptr;
    for (FolderFact* f = facts->folders[HashBytes(folder, length) % PATH_FACT_CHAINS]; f; f = f->next) {
        if (f->length == length && CompareBytes(f->text, folder, length) == 0) {
            *longLength = f->longLength;
            return f->text + length + 1;
        }
    }
    return nullptr;
}

void RememberLongFolder(PathFacts* facts, const char* folder, size_t length, const char* longForm, size_t longLength)
{
    if (!facts || facts->folderCount >= kMostFolders) return;
    size_t ignored;
    if (RecallLongFolder(facts, folder, length, &ignored)) return;
    FolderFact* f = (FolderFact*)AllocateBlock(sizeof(FolderFact) + length + 1 + longLength);
    if (!f) return;
    f->length = length;
    f->longLength = longLength;
    CopyBytes(f->text, folder, length);
    f->text[length] = 0;
    CopyBytes(f->text + length + 1, longForm, longLength);
    f->text[length + 1 + longLength] = 0;
    FolderFact*& chain = facts->folders[HashBytes(folder, length) % PATH_FACT_CHAINS];
    f->next = chain;
    chain = f;
    ++facts->folderCount;
}

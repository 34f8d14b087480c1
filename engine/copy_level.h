// What one level of a copy shares between the installation of its entries and the batches
// they are taken in; private to the install operations.
#pragma once
#include <windows.h>

#include "file_copy.h"
#include "install_files.h"

const DWORD kNoAttributes = 0xFFFFFFFF;

inline int IsFolderAttributes(DWORD attributes)
{
    return attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

inline int IsFileAttributes(DWORD attributes)
{
    return attributes != kNoAttributes && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A file of more than one chunk, copied on the copy thread with reports within it: the
// read-ahead and the copiers leave it out, and a batch ends with it, so that the thread is free
// for its copy.
inline int IsLargeFile(const WIN32_FIND_DATAA* entry)
{
    return !(entry->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
           (entry->nFileSizeHigh || entry->nFileSizeLow > COPY_CHUNK_SIZE);
}

// One level of a copy: the folders of the two patterns and the target's name pattern, and the
// long form of the target folder once a new item in it is to be recorded.
struct CopyLevel {
    const char* sourceFolder;
    const char* targetFolder;
    const char* targetNamePattern;
    int flags;
    int longKnown;
    char longTargetFolder[MAX_PATH];
    // The access test of the target folder's chain, shared by its entries: made at the first
    // entry, once the folder has been made. Nothing of this level changes the chain.
    int chainKnown;
    int chainWhole;    // the folder exists: an entry is tested by itself
    int chainAccess;   // otherwise the access of every entry (and nothing is there)
};

// The source, target and name of a search entry at this level; 0 when one does not fit.
int EntryPaths(const CopyLevel* level, const WIN32_FIND_DATAA* entry, char* source, char* target, char* name);
// What an entry of the level's search is to become, found before anything of it is made or
// reported: its paths (fits 0 when one does not fit), the target's attributes, whether the
// entry is passed over, and the target's access.
struct EntryPlan {
    char source[MAX_PATH];
    char target[MAX_PATH];
    char name[MAX_PATH];
    int fits;
    int isFolder;
    DWORD attributes;
    int existed;
    int shared;
    int skip;
    int access;
};
void PlanEntry(const WIN32_FIND_DATAA* entry, CopyLevel* level, EntryPlan* plan);
// Copies, skips or fails the planned entry. Returns the operation's result with the entry's
// status combined in, or 9 when the callback stopped the copy.
int CarryOutEntry(CopyContext* context, const WIN32_FIND_DATAA* entry, CopyLevel* level, const EntryPlan* plan,
                  int result);
// PlanEntry, then CarryOutEntry.
int InstallEntry(CopyContext* context, const WIN32_FIND_DATAA* entry, CopyLevel* level, int result);

// A planned entry that is a new file of a real run (nothing at its target): its copy can be
// made apart from its record and its reports, which CarryOutEntry makes around the copy.
// RecordNewFile writes its record, before the target is made; ReportNewFile makes its reports
// once it is written (WrittenCopy) and returns the result as CarryOutEntry would have.
int IsNewFileEntry(const CopyContext* context, const EntryPlan* plan);
void RecordNewFile(CopyContext* context, CopyLevel* level, const EntryPlan* plan);
int ReportNewFile(CopyContext* context, const EntryPlan* plan, const WrittenCopy* written, int result);
// Installs the entries of a search one by one, from the one it found first; 9 when the
// callback stopped it.
int InstallEntries(CopyContext* context, HANDLE find, WIN32_FIND_DATAA* entry, CopyLevel* level, int result);

// What one level of a copy shares between the installation of its entries and the batches
// they are taken in; private to the install operations.
#pragma once
#include <windows.h>

#include "install_files.h"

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
// Installs one entry of the level's search; 9 when the callback stopped it.
int InstallEntry(CopyContext* context, const WIN32_FIND_DATAA* entry, CopyLevel* level, int result);
// Installs the entries of a search one by one, from the one it found first; 9 when the
// callback stopped it.
int InstallEntries(CopyContext* context, HANDLE find, WIN32_FIND_DATAA* entry, CopyLevel* level, int result);

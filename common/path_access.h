// Whether a path or a whole tree can be written or removed, and removal of trees.
#pragma once

enum {
    ACCESS_DENIED = 0,      // cannot be written or removed
    ACCESS_FREE = 1,        // nothing there would be overwritten (or, probing: can be created)
    ACCESS_WRITABLE = 2,    // exists, every file in it can be opened for writing now
    ACCESS_AT_RESTART = 3   // a file in it is in use but can be replaced or removed at restart
};

int TestPathAccess(const char* path, int createProbe);
// The access test of the entries of one folder, which share the test of the folder's own
// chain: 1 when the folder and every folder above it exist as folders, so that an entry is
// tested by itself (TestEntryAccess); otherwise 0 and *access is what TestPathAccess without
// probe gives for every path directly below the folder (nothing there, or a file in the way).
int TestFolderChain(const char* folder, int* access);
// TestPathAccess without probe of "folder\name" for a folder whose chain TestFolderChain found
// whole, given the path's attributes read just before (0xFFFFFFFF: nothing there).
int TestEntryAccess(const char* path, unsigned long attributes);
// Removes a file or a folder tree (realRun 0: only counts). 1 on success, 0 when something
// could not be removed. The counters, when given, are set to 0 first.
int DeletePath(const char* path, int restartAllowed, unsigned* deletedBytes, unsigned* pendingBytes, int realRun);

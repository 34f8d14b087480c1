// The counting run before the Destination page, taken early: it opens every source on the
// medium (a tree of many small files takes a good part of a second). setup starts it on a
// thread of its own once the default destination is set, while the player reads the first
// pages, and the page's first visit takes its result instead of counting then. The thread then
// walks the medium for the longest path the game installs (LongestInstalledPath), which
// Install's check would walk otherwise.
#pragma once

// Starts the count for the destination as it is now (nothing while a count is running that has
// not been taken); a setup that could not start the thread counts on the page.
void StartEarlyCount();

// The bytes CountInstallBytes gives for the destination as it is now: the first call after
// the start waits for the early count and takes it when the destination is still the one it
// counted for; every later call, and every call when nothing was started, counts anew.
unsigned InstallBytesForPage();

// True when the next InstallBytesForPage would take the early count without waiting: the count
// is in, not taken, and made for the destination as it is now.
bool EarlyCountReady();

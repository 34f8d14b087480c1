// The names of a copy: paths joined and split, a target's name by its pattern, and the long
// form a record gives a new item.
#pragma once

// "folder\name" (just the name when the folder is empty) into a MAX_PATH buffer; 0 when it
// does not fit.
int JoinPath(char* out, const char* folder, const char* name);
// Appends text to a MAX_PATH path; 0 when it does not fit.
int AppendText(char* path, const char* text);
// Splits a pattern at its last backslash; the folder is empty when the pattern has none.
void SplitPattern(const char* pattern, char* folder, char* name);
// The target name of a source file by the target pattern's name ("*" base, ".*" extension).
int TargetName(const char* namePattern, const char* sourceName, char* out);
// The long form of a folder, in the disk's letter case for a shared item.
char* LongFolder(char* folder, unsigned* capacity, int shared);
// The long form of a path whose last component does not exist yet.
void LongFormOfNewItem(const char* path, char* out, int shared);

// Whether a path as Windows 95 and 98 write it in wininit.ini (short names) names a file known
// by its long path, also once that file is gone and the system can no longer tell its short
// name: the folder by its short form, the file name by the rules a short name is made by.
#pragma once

// 1 when written (short or long names) names the file of path (long names, any letter case):
// the same text, the same short form while the file is there, and once it is gone the same
// folder and a name that is the file's own or an alias that can have been made of it (the
// start of its name, "~" and a tail, and the start of its extension), naming no file there now.
int NamesSameFile(const char* written, const char* path);

// Checking a string table file against the names setup or remover looks up.
#pragma once

enum TableProgram { TABLE_SETUP, TABLE_REMOVER };

// Prints, one per line in table order, each name of that program's table that the file
// lacks (setup), or lacks or holds blank (remover). Returns the exit code: 1 when setup
// would refuse the file (a missing name or a reader error) or, for remover, on a reader
// error (its text goes to stderr); otherwise 0.
int CheckTable(const char* datPath, TableProgram program);

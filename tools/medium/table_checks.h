// The string tables of a medium as setup and the remover read them.
#pragma once
#include <map>
#include <string>
#include "code_page.h"
#include "problems.h"
#include "table_file.h"

// The values of a program's names that the table holds, by name, as the program reads them,
// and the table's text for the lines of messages.
struct TableValues {
    std::map<std::string, std::string> byName;
    TableFile file;
};
typedef TableValues SetupValues;

// The value of a name, or empty when the table lacks it.
std::string ValueOf(const TableValues& values, const char* name);
// The line of a name's value in the table, 0 when it lacks it.
int LineOf(const TableValues& values, const char* name);

// Reads setup's table (packed) and adds a problem for a table saved as UTF-16 or with a
// byte-order mark, for a reader error, for every name setup looks up that it lacks (a
// misspelt one named at its line) and for every name it holds twice; a warning for UTF-8
// text in a single-byte code page and for names no program reads. False when setup cannot
// read the table at all.
bool CheckSetupTable(const std::string& path, const std::string& reported, const CodePage& page, SetupValues* values,
                     Problems& problems);

// The same for a remover's table: a problem for a name the remover looks up that the table
// lacks or holds blank.
bool CheckRemoverTable(const std::string& path, const std::string& reported, const CodePage& page, TableValues* values,
                       Problems& problems);

// For a name whose value is the table's last and keeps the file's final line end: the
// problem to report (the fix: a comment line after it); else empty.
std::string FinalLineEndProblem(const TableValues& values, const char* name, const CodePage& page);

// Adds a problem for every number of setup's table whose text setup would misread: the
// requirement, swap-space, placement and font numbers, and the background colour.
void CheckNumbers(const SetupValues& values, const CodePage& page, const std::string& reported, Problems& problems);

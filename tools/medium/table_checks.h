// The string tables of a medium as setup and the remover read them.
#pragma once
#include <map>
#include <string>
#include "code_page.h"
#include "problems.h"

// The values of setup's names that the table holds, by name, as setup reads them.
struct SetupValues {
    std::map<std::string, std::string> byName;
};

// The value of a name, or empty when the table lacks it.
std::string ValueOf(const SetupValues& values, const char* name);

// Reads setup's table (packed) and adds a problem for a reader error, for every name setup
// looks up that it lacks and for every name it holds twice (lookups find only the first).
// False when the file cannot be read at all.
bool CheckSetupTable(const std::string& path, const std::string& reported, SetupValues* values, Problems& problems);

// Adds a problem for a reader error and for every name of the remover that the table
// (packed) lacks or holds blank.
void CheckRemoverTable(const std::string& path, const std::string& reported, Problems& problems);

// Adds a problem for every number of setup's table whose text setup would misread: the
// requirement, swap-space, placement and font numbers, and the background colour.
void CheckNumbers(const SetupValues& values, const CodePage& page, const std::string& reported, Problems& problems);

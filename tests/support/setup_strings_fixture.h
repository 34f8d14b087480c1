// setup's named strings for tests: every name setup looks up with a value of the test's
// choosing, given to setup either as its globals (pages opened in the test program) or as a
// scrambled strings.dat (a staged setup.exe). Link with common; compile this file into the
// test program.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace testutil {

typedef std::map<std::string, std::string> SetupTexts;

// Every name of setup's table, valued "value of <name>", with the given ones replaced.
// A name given with the value "\x01missing" is left out of the table (setup refuses it).
SetupTexts AllSetupTexts(const SetupTexts& overrides = SetupTexts());

// The named globals of setup's code set to the texts (kept alive until the next call).
void AssignSetupStrings(const SetupTexts& texts);

// A strings.dat file's bytes (scrambled) holding the texts.
std::string SetupTableFile(const SetupTexts& texts);

// The values of the named entries of a scrambled string table file (a medium's strings.dat,
// an installed uninstall\strings.dat), as the programs read them; names the file lacks are
// left out.
SetupTexts ReadTableFile(const std::string& path, const std::vector<std::string>& names);
// Every name setup looks up, read from a medium's strings.dat.
SetupTexts ReadSetupTable(const std::string& path);

extern const char kMissing[];   // the value that leaves a name out

}  // namespace testutil

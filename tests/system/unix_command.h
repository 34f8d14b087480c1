// What happens to a medium outside Windows while setup runs: commands of the Unix host that
// the Wine prefix lives on (a CD taken out of its drive, a file cut short by another system),
// which no Windows program of the session could do to a file that setup holds open.
#pragma once
#include <string>
#include <vector>

// Runs the host's command (searched in its PATH) and waits for it; true when it ended with 0.
bool RunUnixCommand(const std::vector<std::string>& argv);

// The host path of a path inside this run's Wine prefix ("dosdevices/e:").
std::string PrefixPath(const std::string& inside);

// Takes the medium out of CD-ROM drive letter (nothing on it can be read then) and puts it back.
void TakeOutMedium(char letter);
void PutBackMedium(char letter);

// The test's own handler for Internet shortcuts (url_logger.exe), and what it was given.
#pragma once
#include <string>
#include <vector>

// Registers url_logger.exe as the program that opens ".url" files and empties its log.
void RegisterUrlLogger();

// The lines logged so far ("command line|working folder"), after waiting up to the timeout
// for at least `count` of them.
std::vector<std::string> LoggedOpenings(size_t count, unsigned timeoutMs = 10000);

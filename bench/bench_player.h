// What a player waits for, timed from outside the programs as a player meets them: setup.exe
// started from its medium and driven through its pages by the press of their buttons, the
// installed game removed through the command of its entry in the list of installed programs,
// with the remover's question answered; and the peer installer's silent installation and
// removal of the same tree. Every program runs in a job, so a wait covers every process it
// starts.
#pragma once
#include <string>

// One run of setup and of the remover, in ms. ok is false when a page did not come, the
// installation was incomplete or the removal left something.
struct PlayerRun {
    bool ok = false;
    double startup = 0;         // start of setup.exe to its Welcome page
    double toDestination = 0;   // start of setup.exe to its Destination page, less the player's reading of Welcome
    double install = 0;         // Install pressed to the Finish page
    double uninstall = 0;       // Yes to the remover's final message
    std::string destination;    // where setup installed
};

// Runs setup.exe of the medium folder (its path ends with a backslash) to the game's default
// destination (Welcome pressed after half a second's reading, every other page at once),
// checks that it holds expectFiles files, and removes the game again.
PlayerRun RunPlayer(const std::string& medium, unsigned expectFiles);

// One silent run of a program (the peer's installer or uninstaller) and of every process it
// starts, in ms; a negative time when it could not be started or did not end.
double RunSilently(const std::string& commandLine);

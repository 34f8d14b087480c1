// A game's setup run from its CD as a player runs it: setup.exe started from the CD-ROM
// drive, every page told apart by the texts of the medium's own string table and answered
// as a player answers it, until the program has ended.
#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include <vector>

#include "setup_strings_fixture.h"

// A medium in a CD-ROM drive: its root ("D:") and its setup table.
struct Medium {
    std::string root;
    testutil::SetupTexts texts;

    std::string Text(const char* name) const;
};
Medium MediumIn(char drive);

// Where a medium's game lands by default, and what its installation makes there.
struct GamePlaces {
    std::string dest;       // Program Files, szCompanyName, szAppName
    std::string company;    // Program Files, szCompanyName (default destination only)
    std::string uninstall;  // dest\uninstall
    std::string log;        // uninstall\<szAppName>.log
    std::string launcher;   // uninstall\Uninstall.exe
    std::string strings;    // uninstall\strings.dat
    std::string group;      // the Start menu's Programs folder, szProgramFolder
};
GamePlaces DefaultPlaces(const Medium& medium);
// The same below another destination folder (the group stays the medium's).
GamePlaces PlacesIn(const Medium& medium, const std::string& dest);

struct SetupChoices {
    std::string folder;                        // typed into the folder browser; empty keeps the default
    bool quitDuringCopy = false;               // Cancel on the copy page, then Yes (or No, below)
    std::function<void()> whileQuitAsked;      // run while the quit question holds the copy
    bool goOnAfterAsking = false;              // answer the quit question No: the copy goes on
    std::function<bool()> askWhen;             // Cancel once this holds (polled); null: at once
};

struct SetupResult {
    std::vector<std::string> pages;   // every page seen, in order ("copy" once per copy page)
    // The texts of setup's other messages (a page named "message": why an installation could
    // not be completed), in order; each answered with its first button.
    std::vector<std::string> messages;
    std::string destShown;            // the destination page's folder when Install was pressed
    bool ended = false;
    DWORD exitCode = 1;

    // The pages without the system requirements page, which closes by itself when the
    // computer passes every requirement (as it may not under every display).
    std::string Shown() const;
    // Whether the pages shown are these; a copy page may be missing from them, since a short copy
    // can be over before the driver has seen its page (on a busy machine, or a reinstallation
    // that finds most files in place).
    bool ShownAs(const std::string& expected) const;
};

SetupResult RunSetup(const Medium& medium, const SetupChoices& choices = SetupChoices());

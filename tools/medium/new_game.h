// `medium new`: a game folder that makes a medium as it stands, for a packager to start from:
// both string tables with every name the programs read (texts that name the game and its
// maker, each short enough for its page), two pictures that share one palette, and a small
// data tree whose program is a stand-in that says what it stands for.
#pragma once
#include <string>
#include "code_page.h"

struct NewGame {
    std::string folder;   // made; it must not exist or be empty
    std::string name;     // szAppName, in UTF-8
    std::string maker;    // szCompanyName, in UTF-8
    CodePage page{1252};
};

// Returns the exit code: 0, or 2 after a line on standard error (a folder that exists and
// holds something, a name the code page cannot hold or Windows refuses).
int WriteNewGame(const NewGame& game);

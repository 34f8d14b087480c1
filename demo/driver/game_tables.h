// The texts of the game on a medium, read from its two string tables as setup and the
// remover read them: the driver knows every title, text, button label and name those
// programs show, so it tells their windows apart by what the game maker wrote.
#pragma once
#include <map>
#include <string>

typedef std::map<std::string, std::string> Texts;

struct GameTables {
    Texts setup;     // strings.dat, every name setup looks up
    Texts remover;   // uninst_e.dat, every name the remover looks up that is present
};

// Reads MEDIUM\strings.dat and MEDIUM\uninst_e.dat; false with the reader's error text.
bool LoadGameTables(const std::string& medium, GameTables* tables, std::string* error);

// The text of a name ("" when the table has none).
std::string TextOf(const Texts& texts, const char* name);

// A table format with one "%s" filled in (the remover's texts name the program this way).
std::string FormatWithName(const std::string& format, const std::string& name);
// The part of a format before its first '%': what every text made from it starts with.
std::string FormatLead(const std::string& format);

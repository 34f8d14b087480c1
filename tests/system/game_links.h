// The installed game used through its Start-menu group as a player uses it: the game started
// from its Play shortcut, and the game removed through its uninstall shortcut with the
// remover's questions answered.
#pragma once
#include <string>
#include <vector>

// The names of a group's entries as the menu shows them: the blanks the installation put in
// front of some names to keep the menu's order are left out. Sorted.
std::vector<std::string> GroupEntries(const std::string& group);
// The file of the group's entry shown as `name` (".lnk" or ".url" included); empty when none.
std::string GroupEntry(const std::string& group, const std::string& name);

// Opens the shortcut as the shell's Start menu does, waits for the game's window (class
// StarfallHarbor) from the program the shortcut names, closes it with WM_CLOSE and waits for
// the game to end.
void PlayThroughLink(const std::string& link, const std::string& program);

// The remover's texts a removal shows, read from an installed uninstall\strings.dat.
struct RemoverTexts {
    std::string question, questionCaption, done, doneCaption;
};
RemoverTexts ReadRemoverTexts(const std::string& stringsFile);

// Starts the uninstall shortcut's command line, answers Yes to the remover's question and
// OK to its last message, checks both texts with the program's name (its log's name) and
// waits until the remover and the launcher have ended.
void RemoveThroughLink(const std::string& link, const std::string& programName, const RemoverTexts& texts);

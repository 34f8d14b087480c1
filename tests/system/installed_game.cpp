/*
 * Compares what setup left on the disk with what the medium says it should leave. CheckInstalled
 * sets the medium's data tree against the destination, the log's records against the installed
 * items, and the group's entries and shortcuts against the medium's texts. LogRecordPaths supplies
 * the records by unescaping the quoted path of each log line. CheckDataRemoved is the counterpart
 * for use after a removal.
 */
#include "installed_game.h"

#include <doctest/doctest.h>
#include <windows.h>
#include <algorithm>

#include "game_links.h"
#include "log_reader.h"
#include "shell_links.h"
#include "system_state.h"
#include "test_util.h"

namespace {

bool SamePath(const std::string& a, const std::string& b)
{
    // Case is ignored because the log holds its paths in lower case, while the expected ones are
    // built from the medium's texts.
    return lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

// The quoted path of a record line, unescaped with double-byte characters kept whole (a
// trail byte 0x5C is part of its character, never an escape).
std::string RecordPathOf(const std::string& line)
{
    size_t open = line.find('"');
    // A line without a quote gives an empty path, which LogRecordPaths still keeps as a record.
    if (open == std::string::npos) return "";
    std::string path;
    for (size_t i = open + 1; i < line.size(); ++i) {
        char c = line[i];
        // The lead byte is tested first, so that in 0x95 0x5C the second byte is copied with it;
        // taken as an escape it would vanish and pull in the byte after it. Otherwise a doubled
        // backslash yields one.
        if (IsDBCSLeadByte((BYTE)c) && i + 1 < line.size()) {
            path += c;
            path += line[++i];
        } else if (c == '\\' && i + 1 < line.size()) {
            path += line[++i];
        } else if (c == '"') {
            break;
        } else {
            path += c;
        }
    }
    return path;
}

int TimesRecorded(const std::vector<std::string>& records, const std::string& path)
{
    return (int)std::count_if(records.begin(), records.end(), [&](const std::string& r) { return SamePath(r, path); });
}

// The folder part of a path, its last separator found with double-byte characters kept whole.
std::string FolderOf(const std::string& path)
{
    size_t last = std::string::npos;
    for (size_t i = 0; i < path.size(); ++i) {
        // Skipping the trail byte keeps a 0x5C inside a character from counting as a separator.
        if (IsDBCSLeadByte((BYTE)path[i])) ++i;
        else if (path[i] == '\\') last = i;
    }
    return last == std::string::npos ? "" : path.substr(0, last);
}

void CheckLink(const std::string& file, const std::string& target, const std::string& arguments)
{
    CAPTURE(file);
    testutil::LinkInfo link = testutil::ReadLink(file);
    REQUIRE(link.loaded);
    CHECK(SamePath(link.target, target));
    // The working folder has to be the folder of the target itself, without a closing backslash:
    // for C:\A\g.exe that is C:\A.
    CHECK(SamePath(link.workingFolder, FolderOf(target)));
    CHECK(SamePath(link.arguments, arguments));
}

std::string Joined(const std::vector<std::string>& names)
{
    // Joining the names into one string lets a failed check print both lists in full.
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : " | ") + name;
    return text;
}

}  // namespace

std::vector<std::string> LogRecordPaths(const std::string& log)
{
    std::vector<std::string> paths;
    for (const std::string& line : logread::ReadLog(log).lines) paths.push_back(RecordPathOf(line));
    return paths;
}

void CheckInstalled(const Medium& medium, const GamePlaces& at)
{
    CAPTURE(at.dest);
    std::map<std::string, std::string> data = TreeFiles(medium.root + "\\data");
    std::map<std::string, std::string> installed = TreeFiles(at.dest);
    // With an empty tree the loop below would check nothing and pass.
    REQUIRE(data.size() > 2);
    std::vector<std::string> records = LogRecordPaths(at.log);
    REQUIRE_MESSAGE(!records.empty(), "no log at " << at.log);
    for (const auto& file : data) {
        CAPTURE(file.first);
        auto found = installed.find(file.first);
        CHECK(found != installed.end());
        if (found != installed.end()) CHECK(found->second == file.second);
        std::string path = at.dest + "\\" + file.first;
        // A tree entry ending in a backslash is a folder, and the log is expected to record it
        // without that backslash.
        if (path.back() == '\\') path.pop_back();
        CHECK(TimesRecorded(records, path) == 1);
    }
    CHECK(testutil::ReadFile(at.launcher) == testutil::ReadFile(testutil::BuildPath("uninstall/uninstall.exe")));
    CHECK(testutil::Exists(at.strings));
    for (const std::string& item : {at.log, at.launcher, at.strings, at.uninstall}) CHECK(TimesRecorded(records, item) == 1);
    // No record twice.
    for (const std::string& record : records) {
        CAPTURE(record);
        // A record always matches itself, so a count of one means that no other record equals it,
        // even in another case.
        CHECK(TimesRecorded(records, record) == 1);
    }

    std::string play = medium.Text("szPlay") + ".lnk", help = medium.Text("szTechnicalHelp") + ".lnk",
                uninstall = medium.Text("szUninstall") + ".lnk";
    std::vector<std::string> entries = {play, help, uninstall, medium.Text("szVexoWebsite") + ".url",
                                        medium.Text("szDovrakWebsite") + ".url"};
    // GroupEntries returns its names sorted and without their ordering blanks, so the expected
    // names are sorted too before the two lists are compared.
    std::sort(entries.begin(), entries.end());
    CHECK(Joined(GroupEntries(at.group)) == Joined(entries));
    CheckLink(GroupEntry(at.group, play), at.dest + "\\" + medium.Text("szProgramExecutable"), "");
    CheckLink(GroupEntry(at.group, help), at.dest + "\\" + medium.Text("szHelpFile"), "");
    // The uninstall shortcut starts the launcher with the log's path as its whole argument, which
    // ties it to this game even where two games share one launcher.
    CheckLink(GroupEntry(at.group, uninstall), at.launcher, at.log);
}

void CheckDataRemoved(const Medium& medium, const GamePlaces& at)
{
    for (const auto& file : TreeFiles(medium.root + "\\data")) {
        std::string path = at.dest + "\\" + file.first;
        if (path.back() == '\\') continue;   // folders the other game shares may stay
        // CHECK goes on after a failure, so one run names every file left behind.
        CHECK_MESSAGE(!testutil::Exists(path), "left behind: " << path);
    }
    CHECK_FALSE(testutil::Exists(at.log));
    CHECK_FALSE(testutil::Exists(at.group));
}

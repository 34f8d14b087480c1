/*
 * Builds a small installed game on disk with the real install engine, and later judges what a
 * removal has left of it. Install lays out a medium, runs the install calls on it and stops the
 * test if the result is not complete. The Installation it returns carries the paths and the
 * earlier SharedDLLs counts that StartFromLink, TakeSnapshot and CheckRemoved work from. The
 * string-table functions give the same texts twice: as the strings file the remover reads and as
 * the wording a test expects on screen.
 */
#include "installation.h"

#include <doctest/doctest.h>
#include <objbase.h>
#include <shlobj.h>
#include <algorithm>
#include <stdio.h>

#include "install_files.h"
#include "install_session.h"
#include "remover_run.h"
#include "scramble_table.h"
#include "shortcuts.h"
#include "shell_links.h"
#include "test_util.h"

// Has to agree with the log's file name in Install, "Star Game.log", and is the default name
// WithName puts into a text.
const char kProgramName[] = "Star Game";

// Some texts hold %s or %% although the tests expect them on screen unformatted, such as
// szUninstallText and szRemaining2: formatting one of them by mistake then shows up as a
// difference.
const TableEntry kRemoverTable[] = {
    {"szDeleteQ", "Q: remove %s and all of it? 100%% sure?"},
    {"szWarning", "T-Warning"},
    {"szDeleted", "D: %s is gone"},
    {"szDeleting", "P: removing %s"},
    {"szUninstallTitle", "T-Progress"},
    {"szFilesInUse", "U: files of %s are in use"},
    {"szFilesInUseOptions", "O: pick one of 100%%"},
    {"szUsage", "Usage: started by the Start menu"},
    {"szSkip", "&Skip them"},
    {"szSkipText", "S: leave them for %s"},
    {"szCancel", "&Cancel all"},
    {"szCancelText", "C: keep %s as it is"},
    {"szUninstall", "&Uninstall now"},
    {"szUninstallText", "R: at restart, %s stays as is"},
    {"szInvalidLogfile", "L: no log for %s"},
    {"szRemaining", "E: left of %s"},
    {"szRemaining2", "E2: 100%% yours"},
    {"szOK", "&OK then"},
    {"szRestartText", "N: restart to finish %s"},
    {"szRestartNow", "Restart &now"},
    {"szRestartLater", "Restart &later"},
    {"szInformation", "T-Information"},
};
const int kRemoverTableSize = sizeof kRemoverTable / sizeof kRemoverTable[0];

// An unknown name gives an empty text and no failure, so a mistyped name surfaces later, as a
// comparison with "".
const char* TableText(const char* name)
{
    for (const TableEntry& e : kRemoverTable)
        if (std::string(e.name) == name) return e.text;
    return "";
}

// Each entry becomes a "##name" line followed by its text line. leaveOut is looked at first, so a
// name given in both arguments is left out; a name in replace that the table lacks adds nothing.
std::string PlainTable(const std::vector<std::string>& leaveOut, const std::map<std::string, std::string>& replace)
{
    std::string text = "// remover strings of the end-to-end tests\r\n";
    for (const TableEntry& e : kRemoverTable) {
        if (std::find(leaveOut.begin(), leaveOut.end(), e.name) != leaveOut.end()) continue;
        auto changed = replace.find(e.name);
        text += std::string("##") + e.name + "\r\n" + (changed != replace.end() ? changed->second : e.text) + "\r\n";
    }
    return text + "// end\r\n";
}

std::string Scrambled(std::string plain)
{
    ScrambleBytes(reinterpret_cast<unsigned char*>(&plain[0]), (unsigned)plain.size(), g_scrambleTable);
    return plain;
}

std::string WithName(const std::string& format, const std::string& name)
{
    return FormatRemoverText(format, name);
}

// Changes A to Z and leaves other bytes alone, whatever the locale.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return text;
}

namespace {

// A folder is listed with a trailing backslash, a file with its size, as in "...\bin\a.dll 700".
// Contents are not compared, so a change that keeps the size does not show in a snapshot.
void ListTree(const std::string& folder, std::vector<std::string>* out)
{
    testutil::WalkTree(folder, [&](const std::string&, const std::string& path, const WIN32_FIND_DATAA& found) {
        out->push_back(testutil::IsFolderEntry(found) ? path + "\\" : path + " " + std::to_string(found.nFileSizeLow));
    });
}

void MakeFile(const std::string& path, const std::string& bytes)
{
    // The search starts at 3 to pass over "C:\". For C:\gitest\x\file the first round makes
    // C:\gitest; the next finds no further backslash and makes the whole folder, C:\gitest\x.
    std::string folder = path.substr(0, path.rfind('\\'));
    // Every folder of the chain below the fixture root.
    for (size_t p = folder.find('\\', 3); ; p = folder.find('\\', p + 1)) {
        // Fails harmlessly for a folder that already exists; the REQUIRE at the end is what proves
        // the chain was made.
        CreateDirectoryA(folder.substr(0, p).c_str(), nullptr);
        // Tested after the creation, because the round without a further backslash is the one that
        // makes the innermost folder.
        if (p == std::string::npos) break;
    }
    testutil::WriteFile(path, bytes);
    REQUIRE(testutil::Exists(path));
}

}  // namespace

Installation Install(const std::string& name, const std::string* stringsFile)
{
    Installation in;
    in.root = testutil::FreshDir("e2e_" + name);
    in.source = in.root + "\\medium";
    in.dest = in.root + "\\Star Game";
    in.logPath = in.dest + "\\uninstall\\Star Game.log";
    in.launcher = in.dest + "\\uninstall\\Uninstall.exe";
    in.strings = in.dest + "\\uninstall\\strings.dat";
    in.temp = in.root + "\\temp";
    in.groupName = "GI Star Game " + name;
    in.groupFolder = testutil::ProgramsFolder() + "\\" + in.groupName;
    in.commonFile = in.root + "\\Common\\common.dll";
    in.sharedFile = in.dest + "\\shared.dll";
    // The group lies in the Programs folder, outside root, so a fresh root does not clear what an
    // earlier run left there.
    testutil::RemoveTree(in.groupFolder);
    CreateDirectoryA(in.temp.c_str(), nullptr);

    // The medium.
    MakeFile(in.source + "\\data\\game.exe", std::string(3000, 'g'));
    MakeFile(in.source + "\\data\\help.txt", "help for the game\r\n");
    MakeFile(in.source + "\\data\\bin\\a.dll", std::string(700, 'a'));
    MakeFile(in.source + "\\data\\bin\\b.dll", std::string(800, 'b'));
    MakeFile(in.source + "\\data\\levels\\level1.dat", std::string(500, '1'));
    MakeFile(in.source + "\\data\\levels\\maps\\map1.dat", std::string(400, 'm'));
    MakeFile(in.source + "\\shared.dll", std::string(600, 's'));
    MakeFile(in.source + "\\common.dll", std::string(900, 'c'));
    if (stringsFile) MakeFile(in.source + "\\uninst_e.dat", *stringsFile);

    // Another product already uses common.dll and counts two references.
    MakeFile(in.commonFile, std::string(900, 'o'));
    testutil::RegSetDword(HKEY_LOCAL_MACHINE, kSharedDllsKey, in.commonFile, 2);
    // Taken after the count of 2 is set, so that CheckRemoved expects 2 again and not a missing
    // value.
    in.sharedBefore = testutil::SharedDllValues();

    int status = -1;
    InstallSession* session = OpenInstallLog(in.logPath.c_str(), &status);
    REQUIRE(session != nullptr);
    SetInstallOption(session, INSTALL_OPT_SOURCE, in.source.c_str());
    SetInstallOption(session, INSTALL_OPT_DEST, in.dest.c_str());
    SetInstallOption(session, INSTALL_OPT_REAL, (const void*)1);

    // What the install worker does: the launcher, the remover's strings, the data tree, the group.
    REQUIRE(CopyFileA(testutil::BuildPath("uninstall/uninstall.exe").c_str(), in.launcher.c_str(), FALSE));
    CHECK(InstallFiles(session, nullptr, in.launcher.c_str(), 0) == INSTALL_OK);
    if (stringsFile) CHECK(InstallFiles(session, "uninst_e.dat", "uninstall\\strings.dat", 0) == INSTALL_OK);
    CHECK(InstallFiles(session, "data", "", INSTALL_SUBFOLDERS) == INSTALL_OK);
    CHECK(InstallFiles(session, "shared.dll", "shared.dll", INSTALL_SHARED) == INSTALL_OK);
    InstallFiles(session, "common.dll", in.commonFile.c_str(), INSTALL_SHARED);
    AddGroupShortcut(session, in.groupName.c_str(), "Play", "game.exe", "", nullptr, 0);
    AddGroupShortcut(session, in.groupName.c_str(), "Help", "help.txt", nullptr, nullptr, 0);
    AddGroupShortcut(session, in.groupName.c_str(), "Uninstall", "uninstall\\Uninstall.exe", in.logPath.c_str(),
                     nullptr, 0);
    AddGroupUrl(session, in.groupName.c_str(), "Website", "http://www.example.com/");
    CHECK(CloseInstallLog(session) == INSTALL_OK);

    for (const char* f : {"game.exe", "help.txt", "bin\\a.dll", "bin\\b.dll", "levels\\maps\\map1.dat", "shared.dll"}) {
        CAPTURE(f);
        REQUIRE(testutil::Exists(in.InDest(f)));
    }
    for (const char* f : {"Play.lnk", "Help.lnk", "Uninstall.lnk", "Website.url"}) {
        CAPTURE(f);
        REQUIRE(testutil::Exists(in.groupFolder + "\\" + f));
    }
    REQUIRE(testutil::Exists(in.logPath));
    REQUIRE(testutil::Exists(in.launcher));
    REQUIRE(testutil::Exists(in.strings) == (stringsFile != nullptr));
    std::map<std::string, DWORD> counts = testutil::SharedDllValues();
    // The other product's 2 references plus this installation's make 3; the game's own shared.dll
    // starts at 1. A missing value reads as 0 through [] and stops the test as well.
    REQUIRE(counts[Lower(in.commonFile)] == 3);
    REQUIRE(counts[Lower(in.sharedFile)] == 1);
    return in;
}

Snapshot TakeSnapshot(const Installation& in)
{
    Snapshot s;
    ListTree(in.dest, &s.entries);
    ListTree(in.groupFolder, &s.entries);
    ListTree(in.root + "\\Common", &s.entries);
    // Sorted so that two snapshots can be compared with == whatever order the folders are
    // enumerated in.
    std::sort(s.entries.begin(), s.entries.end());
    s.shared = testutil::SharedDllValues();
    return s;
}

void StartFromLink(RemoverRun* run, const Installation& in)
{
    testutil::LinkInfo link = testutil::ReadLink(in.groupFolder + "\\Uninstall.lnk");
    REQUIRE(link.loaded);
    REQUIRE(Lower(link.target) == Lower(in.launcher));
    REQUIRE(link.arguments == in.logPath);
    // The target is quoted but the arguments are passed exactly as the link holds them, so the
    // launcher gets a log path with a space and no quotes.
    StartProgram(run, "\"" + link.target + "\" " + link.arguments, in.temp);
}

void CheckRemoved(const Installation& in)
{
    std::vector<std::string> left;
    ListTree(in.dest, &left);
    CHECK_MESSAGE(!testutil::Exists(in.dest), "left in the destination: " << left.size() << " entries");
    CHECK_FALSE(testutil::Exists(in.groupFolder));
    CHECK(testutil::ReadFile(in.commonFile) == std::string(900, 'o'));
    // The removal leaves the key as the installation found it: no value at 1 for what it
    // deleted or lowered to "not shared".
    std::map<std::string, DWORD> counts = testutil::SharedDllValues();
    // Goes through the values that exist now: each must have been there before with the same
    // count, and a new one fails.
    for (const auto& value : counts) {
        CAPTURE(value.first);
        auto before = in.sharedBefore.find(value.first);
        if (before != in.sharedBefore.end()) CHECK(value.second == before->second);
        else CHECK_MESSAGE(false, "a value the installation made is left at " << value.second);
    }
    // Stays below the loop, since [] adds a missing key with 0. The next check uses count()
    // because there the value itself must be gone, not merely be 0.
    CHECK(counts[Lower(in.commonFile)] == 2);
    CHECK(counts.count(Lower(in.sharedFile)) == 0);
}

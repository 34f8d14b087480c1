// Program group folders, shell links and Internet shortcuts, written for real into the Start
// menu of the test prefix and recorded in a real install log.
#include <doctest/doctest.h>
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <stdint.h>
#include <string.h>
#include <string>
#include <vector>

#include "install_files.h"
#include "install_log.h"
#include "install_session.h"
#include "shortcuts.h"
#include "shell_links.h"
#include "test_util.h"
#include "user_rights.h"

namespace {

using testutil::LinkInfo;
using testutil::ProgramsFolder;
using testutil::ReadLink;

// Changes only A to Z and leaves every other byte alone, so the result does not depend on the
// locale.
std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = (char)(c + 32);
    return s;
}

// The paths of the session's "delete:" records, oldest first, as stored (lower case).
std::vector<std::string> DeletedPaths(InstallSession* session)
{
    std::vector<std::string> paths;
    for (LogRecord* r = session->records; r; r = r->next) {
        char *start, *end;
        // Records of other kinds, and delete records without a quoted argument, are passed over.
        if (RecordKind(r->text) != RECORD_DELETE || !QuotedArgument(r->text, 4, &start, &end)) continue;
        std::vector<char> path(start, end);
        // The field is copied without its end, so the zero padding terminates it and gives
        // UnescapeText a buffer to work in.
        path.resize(520, '\0');
        UnescapeText(path.data());
        // The session keeps its newest record first; inserting at the front gives the oldest
        // first.
        paths.insert(paths.begin(), path.data());
    }
    return paths;
}

// The stored paths are in lower case, so the argument is lowered before comparing and callers can
// pass a path in any case.
bool IsRecorded(InstallSession* session, const std::string& path)
{
    for (const std::string& p : DeletedPaths(session))
        if (p == Lower(path)) return true;
    return false;
}

// Totals over the finished steps a session reports, filled by CountReports.
struct Reports {
    int stepComplete = 0;
    unsigned stepBytes = 0;
};

void CountReports(InstallProgress* progress, void* userData)
{
    Reports* reports = (Reports*)userData;
    // A step may also be reported before it is complete; only the completing report is counted, so
    // each step adds one.
    if (progress->stepComplete) {
        ++reports->stepComplete;
        reports->stepBytes += progress->stepBytes;
    }
}

// A session with a new log in the fixture folder, installing into <folder>\dest.
struct Fixture {
    std::string folder, dest, logPath, programs;
    // Null means that there is nothing to close, so a test that closes the session itself must
    // reset this.
    InstallSession* session = nullptr;
    Reports reports;

    // The session is given the address of the reports member, so a Fixture must stay where it was
    // built while its session is open. The destination folder is made here, but the folder of the
    // log is left for OpenInstallLog to create.
    explicit Fixture(const std::string& name)
    {
        folder = testutil::FreshDir(name);
        dest = folder + "\\dest";
        CreateDirectoryA(dest.c_str(), nullptr);
        logPath = folder + "\\log\\test.log";
        programs = ProgramsFolder();
        // Group builds its paths from this folder and removes trees there, so an empty value must
        // stop the test first.
        REQUIRE_FALSE(programs.empty());
        int status = -1;
        session = OpenInstallLog(logPath.c_str(), &status);
        REQUIRE(session != nullptr);
        REQUIRE(status == 0);
        SetInstallOption(session, INSTALL_OPT_DEST, dest.c_str());
        SetInstallOption(session, INSTALL_OPT_CALLBACK, (const void*)&CountReports);
        SetInstallOption(session, INSTALL_OPT_USERDATA, &reports);
    }
    ~Fixture()
    {
        // Runs before the members are destroyed, so a report made while closing still finds the
        // counters alive.
        if (session) CloseInstallLog(session);
    }
    // Returns the path of a group and removes what an earlier run left there. It creates nothing,
    // so the group is new when the code under test asks for it.
    std::string Group(const std::string& group)
    {
        std::string g = programs + "\\" + group;
        testutil::RemoveTree(g);
        return g;
    }
};

}  // namespace

TEST_CASE("group shortcuts are shell links in the program group, recorded in the log")
{
    Fixture f("shortcuts_links");
    std::string group = f.Group("GI Links Test");
    testutil::WriteFile(f.dest + "\\game.exe", "MZ");
    CreateDirectoryA((f.dest + "\\help").c_str(), nullptr);
    testutil::WriteFile(f.dest + "\\help\\manual.txt", "help");
    // A target directly below the drive root, used for the working folder check further down.
    testutil::WriteFile("C:\\game.exe", "MZ");

    // The target and the icon have no root and are taken in the destination folder. The icon file
    // does not exist, which does not keep the link from being written.
    AddGroupShortcut(f.session, "GI Links Test", "Play", "game.exe", "-window", "game.ico", 2);
    AddGroupShortcut(f.session, "GI Links Test", "Root Game", "C:\\game.exe", nullptr, nullptr, 0);
    AddGroupShortcut(f.session, "GI Links Test", "Help", "help\\manual.txt", "", nullptr, 0);
    // Three calls with two steps each give 6; the group counts as a step in the later calls too,
    // although it exists by then.
    CHECK(f.reports.stepComplete == 6);   // the group folder and the link, for each entry

    REQUIRE(testutil::IsFolder(group));
    // What each link should read back as. The working folder is not passed to AddGroupShortcut, so
    // it has to come from the target: for C:\game.exe it is "C:\" with its backslash, since "C:"
    // alone means the current folder of that drive.
    struct Expected {
        const char* entry;
        std::string target, workingFolder, arguments, icon;
        int iconIndex;
    };
    const std::vector<Expected> expected = {
        {"Play", f.dest + "\\game.exe", f.dest, "-window", f.dest + "\\game.ico", 2},
        {"Root Game", "C:\\game.exe", "C:\\", "", "", 0},
        {"Help", f.dest + "\\help\\manual.txt", f.dest + "\\help", "", "", 0},
    };
    for (const Expected& e : expected) {
        CAPTURE(e.entry);
        std::string linkPath = group + "\\" + e.entry + ".lnk";
        LinkInfo link = ReadLink(linkPath);
        REQUIRE(link.loaded);
        CHECK(Lower(link.target) == Lower(e.target));
        CHECK(Lower(link.workingFolder) == Lower(e.workingFolder));
        CHECK(link.arguments == e.arguments);
        CHECK(link.description == "");
        CHECK(Lower(link.icon) == Lower(e.icon));
        // The index has a meaning only together with an icon file, so it is skipped for entries
        // without one.
        if (!e.icon.empty()) CHECK(link.iconIndex == e.iconIndex);
        CHECK(IsRecorded(f.session, linkPath));
    }
    CHECK(IsRecorded(f.session, group));

    // The records reached the log file: a new session reads them back, group before links.
    CloseInstallLog(f.session);
    // Keeps the destructor from closing the same session a second time.
    f.session = nullptr;
    int status = -1;
    InstallSession* again = OpenInstallLog(f.logPath.c_str(), &status);
    REQUIRE(again != nullptr);
    std::vector<std::string> paths = DeletedPaths(again);
    // Only the last four delete records belong to this test; the ones before them were made when
    // the log was opened. Four also shows that the group was recorded once and not once per link.
    std::vector<std::string> tail(paths.end() - 4, paths.end());
    CHECK(tail == std::vector<std::string>{Lower(group), Lower(group + "\\Play.lnk"), Lower(group + "\\Root Game.lnk"),
                                           Lower(group + "\\Help.lnk")});
    CloseInstallLog(again);

    testutil::RemoveTree(group);
    DeleteFileA("C:\\game.exe");
}

namespace {

bool SameLink(const testutil::LinkInfo& a, const testutil::LinkInfo& b)
{
    return a.loaded == b.loaded && a.target == b.target && a.workingFolder == b.workingFolder &&
           a.arguments == b.arguments && a.description == b.description && a.icon == b.icon &&
           a.iconIndex == b.iconIndex;
}

}  // namespace

TEST_CASE("links kept for the end are the files of links saved at once, recorded in the same order; none is saved before the end, none when dropped")
{
    // The same entries of the same targets, saved at once, kept and saved together at the end,
    // and kept and dropped (an abandoned installation): as many as can be kept, and more (the
    // rest are saved at once).
    struct Entry {
        std::string name, target;
        const char* arguments;
        const char* icon;
        int iconIndex;
    };
    enum { AT_ONCE, KEPT, DROPPED };
    const unsigned counts[] = {LINK_SAVES_MAX, LINK_SAVES_MAX + 2};
    for (unsigned count : counts) {
        CAPTURE(count);
        std::vector<Entry> entries;
        for (unsigned n = 0; n < count; ++n)
            entries.push_back({"Entry " + std::to_string(n), n % 2 ? "help\\manual.txt" : "game.exe",
                               n % 3 ? "-window" : nullptr, n % 4 ? "game.ico" : nullptr, (int)n});
        Fixture f("shortcuts_kept");
        testutil::WriteFile(f.dest + "\\game.exe", "MZ");
        CreateDirectoryA((f.dest + "\\help").c_str(), nullptr);
        testutil::WriteFile(f.dest + "\\help\\manual.txt", "help");
        const char* groups[3] = {"GI Links At Once", "GI Links Kept", "GI Links Dropped"};
        std::vector<std::string> files[3], recorded[3];
        std::vector<testutil::LinkInfo> links[3];
        for (int mode = AT_ONCE; mode <= DROPPED; ++mode) {
            CAPTURE(mode);
            std::string group = f.Group(groups[mode]);
            LinkSaves saves;
            if (mode != AT_ONCE) BeginLinkSaves(f.session, &saves);
            for (const Entry& e : entries)
                AddGroupShortcut(f.session, groups[mode], e.name.c_str(), e.target.c_str(), e.arguments, e.icon,
                                 e.iconIndex);
            if (mode != AT_ONCE) {
                // Nothing kept is saved yet, so no file of the group is in use while the
                // installation still looks at the folder.
                Sleep(100);
                for (size_t n = 0; n < entries.size(); ++n)
                    CHECK(testutil::Exists(group + "\\" + entries[n].name + ".lnk") == (n >= LINK_SAVES_MAX));
                if (mode == KEPT) SaveKeptLinks(f.session);
                EndLinkSaves(&saves, mode == KEPT);
                CHECK(f.session->linkSaves == nullptr);
            }
            // Once the saves have ended every link is on disk (the newest looked at first), but
            // for the dropped ones.
            for (size_t n = entries.size(); n-- > 0;)
                CHECK(testutil::Exists(group + "\\" + entries[n].name + ".lnk") == (mode != DROPPED || n >= LINK_SAVES_MAX));
            for (const Entry& e : entries) {
                std::string link = group + "\\" + e.name + ".lnk";
                links[mode].push_back(ReadLink(link));
                if (mode != DROPPED) CHECK(links[mode].back().loaded);
                files[mode].push_back(testutil::Exists(link) ? testutil::ReadFile(link) : "");
            }
            for (const std::string& p : DeletedPaths(f.session))
                if (p.compare(0, group.size() + 1, Lower(group) + "\\") == 0)
                    recorded[mode].push_back(p.substr(group.size()));
        }
        CHECK(recorded[AT_ONCE].size() == entries.size());
        CHECK(recorded[AT_ONCE] == recorded[KEPT]);
        CHECK(recorded[AT_ONCE] == recorded[DROPPED]);
        for (size_t n = 0; n < entries.size(); ++n) {
            CAPTURE(n);
            CHECK_FALSE(files[AT_ONCE][n].empty());
            // The same link, of the same size: the bytes may differ only where the shell stores
            // the times it found on the target's path, which reading the target can change.
            CHECK(SameLink(links[AT_ONCE][n], links[KEPT][n]));
            CHECK(files[AT_ONCE][n].size() == files[KEPT][n].size());
            if (n >= LINK_SAVES_MAX) CHECK(SameLink(links[AT_ONCE][n], links[DROPPED][n]));
            if (n >= LINK_SAVES_MAX) CHECK(files[AT_ONCE][n].size() == files[DROPPED][n].size());
        }
        for (const char* g : groups) testutil::RemoveTree(f.programs + "\\" + g);
    }
}

TEST_CASE("an administrator's group goes to the all users' Start menu on Windows NT, the user's own on 95 and 98")
{
    // The suite's premise: under Wine the user of an NT setting is an administrator.
    typedef BOOL(WINAPI * AdminQuery)(void);
    AdminQuery isUserAnAdmin = (AdminQuery)(void*)GetProcAddress(GetModuleHandleA("shell32.dll"), "IsUserAnAdmin");
    bool nt = testutil::ExpectedPlatform() == 2;
    if (nt) {
        REQUIRE(bool(isUserAnAdmin));
        REQUIRE(isUserAnAdmin() != FALSE);
    }
    CHECK(IsAdministrator() == (nt ? 1 : 0));

    std::string common = Lower(testutil::SpecialFolderPath(CSIDL_COMMON_PROGRAMS));
    std::string own = Lower(testutil::UserProgramsFolder());
    REQUIRE_FALSE(own.empty());
    REQUIRE_FALSE(common.empty());
    REQUIRE(common != own);
    Fixture f("shortcuts_all_users");
    testutil::RemoveTree(own + "\\GI All Users");
    testutil::RemoveTree(common + "\\GI All Users");
    std::string expected = (nt ? common : own) + "\\gi all users";
    char* folder = GetProgramGroupFolder(f.session, "GI All Users", 0);
    REQUIRE(folder != nullptr);
    CHECK(Lower(folder) == expected);
    CHECK(testutil::IsFolder(expected));
    CHECK(IsRecorded(f.session, expected));
    // Nothing in the other Start menu.
    CHECK_FALSE(testutil::Exists((nt ? own : common) + "\\GI All Users"));
    testutil::RemoveTree(expected);
}

TEST_CASE("an existing program group folder is used but not recorded")
{
    Fixture f("shortcuts_existing_group");
    std::string group = f.Group("GI Existing Group");
    // Made before the session sees the group, so that the folder counts as one that was already
    // there.
    REQUIRE(CreateDirectoryA(group.c_str(), nullptr));
    char* folder = GetProgramGroupFolder(f.session, "GI Existing Group", 0);
    REQUIRE(folder != nullptr);
    CHECK(Lower(folder) == Lower(group));
    // A record would let a removal take away a folder that the installation did not make.
    CHECK_FALSE(IsRecorded(f.session, group));
    // With the shared flag an existing folder is recorded as well.
    GetProgramGroupFolder(f.session, "GI Existing Group", INSTALL_SHARED);
    CHECK(IsRecorded(f.session, group));
    // The shared call also counts the folder in the registry, which removing the folder does not
    // undo.
    testutil::RegDeleteValueIfAny(HKEY_LOCAL_MACHINE, kSharedDllsKey, folder);
    testutil::RemoveTree(group);
}

TEST_CASE("no group folder without a session, without a group name, or beyond MAX_PATH")
{
    Fixture f("shortcuts_long_group");
    // MAX_PATH characters are too long even before the Programs folder is put in front.
    std::string longName(MAX_PATH, 'g');
    CHECK(GetProgramGroupFolder(f.session, longName.c_str(), 0) == nullptr);
    CHECK(GetProgramGroupFolder(nullptr, "GI Group", 0) == nullptr);
    CHECK(GetProgramGroupFolder(f.session, nullptr, 0) == nullptr);
    CHECK(GetProgramGroupFolder(f.session, "", 0) == nullptr);
    // An empty group must not place the file in the Programs folder itself, which the next check
    // looks for.
    AddGroupUrl(f.session, "", "Site", "http://www.example.com/");
    CHECK_FALSE(testutil::Exists(f.programs + "\\Site.url"));
    AddGroupShortcut(f.session, longName.c_str(), "Play", "game.exe", nullptr, nullptr, 0);
    AddGroupUrl(f.session, longName.c_str(), "Site", "http://www.example.com/");
    // The refused calls report no step at all, so a progress display would not move for them.
    CHECK(f.reports.stepComplete == 0);

    // The group fits but the entry's file name would not: the folder is made, no link.
    std::string group = f.Group("GI Long Entry");
    // With the group, a separator and this name the path has MAX_PATH + 1 characters, before any
    // extension is added.
    std::string longEntry(MAX_PATH - group.size(), 'e');
    AddGroupShortcut(f.session, "GI Long Entry", longEntry.c_str(), "game.exe", nullptr, nullptr, 0);
    CHECK(testutil::IsFolder(group));
    CHECK(testutil::CountEntries(group) == 0);
    // Only the group folder's step was completed; the link that was given up adds none.
    CHECK(f.reports.stepComplete == 1);
    testutil::RemoveTree(group);
}

TEST_CASE("an Internet shortcut is a profile file with the web address, recorded in the log")
{
    Fixture f("shortcuts_url");
    std::string group = f.Group("GI Url Test");
    AddGroupUrl(f.session, "GI Url Test", "Example Website", "http://www.example.com/");
    std::string urlPath = group + "\\Example Website.url";
    // Compares the whole file, so both the CRLF line ends and the absence of other keys are fixed
    // by this check.
    CHECK(testutil::ReadFile(urlPath) == "[InternetShortcut]\r\nURL=http://www.example.com/\r\n");
    CHECK(IsRecorded(f.session, urlPath));
    CHECK(IsRecorded(f.session, group));
    // One step for the group folder and one for the file.
    CHECK(f.reports.stepComplete == 2);

    // Missing names or addresses make nothing.
    AddGroupUrl(f.session, "GI Url Test", "", "http://www.example.com/");
    AddGroupUrl(f.session, "GI Url Test", "Empty", "");
    AddGroupUrl(f.session, "GI Url Test", nullptr, "http://www.example.com/");
    AddGroupUrl(f.session, "GI Url Test", "Null", nullptr);
    AddGroupUrl(nullptr, "GI Url Test", "No Session", "http://www.example.com/");
    // The file written above is still the only entry, and the step count has not moved either, so
    // each of the refused calls ended before it did or reported anything.
    CHECK(testutil::CountEntries(group) == 1);
    CHECK(f.reports.stepComplete == 2);
    testutil::RemoveTree(group);
}

TEST_CASE("a counting run creates and records nothing")
{
    Fixture f("shortcuts_counting");
    std::string group = f.Group("GI Count Test");
    // Opening the log has already made records, so the run is measured against this number and not
    // against zero.
    size_t before = DeletedPaths(f.session).size();
    std::string logBefore = testutil::ReadFile(f.logPath);
    // Turns the real run off; from here the session reports its steps without carrying them out.
    SetInstallOption(f.session, INSTALL_OPT_REAL, (const void*)(intptr_t)0);
    testutil::WriteFile(f.dest + "\\game.exe", "MZ");

    // The path is still returned in a counting run, although the folder is not created.
    CHECK(GetProgramGroupFolder(f.session, "GI Count Test", 0) != nullptr);
    AddGroupShortcut(f.session, "GI Count Test", "Play", "game.exe", "-x", "game.ico", 0);
    AddGroupUrl(f.session, "GI Count Test", "Site", "http://www.example.com/");
    CHECK(CreateShortcut(f.session, "game.exe", (f.dest + "\\direct.lnk").c_str(), nullptr, nullptr, nullptr, 0, 0) ==
          INSTALL_OK);

    CHECK_FALSE(testutil::Exists(group));
    CHECK_FALSE(testutil::Exists(f.dest + "\\direct.lnk"));
    CHECK(DeletedPaths(f.session).size() == before);
    CHECK(testutil::ReadFile(f.logPath) == logBefore);
    // One step for the group call, two for the shortcut, two for the Internet shortcut and one for
    // the direct link. A real run of the same calls has to report as many for the count to be of
    // use.
    CHECK(f.reports.stepComplete == 6);
    CHECK(f.reports.stepBytes == 0);   // links and Internet shortcuts take no counted space
}

TEST_CASE("CreateShortcut statuses and what each records")
{
    Fixture f("shortcuts_create");
    testutil::WriteFile(f.dest + "\\game.exe", "MZ");
    CreateDirectoryA((f.dest + "\\links").c_str(), nullptr);
    const std::string links = f.dest + "\\links\\";

    CHECK(CreateShortcut(nullptr, "game.exe", (links + "a.lnk").c_str(), nullptr, nullptr, nullptr, 0, 0) ==
          INSTALL_NO_SESSION);
    // Without a target there is nothing to link to; this is a success that writes and records
    // nothing, while a missing link path below gives INSTALL_NOT_FOUND.
    CHECK(CreateShortcut(f.session, nullptr, (links + "b.lnk").c_str(), nullptr, nullptr, nullptr, 0, 0) == INSTALL_OK);
    CHECK_FALSE(testutil::Exists(links + "b.lnk"));
    CHECK_FALSE(IsRecorded(f.session, links + "b.lnk"));
    CHECK(CreateShortcut(f.session, "game.exe", nullptr, nullptr, nullptr, nullptr, 0, 0) == INSTALL_NOT_FOUND);
    // The three calls above returned before reaching a step.
    CHECK(f.reports.stepComplete == 0);

    // The link's folder does not exist: the save fails and nothing is recorded.
    std::string missing = f.dest + "\\no such folder\\c.lnk";
    CHECK(CreateShortcut(f.session, "game.exe", missing.c_str(), nullptr, nullptr, nullptr, 0, 0) == INSTALL_CANNOT_WRITE);
    CHECK_FALSE(testutil::Exists(missing));
    CHECK_FALSE(IsRecorded(f.session, missing));
    // A link that could not be saved still completes its step, so the step count goes on after a
    // failure.
    CHECK(f.reports.stepComplete == 1);

    // Link paths that cannot be written: no drive behind the letter, and no root at all (the
    // link path is not taken in the destination).
    REQUIRE(GetDriveTypeA("Q:\\") == DRIVE_NO_ROOT_DIR);
    CHECK(CreateShortcut(f.session, "game.exe", "Q:\\links\\q.lnk", nullptr, nullptr, nullptr, 0, 0) ==
          INSTALL_CANNOT_WRITE);
    CHECK_FALSE(IsRecorded(f.session, "Q:\\links\\q.lnk"));
    CHECK(CreateShortcut(f.session, "game.exe", "relative.lnk", nullptr, nullptr, nullptr, 0, 0) == INSTALL_CANNOT_WRITE);
    CHECK_FALSE(testutil::Exists(f.dest + "\\relative.lnk"));
    // The two failed saves add one step each to the one before.
    CHECK(f.reports.stepComplete == 3);

    // A given working folder without a root is taken in the destination; one with a root as given.
    CHECK(CreateShortcut(f.session, "game.exe", (links + "d.lnk").c_str(), "-d", "saves", nullptr, 0, 0) == INSTALL_OK);
    CHECK(Lower(ReadLink(links + "d.lnk").workingFolder) == Lower(f.dest + "\\saves"));
    CHECK(CreateShortcut(f.session, "game.exe", (links + "e.lnk").c_str(), nullptr, "C:\\work", nullptr, 0, 0) == INSTALL_OK);
    CHECK(Lower(ReadLink(links + "e.lnk").workingFolder) == "c:\\work");
    CHECK(IsRecorded(f.session, links + "d.lnk"));
    CHECK(IsRecorded(f.session, links + "e.lnk"));

    // A link that already existed is recorded all the same: the installation wrote it.
    testutil::WriteFile(links + "f.lnk", "old");
    CHECK(CreateShortcut(f.session, "game.exe", (links + "f.lnk").c_str(), nullptr, nullptr, nullptr, 0, 0) == INSTALL_OK);
    CHECK(ReadLink(links + "f.lnk").loaded);
    CHECK(IsRecorded(f.session, links + "f.lnk"));

    // A target that would not fit in MAX_PATH once taken in the destination.
    std::string longTarget(MAX_PATH - 5, 't');
    CHECK(CreateShortcut(f.session, longTarget.c_str(), (links + "g.lnk").c_str(), nullptr, nullptr, nullptr, 0, 0) ==
          INSTALL_CANNOT_WRITE);
    CHECK_FALSE(testutil::Exists(links + "g.lnk"));
}

TEST_CASE("CreateShellLink writes a link that loads back")
{
    std::string dir = testutil::FreshDir("shortcuts_shell_link");
    std::string linkPath = dir + "\\direct.lnk";
    testutil::WriteFile(dir + "\\tool.exe", "MZ");
    // No working folder is given, and the check below expects the target's own folder in its
    // place. The return value is 1 for a saved link and 0 for a failed one, not an install status.
    CHECK(CreateShellLink((dir + "\\tool.exe").c_str(), linkPath.c_str(), "/a /b", nullptr, (dir + "\\tool.exe").c_str(),
                          1) == 1);
    LinkInfo link = ReadLink(linkPath);
    REQUIRE(link.loaded);
    CHECK(Lower(link.target) == Lower(dir + "\\tool.exe"));
    CHECK(Lower(link.workingFolder) == Lower(dir));
    CHECK(link.arguments == "/a /b");
    CHECK(link.iconIndex == 1);
    // The folder of the link does not exist, and the call does not create it.
    CHECK(CreateShellLink((dir + "\\tool.exe").c_str(), (dir + "\\missing\\x.lnk").c_str(), nullptr, nullptr, nullptr,
                          0) == 0);
}

namespace {

// What each report about a link or Internet shortcut found: whether the file was already on
// disk and whether the session (whose records reach the log file as they are made) held it.
struct OrderSeen {
    // Must be set before the callback is installed, since SeeOrder looks up records through it.
    InstallSession* session = nullptr;
    std::vector<std::string> targets;
    // Filled together with targets, so the same index in all three belongs to one report.
    std::vector<bool> onDisk, recorded;
};

// Looks at the disk and the records at the moment of the report, because after the call has
// returned the order can no longer be seen.
void SeeOrder(InstallProgress* progress, void* userData)
{
    OrderSeen* seen = (OrderSeen*)userData;
    std::string target = progress->target ? progress->target : "";
    // Completed steps come too late to show the order. Targets shorter than four characters are
    // dropped because the next line would otherwise count back past their start.
    if (progress->stepComplete || target.size() < 4) return;
    std::string extension = Lower(target.substr(target.size() - 4));
    // The group folder is reported as well, and it is filtered out by its missing extension.
    if (extension != ".lnk" && extension != ".url") return;
    seen->targets.push_back(target);
    seen->onDisk.push_back(testutil::Exists(target));
    seen->recorded.push_back(IsRecorded(seen->session, target));
}

}  // namespace

TEST_CASE("links and Internet shortcuts are in the log before they are on disk")
{
    Fixture f("shortcuts_order");
    std::string group = f.Group("GI Order Test");
    testutil::WriteFile(f.dest + "\\game.exe", "MZ");
    OrderSeen seen;
    seen.session = f.session;
    // Takes the place of CountReports, so the fixture's counters stay at zero in this test.
    SetInstallOption(f.session, INSTALL_OPT_CALLBACK, (const void*)&SeeOrder);
    SetInstallOption(f.session, INSTALL_OPT_USERDATA, &seen);

    AddGroupShortcut(f.session, "GI Order Test", "Play", "game.exe", nullptr, nullptr, 0);
    AddGroupUrl(f.session, "GI Order Test", "Site", "http://www.example.com/");
    // One report before completion is expected for each of the two files. An exact count matters,
    // because the loop below would pass without checking anything if no report had come.
    REQUIRE(seen.targets.size() == 2);
    for (size_t i = 0; i < seen.targets.size(); ++i) {
        CAPTURE(seen.targets[i]);
        // If the installation broke off between the record and the file, the log would name a file
        // that is not there; in the opposite order a file could be left that no removal knows of.
        CHECK(seen.recorded[i]);
        CHECK_FALSE(seen.onDisk[i]);
    }
    // Made all the same, and recorded under the names they have now that they exist.
    CHECK(ReadLink(group + "\\Play.lnk").loaded);
    CHECK(testutil::Exists(group + "\\Site.url"));
    CHECK(IsRecorded(f.session, group + "\\Play.lnk"));
    CHECK(IsRecorded(f.session, group + "\\Site.url"));
    testutil::RemoveTree(group);
}

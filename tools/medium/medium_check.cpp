/*
 * Checks a medium folder as setup and Windows would meet it and adds what is wrong to a Problems
 * list, changing nothing on disk. The steps share one Medium object: CheckTables fills its values,
 * CheckDataTree its map of the data tree, and the steps that compare the two have to come after
 * both. haveTable and haveData switch off steps whose input could not be read, so that one cause
 * does not bring a row of follow-on problems. CheckExtras and CheckCdNames need neither and run
 * every time.
 */
#include "medium_check.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <vector>
#include "bitmap_checks.h"
#include "data_tree.h"
#include "install_paths.h"
#include "name_rules.h"
#include "table_bytes.h"
#include "table_checks.h"
#include "text_checks.h"
#include "setup_text.h"
#include "win32_program.h"

namespace fs = std::filesystem;

namespace {

// The messages in CheckCdNames spell out 64 and 120 in their text, so a change here has to be made
// there as well.
enum { JOLIET_LONGEST_NAME = 64, JOLIET_LONGEST_PATH = 120 };

// The pointer refers to an element of Medium::data, which therefore must not grow or be reordered
// once CheckDataTree has begun to fill the map.
struct DataItem {
    const TreeEntry* entry;
    std::string ansi;   // its path below data/ as Windows sees it
};

// Carries the findings of one step to the next. The names, options and problems are references, so
// the caller's objects must outlive it.
struct Medium {
    Medium(const FileNames& n, const CheckOptions& o, Problems& p) : names(n), options(o), problems(p) {}
    const FileNames& names;
    const CheckOptions& options;
    Problems& problems;
    SetupValues values;
    bool haveTable = false;
    bool haveData = false;
    std::vector<TreeEntry> data;
    // The data tree's entries by their paths as Windows compares them (code page bytes,
    // backslashes, letter case folded).
    std::map<std::string, DataItem> dataByFoldedPath;
    std::string tableName;   // the setup table, as reported
};

std::string In(const std::string& folder, const std::string& name)
{
    return (fs::path(folder) / name).string();
}

// Falls back to the raw bytes when the code page cannot decode them, so that a message can still
// show the name.
std::string Shown(const CodePage& page, const std::string& ansi)
{
    std::string utf8;
    return ToUtf8(page, ansi, &utf8) ? utf8 : ansi;
}

// A missing program and one Windows cannot load are told apart; Win32ProgramFault gives an empty
// text for a file it accepts. The loop goes on after a problem, so one run covers all three.
void CheckPrograms(Medium& m)
{
    struct Program {
        const char* name;
        const char* why;
    };
    static const Program programs[] = {
        {"setup.exe", "it is the setup program the player starts"},
        {"GETINFO.dll", "setup does not start without it"},
        {"dxver.dll", "without it setup warns on every computer that DirectX is too old"},
    };
    for (const Program& p : programs) {
        std::string reported = ReportedName(m.names, p.name);
        std::string found = FindEntry(m.names.medium, p.name);
        if (found.empty())
            AddProblem(m.problems, reported, std::string("missing; ") + p.why + ": put the build's " + p.name + " there");
        else {
            std::string fault = Win32ProgramFault(In(m.names.medium, found));
            if (!fault.empty()) AddProblem(m.problems, reported, fault + "; put the build's " + std::string(p.name) + " there");
        }
    }
}

// The setup table comes first because the remover's texts are checked with its szAppName. If it
// cannot be read, haveTable stays false and CheckMedium skips the steps that depend on its values.
void CheckTables(Medium& m)
{
    const CodePage& page = m.options.page;
    m.tableName = ReportedName(m.names, "strings.dat");
    std::string strings = FindEntry(m.names.medium, "strings.dat");
    if (strings.empty())
        AddProblem(m.problems, m.tableName, "missing; setup does not start without its string table");
    else
        m.haveTable = CheckSetupTable(In(m.names.medium, strings), m.tableName, page, &m.values, m.problems);
    if (m.haveTable) {
        CheckNumbers(m.values, page, m.tableName, m.problems);
        TextsToCheck texts{FOR_SETUP, &m.values.file, &m.values.byName, m.tableName, ValueOf(m.values, "szAppName"),
                           ValueOf(m.values, "szFontName"), TextToInt(ValueOf(m.values, "szFontHeight").c_str()),
                           TextToInt(ValueOf(m.values, "szFontWidth").c_str())};
        CheckTexts(texts, page, m.problems);
    }

    if (FindEntry(m.names.medium, "uninst_e.dat").empty())
        AddProblem(m.problems, ReportedName(m.names, "uninst_e.dat"),
                   "missing; setup installs it as the remover's string table, without which the game cannot be removed");
    std::error_code ec;
    for (fs::directory_iterator it(m.names.medium, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::string folded = FoldCase(page, name);
        // The 12 bytes are UNINST_ (7), one for the letter and .DAT (4), so uninst_e.dat and
        // UNINST_F.DAT both pass. The size test comes first, since compare throws when its start
        // lies past the end.
        if (folded.size() != 12 || folded.compare(0, 7, "UNINST_") != 0 || folded.compare(8, 4, ".DAT") != 0) continue;
        TableValues remover;
        std::string reported = ReportedName(m.names, name);
        if (!CheckRemoverTable(it->path().string(), reported, page, &remover, m.problems)) continue;
        TextsToCheck texts{FOR_REMOVER, &remover.file, &remover.byName, reported, ValueOf(m.values, "szAppName"), "", 0, 0};
        CheckTexts(texts, page, m.problems);
    }
}

// A path below a folder, named in a table (backslashes, code page bytes): its components,
// or a problem when it has none or one Windows cannot use.
bool TablePath(Medium& m, const char* entry, const std::string& value, const std::string& where,
               std::vector<std::string>* parts)
{
    const CodePage& page = m.options.page;
    int line = LineOf(m.values, entry);
    // Asked before the other tests, because a line end taken into the value would otherwise be
    // blamed as a bad name.
    std::string lineEnd = FinalLineEndProblem(m.values, entry, page);
    if (!lineEnd.empty()) {
        AddProblem(m.problems, m.tableName, line, lineEnd);
        return false;
    }
    *parts = SplitPath(page, value);
    // The empty test comes first, so front() is asked only for a value with text. \art\title.bmp
    // has an empty first component and C:\art\title.bmp a colon as its second byte; both are
    // refused.
    bool rooted = value.empty() || parts->front().empty() || (value.size() >= 2 && value[1] == ':');
    if (rooted) {
        AddProblem(m.problems, m.tableName, line,
                   std::string(entry) + " is " + Quoted(page, value) + "; name a file " + where +
                       " by its path there (no drive, no leading backslash)");
        return false;
    }
    // Tested before the names, so that art/title.bmp is answered with the spelling to use,
    // art\title.bmp, and not with a complaint about one character.
    if (value.find('/') != std::string::npos) {
        std::string backslashed = value;
        for (char& c : backslashed)
            if (c == '/') c = '\\';
        AddProblem(m.problems, m.tableName, line,
                   std::string(entry) + " is " + Quoted(page, value) + ": Windows separates folders with a backslash; write " +
                       Quoted(page, backslashed));
        return false;
    }
    for (const std::string& part : *parts) {
        std::string fault = NameFault(page, part);
        if (fault.empty()) continue;
        AddProblem(m.problems, m.tableName, line,
                   std::string(entry) + " is " + Quoted(page, value) + ": the name " + Quoted(page, part) + " " + fault +
                       "; change " + entry);
        return false;
    }
    return true;
}

// Compares the folded name, so the list has to stay in upper case. CheckNamedPicture passes only
// the first component: data\title.bmp is refused because of DATA, while art\setup.exe is not.
bool IsMediumOwnName(const CodePage& page, const std::string& name)
{
    std::string folded = FoldCase(page, name);
    static const char* own[] = {"SETUP.EXE", "GETINFO.DLL", "DXVER.DLL", "STRINGS.DAT", "DATA", "REGISTER.EXE", "CONTEST.URL"};
    for (const char* o : own)
        if (folded == o) return true;
    return folded.size() == 12 && folded.compare(0, 7, "UNINST_") == 0 && folded.compare(8, 4, ".DAT") == 0;
}

// The picture a table entry names, checked; its reported name in *reported.
PictureFile CheckNamedPicture(Medium& m, const char* entry, std::string* reported)
{
    PictureFile none;
    std::string value = ValueOf(m.values, entry);
    std::vector<std::string> parts;
    if (!TablePath(m, entry, value, "beside setup", &parts)) return none;
    if (IsMediumOwnName(m.options.page, parts.front())) {
        AddProblem(m.problems, m.tableName, LineOf(m.values, entry),
                   std::string(entry) + " is " + Quoted(m.options.page, value) +
                       ", a name the medium uses for a file of its own; give the picture another name");
        return none;
    }
    // The loop goes down one folder per component. folder is the real path on this system;
    // inMedium is the same path for messages, spelled as found, or as in the table where nothing
    // was found.
    std::string folder = m.names.medium, inMedium;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string utf8 = Shown(m.options.page, parts[i]);
        std::string found = FindEntry(folder, utf8);
        inMedium += (i ? "/" : "") + (found.empty() ? utf8 : found);
        if (found.empty()) {
            *reported = ReportedName(m.names, inMedium);
            AddProblem(m.problems, *reported,
                       std::string("missing; ") + entry + " in " + m.tableName + ":" +
                           std::to_string(LineOf(m.values, entry)) + " names it: add the picture or change " + entry);
            return none;
        }
        folder = In(folder, found);
    }
    *reported = ReportedName(m.names, inMedium);
    if (fs::is_directory(folder)) {
        AddProblem(m.problems, *reported, std::string("is a folder; ") + entry + " must name a picture file");
        return none;
    }
    return CheckPicture(folder, *reported, m.problems);
}

void CheckPictures(Medium& m)
{
    std::string titleName, registrationName;
    PictureFile title = CheckNamedPicture(m, "szBMP", &titleName);
    PictureFile registration = CheckNamedPicture(m, "szEregBMP", &registrationName);
    // One file named by both entries needs no comparison with itself, and a picture that failed
    // its own check has been reported already.
    if (titleName != registrationName && title.usable && registration.usable)
        CheckSharedColours(title, fs::path(titleName).filename().string(), registration, registrationName, m.problems);
}

// The data tree: every name usable on Windows, none twice to Windows' eyes, and none where
// setup puts the uninstaller's files.
void CheckDataTree(Medium& m)
{
    std::string reportedData = ReportedName(m.names, "data");
    std::string dataDir = FindEntry(m.names.medium, "data");
    if (dataDir.empty() || !fs::is_directory(In(m.names.medium, dataDir))) {
        AddProblem(m.problems, reportedData,
                   dataDir.empty() ? "missing; the game's files go in a folder data/, which setup installs into the destination folder itself"
                                   : "is not a folder; the game's files go in a folder data/");
        return;
    }
    std::string error;
    if (!ReadTree(In(m.names.medium, dataDir), &m.data, &error)) {
        AddProblem(m.problems, reportedData, error);
        return;
    }
    m.haveData = true;
    // Holds accepted folders only. A child whose parent is absent here is passed over, so a
    // refused folder gives one problem and not one for each file in it. This needs ReadTree to
    // list a folder before its contents.
    std::map<std::string, std::string> ansiOfFolder;   // folder path (host) -> its Windows path
    for (const TreeEntry& entry : m.data) {
        std::string reported = ReportedName(m.names, "data/" + entry.path);
        size_t slash = entry.path.rfind('/');
        std::string parent = slash == std::string::npos ? std::string() : entry.path.substr(0, slash);
        std::string name = slash == std::string::npos ? entry.path : entry.path.substr(slash + 1);
        if (entry.special) {
            AddProblem(m.problems, reported, SPECIAL_ENTRY_PROBLEM);
            continue;
        }
        std::string ansi;
        // The length is not used: the call only tells whether the name is UTF-8, which has to be
        // known before a failing FromUtf8 can be blamed on the code page.
        size_t units;
        if (!Utf16Length(name, &units)) {
            AddProblem(m.problems, reported, "its name is not UTF-8 text; rename it");
            continue;
        }
        if (!FromUtf8(m.options.page, name, &ansi)) {
            AddProblem(m.problems, reported,
                       "its name holds characters that code page " + std::to_string(m.options.page.number) +
                           " cannot represent; rename it (or give the code page of the systems it is for with --codepage)");
            continue;
        }
        std::string fault = NameFault(m.options.page, ansi);
        if (!fault.empty()) {
            AddProblem(m.problems, reported, "its name " + fault + "; rename it");
            continue;
        }
        // Only directly below data/: maps/uninstall does not meet setup's folder, because data/ is
        // installed into the destination itself.
        if (parent.empty() && FoldCase(m.options.page, ansi) == "UNINSTALL") {
            AddProblem(m.problems, reported,
                       "setup makes the folder uninstall in the destination itself, for the uninstaller; rename this one");
            continue;
        }
        auto parentAnsi = ansiOfFolder.find(parent);
        if (!parent.empty() && parentAnsi == ansiOfFolder.end()) continue;   // its folder was refused already
        std::string path = parent.empty() ? ansi : parentAnsi->second + "\\" + ansi;
        std::string folded = FoldCase(m.options.page, path);
        // The entry listed first keeps its place in the map and the later one is blamed. If that
        // one is a folder it gets no place in ansiOfFolder, so its contents are passed over.
        auto same = m.dataByFoldedPath.find(folded);
        if (same != m.dataByFoldedPath.end()) {
            AddProblem(m.problems, reported,
                       "Windows, which ignores letter case, sees the same name as data/" + same->second.entry->path +
                           "; rename one of them");
            continue;
        }
        // For data/Maps/Town.dat the key is MAPS\TOWN.DAT and the stored path Maps\Town.dat: the
        // key serves lookups, the path the length check.
        m.dataByFoldedPath[folded] = {&entry, path};
        if (entry.folder) ansiOfFolder[entry.path] = path;
    }
}

bool EndsWithProgramExtension(const CodePage& page, const std::string& name)
{
    std::string folded = FoldCase(page, name);
    return folded.size() > 4 && (folded.compare(folded.size() - 4, 4, ".EXE") == 0 || folded.compare(folded.size() - 4, 4, ".DLL") == 0);
}

// Joins the values of CheckTables with the map of CheckDataTree. Each entry has to name a file of
// data/, and where it names a program, Windows has to be able to load that too.
void CheckDataReferences(Medium& m)
{
    static const char* entries[] = {"szProgramExecutable", "szHelpFile", "szIcon"};
    std::set<std::string> programsChecked;   // a program named twice (game and icon) is blamed once
    for (const char* entry : entries) {
        std::string value = ValueOf(m.values, entry);
        std::vector<std::string> parts;
        if (!TablePath(m, entry, value, "of data/", &parts)) continue;
        int line = LineOf(m.values, entry);
        // The whole value can serve as the key, since TablePath has refused slashes, drives and
        // leading backslashes: maps\TOWN.dat finds MAPS\TOWN.DAT.
        auto found = m.dataByFoldedPath.find(FoldCase(m.options.page, value));
        std::string shown = Quoted(m.options.page, value);
        if (found == m.dataByFoldedPath.end()) {
            std::string asPath = Shown(m.options.page, value);
            for (char& c : asPath)
                if (c == '\\') c = '/';
            AddProblem(m.problems, m.tableName, line,
                       std::string(entry) + " is " + shown + ", which is not in data/; add data/" + asPath +
                           " or change " + entry);
        } else if (found->second.entry->folder) {
            AddProblem(m.problems, m.tableName, line,
                       std::string(entry) + " is " + shown + ", a folder of data/; name a file");
        } else if ((!strcmp(entry, "szProgramExecutable") || EndsWithProgramExtension(m.options.page, value)) &&
                   programsChecked.insert(found->first).second) {
            // The game's program is started by its shortcut, an icon is taken from a program:
            // both must be programs Windows can load.
            std::string path = In(In(m.names.medium, "data"), found->second.entry->path);
            std::string fault = Win32ProgramFault(path);
            if (!fault.empty())
                AddProblem(m.problems, ReportedName(m.names, "data/" + found->second.entry->path),
                           fault + "; " + entry + " in " + m.tableName + ":" + std::to_string(line) +
                               " names it as a program: put the game's Windows program there");
        }
    }
}

// A name of the installation taken from the table: one name of a file or folder.
bool CheckInstallName(Medium& m, const char* entry, const std::string& suffix, const char* what)
{
    std::string value = ValueOf(m.values, entry);
    // The suffix is joined before the test, so the name is judged as the file that will be made,
    // such as Play.lnk. Emptiness is tested on the value alone, because with .lnk added it would
    // no longer show.
    std::string fault = value.empty() ? "is empty" : NameFault(m.options.page, value + suffix);
    if (fault.empty()) return true;
    std::string lineEnd = FinalLineEndProblem(m.values, entry, m.options.page);
    AddProblem(m.problems, m.tableName, LineOf(m.values, entry),
               !lineEnd.empty() ? lineEnd
                                : std::string(entry) + " is " + Quoted(m.options.page, value) + ": the name " + fault +
                                      "; change it (it names " + what + ")");
    return false;
}

// Judges the names first and collects full paths for CheckPathLengths. A name with a fault yields
// no path, since a length worked out from a name that has to change would mislead.
void CheckInstallNames(Medium& m, std::vector<InstalledPath>* paths)
{
    const CodePage& page = m.options.page;
    bool company = CheckInstallName(m, "szCompanyName", "", "a folder of the default destination");
    bool app = CheckInstallName(m, "szAppName", "", "the game's folder and its install log");
    bool menu = true;
    std::string folder = ValueOf(m.values, "szProgramFolder");
    for (const std::string& part : SplitPath(page, folder)) {
        std::string fault = NameFault(page, part);
        if (fault.empty()) continue;
        AddProblem(m.problems, m.tableName, LineOf(m.values, "szProgramFolder"),
                   "szProgramFolder is " + Quoted(page, folder) + ": the name " + Quoted(page, part) + " " + fault +
                       "; change it (it names the Start-menu folder of the game)");
        menu = false;
        break;
    }
    struct MenuEntry {
        const char* entry;
        const char* suffix;
        bool optional;   // an empty name leaves the entry out
    };
    static const MenuEntry entries[] = {
        {"szPlay", ".lnk", false}, {"szTechnicalHelp", ".lnk", false}, {"szUninstall", ".lnk", false},
        {"szVexoWebsite", ".url", true}, {"szDovrakWebsite", ".url", true},
    };
    for (const MenuEntry& e : entries) {
        std::string name = ValueOf(m.values, e.entry);
        if (e.optional && name.empty()) continue;
        if (!CheckInstallName(m, e.entry, e.suffix, "an entry of the Start menu")) continue;
        if (!menu) continue;
        // Setup may put up to three bytes before a name so that the menu keeps its order.
        std::string ansi = std::string(ASSUMED_PROGRAMS_MENU) + "\\" + folder + "\\" + "   " + name + e.suffix;
        // ASSUMED_PROGRAMS_MENU has 60 bytes. With two backslashes, three bytes for the order and
        // a suffix of four, 69 are taken, so szProgramFolder and the entry's name may have 190
        // bytes together within the limit of 259.
        paths->push_back({ansi, Shown(page, ansi), m.tableName, LineOf(m.values, e.entry),
                          std::string(e.entry) + " or szProgramFolder (a Start-menu entry may get 3 bytes more for its order)"});
    }
    // Both names are part of the destination, so without a usable pair none of the paths below can
    // be built. The Start-menu paths collected so far are still measured.
    if (!company || !app) return;

    std::string dest = std::string(ASSUMED_PROGRAM_FILES) + "\\" + ValueOf(m.values, "szCompanyName") + "\\" +
                       ValueOf(m.values, "szAppName");
    std::string names = "szCompanyName or szAppName";
    std::string uninstall = dest + "\\uninstall";
    // The log carries szAppName a second time, so a long name counts twice there: with 10 bytes
    // for the company and 100 for the game its path has 33 + 10 + 200 = 243.
    for (const std::string& p : {uninstall, uninstall + "\\" + ValueOf(m.values, "szAppName") + ".log",
                                 uninstall + "\\Uninstall.exe", uninstall + "\\strings.dat"})
        paths->push_back({p, Shown(page, p), m.tableName, LineOf(m.values, "szAppName"), names});
    // C:\Program Files and three backslashes take 19 bytes. With names of 10 and 20 bytes, 210
    // remain for a path below data/. Refused entries are not in the map and add nothing.
    for (const auto& item : m.dataByFoldedPath) {
        std::string full = dest + "\\" + item.second.ansi;
        paths->push_back({full, Shown(page, full), ReportedName(m.names, "data/" + item.second.entry->path), 0,
                          "its path below data/, or szCompanyName or szAppName"});
    }
}

// Both files are optional, so a missing one is no problem; one that is there has to be usable.
void CheckExtras(Medium& m)
{
    std::string registration = FindEntry(m.names.medium, "register.exe");
    std::string fault = registration.empty() ? std::string() : Win32ProgramFault(In(m.names.medium, registration));
    if (!fault.empty())
        AddProblem(m.problems, ReportedName(m.names, "register.exe"),
                   fault + "; setup starts it as the game's registration program: put the real one there or remove it");
    std::string contest = FindEntry(m.names.medium, "contest.url");
    if (contest.empty()) return;
    std::string text;
    ReadFileBytes(In(m.names.medium, contest).c_str(), text);
    std::string folded = text;
    // Folds plain ASCII letters by hand, which is enough for the two words looked for and does not
    // depend on locale or code page.
    for (char& c : folded)
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    // The newline in front asks for URL= at the start of a line, so BASEURL= alone does not pass.
    if (folded.find("[INTERNETSHORTCUT]") == std::string::npos || folded.find("\nURL=") == std::string::npos)
        AddProblem(m.problems, ReportedName(m.names, "contest.url"),
                   "is not an Internet shortcut (a section [InternetShortcut] with a line URL=...); setup opens it for the contest rules");
}

// Names on a CD image: Windows reads the Joliet names, of at most 64 characters in paths of
// at most 120, without ';'.
void CheckCdNames(Medium& m)
{
    std::vector<TreeEntry> all;
    std::string error;
    if (!ReadTree(m.names.medium, &all, &error)) return;
    std::string refused;   // a folder refused already: what lies in it is not blamed again
    for (const TreeEntry& entry : all) {
        if (!refused.empty() && entry.path.compare(0, refused.size(), refused) == 0) continue;
        // Comparing this count after the tests shows whether the entry was refused. A refused
        // folder is remembered with a slash at its end, which keeps maps2 from matching maps.
        size_t before = m.problems.lines.size();
        size_t slash = entry.path.rfind('/');
        std::string name = slash == std::string::npos ? entry.path : entry.path.substr(slash + 1);
        size_t nameUnits, pathUnits;
        if (!Utf16Length(name, &nameUnits) || !Utf16Length(entry.path, &pathUnits)) continue;   // refused above
        std::string reported = ReportedName(m.names, entry.path);
        // The tests are chained, so an entry gets one problem at most. A folder name of 64 and a
        // file name of 56 both fit, but with the slash they make 121 and fail on the path.
        if (nameUnits > JOLIET_LONGEST_NAME)
            AddProblem(m.problems, reported,
                       "its name has " + std::to_string(nameUnits) +
                           " characters, more than the 64 a CD image's Joliet names hold; shorten it");
        else if (pathUnits > JOLIET_LONGEST_PATH)
            AddProblem(m.problems, reported,
                       "its path on the CD has " + std::to_string(pathUnits) +
                           " characters, more than the 120 a CD image's Joliet paths hold; shorten its folders' names or move it up");
        else if (name.find(';') != std::string::npos)
            AddProblem(m.problems, reported, "its name holds ';', which a CD image's Joliet names cannot hold; rename it");
        if (m.problems.lines.size() != before && entry.folder) refused = entry.path + "/";
    }
}

}  // namespace

void CheckMedium(const FileNames& names, const CheckOptions& options, Problems& problems)
{
    Medium m(names, options, problems);
    CheckPrograms(m);
    CheckTables(m);
    CheckDataTree(m);
    // Without the table there are no names to look up, and without data/ each reference would be
    // reported as missing.
    if (m.haveTable) {
        CheckPictures(m);
        if (m.haveData) CheckDataReferences(m);
        std::vector<InstalledPath> paths;
        CheckInstallNames(m, &paths);
        CheckPathLengths(paths, problems);
    }
    CheckExtras(m);
    // A folder medium is burnt to a CD sooner or later: the CD's rules hold for it too.
    CheckCdNames(m);
}

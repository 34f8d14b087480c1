/*
 * Puts a medium together in a scratch folder beside its target and swaps it in only once the
 * checks pass. BuildMedium refuses unusable folders first, then Assemble copies and packs what it
 * finds, CheckMedium judges the result, and MakeImage writes a CD image from the same scratch
 * folder if one is wanted. Assemble passes over missing files in silence, since the check reports
 * the ones a medium needs. Stops decides whether the shared Problems list ends the run and has to
 * be asked again after a step that can add to it.
 */
#include "medium_build.h"

#include <signal.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <set>
#include <vector>
#include "cd_image.h"
#include "data_tree.h"
#include "name_rules.h"
#include "player_files.h"
#include "scramble_table.h"
#include "string_file.h"
#include "table_bytes.h"
#include "table_checks.h"

namespace fs = std::filesystem;

namespace {

std::string In(const std::string& folder, const std::string& name)
{
    return (fs::path(folder) / name).string();
}

// Overwrites what is there. A failure becomes a problem under the reported source path, so
// assembling goes on and one run can show several problems.
void CopyInto(const std::string& from, const std::string& to, const std::string& reported, Problems& problems)
{
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec) AddProblem(problems, reported, "cannot be copied (" + ec.message() + ")");
}

// Scrambles a copy in memory, so the source table stays as it is. Assemble reads strings.dat back
// through ScrambleTable(), which has to undo what is done here.
void PackTable(const std::string& from, const std::string& to, const std::string& reported, Problems& problems)
{
    std::string bytes;
    if (!ReadFileBytes(from.c_str(), bytes)) {
        AddProblem(problems, reported, "cannot be read");
        return;
    }
    ScrambleBytes(reinterpret_cast<unsigned char*>(&bytes[0]), (unsigned)bytes.size(), g_scrambleTable);
    if (!WriteFileBytes(to.c_str(), bytes)) AddProblem(problems, reported, "cannot be written to the medium");
}

// Copies the picture a table entry names from the game folder, when the name is one the
// check can follow; whatever is wrong with it is reported by the check of the medium.
void CopyPicture(const BuildRequest& request, const std::string& temp, const std::string& value, Problems& problems)
{
    const CodePage& page = request.options.page;
    std::vector<std::string> parts = SplitPath(page, value);
    std::string from = request.game, to = temp;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string utf8;
        // A name that cannot be followed ends the copy without a word: CheckNamedPicture takes the
        // same entry apart later and reports it.
        if (parts[i].empty() || !NameFault(page, parts[i]).empty() || !ToUtf8(page, parts[i], &utf8)) return;
        std::string found = FindEntry(from, utf8);
        if (found.empty()) return;
        from = In(from, found);
        // The copy keeps the spelling found in the game folder. For art\title.bmp the first round
        // makes art in the medium and the second only extends both paths to the file.
        to = In(to, found);
        std::error_code ec;
        if (i + 1 < parts.size()) fs::create_directories(to, ec);
    }
    // A file already in the medium stays: both entries may name one picture, and a name such as
    // setup.exe must not replace the program copied before.
    if (fs::is_regular_file(from) && !fs::exists(to)) CopyInto(from, to, from, problems);
}

// Takes uninst_ and one letter in either case, so Uninst_F.txt gives f and becomes uninst_f.dat.
// The 12 characters are 7 for the start, 1 letter and 4 for .txt; the size is tested first because
// the rest looks at fixed places.
bool IsTableSource(const std::string& name, char* letter)
{
    if (name.size() != 12 || name.compare(8, 4, ".txt") != 0) return false;
    std::string start = name.substr(0, 7);
    for (char& c : start) c = (char)tolower((unsigned char)c);
    char l = (char)tolower((unsigned char)name[7]);
    if (start != "uninst_" || l < 'a' || l > 'z') return false;
    *letter = l;
    return true;
}

// The order matters for the pictures: their names are read from the packed strings.dat, so that
// has to be in the scratch folder first.
void Assemble(const BuildRequest& request, const std::string& temp, Problems& problems)
{
    for (const char* program : {"setup.exe", "GETINFO.dll", "dxver.dll"}) {
        std::string found = FindEntry(request.programs, program);
        if (!found.empty()) CopyInto(In(request.programs, found), In(temp, program), In(request.programs, found), problems);
    }
    std::string strings = FindEntry(request.game, "strings.txt");
    if (!strings.empty()) PackTable(In(request.game, strings), In(temp, "strings.dat"), In(request.game, strings), problems);
    std::error_code ec;
    for (fs::directory_iterator it(request.game, ec), end; !ec && it != end; it.increment(ec)) {
        char letter;
        std::string name = it->path().filename().string();
        if (IsTableSource(name, &letter))
            PackTable(it->path().string(), In(temp, std::string("uninst_") + letter + ".dat"), it->path().string(), problems);
    }
    if (!strings.empty()) {
        CStringFile reader(In(temp, "strings.dat").c_str(), 0, ScrambleTable());
        for (const char* entry : {"szBMP", "szEregBMP"}) {
            // MapString hands out memory that is freed here; value starts null so that free is
            // harmless when the table could not be read.
            char* value = nullptr;
            if (!reader.GetError() && reader.MapString(entry, &value)) CopyPicture(request, temp, value, problems);
            free(value);
        }
    }
    std::string data = FindEntry(request.game, "data");
    if (!data.empty() && fs::is_directory(In(request.game, data))) {
        std::string error;
        std::vector<std::string> skipped, leftOff;
        // A null filter keeps everything. Entries that end up in skipped become problems and stop
        // the build, those in leftOff only make a note.
        if (!CopyTree(In(request.game, data), In(temp, "data"), request.includeAll ? nullptr : IsMakersOwn, &skipped,
                      &leftOff, &error))
            AddProblem(problems, In(request.game, data), error);
        for (const std::string& path : skipped)
            AddProblem(problems, In(In(request.game, data), path),
                       SPECIAL_ENTRY_PROBLEM);
        std::string list;
        for (const std::string& path : leftOff) list += (list.empty() ? "" : ", ") + ("data/" + path);
        if (!leftOff.empty())
            AddNote(problems, "left off the medium, since a player should not get them (--include-all keeps them): " + list);
    }
    for (const char* extra : {"register.exe", "contest.url"}) {
        std::string found = FindEntry(request.game, extra);
        if (!found.empty() && fs::is_regular_file(In(request.game, found)))
            CopyInto(In(request.game, found), In(temp, extra), In(request.game, found), problems);
    }
}

// "medium: made ...": what the medium holds.
std::string Summary(const std::string& medium)
{
    // Entries below data/ are only counted, and of the rest just the first level is listed. The
    // folder data has no slash in its own path, so it appears in that list.
    std::vector<TreeEntry> entries;
    std::string error;
    ReadTree(medium, &entries, &error);
    std::string top;
    unsigned files = 0, folders = 0;
    unsigned long long bytes = 0;
    for (const TreeEntry& e : entries) {
        bool inData = e.path.compare(0, 5, "data/") == 0;
        if (!inData && e.path.find('/') == std::string::npos)
            top += (top.empty() ? "" : ", ") + e.path + (e.folder ? "/" : "");
        if (inData) {
            if (e.folder) ++folders;
            else ++files;
            bytes += e.size;
        }
    }
    return top + "; data/ holds " + std::to_string(files) + " files in " + std::to_string(folders) + " folders, " +
           std::to_string(bytes) + " bytes";
}

// Prints what the check found; the exit code when it stops the medium, else 0.
int Report(const Problems& problems, const CheckOptions& options, const char* outcome)
{
    // Notes go to standard output, which is flushed before the closing line on standard error so
    // that the two keep their order on a terminal.
    for (const std::string& line : problems.lines) fprintf(stderr, "%s\n", line.c_str());
    for (const std::string& line : problems.warnings) fprintf(stderr, "%s\n", line.c_str());
    for (const std::string& line : problems.notes) printf("%s\n", line.c_str());
    fflush(stdout);
    // With strict, warnings count as well: no problems and two warnings then give "0 problems, 2
    // warnings" and exit code 1, without it 0.
    size_t count = problems.lines.size() + (options.strict ? problems.warnings.size() : 0);
    if (count == 0) {
        if (!problems.warnings.empty())
            fprintf(stderr, "medium: %zu warning%s (what a player would see amiss; --strict refuses the medium for them)\n",
                    problems.warnings.size(), problems.warnings.size() == 1 ? "" : "s");
        return 0;
    }
    std::string what = std::to_string(problems.lines.size()) + " problem" + (problems.lines.size() == 1 ? "" : "s");
    if (!problems.warnings.empty())
        what += ", " + std::to_string(problems.warnings.size()) + " warning" + (problems.warnings.size() == 1 ? "" : "s");
    fprintf(stderr, "medium: %s, %s\n", what.c_str(), outcome);
    return 1;
}

// Has to agree with the count in Report, or a stopped medium would return exit code 0.
bool Stops(const Problems& problems, const CheckOptions& options)
{
    return !problems.lines.empty() || (options.strict && !problems.warnings.empty());
}

// For the target /out/cd and process 123 the building folder is /out/.cd.building-123. Sharing the
// target's parent lets the last step be a plain rename, and the process number keeps two running
// builds apart.
std::string Scratch(const fs::path& target, const char* kind)
{
    return (target.parent_path() / ("." + target.filename().string() + "." + kind + "-" + std::to_string(getpid()))).string();
}

// Leftovers of runs that ended without cleaning up (killed midway) go first.
void RemoveStaleScratch(const fs::path& target)
{
    std::error_code ec;
    std::string prefix = "." + target.filename().string() + ".";
    fs::path parent = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        size_t dash = name.rfind('-');
        if (dash == std::string::npos) continue;
        std::string kind = name.substr(prefix.size(), dash - prefix.size());
        if (kind != "building" && kind != "old") continue;
        pid_t pid = (pid_t)atol(name.c_str() + dash + 1);
        // Signal 0 sends nothing and only asks whether the process exists; EPERM means it does but
        // belongs to another user. Its scratch may be in use and stays.
        if (pid > 0 && (kill(pid, 0) == 0 || errno == EPERM)) continue;
        std::error_code ignored;
        fs::remove_all(it->path(), ignored);
    }
}

// Compares whole components, so /out/cd2 is not inside /out/cd, while a folder is inside itself.
// Both paths should come from Absolute, since only the text of the components is compared.
bool Inside(const fs::path& inner, const fs::path& outer)
{
    auto o = outer.begin(), i = inner.begin();
    for (; o != outer.end(); ++o, ++i)
        if (i == inner.end() || *o != *i) return false;
    return true;
}

// Resolves links in the part of the path that exists, so that Inside can compare a target that is
// still to be made.
fs::path Absolute(const std::string& path)
{
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(path), ec);
    return ec ? fs::absolute(path).lexically_normal() : p;
}

// A folder that may be replaced by a new medium: none, an empty one, or a medium.
bool Replaceable(const std::string& medium)
{
    std::error_code ec;
    if (!fs::exists(medium, ec)) return true;
    if (!fs::is_directory(medium, ec)) return false;
    if (fs::is_empty(medium, ec)) return true;
    return !FindEntry(medium, "setup.exe").empty() || !FindEntry(medium, "strings.dat").empty();
}

// A medium made by hand may hold what the build leaves off: one warning says so.
void CheckMakersOwn(const std::string& medium, Problems& problems)
{
    std::vector<TreeEntry> entries;
    std::string error, list;
    if (!ReadTree(In(medium, "data"), &entries, &error)) return;
    std::string leftFolder;
    for (const TreeEntry& e : entries) {
        // The slash at the end keeps .github from counting as part of .git. One remembered folder
        // is enough as long as ReadTree lists its contents before the next folder of this kind.
        if (!leftFolder.empty() && e.path.compare(0, leftFolder.size(), leftFolder) == 0) continue;
        std::string name = e.path.substr(e.path.rfind('/') == std::string::npos ? 0 : e.path.rfind('/') + 1);
        if (!IsMakersOwn(name, e.folder)) continue;
        list += (list.empty() ? "" : ", ") + ("data/" + e.path + (e.folder ? "/" : ""));
        if (e.folder) leftFolder = e.path + "/";
    }
    if (!list.empty())
        AddWarning(problems, In(medium, "data"), 0,
                   "holds files a player should not get: " + list + "; remove them (medium build leaves them off)");
}

int UsageProblem(const std::string& text)
{
    fprintf(stderr, "medium: %s\n", text.c_str());
    return 2;
}

// The CD image of the checked medium, written beside its target: the Joliet tree read back
// must hold every file of the medium under its own name.
bool MakeImage(const BuildRequest& request, const std::string& temp, const FileNames& names, std::string* scratchImage,
               Problems& problems)
{
    *scratchImage = Scratch(Absolute(request.image), "building");
    // The scratch name is set before anything can fail, so the caller can remove a half-written
    // image.
    std::error_code ec;
    fs::remove(*scratchImage, ec);
    std::string error;
    SetupValues values;
    Problems ignored;
    // Reads the table again just for szAppName, which names the volume when the request does not.
    // CheckMedium has reported its problems already, so they are dropped here.
    CheckSetupTable(In(temp, "strings.dat"), "", request.options.page, &values, ignored);
    std::string gameName;
    ToUtf8(request.options.page, ValueOf(values, "szAppName"), &gameName);
    std::string volume = request.volume.empty() ? VolumeName(gameName) : request.volume;
    if (!WriteCdImage(temp, *scratchImage, volume, &error)) {
        AddProblem(problems, request.image, error);
        return false;
    }
    std::vector<std::string> listed;
    if (!ListCdImage(*scratchImage, &listed, &error)) {
        AddProblem(problems, request.image, error);
        return false;
    }
    std::set<std::string> onCd(listed.begin(), listed.end());
    std::vector<TreeEntry> entries;
    ReadTree(temp, &entries, &error);
    // The set matches exact paths, so a name that the image shortened or changed in letter case is
    // reported too.
    for (const TreeEntry& e : entries)
        if (!onCd.count(e.path))
            AddProblem(problems, ReportedName(names, e.path),
                       "the CD image's Joliet tree lacks it under this name; rename it to plain letters, digits and blanks");
    return problems.lines.empty();
}

}  // namespace

int BuildMedium(const BuildRequest& request)
{
    std::error_code ec;
    for (const std::string* folder : {&request.game, &request.programs})
        if (!fs::is_directory(*folder, ec)) return UsageProblem(*folder + ": not a folder");
    fs::path medium = Absolute(request.medium), game = Absolute(request.game), programs = Absolute(request.programs);
    // A medium that held the game or the programs would take them along when it is replaced, and
    // one inside the game folder would mix output with source. A medium below the programs folder
    // is allowed.
    if (Inside(medium, game) || Inside(game, medium) || Inside(programs, medium))
        return UsageProblem(request.medium + ": the medium folder must lie outside the game folder and not hold it or the programs");
    if (!request.image.empty() && (Inside(Absolute(request.image), medium) || Inside(Absolute(request.image), game)))
        return UsageProblem(request.image + ": the CD image must lie outside the medium and the game folders");
    if (!Replaceable(request.medium))
        return UsageProblem(request.medium + ": exists and is not a medium; remove it yourself or choose another folder");

    RemoveStaleScratch(medium);
    if (!request.image.empty()) RemoveStaleScratch(Absolute(request.image));
    std::string temp = Scratch(medium, "building");
    // create_directories returns false for a folder that is already there, so a leftover with this
    // process number has to go first.
    fs::remove_all(temp, ec);
    if (!fs::create_directories(temp, ec)) return UsageProblem(temp + ": cannot be made (" + ec.message() + ")");

    Problems problems;
    FileNames names{temp, request.game, request.programs};
    Assemble(request, temp, problems);
    CheckMedium(names, request.options, problems);
    std::string scratchImage;
    if (!Stops(problems, request.options) && !request.image.empty()) MakeImage(request, temp, names, &scratchImage, problems);
    // Asked a second time because MakeImage can add problems.
    if (Stops(problems, request.options)) {
        fs::remove_all(temp, ec);
        if (!scratchImage.empty()) fs::remove(scratchImage, ec);
        return Report(problems, request.options, "no medium made");
    }

    // The old medium is moved aside, not deleted, so that it can return if the second rename
    // fails.
    std::string old = Scratch(medium, "old");
    bool hadOld = fs::exists(medium, ec);
    if (hadOld) fs::rename(medium, old, ec);
    if (!ec) fs::rename(temp, medium, ec);
    if (ec) {
        std::error_code ignored;
        if (hadOld && !fs::exists(medium, ignored)) fs::rename(old, medium, ignored);
        fs::remove_all(temp, ignored);
        if (!scratchImage.empty()) fs::remove(scratchImage, ignored);
        return UsageProblem(request.medium + ": cannot be put in place (" + ec.message() + ")");
    }
    if (hadOld) fs::remove_all(old, ec);
    Report(problems, request.options, "");
    printf("medium: made %s: %s\n", request.medium.c_str(), Summary(request.medium).c_str());
    if (!scratchImage.empty()) {
        // The medium is in place by now, so a failure here leaves it there although the exit code
        // is 2.
        fs::rename(scratchImage, request.image, ec);
        if (ec) {
            fs::remove(scratchImage, ec);
            return UsageProblem(request.image + ": cannot be put in place");
        }
        printf("medium: CD image %s, %ju bytes\n", request.image.c_str(), (uintmax_t)fs::file_size(request.image, ec));
    }
    return 0;
}

int CheckExistingMedium(const std::string& medium, const CheckOptions& options)
{
    std::error_code ec;
    if (!fs::is_directory(medium, ec)) return UsageProblem(medium + ": not a folder");
    Problems problems;
    CheckMedium(FileNames{medium, "", ""}, options, problems);
    // Asked only for an existing medium: in a build CopyTree has filtered data/, or --include-all
    // has asked for these files.
    CheckMakersOwn(medium, problems);
    if (Stops(problems, options)) return Report(problems, options, "setup would not install this medium as it should");
    Report(problems, options, "");
    printf("medium: %s is complete: %s\n", medium.c_str(), Summary(medium).c_str());
    return 0;
}

/*
 * Lists, searches and copies folder trees through the filesystem library. Walk goes down
 * recursively and builds one flat list in which a folder is directly followed by all it holds,
 * with names sorted at each level. CopyTree works from that list and depends on its order, both to
 * create folders before their files and to skip the contents of a folder left off. Errors come
 * back as a message in the caller's string instead of as exceptions from the filesystem calls that
 * take an error code.
 */
#include "data_tree.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

const char SPECIAL_ENTRY_PROBLEM[] = "is neither a file nor a folder (a broken link?); make it a file or remove it";

namespace {

enum { DEEPEST = 64 };

// Changes only ASCII letters. The bytes of other UTF-8 characters stay as they are, so "é" and "É"
// remain different.
std::string FoldAscii(std::string name)
{
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    return name;
}

// The names in a folder, sorted; false when it cannot be read.
bool NamesIn(const fs::path& folder, std::vector<std::string>* names, std::string* error)
{
    std::error_code ec;
    names->clear();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names->push_back(it->path().filename().string());
    if (ec) {
        *error = folder.string() + ": cannot be read (" + ec.message() + ")";
        return false;
    }
    // The order in which a directory is iterated is unspecified; sorting gives the same list on
    // every host.
    std::sort(names->begin(), names->end());
    return true;
}

bool Walk(const fs::path& root, const std::string& relative, int depth, std::vector<TreeEntry>* entries,
          std::string* error)
{
    // The root has depth 0, so folders nested 64 deep are still read and the next level is
    // refused. This is what ends the recursion when a folder link leads back up, since links are
    // followed.
    if (depth > DEEPEST) {
        *error = (root / relative).string() + ": more than 64 folders deep (a folder link that leads back up?)";
        return false;
    }
    std::vector<std::string> names;
    if (!NamesIn(relative.empty() ? root : root / relative, &names, error)) return false;
    for (const std::string& name : names) {
        TreeEntry entry;
        entry.path = relative.empty() ? name : relative + "/" + name;
        std::error_code ec;
        // Looks at the target of a link, so a link to a folder is walked like a folder. A broken
        // link has no target, is neither kind, and becomes special.
        fs::file_status status = fs::status(root / entry.path, ec);
        entry.folder = fs::is_directory(status);
        entry.special = !entry.folder && !fs::is_regular_file(status);
        if (!entry.folder && !entry.special) entry.size = fs::file_size(root / entry.path, ec);
        // Added before going down, which puts each folder ahead of its contents.
        entries->push_back(entry);
        if (entry.folder && !Walk(root, entry.path, depth + 1, entries, error)) return false;
    }
    return true;
}

}  // namespace

bool ReadTree(const std::string& root, std::vector<TreeEntry>* entries, std::string* error)
{
    entries->clear();
    return Walk(fs::path(root), std::string(), 0, entries, error);
}

std::string FindEntry(const std::string& folder, const std::string& name)
{
    std::vector<std::string> names;
    std::string error;
    // An unreadable folder gives the same empty result as a name that is not there.
    if (!NamesIn(folder, &names, &error)) return std::string();
    if (std::find(names.begin(), names.end(), name) != names.end()) return name;
    std::string wanted = FoldAscii(name);
    // When several names differ only in case, the first in byte order wins: "README" before
    // "Readme".
    for (const std::string& n : names)
        if (FoldAscii(n) == wanted) return n;
    return std::string();
}

bool CopyTree(const std::string& from, const std::string& to, bool (*leaveOut)(const std::string& name, bool folder),
              std::vector<std::string>* skipped, std::vector<std::string>* leftOff, std::string* error)
{
    std::vector<TreeEntry> entries;
    // The list is complete before anything is written, so files created by the copy cannot turn up
    // in it.
    if (!ReadTree(from, &entries, error)) return false;
    std::error_code ec;
    fs::create_directories(to, ec);
    std::string leftFolder;   // a folder left off: what lies in it goes with it
    for (const TreeEntry& entry : entries) {
        // The stored name ends in '/', so leaving off "data" skips "data/a.map" but not
        // "database". One variable is enough, because the contents of a folder follow it without a
        // gap.
        if (!leftFolder.empty() && entry.path.compare(0, leftFolder.size(), leftFolder) == 0) continue;
        std::string name = entry.path.substr(entry.path.rfind('/') == std::string::npos ? 0 : entry.path.rfind('/') + 1);
        // Asked before the special test, so an unwanted broken link is listed in leftOff and not
        // in skipped.
        if (leaveOut && leaveOut(name, entry.folder)) {
            leftOff->push_back(entry.path + (entry.folder ? "/" : ""));
            if (entry.folder) leftFolder = entry.path + "/";
            continue;
        }
        if (entry.special) {
            skipped->push_back(entry.path);
            continue;
        }
        fs::path target = fs::path(to) / entry.path;
        if (entry.folder) fs::create_directory(target, ec);
        else fs::copy_file(fs::path(from) / entry.path, target, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            *error = target.string() + ": cannot be written (" + ec.message() + ")";
            return false;
        }
    }
    return true;
}

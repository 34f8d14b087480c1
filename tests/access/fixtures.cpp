/*
 * Builds small folder trees from text entries and reads them back as one line of text, so that a
 * test can compare a folder before and after. Build takes the entries in list order, and
 * CreateDirectoryA makes one level at a time, so a parent folder goes before its subfolders.
 * Snapshot writes files in the same name:size:r form. The other functions ask Windows about
 * attributes, short names and work left for the next restart.
 */
#include "fixtures.h"

#include <windows.h>
#include <algorithm>
#include <stdlib.h>
#include "test_util.h"

namespace fixture {

unsigned Build(const std::string& folder, const Tree& tree)
{
    unsigned total = 0;
    for (const std::string& entry : tree) {
        if (!entry.empty() && entry.back() == '\\') {
            CreateDirectoryA((folder + "\\" + entry.substr(0, entry.size() - 1)).c_str(), nullptr);
            continue;
        }
        size_t colon = entry.find(':');
        std::string name = entry.substr(0, colon);
        unsigned size = (unsigned)atoi(entry.c_str() + colon + 1);
        std::string path = folder + "\\" + name;
        testutil::WriteFile(path, std::string(size, 'x'));
        // The content is written first, because a file that is already read-only refuses writing.
        if (entry.size() > 2 && entry.compare(entry.size() - 2, 2, ":r") == 0)
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
        total += size;
    }
    return total;
}

std::string Snapshot(const std::string& folder)
{
    std::vector<std::string> entries;
    testutil::WalkTree(folder, [&](const std::string& relative, const std::string&, const WIN32_FIND_DATAA& found) {
        if (testutil::IsFolderEntry(found)) {
            entries.push_back(relative + "\\");
            return;
        }
        bool readOnly = (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
        entries.push_back(relative + ":" + std::to_string(found.nFileSizeLow) + (readOnly ? ":r" : ""));
    });
    // Sorting makes the text independent of the order in which the walk reports entries.
    std::sort(entries.begin(), entries.end());
    std::string text = testutil::Exists(folder) ? "exists" : "missing";
    for (const std::string& e : entries) text += " " + e;
    return text;
}

bool IsReadOnly(const std::string& path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY);
}

std::string WininitText()
{
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, sizeof windows);
    return testutil::ReadFile(std::string(windows) + "\\wininit.ini");
}

std::string ShortPath(const std::string& path)
{
    char out[MAX_PATH];
    DWORD n = GetShortPathNameA(path.c_str(), out, sizeof out);
    // For a buffer that is too small the call returns the size needed, so a large n is a failure
    // just like 0.
    return n && n < sizeof out ? std::string(out) : std::string();
}

bool DeletionPending(const std::string& path)
{
    std::vector<std::string> moves = testutil::PendingMoves();
    // The list holds pairs of source and destination; an empty destination means deletion.
    for (size_t i = 0; i + 1 < moves.size(); i += 2)
        if (moves[i] == "\\??\\" + path && moves[i + 1].empty()) return true;
    return false;
}

}  // namespace fixture

// The files and folders of a medium folder as the host sees them (UTF-8 names).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TreeEntry {
    std::string path;     // relative, components joined by '/'
    bool folder = false;
    bool special = false; // neither a file nor a folder (a device, a pipe, a broken link)
    uint64_t size = 0;
};

// What to say of an entry that is neither a file nor a folder.
extern const char SPECIAL_ENTRY_PROBLEM[];

// Every entry below root, each folder before its contents, names in byte order. Links are
// followed. False (with *error set) when a folder cannot be read or the tree is deeper than
// any medium can be (a folder link that leads back up).
bool ReadTree(const std::string& root, std::vector<TreeEntry>* entries, std::string* error);

// The name of the entry of folder whose name equals name ignoring ASCII letter case (the
// exact one first), or empty when there is none.
std::string FindEntry(const std::string& folder, const std::string& name);

// Copies a whole folder tree, following links; entries that are neither files nor folders
// are left out and listed in *skipped, and so are those leaveOut holds true for (a folder
// with what it holds), listed in *leftOff. False with *error set on the first failure.
bool CopyTree(const std::string& from, const std::string& to, bool (*leaveOut)(const std::string& name, bool folder),
              std::vector<std::string>* skipped, std::vector<std::string>* leftOff, std::string* error);

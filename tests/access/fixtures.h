// Small trees for the access and removal tests.
#pragma once
#include <string>
#include <vector>

namespace fixture {

// One entry of a tree: "sub\\" is a folder, "name:size" a file of that many bytes,
// "name:size:r" a read-only file.
typedef std::vector<std::string> Tree;

// Creates the entries below the folder; returns the sum of the file sizes.
unsigned Build(const std::string& folder, const Tree& tree);
// Every entry below the folder with its size and read-only flag, sorted: equal snapshots
// mean nothing was removed, added, shortened or had its attributes changed.
std::string Snapshot(const std::string& folder);
bool IsReadOnly(const std::string& path);
// The text of the Windows 95/98 restart file, empty when there is none.
std::string WininitText();
std::string ShortPath(const std::string& path);
// Whether the NT pending-move list holds a deletion of the path.
bool DeletionPending(const std::string& path);

}  // namespace fixture

/*
 * Builds, walks, copies and removes directory trees with direct Win32 calls. The walk, the copy
 * and the removal share one pattern: search a folder, skip the dot entries, recurse into
 * subfolders and handle files in place. MakeTree first clears its root through PlainRemove, then
 * fills it with computed names, sizes and contents. Nothing is kept between calls except what is
 * on disk.
 */
#include "bench_tree.h"

#include <windows.h>
#include <stdio.h>

#include <vector>

namespace {

// Matches exactly "." and "..", so a name such as ".git" is still visited. Without this test the
// recursion would enter the same folder or its parent again.
bool IsDots(const char* name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// The next size of the fixed sequence, from min to max inclusive.
unsigned NextSize(unsigned& seed, unsigned minSize, unsigned maxSize)
{
    seed = seed * 1103515245u + 12345u;
    // The low eight bits are dropped because they repeat soonest in this kind of generator. For
    // 1024 to 8192 the remainder is 0 to 7168, so both ends can occur; maxSize must not be below
    // minSize.
    return minSize + (seed >> 8) % (maxSize - minSize + 1);
}

bool WriteBytes(const std::string& path, const std::vector<char>& bytes, unsigned size)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    for (unsigned done = 0; ok && done < size;) {
        // The buffer is written repeatedly until size is reached: with 1 MiB of bytes, a 2.5 MiB
        // file takes two full chunks and a half one. The buffer must not be empty, or done would
        // never advance.
        DWORD chunk = size - done < bytes.size() ? size - done : (DWORD)bytes.size();
        DWORD written = 0;
        ok = WriteFile(file, bytes.data(), chunk, &written, nullptr) && written == chunk;
        done += chunk;
    }
    CloseHandle(file);
    return ok;
}

}  // namespace

bool PathExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != 0xFFFFFFFF;
}

TreeTotals MakeTree(const std::string& root, const TreeShape& shape)
{
    PlainRemove(root);
    CreateDirectoryA(root.c_str(), nullptr);
    std::vector<char> pattern(1 << 20);
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = (char)('a' + (i * 7 + i / 251) % 26);

    TreeTotals totals;
    unsigned seed = 20261220u;
    // Rounded down, so a remainder spills into a further folder: 10 files in 3 folders give 3
    // each, and the last file goes to folder03, a fourth one. With folders set, files must be at
    // least as many, since perFolder is a divisor below.
    unsigned perFolder = shape.folders ? shape.files / shape.folders : shape.files;
    for (unsigned n = 0; n < shape.files; ++n) {
        std::string folder = root;
        if (shape.folders) {
            char name[32];
            snprintf(name, sizeof name, "\\folder%02u", n / perFolder);
            folder += name;
            if (n % perFolder == 0) {
                CreateDirectoryA(folder.c_str(), nullptr);
                ++totals.folders;
            }
        }
        char name[32];
        snprintf(name, sizeof name, "\\file%04u.dat", n);
        unsigned size = shape.minSize == shape.maxSize ? shape.minSize : NextSize(seed, shape.minSize, shape.maxSize);
        // Only complete writes are counted, which lets a caller compare the total with the number
        // it asked for.
        if (WriteBytes(folder + name, pattern, size)) {
            ++totals.files;
            totals.bytes += size;
        }
    }
    return totals;
}

TreeTotals WalkTree(const std::string& folder, bool opening)
{
    TreeTotals totals;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*.*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return totals;
    do {
        if (IsDots(found.cFileName)) continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            TreeTotals below = WalkTree(folder + "\\" + found.cFileName, opening);
            totals.files += below.files;
            // The recursive call leaves out the folder it was given, so one is added for it here.
            totals.folders += below.folders + 1;
            totals.bytes += below.bytes;
        } else {
            ++totals.files;
            totals.bytes += found.nFileSizeLow;
            if (opening) {
                std::string path = folder + "\\" + found.cFileName;
                HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
                if (file != INVALID_HANDLE_VALUE) {
                    if (GetFileSize(file, nullptr) != found.nFileSizeLow) totals.bytes = 0;
                    CloseHandle(file);
                }
            }
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return totals;
}

bool PlainCopy(const std::string& source, const std::string& target)
{
    // A target that already exists is accepted, and the files are copied into it.
    if (!CreateDirectoryA(target.c_str(), nullptr) && !PathExists(target)) return false;
    bool ok = true;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((source + "\\*.*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return ok;
    do {
        if (IsDots(found.cFileName)) continue;
        std::string from = source + "\\" + found.cFileName;
        std::string to = target + "\\" + found.cFileName;
        // The copy stands to the left of ok, so it still runs after an earlier failure and the
        // rest of the tree is not skipped.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ok = PlainCopy(from, to) && ok;
        else ok = CopyFileA(from.c_str(), to.c_str(), FALSE) && ok;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return ok;
}

bool PlainRemove(const std::string& folder)
{
    // A folder that is already missing counts as removed, so MakeTree can call this before the
    // first tree exists.
    if (!PathExists(folder)) return true;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*.*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (IsDots(found.cFileName)) continue;
            std::string path = folder + "\\" + found.cFileName;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) PlainRemove(path);
            else DeleteFileA(path.c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    // This result covers the whole tree: the system refuses to remove a folder that is not empty,
    // so anything left further down makes each level above it fail too.
    return RemoveDirectoryA(folder.c_str()) != 0;
}

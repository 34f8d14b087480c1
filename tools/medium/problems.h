// The problems a check finds, and the warnings: one line each, naming the file to change (and
// the line of a string table) and what to change. A problem stops the medium; a warning is
// something a player would see amiss, printed the same way, and stops it only when asked to.
#pragma once
#include <string>
#include <vector>

struct Problems {
    std::vector<std::string> lines;      // problems
    std::vector<std::string> warnings;   // "file:line: warning: ..."
    std::vector<std::string> notes;      // what the tool did or found fine ("medium: ...")
};

// Adds "file: text".
void AddProblem(Problems& problems, const std::string& file, const std::string& text);
// Adds "file:line: text" (or "file: text" for line 0, a file without lines).
void AddProblem(Problems& problems, const std::string& file, int line, const std::string& text);
// Adds "file:line: warning: text" (line 0 as above).
void AddWarning(Problems& problems, const std::string& file, int line, const std::string& text);
// Adds "medium: text".
void AddNote(Problems& problems, const std::string& text);

// Where the files of a medium come from, so that a message names the file the packager
// edits: the readable table rather than the packed one, the game folder's picture rather
// than its copy. For a medium checked as it is, every file is reported where it lies.
struct FileNames {
    std::string medium;     // the medium folder
    std::string game;       // the game folder it is built from, or empty
    std::string programs;   // the folder of setup.exe and its libraries, or empty
};

// The name to report for a file of the medium given by its path inside the medium
// ("strings.dat", "data/maps/a.map").
std::string ReportedName(const FileNames& names, const std::string& inMedium);

struct CodePage;
// A text of a string table (in the code page's bytes) as a message shows it: in double
// quotes, in UTF-8, with line breaks and other control bytes escaped.
std::string Quoted(const CodePage& page, const std::string& text);

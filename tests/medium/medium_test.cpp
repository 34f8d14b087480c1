// The medium tool, run as a packager runs it: a good game folder makes a medium (and a CD
// image) that holds exactly what setup needs; every bad game folder is refused with its one
// line naming the file and what to change, exit code 1, and nothing made.
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>
#include "palette.h"
#include "picture_files.h"
#include "raster.h"

namespace fs = std::filesystem;

namespace {

// A missing variable ends the test case with the variable's name as the message. The check has to
// come before the return, because building a std::string from a null pointer is undefined. As it
// uses a doctest assertion, call it only while a test case is running, not from a global
// initializer.
std::string Env(const char* name)
{
    const char* value = getenv(name);
    REQUIRE_MESSAGE(value, name);
    return value;
}

// The environment is read once, on the first call, and the path is kept for the rest of the
// process. The folder is created again on each call, which does nothing when it already exists.
// The path is later put between single quotes in shell commands, so it must not hold a single
// quote itself.
std::string Work()
{
    static std::string work = Env("MEDIUM_WORK");
    fs::create_directories(work);
    return work;
}

// Binary mode keeps "\r\n" and NUL bytes as they are on disk, which the byte comparisons and the
// line counting rely on. A file that cannot be opened gives an empty string and no failure, so a
// test that cares whether a file exists has to ask for that separately.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Write(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// What one run of the tool left behind. The code is the exit status, or -1 when the process did
// not end by exiting; err is the full error text for exact comparisons, and errLines is the same
// text cut into lines without their line ends.
struct Run {
    int code;
    std::string out, err;
    std::vector<std::string> errLines;
};

// The arguments go to the shell as they stand, so callers must put single quotes round paths and
// names that hold blanks or special characters. Both output streams land in two fixed files of the
// work folder that the next run overwrites; hence two runs must not share a work folder at the
// same time.
Run Tool(const std::string& arguments)
{
    std::string command = "'" + Env("MEDIUM_TOOL") + "' " + arguments + " >'" + Work() + "/out' 2>'" + Work() + "/err'";
    int status = std::system(command.c_str());
    // A tool killed by a signal has no exit status to read, so it is reported as -1, which no test
    // expects. That way a crash cannot pass for the exit codes 1 or 2 that many tests look for.
    Run run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(Work() + "/out"), Read(Work() + "/err"), {}};
    // Splitting at line ends gives no extra empty element for the final newline, so
    // errLines.back() is the tool's last line of text. When the tool wrote nothing the list is
    // empty, and back() must not be called.
    std::istringstream lines(run.err);
    for (std::string line; std::getline(lines, line);) run.errLines.push_back(line);
    return run;
}

// The whole line has to match, not a part of it. The expected texts in the tables below therefore
// fix the tool's wording to the character, and a changed message needs its entry changed too.
bool HasLine(const Run& run, const std::string& line)
{
    for (const std::string& l : run.errLines)
        if (l == line) return true;
    return false;
}

// A tiny picture in the demo's palette, as the bytes of its file.
std::string Picture(int seed)
{
    // The size of 6 x 3 is what the expected numbers below are built on. Each row of 6 pixels is
    // padded to 8 bytes, so the pixels take 3 * 8 = 24 bytes; the headers and colour table take 14
    // + 40 + 256 * 4 = 1078, and the whole file 1102.
    Raster r = MakeRaster(6, 3, (unsigned char)seed);
    SetPixel(r, 1, 1, 200);
    // The scratch file lies in the work folder itself and not in a fixture's root, so it does not
    // count as something made by the tool. Each call overwrites it, which does no harm since the
    // bytes are read back before returning.
    std::string path = Work() + "/picture.tmp";
    REQUIRE(WriteBitmap(path, r, DemoPalette()));
    return Read(path);
}

// Writes the value in little-endian order, lowest byte first, over four bytes that must already be
// there. For example 1094 is 0x446 and is stored as 46 04 00 00. The string does not grow, so the
// position plus four has to lie within it.
void Put32(std::string& bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = (char)(v >> (8 * i) & 0xFF);
}

// The two-byte counterpart of Put32, also lowest byte first: the machine 0x14C is stored as 4C 01,
// and 0x8664 as 64 86. Both bytes must already exist in the string.
void Put16(std::string& bytes, size_t at, unsigned v)
{
    bytes[at] = (char)(v & 0xFF);
    bytes[at + 1] = (char)(v >> 8);
}

// A string table entry's one-line value replaced (or the entry removed when value is null).
std::string WithEntry(std::string table, const std::string& name, const char* value)
{
    // The line end is part of what is searched for, so that a name does not match a longer one
    // that begins with it: looking for szSkip must not stop at ##szSkipText. It also means the
    // table must have "\r\n" line ends.
    std::string line = "##" + name + "\r\n";
    size_t at = table.find(line);
    REQUIRE_MESSAGE(at != std::string::npos, name);
    // The end lies just past the line break of the first line below the name. A value of several
    // lines thus has its first line replaced or removed and keeps the others, so use this for
    // one-line values.
    size_t valueEnd = table.find("\r\n", at + line.size()) + 2;
    // With a value, the name line stays and the line below it is swapped; an empty string leaves a
    // blank line there, which is how tests make an empty entry. With null both lines go: for
    // "##szEreg\r\nText\r\n" that is 10 + 6 = 16 bytes.
    if (value) table.replace(at + line.size(), valueEnd - at - line.size(), std::string(value) + "\r\n");
    else table.erase(at, valueEnd - at);
    return table;
}

// A stand-in of a 32-bit Windows program: only its headers matter to the tool ("MZ", then at
// the offset in 0x3C a "PE" header for the given machine, 0x14C for the i386).
std::string FakeProgram(unsigned machine = 0x14C)
{
    // The 0x80 zero bytes leave room for all header fields written below. With the 31 characters
    // of text added at the end the program has 128 + 31 = 159 bytes, a number that goes into the
    // data size the first test expects.
    std::string b(0x80, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    Put32(b, 0x3C, 0x40);
    // The length is given because a string built from the literal alone would end at its first
    // NUL, and the signature needs all four bytes. The machine number follows it directly, at 0x40
    // + 4 = 0x44.
    b.replace(0x40, 4, std::string("PE\0\0", 4));
    Put16(b, 0x44, machine);
    return b + "a stand-in of a Windows program";
}

// game/ and programs/ as a game maker has them, from the demo's tables.
struct Fixture {
    // The four paths of one test: the other three lie directly below root. The medium path is only
    // a name at first; the constructor makes no folder there, so that whatever appears in it later
    // comes from the tool or from the test itself.
    std::string root, game, programs, medium;

    // Sets up a folder that builds without a problem or warning, so that a test can spoil one
    // thing and put the result down to it alone. The name picks the folder below the work folder.
    explicit Fixture(const std::string& name)
    {
        root = Work() + "/" + name;
        // Whatever an earlier run or loop pass left under this name goes first. The tests that
        // loop over a table use one name for all their passes and depend on this, as does
        // NothingMade.
        fs::remove_all(root);
        game = root + "/game";
        programs = root + "/programs";
        medium = root + "/medium";
        std::string demo = Env("GI_SOURCE_DIR") + "/demo";
        // The tables are copied out of the demo, so the tests change their own copy and leave the
        // source folder alone. Their texts still come from there: tests that replace a phrase, or
        // expect a certain value in a message, must be adapted when the demo's wording changes.
        Write(game + "/strings.txt", Read(demo + "/strings.txt"));
        Write(game + "/uninst_e.txt", Read(demo + "/uninst_e.txt"));
        // The two pictures differ in their pixels but share the demo's palette. They have to,
        // because the tool refuses a pair whose colour tables differ.
        Write(game + "/harbor.bmp", Picture(20));
        Write(game + "/register.bmp", Picture(40));
        Write(game + "/data/Starfall.exe", FakeProgram());
        Write(game + "/data/Starfall.txt", "help\r\n");
        Write(game + "/data/maps/coast/reef.map", std::string(3000, '~'));
        // An empty folder, there to show that the build carries over folders without files too;
        // the expected trees below list it as data/saves/.
        fs::create_directories(game + "/data/saves");
        for (const char* p : {"setup.exe", "GETINFO.dll", "dxver.dll"}) Write(programs + "/" + p, FakeProgram());
    }

    // Changes the fixture's strings.txt on disk through WithEntry, so its rules hold here: the
    // first entry of that name is changed, null removes it, and a name the table lacks ends the
    // test case. Call it before Build for the change to have an effect.
    void SetEntry(const std::string& name, const char* value)
    {
        Write(game + "/strings.txt", WithEntry(Read(game + "/strings.txt"), name, value));
    }

    // The extra arguments are added at the end without quoting, so one string can hold several
    // options, but a path in it must bring its own quotes. The fixture itself is not changed, and
    // building twice from one fixture is how the tests check that a medium is replaced.
    Run Build(const std::string& more = "") const
    {
        return Tool("build '" + medium + "' --from '" + game + "' --programs '" + programs + "' " + more);
    }

    // Nothing of a medium beside the game folder: neither the medium nor a scratch folder.
    bool NothingMade() const
    {
        // Looks at the direct entries of root alone. That is enough to see a medium, a scratch
        // folder or a CD image put beside the game folder, while files added inside game or
        // programs go unnoticed.
        for (const auto& entry : fs::directory_iterator(root)) {
            std::string name = entry.path().filename().string();
            if (name != "game" && name != "programs") return false;
        }
        return true;
    }
};

// A table of the game folder with one piece of text replaced.
void Replace(const std::string& path, const std::string& from, const std::string& to)
{
    std::string text = Read(path);
    // Only the first place where the text stands is changed, and a text that is not found ends the
    // test case. Without that check a reworded demo table would leave the folder unspoiled, and
    // the test would fail later for a reason hard to see.
    size_t at = text.find(from);
    REQUIRE_MESSAGE(at != std::string::npos, from);
    Write(path, text.replace(at, from.size(), to));
}

// Puts the little-endian byte-order mark FF FE first and then a zero byte after each character, so
// "A" becomes 41 00. This is right for ASCII text only, since a byte above 0x7F would need a real
// conversion.
std::string Utf16(const std::string& ascii)
{
    std::string out = "\xFF\xFE";
    for (char c : ascii) out += std::string(1, c) + '\0';
    return out;
}

// Lists everything below the folder by relative path, with a slash after folders so that a file
// and a folder of one name are told apart. The sorting is needed because the directory walk has no
// fixed order; it goes by byte value, which puts GETINFO.dll before contest.url.
std::vector<std::string> TreeOf(const std::string& folder)
{
    std::vector<std::string> paths;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        paths.push_back(fs::relative(e.path(), folder).string() + (e.is_directory() ? "/" : ""));
    std::sort(paths.begin(), paths.end());
    return paths;
}

// One way to spoil a good folder and the single problem line it must lead to. The line holds
// placeholders instead of numbers and paths, so the entries survive when lines are added to the
// demo's tables or the work folder moves.
struct BadFolder {
    const char* what;
    // Gets a fresh fixture and changes it on disk before the build. It should break one rule only,
    // since the test that runs these accepts exactly one problem line.
    std::function<void(Fixture&)> spoil;
    std::string line;        // the problem line, with {game} and {programs} for the folders and
                             // {szAppName@1}, {szAppName@2} for the lines of a name's entries
    const char* options = nullptr;   // more arguments of the build
};

// The line number of the n-th "##name" line of the game folder's strings.txt (0 when none).
int EntryLineIn(const std::string& table, const std::string& name, int n)
{
    std::istringstream lines(Read(table));
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        // Counting before the comparison makes the first line number 1, as the tool's messages do.
        ++number;
        // The reading splits at "\n" and leaves the "\r" of a table's line end in place; without
        // removing it no line would equal the bare name.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The count goes down only on a matching line, since the right side of the condition is
        // not evaluated otherwise. With n = 2 the first match brings it to 1 and the search goes
        // on, the second brings it to 0 and gives the line number.
        if (line == "##" + name && --n == 0) return number;
    }
    return 0;
}

int EntryLine(const Fixture& f, const std::string& name, int n)
{
    return EntryLineIn(f.game + "/strings.txt", name, n);
}

// The line of the value of the first "##name" entry of a table of the game folder.
int ValueLine(const std::string& table, const std::string& name)
{
    std::istringstream lines(Read(table));
    int number = 0;
    bool found = false;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // After the name line, remark lines and further name lines are passed over, and the first
        // other line is the value. A blank line counts as one, which the entries with an empty
        // value need: for szPlay set to "" the line found is the blank one right below its name.
        if (!found) found = line == "##" + name;
        else if (line.compare(0, 2, "##") != 0 && line.compare(0, 2, "//") != 0) return number;
    }
    return 0;
}

// Turns an expected text into what the tool should print for this fixture. The numbers are read
// from the tables as they are on disk now, so call it after the folder was spoiled. A name that is
// not found gives 0, which no message of the tool should match.
std::string Expand(std::string text, const Fixture& f)
{
    // {@szName}: the line of szName's value in strings.txt; {u@szName}: in uninst_e.txt.
    for (size_t at; (at = text.find("{@")) != std::string::npos || (at = text.find("{u@")) != std::string::npos;) {
        bool remover = text[at + 1] == 'u';
        // The name starts after "{@" or, for the remover's table, after "{u@", hence 2 or 3
        // characters on. For "{u@szUsage}" at position 0 that is 3, and the name runs up to the
        // closing brace.
        size_t start = at + (remover ? 3 : 2), end = text.find('}', start);
        std::string name = text.substr(start, end - start);
        int line = ValueLine(f.game + (remover ? "/uninst_e.txt" : "/strings.txt"), name);
        // The search starts again from the beginning after each replacement, so a text may hold
        // several placeholders. It comes to an end because the number put in has no brace of its
        // own.
        text.replace(at, end + 1 - at, std::to_string(line));
    }
    // The folder paths are put in wherever their keys stand, more than once if need be, as in
    // messages that name two files of the game folder. A path must not contain the key itself, or
    // the loop would find it again without end.
    for (auto [key, value] : {std::pair<std::string, std::string>{"{game}", f.game}, {"{programs}", f.programs}})
        for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
    // {#szName}: the line of the first "##szName" line of strings.txt; {u#szName}: of uninst_e.txt.
    for (size_t at; (at = text.find("{#")) != std::string::npos || (at = text.find("{u#")) != std::string::npos;) {
        bool remover = text[at + 1] == 'u';
        size_t start = at + (remover ? 3 : 2), end = text.find('}', start);
        std::string table = f.game + (remover ? "/uninst_e.txt" : "/strings.txt");
        text.replace(at, end + 1 - at, std::to_string(EntryLineIn(table, text.substr(start, end - start), 1)));
    }
    // Covers the message about a name given twice, which states the lines of both entries. With
    // szAppName added at the end of the table, 1 stands for the demo's own entry and 2 for the
    // added one.
    for (int n : {1, 2}) {
        std::string key = "{szAppName@" + std::to_string(n) + "}";
        for (size_t at; (at = text.find(key)) != std::string::npos;)
            text.replace(at, key.size(), std::to_string(EntryLine(f, "szAppName", n)));
    }
    return text;
}

// Works on its own copy of the bytes and returns it, so it can wrap a call of Picture directly. A
// size of 2 writes a 16-bit field and any other size a 32-bit one; the width must fit the header
// field, or the field after it is overwritten as well.
std::string Spoiled(std::string bytes, size_t at, uint32_t value, int size)
{
    if (size == 2) Put16(bytes, at, value);
    else Put32(bytes, at, value);
    return bytes;
}


// Each entry holds a label, the change and the full problem line. To add one, start from a change
// that breaks a single rule, and use {@name} for a message that points at a value's line and
// {#name} for one that points at the name's own line.
const BadFolder badFolders[] = {
    {"a name setup looks up is missing", [](Fixture& f) { f.SetEntry("szEreg", nullptr); },
     "{game}/strings.txt: has no entry szEreg; add a line ##szEreg and its text below it (setup refuses to start without it)"},
    {"no setup table", [](Fixture& f) { fs::remove(f.game + "/strings.txt"); },
     "{game}/strings.txt: missing; setup does not start without its string table"},
    {"a table setup cannot read", [](Fixture& f) { Write(f.game + "/strings.txt", "// only a remark\r\n"); },
     "{game}/strings.txt: setup cannot read it (Error: strings file has no string names.); give it a \"##name\" line before each value"},
    {"a name given twice", [](Fixture& f) { Write(f.game + "/strings.txt", Read(f.game + "/strings.txt") + "##szAppName\r\nOther\r\n"); },
     "{game}/strings.txt:{szAppName@2}: gives szAppName again (first at line {szAppName@1}), and the programs read only the first; remove one of them"},
    {"the remover's table lacks a name", [](Fixture& f) { Write(f.game + "/uninst_e.txt", WithEntry(Read(f.game + "/uninst_e.txt"), "szSkip", nullptr)); },
     "{game}/uninst_e.txt: has no entry szSkip; add a line ##szSkip and its text below it (the remover shows nothing in its place)"},
    {"the remover's table holds a name blank", [](Fixture& f) { Write(f.game + "/uninst_e.txt", WithEntry(Read(f.game + "/uninst_e.txt"), "szUsage", "   ")); },
     "{game}/uninst_e.txt:{u@szUsage}: szUsage is blank on its first line; write its text there (the remover treats it as missing)"},
    {"no remover table", [](Fixture& f) { fs::remove(f.game + "/uninst_e.txt"); },
     "{game}/uninst_e.txt: missing; setup installs it as the remover's string table, without which the game cannot be removed"},
    {"a 24-bit picture", [](Fixture& f) { Write(f.game + "/harbor.bmp", Spoiled(Picture(20), 28, 24, 2)); },
     "{game}/harbor.bmp: has 24 bits per pixel; setup shows only 8-bit pictures: save it with 256 colours (8 bits per pixel)"},
    {"a compressed picture", [](Fixture& f) { Write(f.game + "/register.bmp", Spoiled(Picture(40), 30, 1, 4)); },
     "{game}/register.bmp: is compressed (method 1); save it uncompressed (RGB)"},
    {"pixels not right after the colour table", [](Fixture& f) {
         // The 16 bytes go in right after the colour table and the offset field at byte 10 is set
         // to match: 1078 + 16 = 1094. The header therefore tells the truth about the file, and
         // the gap is the one thing left to complain of.
         std::string b = Picture(20);
         b.insert(1078, 16, '\0');
         Write(f.game + "/harbor.bmp", Spoiled(b, 10, 1094, 4));
     },
     "{game}/harbor.bmp: has its pixel rows at byte 1094, not right after the 256-colour table (byte 1078) where setup reads them; save it without a gap"},
    {"a colour table of 16 entries", [](Fixture& f) { Write(f.game + "/harbor.bmp", Spoiled(Picture(20), 46, 16, 4)); },
     "{game}/harbor.bmp: has a colour table of 16 entries; save it with the full table of 256 colours"},
    {"a newer bitmap header", [](Fixture& f) { Write(f.game + "/harbor.bmp", Spoiled(Picture(20), 14, 124, 4)); },
     "{game}/harbor.bmp: has a 124-byte header; save it in the Windows 3 format (40-byte header), the only one setup reads"},
    {"a picture cut short", [](Fixture& f) { Write(f.game + "/harbor.bmp", Picture(20).substr(0, 1090)); },
     "{game}/harbor.bmp: ends after 1090 bytes, before its last pixel row (it needs 1102); save it again"},
    {"an absurd size", [](Fixture& f) { Write(f.game + "/harbor.bmp", Spoiled(Picture(20), 18, 10000, 4)); },
     "{game}/harbor.bmp: is 10000 x 3 pixels; make each side 1 to 4096 pixels (about 640 x 400 suits the title)"},
    {"a wrong image size field", [](Fixture& f) { Write(f.game + "/harbor.bmp", Spoiled(Picture(20), 34, 12, 4)); },
     "{game}/harbor.bmp: says its pixels take 12 bytes, but 6 x 3 pixels take 24; save it again"},
    {"not a bitmap at all", [](Fixture& f) { Write(f.game + "/register.bmp", "GIF89a..."); },
     "{game}/register.bmp: is not a Windows bitmap (no \"BM\" header); save it as an 8-bit BMP file with 256 colours"},
    {"pictures with two colour tables", [](Fixture& f) { Write(f.game + "/register.bmp", Spoiled(Picture(40), 54 + 4 * 17, 0x00030201, 4)); },
     "{game}/register.bmp: its colour table differs from harbor.bmp's (colour 17 is 3,2,1 here, 9,11,41 there), and setup draws both with harbor.bmp's colours; save both pictures with one palette"},
    {"a picture the table names is missing", [](Fixture& f) { f.SetEntry("szEregBMP", "contest.bmp"); },
     "{game}/contest.bmp: missing; szEregBMP in {game}/strings.txt:{@szEregBMP} names it: add the picture or change szEregBMP"},
    {"a picture named like a file of the medium", [](Fixture& f) { f.SetEntry("szBMP", "Setup.exe"); },
     "{game}/strings.txt:{@szBMP}: szBMP is \"Setup.exe\", a name the medium uses for a file of its own; give the picture another name"},
    {"the game program is not in data/", [](Fixture& f) { f.SetEntry("szProgramExecutable", "bin\\Starfall.exe"); },
     "{game}/strings.txt:{@szProgramExecutable}: szProgramExecutable is \"bin\\Starfall.exe\", which is not in data/; add data/bin/Starfall.exe or change szProgramExecutable"},
    {"the help file names a folder", [](Fixture& f) { f.SetEntry("szHelpFile", "maps\\coast"); },
     "{game}/strings.txt:{@szHelpFile}: szHelpFile is \"maps\\coast\", a folder of data/; name a file"},
    {"the icon with a drive", [](Fixture& f) { f.SetEntry("szIcon", "C:\\Starfall.exe"); },
     "{game}/strings.txt:{@szIcon}: szIcon is \"C:\\Starfall.exe\"; name a file of data/ by its path there (no drive, no leading backslash)"},
    {"a data name with a character Windows refuses", [](Fixture& f) { Write(f.game + "/data/maps/a:b.map", "x"); },
     "{game}/data/maps/a:b.map: its name holds the character ':' that Windows refuses in names; rename it"},
    {"a data name of a device", [](Fixture& f) { Write(f.game + "/data/con.txt", "x"); },
     "{game}/data/con.txt: its name is the name of a device (con) that Windows reserves; rename it"},
    {"a data folder ending with a dot", [](Fixture& f) { Write(f.game + "/data/levels./one.map", "x"); },
     "{game}/data/levels.: its name ends with a dot that Windows drops from names; rename it"},
    {"a data file ending with a blank", [](Fixture& f) { Write(f.game + "/data/notes.txt ", "x"); },
     "{game}/data/notes.txt : its name ends with a blank that Windows drops from names; rename it"},
    {"two data names that differ in letter case only", [](Fixture& f) { Write(f.game + "/data/Maps/harbour.map", "x"); },
     "{game}/data/maps: Windows, which ignores letter case, sees the same name as data/Maps; rename one of them"},
    {"a data folder named like the uninstaller's", [](Fixture& f) { Write(f.game + "/data/Uninstall/readme.txt", "x"); },
     "{game}/data/Uninstall: setup makes the folder uninstall in the destination itself, for the uninstaller; rename this one"},
    {"a data name code page 1252 cannot hold", [](Fixture& f) { Write(f.game + "/data/\xe6\xb8\xaf.txt", "x"); },
     "{game}/data/\xe6\xb8\xaf.txt: its name holds characters that code page 1252 cannot represent; rename it (or give the code page of the systems it is for with --codepage)"},
    {"a broken link in data/", [](Fixture& f) { fs::create_symlink("nowhere", f.game + "/data/gone.txt"); },
     "{game}/data/gone.txt: is neither a file nor a folder (a broken link?); make it a file or remove it"},
    {"an installed path over 259 bytes", [](Fixture& f) {
         // The lengths are chosen to pass the limit on this one file. "C:\Program Files\" has 17
         // bytes, the company 150, "\Starfall Harbor\" 17, "maps\" 5, the folder with its
         // backslash 41 and the file 38: together 268, which is 9 over 259. The path on the CD
         // stays short enough not to cause a second problem.
         f.SetEntry("szCompanyName", std::string(150, 'L').c_str());
         Write(f.game + "/data/maps/" + std::string(40, 'n') + "/" + std::string(34, 'm') + ".map", "x");
     },
     "{game}/data/maps/" + std::string(40, 'n') + "/" + std::string(34, 'm') + ".map: installed as C:\\Program Files\\" +
         std::string(150, 'L') + "\\Starfall Harbor\\maps\\" + std::string(40, 'n') + "\\" + std::string(34, 'm') +
         ".map, 268 bytes, 9 more than Windows takes in a path (259); shorten its path below data/, or szCompanyName or szAppName"},
    {"a game name that makes the log's path too long", [](Fixture& f) { f.SetEntry("szAppName", std::string(110, 'S').c_str()); },
     "{game}/strings.txt:{@szAppName}: installed as C:\\Program Files\\Lanternfish Games\\" + std::string(110, 'S') + "\\uninstall\\" +
         std::string(110, 'S') + ".log, 270 bytes, 11 more than Windows takes in a path (259); shorten szCompanyName or szAppName"},
    {"a game name with a backslash", [](Fixture& f) { f.SetEntry("szAppName", "Starfall\\Harbor"); },
     "{game}/strings.txt:{@szAppName}: szAppName is \"Starfall\\Harbor\": the name holds the character '\\' that Windows refuses in names; change it (it names the game's folder and its install log)"},
    {"a Start-menu folder with a character Windows refuses", [](Fixture& f) { f.SetEntry("szProgramFolder", "Games\\Starfall?"); },
     "{game}/strings.txt:{@szProgramFolder}: szProgramFolder is \"Games\\Starfall?\": the name \"Starfall?\" holds the character '?' that Windows refuses in names; change it (it names the Start-menu folder of the game)"},
    {"an empty name for the game's shortcut", [](Fixture& f) { f.SetEntry("szPlay", ""); },
     "{game}/strings.txt:{@szPlay}: szPlay is \"\": the name is empty; change it (it names an entry of the Start menu)"},
    {"a processor speed with its unit", [](Fixture& f) { f.SetEntry("szCPUSpeedReq", "90 MHz"); },
     "{game}/strings.txt:{@szCPUSpeedReq}: szCPUSpeedReq is \"90 MHz\", which setup reads as 90; write the processor speed in MHz (0 or more) as digits alone"},
    {"a memory size in words", [](Fixture& f) { f.SetEntry("szRAMReq", "sixteen"); },
     "{game}/strings.txt:{@szRAMReq}: szRAMReq is \"sixteen\", which setup reads as 0; write the memory in MB (0 or more) as digits alone"},
    {"a negative swap space", [](Fixture& f) { f.SetEntry("szTempSwapSpace", "-5"); },
     "{game}/strings.txt:{@szTempSwapSpace}: szTempSwapSpace is \"-5\", less than 0; write the bytes wanted free on the temporary folder's drive as a number from 0 to 2147483647"},
    {"a swap space beyond what setup can count", [](Fixture& f) { f.SetEntry("szGameSwapSpace", "4294967296"); },
     "{game}/strings.txt:{@szGameSwapSpace}: szGameSwapSpace is \"4294967296\", more than 2147483647, the most setup can count; write the bytes wanted free beside the game on its drive as a number from 0 to 2147483647"},
    {"a percentage over 100", [](Fixture& f) { f.SetEntry("szDLG_yPercent", "150"); },
     "{game}/strings.txt:{@szDLG_yPercent}: szDLG_yPercent is \"150\", more than 100; write the percentage as a number from 0 to 100"},
    {"a fractional shift", [](Fixture& f) { f.SetEntry("szBMP_yRel", "-2.5"); },
     "{game}/strings.txt:{@szBMP_yRel}: szBMP_yRel is \"-2.5\", which setup reads as -2; write a shift in pixels as a whole number, digits with a minus sign before them at most"},
    {"a colour of two numbers", [](Fixture& f) { f.SetEntry("szBkColor", "0,16"); },
     "{game}/strings.txt:{@szBkColor}: szBkColor is \"0,16\"; write red, green and blue as three whole numbers from 0 to 255 separated by commas, e.g. 0,16,64"},
    {"a colour beyond 255", [](Fixture& f) { f.SetEntry("szBkColor", "300,0,0"); },
     "{game}/strings.txt:{@szBkColor}: szBkColor is \"300,0,0\"; write red, green and blue as three whole numbers from 0 to 255 separated by commas, e.g. 0,16,64"},
    {"a table saved as UTF-16", [](Fixture& f) { Write(f.game + "/strings.txt", Utf16(Read(f.game + "/strings.txt"))); },
     "{game}/strings.txt:1: is saved as UTF-16 (two bytes a character), which the programs cannot read; save it as plain text in code page 1252 (Windows-1252), the bytes setup shows"},
    {"a table with a UTF-8 byte-order mark", [](Fixture& f) { Write(f.game + "/uninst_e.txt", "\xEF\xBB\xBF" + Read(f.game + "/uninst_e.txt")); },
     "{game}/uninst_e.txt:1: begins with a UTF-8 byte-order mark, which hides the first name from the programs; save it as plain text in code page 1252 (Windows-1252), the bytes setup shows, without the mark"},
    {"a table with a NUL byte", [](Fixture& f) { Replace(f.game + "/strings.txt", "Welcome to the Setup", std::string("Welcome\0 to the Setup", 22)); },
     "{game}/strings.txt:{@szWelcome}: holds a NUL byte, and the programs read nothing of the table after it; remove it"},
    {"a misspelt name", [](Fixture& f) { Replace(f.game + "/strings.txt", "##szWelcome\r\n", "##szWelcom\r\n"); },
     "{game}/strings.txt:{#szWelcom}: ##szWelcom is no name setup reads; write ##szWelcome (setup refuses to start without it)"},
    {"a misspelt name of the remover", [](Fixture& f) { Replace(f.game + "/uninst_e.txt", "##szRestartText\r\n", "##szRestarText\r\n"); },
     "{game}/uninst_e.txt:{u#szRestarText}: ##szRestarText is no name the remover reads; write ##szRestartText (the remover shows nothing in its place)"},
    {"the game's program is a text file", [](Fixture& f) { Write(f.game + "/data/Starfall.exe", "echo play\r\n"); },
     "{game}/data/Starfall.exe: is not a program (it does not begin with \"MZ\"); szProgramExecutable in {game}/strings.txt:{@szProgramExecutable} names it as a program: put the game's Windows program there"},
    {"the game's program is built for 64 bits", [](Fixture& f) { Write(f.game + "/data/Starfall.exe", FakeProgram(0x8664)); },
     "{game}/data/Starfall.exe: is a 64-bit program, which Windows 95, 98 and NT 4 cannot start; build it for 32-bit x86; szProgramExecutable in {game}/strings.txt:{@szProgramExecutable} names it as a program: put the game's Windows program there"},
    {"a library the icon is taken from that is no program", [](Fixture& f) {
         // The file has to exist in data/ under the name the entry gives. Otherwise the tool would
         // complain of a missing file, and its look at the program header would not be tested.
         Write(f.game + "/data/icons.dll", "not a library");
         f.SetEntry("szIcon", "icons.dll");
     },
     "{game}/data/icons.dll: is not a program (it does not begin with \"MZ\"); szIcon in {game}/strings.txt:{@szIcon} names it as a program: put the game's Windows program there"},
    {"a path written with slashes", [](Fixture& f) { f.SetEntry("szIcon", "gfx/glimmer.ico"); },
     "{game}/strings.txt:{@szIcon}: szIcon is \"gfx/glimmer.ico\": Windows separates folders with a backslash; write \"gfx\\glimmer.ico\""},
    {"a last value that keeps the file's final line end", [](Fixture& f) { Replace(f.game + "/strings.txt", "// end of the setup strings\r\n", ""); },
     "{game}/strings.txt:{@szDLG_yPercent}: szDLG_yPercent is \"65\\r\\n\": the last value of a table keeps the file's final line end; end the file with a comment line (// end) after it"},
    {"no setup program", [](Fixture& f) { fs::remove(f.programs + "/setup.exe"); },
     "{programs}/setup.exe: missing; it is the setup program the player starts: put the build's setup.exe there"},
    {"a library that is no program", [](Fixture& f) { Write(f.programs + "/GETINFO.dll", "not a program"); },
     "{programs}/GETINFO.dll: is not a program (it does not begin with \"MZ\"); put the build's GETINFO.dll there"},
    {"no data tree", [](Fixture& f) { fs::remove_all(f.game + "/data"); },
     "{game}/data: missing; the game's files go in a folder data/, which setup installs into the destination folder itself"},
    {"a registration program that is no program", [](Fixture& f) { Write(f.game + "/register.exe", "echo register"); },
     "{game}/register.exe: is not a program (it does not begin with \"MZ\"); setup starts it as the game's registration program: put the real one there or remove it"},
    {"a contest document that is no Internet shortcut", [](Fixture& f) { Write(f.game + "/contest.url", "http://www.example.com/\r\n"); },
     "{game}/contest.url: is not an Internet shortcut (a section [InternetShortcut] with a line URL=...); setup opens it for the contest rules"},
    {"a name too long for the CD", [](Fixture& f) { Write(f.game + "/data/" + std::string(61, 'x') + ".txt", "x"); },
     "{game}/data/" + std::string(61, 'x') + ".txt: its name has 65 characters, more than the 64 a CD image's Joliet names hold; shorten it"},
    {"a path too long for the CD", [](Fixture& f) { Write(f.game + "/data/" + std::string(60, 'a') + "/" + std::string(60, 'b') + "/c.txt", "x"); },
     "{game}/data/" + std::string(60, 'a') + "/" + std::string(60, 'b') + ": its path on the CD has 126 characters, more than the 120 a CD image's Joliet paths hold; shorten its folders' names or move it up"},
    {"a name the CD cannot hold", [](Fixture& f) { Write(f.game + "/data/part;1.txt", "x"); },
     "{game}/data/part;1.txt: its name holds ';', which a CD image's Joliet names cannot hold; rename it"},
};

}  // namespace

// doctest runs a test case again from its top for each SUBCASE, so every one of those below starts
// with a newly made fixture and medium. What one of them removes or adds is not seen by the next.
TEST_CASE("a good game folder makes a medium with what setup needs, and nothing else")
{
    Fixture f("good");
    // Two optional files that belong on the medium when present, and below them a note that does
    // not. The exact list of the tree further down shows both: the first two have to be in it and
    // the note must be absent.
    Write(f.game + "/register.exe", FakeProgram());
    Write(f.game + "/contest.url", "[InternetShortcut]\r\nURL=http://www.example.com/contest\r\n");
    Write(f.game + "/notes-of-the-maker.txt", "not for the medium");
    Run run = f.Build();
    CHECK(run.err == "");
    // This is a REQUIRE because everything after it reads the medium; with no medium there, the
    // later checks would fail in a crowd and hide the cause.
    REQUIRE(run.code == 0);
    // The demo's texts fit their pages, and the tool says so for each table.
    std::vector<std::string> out;
    std::istringstream outLines(run.out);
    for (std::string line; std::getline(outLines, line);) out.push_back(line);
    // One line for each of the two tables and one for the medium. The count is required first,
    // since the checks after it index the list.
    REQUIRE(out.size() == 3);
    for (int i : {0, 1}) {
        std::string table = f.game + (i == 0 ? "/strings.txt" : "/uninst_e.txt");
        // A search from position 0 backwards can match at the very start only, so this tests how
        // the line begins. The number of texts that follows is left open, and the demo's tables
        // may gain entries without breaking the test.
        CHECK(out[i].rfind("medium: " + table + ": its ", 0) == 0);
        CHECK(out[i].find(" texts on pages and buttons fit their controls") != std::string::npos);
    }
    // The line end is put back because getline took it off. The total is that of the fixture's
    // three data files: 159 bytes of the program, 6 of the help text and 3000 of the map make
    // 3165. The folders are maps, maps/coast and saves.
    CHECK(out[2] + "\n" == "medium: made " + f.medium +
                         ": GETINFO.dll, contest.url, data/, dxver.dll, harbor.bmp, register.bmp, register.exe, setup.exe, "
                         "strings.dat, uninst_e.dat; data/ holds 3 files in 3 folders, 3165 bytes\n");
    std::vector<std::string> expected = {"GETINFO.dll", "contest.url", "data/", "data/Starfall.exe", "data/Starfall.txt",
                                         "data/maps/", "data/maps/coast/", "data/maps/coast/reef.map", "data/saves/",
                                         "dxver.dll", "harbor.bmp", "register.bmp", "register.exe", "setup.exe",
                                         "strings.dat", "uninst_e.dat"};
    CHECK(TreeOf(f.medium) == expected);
    // The tables are packed byte for byte: unscrambled again by strtable they are the text.
    std::string unpacked = Work() + "/unpacked.txt";
    // The unpacking is done by a separate program, so a mistake in the packing cannot cancel
    // itself out here.
    REQUIRE(std::system(("'" + Env("STRTABLE_TOOL") + "' unpack '" + f.medium + "/strings.dat' '" + unpacked + "'").c_str()) == 0);
    CHECK(Read(unpacked) == Read(f.game + "/strings.txt"));
    // Guards against a plain copy: the check before it would say nothing about the packing if
    // strings.dat were simply the text.
    CHECK(Read(f.medium + "/strings.dat") != Read(f.game + "/strings.txt"));
    CHECK(Read(f.medium + "/data/maps/coast/reef.map") == Read(f.game + "/data/maps/coast/reef.map"));
    CHECK(Read(f.medium + "/harbor.bmp") == Read(f.game + "/harbor.bmp"));

    SUBCASE("check finds nothing wrong with it")
    {
        Run check = Tool("check '" + f.medium + "'");
        CHECK(check.err == "");
        CHECK(check.code == 0);
        CHECK(check.out.find("medium: " + f.medium + " is complete: ") != std::string::npos);
        // The other way to write the same check; only its exit code is looked at, as its text was
        // tested with the first form.
        Run alias = Tool("build --check '" + f.medium + "'");
        CHECK(alias.code == 0);
    }
    SUBCASE("check names what went missing from it since, and changes nothing")
    {
        fs::remove(f.medium + "/data/Starfall.txt");
        fs::remove(f.medium + "/dxver.dll");
        // Taken after the two files were removed, so the comparison at the end shows that check
        // neither puts them back nor leaves anything of its own.
        std::vector<std::string> before = TreeOf(f.medium);
        Run check = Tool("check '" + f.medium + "'");
        CHECK(check.code == 1);
        CHECK(HasLine(check, f.medium + "/dxver.dll: missing; without it setup warns on every computer that DirectX is too old: put the build's dxver.dll there"));
        // The line number is worked out from the game folder's strings.txt although the message
        // names strings.dat. This holds because the packed table unpacks to the same bytes and so
        // has the same lines.
        CHECK(HasLine(check, f.medium + "/strings.dat:" + std::to_string(ValueLine(f.game + "/strings.txt", "szHelpFile")) +
                                 ": szHelpFile is \"Starfall.txt\", which is not in data/; add data/Starfall.txt or change szHelpFile"));
        CHECK(check.errLines.back() == "medium: 2 problems, setup would not install this medium as it should");
        CHECK(TreeOf(f.medium) == before);
    }
    SUBCASE("a second build replaces the medium")
    {
        // One file that no build would put there and one whose source is gone. Both have to
        // vanish, which shows that the old medium is replaced as a whole and not written over file
        // by file; register.exe, whose source is still there, has to stay.
        Write(f.medium + "/left-over.txt", "from an earlier medium");
        fs::remove(f.game + "/contest.url");
        Run again = f.Build();
        CHECK(again.code == 0);
        CHECK_FALSE(fs::exists(f.medium + "/left-over.txt"));
        CHECK_FALSE(fs::exists(f.medium + "/contest.url"));
        CHECK(fs::exists(f.medium + "/register.exe"));
    }
    SUBCASE("a build that fails leaves the earlier medium as it was")
    {
        std::vector<std::string> before = TreeOf(f.medium);
        // Removing a needed name makes the second build fail while the medium of the first is
        // still in place. The tree must then equal the one noted before, and no folder with
        // ".medium." in its name may remain beside it.
        f.SetEntry("szEreg", nullptr);
        Run again = f.Build();
        CHECK(again.code == 1);
        CHECK(TreeOf(f.medium) == before);
        for (const auto& e : fs::directory_iterator(f.root))
            CHECK(e.path().filename().string().find(".medium.") == std::string::npos);
    }
}

// The problem lines of a run: neither warnings nor the tool's own closing line.
std::vector<std::string> ProblemLines(const Run& run)
{
    std::vector<std::string> lines;
    // Sorts the lines by their form: a warning has ": warning: " in it, the closing line starts
    // with the tool's name, and a problem line starts with the path of the file it blames.
    for (const std::string& l : run.errLines)
        if (l.find(": warning: ") == std::string::npos && l.compare(0, 8, "medium: ") != 0) lines.push_back(l);
    return lines;
}

// Runs each entry twice, once for a plain folder and once with a CD image. Exit code 1 stands for
// a folder with problems, as against 2, which the tests further down expect for wrong arguments,
// so a slip in the command line cannot pass for a refusal.
TEST_CASE("every bad game folder is refused with its one line, exit 1, and nothing made")
{
    // A folder medium is burnt sooner or later: build and build --iso refuse the same folders.
    for (const BadFolder& bad : badFolders)
        for (const char* image : {"", "--iso '{game}/../game.iso'"}) {
            std::string what = bad.what;
            CAPTURE(what);
            CAPTURE(image);
            // Made inside the inner loop so that the folder is wiped and filled anew for each
            // entry and each kind of build. A fixture shared between passes would pile up the
            // damage and yield more than one problem line.
            Fixture f("bad");
            bad.spoil(f);
            Run run = f.Build(Expand(bad.options ? bad.options : image, f));
            CHECK(run.code == 1);
            // Expanded only after the folder was spoiled, because the change can move lines: in
            // the entry with a name given twice, for example, the second szAppName does not exist
            // before.
            std::string line = Expand(bad.line, f);
            CAPTURE(run.err);
            CHECK(HasLine(run, line));
            // That one problem and the closing line: nothing else is blamed for it.
            CHECK(ProblemLines(run).size() == 1);
            // Only the end of the closing line is compared, as the counts before it depend on how
            // many warnings come along.
            CHECK(run.errLines.back().find(", no medium made") != std::string::npos);
            CHECK(run.out.find("medium: made") == std::string::npos);
            // Covers the CD image as well: {game}/../game.iso lies directly in root, where this
            // check looks.
            CHECK(f.NothingMade());
        }
}

// The counterpart of BadFolder for things that do not stop a build. Each entry must lead to
// exactly one warning, since the test compares the closing lines, which state the count.
struct WarnedFolder {
    const char* what;
    std::function<void(Fixture&)> spoil;
    std::string line;   // the warning, expanded as the problem lines are
};

// Entries that add a name at the end of a table also add a line "// end" after it. Without that
// the new value would be the last thing in the file and keep its line end, which is a problem of
// its own and would stop the build.
const WarnedFolder warnedFolders[] = {
    {"a table saved in UTF-8", [](Fixture& f) { f.SetEntry("szDest1", "Setup will install Glimmerdeep Min\xc3\xa9s here:"); },
     "{game}/strings.txt:{@szDest1}: warning: holds UTF-8 text (\"Setup will install Glimmerdeep Min\xc3\xa9s here:\", which Windows shows as \"Setup will install Glimmerdeep Min\xc3\x83\xc2\xa9s here:\"); save it as plain text in code page 1252 (Windows-1252), the bytes setup shows"},
    {"a name no program reads, near one setup reads", [](Fixture& f) { Write(f.game + "/strings.txt", Read(f.game + "/strings.txt") + "##szWelcom\r\nHello\r\n// end\r\n"); },
     "{game}/strings.txt:{#szWelcom}: warning: ##szWelcom is a name setup never reads; did you mean ##szWelcome?"},
    {"a name no program reads, near none", [](Fixture& f) { Write(f.game + "/strings.txt", Read(f.game + "/strings.txt") + "##szSoundtrackVolume\r\n80\r\n// end\r\n"); },
     "{game}/strings.txt:{#szSoundtrackVolume}: warning: ##szSoundtrackVolume is a name setup never reads; remove it or correct it"},
    {"a remover's name no program reads", [](Fixture& f) { Write(f.game + "/uninst_e.txt", Read(f.game + "/uninst_e.txt") + "##szSkipTxt\r\nSkip\r\n// end\r\n"); },
     "{game}/uninst_e.txt:{u#szSkipTxt}: warning: ##szSkipTxt is a name the remover never reads; did you mean ##szSkipText?"},
    {"a closing text of two lines on the one-line Exit page", [](Fixture& f) { f.SetEntry("szExitSetup", "Starfall Harbor has not been installed. Please run Setup again when you are ready."); },
     "{game}/strings.txt:{@szExitSetup}: warning: szExitSetup takes 2 lines where 1 line shows (EXITSETUP_DLG, 200 x 10 dialog units in MS Sans Serif 8): the 2nd line, \"when you are ready.\", is cut off; shorten it"},
    {"a larger font pushes texts out of their places", [](Fixture& f) { f.SetEntry("szFontHeight", "20"); },
     "{game}/strings.txt:{@szFontHeight}: warning: szFontHeight is 20, and in MS Sans Serif 12, 10 texts that fit in MS Sans Serif 8 no longer fit their places (szAskToQuit, szExitSetup, szFinish, szNotEnoughSpace, szInsufficientDiskSpace, szInternalError, szDest2, szCopying, szChoose, szRegLater); choose 13, the size the pages are laid out for, or shorten them"},
    {"a button label wider than its button", [](Fixture& f) { f.SetEntry("szContinue", "&Continue with it anyway"); },
     "{game}/strings.txt:{@szContinue}: warning: szContinue is 111 pixels wide, 42 more than the 69 its button holds (DXVER_DLG, 50 x 14 dialog units in MS Sans Serif 8); shorten it"},
    {"a remover's line too long for its one line", [](Fixture& f) { Replace(f.game + "/uninst_e.txt", "Delete them yourself once you no longer need them.", "You can delete them yourself with the Windows Explorer, or leave them."); },
     "{game}/uninst_e.txt:{u@szRemaining2}: warning: szRemaining2 takes 2 lines where 1 line shows (ERRORS, 215 x 8 dialog units in MS Sans Serif 8): the 2nd line, \"them.\", is cut off; shorten it"},
    {"the progress line with the game's name too long", [](Fixture& f) { Replace(f.game + "/uninst_e.txt", "Removing %s from your computer...", "Removing %s and all of its saved games from your computer..."); },
     "{game}/uninst_e.txt:{u@szDeleting}: warning: szDeleting is 345 pixels wide, 87 more than the 258 its line holds (PROGRESS, 172 x 10 dialog units in MS Sans Serif 8); shorten it"},
    {"a format sequence in a text that is not formatted", [](Fixture& f) { f.SetEntry("szDest1", "Setup will install %s in this folder:"); },
     "{game}/strings.txt:{@szDest1}: warning: szDest1 holds \"%s\", which setup shows as it stands (this text is not formatted); write what the player should read there"},
    {"a doubled percent sign in a text that is not formatted", [](Fixture& f) { f.SetEntry("szCopying", "Copying 100%% of the harbour..."); },
     "{game}/strings.txt:{@szCopying}: warning: szCopying holds \"%%\", which setup shows as two percent signs (this text is not formatted); write one"},
    {"a number where the remover gives the game's name", [](Fixture& f) { Replace(f.game + "/uninst_e.txt", "Removing %s from your computer...", "Removing %d files..."); },
     "{game}/uninst_e.txt:{u@szDeleting}: warning: szDeleting holds \"%d\", which the remover shows as it stands: it fills in only %s, with the game's name; remove it or write one of those"},
    {"a format sequence in the remover's text formatted with nothing", [](Fixture& f) { Replace(f.game + "/uninst_e.txt", "choose Cancel, or choose", "choose Cancel for %s, or"); },
     "{game}/uninst_e.txt:{u@szFilesInUseOptions}: warning: szFilesInUseOptions holds \"%s\", which the remover fills in with nothing: this text gets no name; remove it"},
    {"a second name in a remover's text", [](Fixture& f) { Replace(f.game + "/uninst_e.txt", "Removing %s from your computer...", "Removing %s (%s)..."); },
     "{game}/uninst_e.txt:{u@szDeleting}: warning: szDeleting holds a second \"%s\", which the remover fills in with nothing: it gives the game's name to the first %s only; remove it"},
};

TEST_CASE("what a player would see amiss is a warning: the medium is made, and --strict refuses it")
{
    for (const WarnedFolder& warned : warnedFolders) {
        std::string what = warned.what;
        CAPTURE(what);
        Fixture f("warned");
        warned.spoil(f);
        std::string line = Expand(warned.line, f);
        // The strict build has to come first. It must leave nothing behind, and after a plain
        // build the medium would already be there for NothingMade to find.
        Run strict = f.Build("--strict");
        CAPTURE(strict.err);
        CHECK(strict.code == 1);
        CHECK(HasLine(strict, line));
        // The warning stays a warning under --strict: the exit code turns to 1 and no medium is
        // made, yet no problem line appears and the closing line still counts 0 problems.
        CHECK(ProblemLines(strict).empty());
        CHECK(strict.errLines.back() == "medium: 0 problems, 1 warning, no medium made");
        CHECK(f.NothingMade());
        Run run = f.Build();
        CHECK(run.code == 0);
        CHECK(HasLine(run, line));
        // The warning itself and the closing line, so the spoiled entry brings no second warning
        // with it.
        CHECK(run.errLines.size() == 2);
        CHECK(run.errLines.back() == "medium: 1 warning (what a player would see amiss; --strict refuses the medium for them)");
        CHECK(run.out.find("medium: made ") != std::string::npos);
    }
}

TEST_CASE("the maker's own files stay off the medium, with one line saying so")
{
    Fixture f("makers-own");
    // These lie at several depths and are both files and a whole folder, so the test shows that
    // the tool looks through the entire data tree and not just its top.
    Write(f.game + "/data/.git/HEAD", "ref: refs/heads/main\n");
    Write(f.game + "/data/.git/objects/ab/cdef", "x");
    Write(f.game + "/data/saves/.gitkeep", "");
    Write(f.game + "/data/maps/Thumbs.db", "x");
    Write(f.game + "/data/maps/coast/reef.map~", "x");
    Write(f.game + "/data/maps/coast/reef.map.bak", "x");
    Write(f.game + "/data/.DS_Store", "x");
    Run run = f.Build();
    CHECK(run.err == "");
    REQUIRE(run.code == 0);
    // A folder that is left off is named once as data/.git/, without the files below it. The list
    // is in byte order, which is why reef.map.bak stands before reef.map~: '.' comes before '~'.
    CHECK(run.out.find("medium: left off the medium, since a player should not get them (--include-all keeps them): "
                       "data/.DS_Store, data/.git/, data/maps/Thumbs.db, data/maps/coast/reef.map.bak, "
                       "data/maps/coast/reef.map~, data/saves/.gitkeep\n") != std::string::npos);
    // data/saves/ is still expected although its one file, .gitkeep, was left off. The folder
    // itself belongs to the game, and it must not disappear with the file that kept it.
    std::vector<std::string> expected = {"data/", "data/Starfall.exe", "data/Starfall.txt", "data/maps/", "data/maps/coast/",
                                         "data/maps/coast/reef.map", "data/saves/"};
    std::vector<std::string> data;
    // Only the data tree is compared here; the files beside it are covered by the first test.
    for (const std::string& p : TreeOf(f.medium))
        if (p.compare(0, 5, "data/") == 0) data.push_back(p);
    CHECK(data == expected);

    SUBCASE("--include-all keeps them, and check then warns of them")
    {
        // This build replaces the medium made above from the same game folder, so the only
        // difference between the two is the option.
        Run all = f.Build("--include-all");
        REQUIRE(all.code == 0);
        CHECK(fs::exists(f.medium + "/data/.git/objects/ab/cdef"));
        CHECK(fs::exists(f.medium + "/data/saves/.gitkeep"));
        Run check = Tool("check '" + f.medium + "'");
        CHECK(check.code == 0);
        // All the files are gathered in one warning on the data folder, not given a line each. The
        // medium is usable, so the check exits with 0, and only --strict below turns the warning
        // into a failure.
        CHECK(HasLine(check, f.medium + "/data: warning: holds files a player should not get: data/.DS_Store, data/.git/, "
                             "data/maps/Thumbs.db, data/maps/coast/reef.map.bak, data/maps/coast/reef.map~, "
                             "data/saves/.gitkeep; remove them (medium build leaves them off)"));
        CHECK(Tool("check --strict '" + f.medium + "'").code == 1);
    }
}

TEST_CASE("the CD image of a game with a 40-character name: the volume name is cut to the 16 Joliet holds")
{
    Fixture f("cd-long-name");
    const std::string name = "The Lantern Keepers of the Glimmerdeep M";
    // Makes sure an edit of the name does not quietly change the length the test is about.
    REQUIRE(name.size() == 40);
    f.SetEntry("szAppName", name.c_str());
    std::string image = f.root + "/long.iso";
    Run run = f.Build("--iso '" + image + "'");
    CAPTURE(run.err);
    REQUIRE(run.code == 0);
    std::string listing = Work() + "/listing";
    // Fails the test when xorriso is not installed or cannot read the image. Its own messages are
    // thrown away, and the shell writes the listing to a file, from which both the volume name and
    // the paths are taken.
    REQUIRE(std::system(("xorriso -no_rc -read_fs norock -local_charset UTF-8 -indev '" + image +
                         "' -pvd_info -sh_style_result on -find / >'" + listing + "' 2>/dev/null").c_str()) == 0);
    std::string text = Read(listing);
    // Shows the three steps the name goes through: capitals, '_' for blanks, and the cut.
    // THE_LANTERN_KEEP is 3 + 1 + 7 + 1 + 4 = 16 characters long, so it ends in the middle of a
    // word.
    CHECK(text.find("Volume Id    : THE_LANTERN_KEEP\n") != std::string::npos);
    std::vector<std::string> onCd, medium;
    std::istringstream lines(text);
    // The listing mixes the volume's description with the paths, and the paths are the lines that
    // begin with a slash. The root is a slash alone and is dropped; the others lose their first
    // character to compare with paths relative to the medium.
    for (std::string line; std::getline(lines, line);)
        if (line.size() > 1 && line[0] == '/') onCd.push_back(line.substr(1));
    for (std::string p : TreeOf(f.medium)) {
        // TreeOf marks folders with a slash at the end, while the listing does not, so the mark
        // goes before the two are compared.
        if (p.back() == '/') p.pop_back();
        medium.push_back(p);
    }
    std::sort(onCd.begin(), onCd.end());
    CHECK(onCd == medium);

    SUBCASE("a volume name of the packager's own")
    {
        // The image from the build above is still in place, so this also shows that an existing
        // image is written anew.
        REQUIRE(f.Build("--iso '" + image + "' --volume LANTERN_1").code == 0);
        REQUIRE(std::system(("xorriso -no_rc -indev '" + image + "' -pvd_info >'" + listing + "' 2>/dev/null").c_str()) == 0);
        CHECK(Read(listing).find("Volume Id    : LANTERN_1\n") != std::string::npos);
    }
    SUBCASE("a volume name a CD cannot hold is refused before anything is made")
    {
        // The medium and the image made in the common part of the test have to go first; otherwise
        // NothingMade would report those and not what the refused build did.
        fs::remove_all(f.medium);
        fs::remove(image);
        Run bad = f.Build("--iso '" + image + "' --volume 'Lantern Keepers'");
        CHECK(bad.code == 2);
        // The whole error text is compared, so nothing else may be printed. The message names the
        // first character that does not fit: 'L' is a capital and passes, 'a' is the next one.
        CHECK(bad.err == "medium: --volume \"Lantern Keepers\" holds 'a'; a CD's volume name holds capital letters, digits and '_' only; write 1 to 16 capital letters, digits or '_'\n");
        CHECK(f.NothingMade());
    }
}

TEST_CASE("a new game folder makes a medium as it stands, and passes the check")
{
    // Holds the values given to --name and --maker for one pass.
    struct Named {
        const char* name;
        const char* maker;
    };
    // One pair of ordinary length and one of long names. The strict build below has to pass with
    // both, so the texts of a new folder must fit their places even when the longer names are
    // filled in.
    for (Named n : {Named{"Glimmerdeep Mines", "Owl Lantern Works"},
                    Named{"The Lantern Keepers of the Glimmerdeep M", "Owl Lantern Works of the Northern Hills"}}) {
        std::string name = n.name;
        CAPTURE(name);
        std::string root = Work() + "/new";
        // Cleared before each pass, as the tool refuses to write a new game into a folder that
        // holds something already.
        fs::remove_all(root);
        std::string game = root + "/game", medium = root + "/medium", programs = root + "/programs";
        for (const char* p : {"setup.exe", "GETINFO.dll", "dxver.dll"}) Write(programs + "/" + p, FakeProgram());
        Run made = Tool("new '" + game + "' --name '" + n.name + "' --maker '" + n.maker + "'");
        CHECK(made.err == "");
        REQUIRE(made.code == 0);
        // Every name the programs read, with a text that fits: no problem, no warning.
        Run build = Tool("build '" + medium + "' --from '" + game + "' --programs '" + programs + "' --strict");
        // Under --strict a single warning would fail the build, and an empty error output shows
        // that there was not even a remark.
        CHECK(build.err == "");
        CHECK(build.code == 0);
        CHECK(Tool("check --strict '" + medium + "'").code == 0);
        // Two pictures with one colour table, and a stand-in program the shortcut can start.
        std::string title = Read(game + "/title.bmp"), registration = Read(game + "/register.bmp");
        // The colour table follows the 14 + 40 = 54 bytes of headers and has 256 entries of 4
        // bytes, which makes 1024. Only this part is compared, since the pixels of the two
        // pictures may differ.
        CHECK(title.substr(54, 1024) == registration.substr(54, 1024));
        // Read from the medium and not from the game folder, so it also shows that the program was
        // carried over. Its name is the game's name with .exe added.
        std::string exe = Read(medium + "/data/" + name + ".exe");
        CHECK(exe.compare(0, 2, "MZ") == 0);
        CHECK(Read(game + "/strings.txt").find("##szAppName\r\n" + name + "\r\n") != std::string::npos);
    }
    SUBCASE("it writes into no folder that holds something, and takes no name Windows refuses")
    {
        std::string root = Work() + "/new-refused";
        fs::remove_all(root);
        // The file of someone else's that must survive: the call below has to fail with 2, and the
        // file has to read the same afterwards.
        Write(root + "/game/notes.txt", "mine");
        CHECK(Tool("new '" + root + "/game' --name Game --maker Maker").code == 2);
        CHECK(Read(root + "/game/notes.txt") == "mine");
        Run refused = Tool("new '" + root + "/other' --name 'What?' --maker Maker");
        CHECK(refused.code == 2);
        CHECK(refused.err == "medium: --name \"What?\": the name holds the character '?' that Windows refuses in names; it names a folder of the installation: change it\n");
        // The name is checked before anything is written, so not even an empty folder is left.
        CHECK_FALSE(fs::exists(root + "/other"));
    }
}

TEST_CASE("medium try checks the medium first: one that fails the check is never put in a drive")
{
    Fixture f("try-refused");
    // A complete medium is built first and then loses one library, so the missing file is the only
    // reason for the refusal.
    REQUIRE(f.Build().code == 0);
    fs::remove(f.medium + "/GETINFO.dll");
    Run run = Tool("try '" + f.medium + "' --auto");
    CHECK(run.code == 1);
    CHECK(HasLine(run, f.medium + "/GETINFO.dll: missing; setup does not start without it: put the build's GETINFO.dll there"));
    // The output must not speak of a Wine prefix, a sign that the command stopped at the check and
    // did not go on to a trial run.
    CHECK(run.out.find("Wine prefix") == std::string::npos);
}

TEST_CASE("--help and --version answer on standard output and exit 0")
{
    Run help = Tool("--help");
    CHECK(help.code == 0);
    // Tests the beginning of the text only, as do the lines for the version, so options can be
    // added and the version number can change without touching the test.
    CHECK(help.out.rfind("usage: medium build MEDIUM_DIR", 0) == 0);
    CHECK(help.out.find("medium try MEDIUM_DIR") != std::string::npos);
    Run version = Tool("--version");
    CHECK(version.code == 0);
    CHECK(version.out.rfind("medium ", 0) == 0);
}

// The other side of the refusals above: values right at a limit, or unusual ones that are still
// valid. They keep a rule from being made stricter than it has to be.
TEST_CASE("the same folders pass where the rule they break does not apply")
{
    SUBCASE("a name of 64 characters, the most a CD's Joliet names hold, passes with and without a CD image")
    {
        Fixture f("long-name");
        // 60 characters and ".txt" make 64, the longest name allowed. The table of bad folders has
        // the same name with 61, which makes 65 and is refused.
        Write(f.game + "/data/" + std::string(60, 'x') + ".txt", "x");
        CHECK(f.Build().code == 0);
        CHECK(f.Build("--iso '" + f.root + "/long.iso'").code == 0);
    }
    SUBCASE("the two web site entries may be left empty")
    {
        Fixture f("no-web");
        // An empty value is a blank line below the name, the same as the empty szPlay that is
        // refused. These two names are the exception to that.
        f.SetEntry("szVexoWebsite", "");
        f.SetEntry("szDovrakWebsite", "");
        CHECK(f.Build().code == 0);
    }
    SUBCASE("numbers with blanks and signs that setup reads as meant")
    {
        Fixture f("numbers");
        // Blanks around the numbers of a colour, a minus sign for a shift, a plus sign, and 100 as
        // the highest percentage all have to pass. The refused counterparts are a colour of two
        // numbers, -2.5, sixteen and 150.
        f.SetEntry("szBkColor", " 0, 16 ,64");
        f.SetEntry("szBMP_yRel", "-20");
        f.SetEntry("szRAMReq", "+16");
        f.SetEntry("szDLG_xPercent", "100");
        CHECK(f.Build().code == 0);
    }
    SUBCASE("names are compared as Windows does: letter case does not matter")
    {
        Fixture f("case");
        // The files in the fixture are data/Starfall.exe, data/maps/coast/reef.map and harbor.bmp,
        // each written here in other letter case. The help file also shows that the backslashes of
        // a table entry are matched with folders on the packager's disk.
        f.SetEntry("szProgramExecutable", "STARFALL.EXE");
        f.SetEntry("szHelpFile", "MAPS\\Coast\\Reef.Map");
        f.SetEntry("szBMP", "HARBOR.BMP");
        CHECK(f.Build().code == 0);
        // The picture keeps the name it has in the game folder; the capitals of the table's entry
        // are not taken over.
        CHECK(fs::exists(f.medium + "/harbor.bmp"));
    }
}

TEST_CASE("a Japanese game: the table's double-byte names are read in code page 932")
{
    // "\x83\x5C" (katakana so) and "\x95\x5C" (hyou) end in 0x5C, a backslash to a
    // single-byte reader. The data file's name is UTF-8 on the packager's disk.
    Fixture f("japanese");
    // In code page 932 these are three characters of two bytes each. Read one byte at a time, the
    // second byte of the first is a backslash, which a game name may not hold.
    f.SetEntry("szAppName", "\x83\x5C\x83\x74\x83\x67");
    f.SetEntry("szHelpFile", "\x95\x5C.txt");
    Write(f.game + "/data/\xe8\xa1\xa8.txt", "help in Japanese");
    // Without the option the tool takes code page 1252, and the folder has to fail for both
    // reasons checked below: the file name cannot be written in that code page, and the game's
    // name seems to hold a backslash.
    Run asWestern = f.Build();
    CHECK(asWestern.code == 1);
    CHECK(HasLine(asWestern, f.game + "/data/\xe8\xa1\xa8.txt: its name holds characters that code page 1252 cannot represent; rename it (or give the code page of the systems it is for with --codepage)"));
    // The message shows the six bytes as code page 1252 reads them, printed in UTF-8. Each 0x83
    // becomes the letter written C6 92, and 5C, 74 and 67 become a backslash, "t" and "g".
    CHECK(HasLine(asWestern, f.game + "/strings.txt:" + std::to_string(ValueLine(f.game + "/strings.txt", "szAppName")) + ": szAppName is \"\xc6\x92\\\xc6\x92t\xc6\x92g\": the name holds the character '\\' that Windows refuses in names; change it (it names the game's folder and its install log)"));
    // The same folder, unchanged, now passes. The two bytes in szHelpFile are one character here,
    // the one whose UTF-8 form E8 A1 A8 names the file in data/, so the entry and the file find
    // each other.
    Run asJapanese = f.Build("--codepage 932");
    CHECK(asJapanese.err == "");
    CHECK(asJapanese.code == 0);
    // The check gets the code page again on its command line, with the same value as the build.
    CHECK(Tool("check '" + f.medium + "' --codepage 932").code == 0);
}

TEST_CASE("the CD image holds every file of the medium under its own name")
{
    Fixture f("cd");
    // Names that are harder to carry over than the fixture's own: one with a blank in it, whose
    // file is also the largest here at 100000 bytes, and one with an accented letter, which code
    // page 1252 can represent and the tool therefore accepts.
    Write(f.game + "/data/music/Harbour Theme.wav", std::string(100000, 'w'));
    Write(f.game + "/data/caf\xc3\xa9 menu.txt", "with an accent");
    std::string image = f.root + "/starfall.iso";
    Run run = f.Build("--iso '" + image + "'");
    CHECK(run.err == "");
    REQUIRE(run.code == 0);
    CHECK(run.out.find("medium: CD image " + image + ", ") != std::string::npos);
    REQUIRE(fs::exists(image));

    // Read back by xorriso itself, through the Joliet names that Windows reads.
    std::string listing = Work() + "/listing";
    REQUIRE(std::system(("xorriso -no_rc -read_fs norock -local_charset UTF-8 -indev '" + image +
                         "' -pvd_info -sh_style_result on -find / >'" + listing + "' 2>/dev/null").c_str()) == 0);
    std::vector<std::string> onCd;
    std::istringstream lines(Read(listing));
    bool volume = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.size() > 1 && line[0] == '/') onCd.push_back(line.substr(1));
        // Once found, the flag stays set for the remaining lines. The name here has 15 characters,
        // so unlike the 40-character one it appears in full.
        volume = volume || line.find("Volume Id    : STARFALL_HARBOR") != std::string::npos;
    }
    std::vector<std::string> medium;
    for (std::string p : TreeOf(f.medium)) {
        if (p.back() == '/') p.pop_back();
        medium.push_back(p);
    }
    std::sort(onCd.begin(), onCd.end());
    // Equal lists rule out both a file missing from the image and one added to it, and also a name
    // that was shortened or changed on the way.
    CHECK(onCd == medium);
    CHECK(volume);
}

TEST_CASE("folders the tool will not use")
{
    Fixture f("folders");
    SUBCASE("a target that is not a medium is never replaced")
    {
        // A folder stands at the target, holding a file the tool did not put there. It must be
        // refused with 2 and the file left as it is, in contrast to an earlier medium, which a
        // build replaces.
        Write(f.medium + "/holiday.jpg", "precious");
        Run run = f.Build();
        CHECK(run.code == 2);
        CHECK(run.err == "medium: " + f.medium + ": exists and is not a medium; remove it yourself or choose another folder\n");
        CHECK(Read(f.medium + "/holiday.jpg") == "precious");
    }
    SUBCASE("the medium may not lie in the game folder")
    {
        // The target would lie inside the data tree that is being copied. The refusal has to come
        // before the folder is made, as the last check here shows.
        Run run = Tool("build '" + f.game + "/data/medium' --from '" + f.game + "' --programs '" + f.programs + "'");
        CHECK(run.code == 2);
        CHECK_FALSE(fs::exists(f.game + "/data/medium"));
    }
    SUBCASE("usage errors")
    {
        // Wrong command lines give 2. Among them are a missing folder argument, an unknown
        // command, a build without --programs, a new game without --maker, --volume without --iso,
        // and a game folder that does not exist.
        CHECK(Tool("").code == 2);
        CHECK(Tool("build '" + f.medium + "' --from '" + f.game + "'").code == 2);
        CHECK(Tool("check").code == 2);
        CHECK(Tool("frob '" + f.medium + "'").code == 2);
        CHECK(Tool("check '" + f.medium + "' --codepage 65001").code == 2);
        CHECK(Tool("new '" + f.root + "/new' --name Game").code == 2);
        CHECK(Tool("try '" + f.medium + "' --setting win2000").code == 2);
        CHECK(Tool("build '" + f.medium + "' --from '" + f.game + "' --programs '" + f.programs + "' --volume GAME").code == 2);
        CHECK(Tool("build '" + f.medium + "' --from '" + f.root + "/nothing' --programs '" + f.programs + "'").code == 2);
    }
}

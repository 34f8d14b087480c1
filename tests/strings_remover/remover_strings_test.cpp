// remover's named strings (missing and blank names held null), its command-line reader and
// the start-up of remover.exe with a strings file that exists, is damaged or is absent.
#include <doctest/doctest.h>
#include <windows.h>
#include <cstring>
#include <string>
#include <vector>
#include "message_boxes.h"
#include "remover_args.h"
#include "remover_strings.h"
#include "scramble_table.h"
#include "test_util.h"

namespace {

// Works on its own copy of the text. LoadRemoverStrings and remover.exe expect the scrambled form,
// so every strings file written here passes through this function.
std::string Scrambled(std::string bytes)
{
    ScrambleBytes(reinterpret_cast<unsigned char*>(&bytes[0]), (unsigned)bytes.size(), g_scrambleTable);
    return bytes;
}

// One folder, set up on the first call, serves all tests, so a file stays there until a test or
// remover.exe deletes it.
std::string FixturePath(const std::string& name)
{
    static std::string dir = testutil::FreshDir("remover_strings");
    return dir + "\\" + name;
}

// Loads a scrambled strings file made of the given text, with fresh (null) variables and a
// watcher answering the boxes.
int LoadText(const std::string& text, std::vector<testutil::MessageBoxSeen>& boxes)
{
    std::string path = FixturePath("strings.dat");
    testutil::WriteFile(path, Scrambled(text));
    // The variables are global and keep their values from one test to the next. Without the reset,
    // a name missing from this file would still show an earlier test's text instead of null.
    for (const NamedString& entry : RemoverStrings) *entry.var = nullptr;
    // The watcher must be running before the load, because an error box waits for an answer and
    // would hold up the test.
    testutil::BoxWatch* watch = testutil::StartBoxWatch();
    int result = LoadRemoverStrings(path.c_str());
    boxes = testutil::StopBoxWatch(watch);
    return result;
}

// Makes null comparable and printable; a std::string must not be built from a null pointer.
std::string ValueOf(const char* text)
{
    return text ? text : "<null>";
}

}  // namespace

// Names and variables are paired by table row, so a shifted row would load texts into the wrong
// variables without any error. The samples check the first, a middle and the last name as well as
// two pairings.
TEST_CASE("the table holds the remover's 22 names")
{
    CHECK(sizeof RemoverStrings / sizeof RemoverStrings[0] == 22);
    CHECK(std::string(RemoverStrings[0].name) == "szDeleteQ");
    CHECK(std::string(RemoverStrings[8].name) == "szSkip");
    CHECK(std::string(RemoverStrings[21].name) == "szInformation");
    CHECK(RemoverStrings[8].var == &szSkip);
    CHECK(RemoverStrings[10].var == &szCancel);
}

TEST_CASE("every present name is bound; blank first lines and missing names stay null")
{
    std::string text;
    // Building the text from the table itself covers every name; four of them get a special form
    // or are left out.
    for (const NamedString& entry : RemoverStrings) {
        std::string name = entry.name;
        if (name == "szSkip") text += "##szSkip\r\n\r\n";                         // a blank line
        else if (name == "szSkipText") text += "##szSkipText\r\n   \t\r\ntext below\r\n";
        else if (name == "szRemaining2") text += "##szRemaining2\r\n \tkept\r\n";  // blanks, then text
        else if (name == "szUsage") continue;                                        // missing
        else text += "##" + name + "\r\n" + name + " text\r\n";
    }
    // The comment line ends the last entry, so its line break is dropped. Without it szInformation
    // would be "szInformation text\r\n" and the check below would fail.
    text += "// end\r\n";

    std::vector<testutil::MessageBoxSeen> boxes;
    REQUIRE(LoadText(text, boxes) == 1);
    CHECK(boxes.empty());
    CHECK(szSkip == nullptr);
    CHECK(szSkipText == nullptr);   // only the first line counts
    CHECK(szUsage == nullptr);
    // Blanks before real text are kept; they matter only when the whole first line consists of
    // them.
    CHECK(ValueOf(szRemaining2) == " \tkept");
    CHECK(ValueOf(szDeleteQ) == "szDeleteQ text");
    CHECK(ValueOf(szInformation) == "szInformation text");
    CHECK(ValueOf(szOK) == "szOK text");
}

// A missing name is no failure for the loader: it returns 1 and shows no box, although the
// reader's own lookup fails for each of the names.
TEST_CASE("a table that lacks every name loads; all variables stay null")
{
    std::vector<testutil::MessageBoxSeen> boxes;
    REQUIRE(LoadText("##szSomethingElse\r\nx\r\n", boxes) == 1);
    CHECK(boxes.empty());
    for (const NamedString& entry : RemoverStrings) {
        CAPTURE(entry.name);
        CHECK(*entry.var == nullptr);
    }
}

// Returns 0 and shows exactly one box, both when the text has no name line and when the file does
// not exist.
TEST_CASE("a strings file that cannot be read or parsed shows the reader's error")
{
    std::vector<testutil::MessageBoxSeen> boxes;
    CHECK(LoadText("no names here\r\n", boxes) == 0);
    REQUIRE(boxes.size() == 1);
    CHECK(boxes[0].text == "Error: strings file has no string names.");
    CHECK(boxes[0].caption == "Error");

    // Calls the loader directly, since LoadText would first write a file. No test creates
    // absent.dat.
    testutil::BoxWatch* watch = testutil::StartBoxWatch();
    CHECK(LoadRemoverStrings(FixturePath("absent.dat").c_str()) == 0);
    boxes = testutil::StopBoxWatch(watch);
    REQUIRE(boxes.size() == 1);
    CHECK(boxes[0].text == "File not found");
}

// The scan stops at the first line feed or at the end of the text. Space, tab, \r, \v and \f count
// as blank, and so does a null pointer; the no-break space \xA0 does not. Thus "  \ntext" is
// blank, while "\t\r x\n" is not because of the x.
TEST_CASE("IsBlankString looks at the first line only")
{
    struct BlankCase {
        const char* text;
        int blank;
    };
    const BlankCase cases[] = {
        {nullptr, 1},       {"", 1},          {" \t\r\v\f", 1}, {"\r\n", 1},
        {"  \ntext", 1},    {"\nx", 1},       {"x", 0},         {"  x  ", 0},
        {"\t\r x\n", 0},    {"\xA0", 0},      {"_\n", 0},
    };
    for (const BlankCase& c : cases) {
        CAPTURE(ValueOf(c.text));
        CHECK(IsBlankString(c.text) == c.blank);
    }
}

// The value starts four characters after the start of the key: three for "/s:" and one for the
// quote, which is skipped unseen. An unquoted "/u:C:\x.log" therefore loses its C and gives
// ":\x.log". A missing closing quote lets the value run to the end of the line.
TEST_CASE("argument values: first occurrence, four characters on, up to the next quote")
{
    // 303 characters are too many: the key still counts as found, with result 1, but the value is
    // empty rather than cut. The 263 characters of the other text are returned whole.
    std::string longPath = "C:\\" + std::string(300, 'p');
    std::string fitting(263, 'f');
    struct ArgumentCase {
        std::string line;
        const char* key;
        int found;
        std::string value;
    };
    const ArgumentCase cases[] = {
        {"/s:\"C:\\TEMP\\a1b2c3d4.dat\" /u:\"C:\\Games\\MyGame\\uninstall\\MyGame.log\"", "/s:", 1, "C:\\TEMP\\a1b2c3d4.dat"},
        {"/s:\"C:\\TEMP\\a1b2c3d4.dat\" /u:\"C:\\Games\\MyGame\\uninstall\\MyGame.log\"", "/u:", 1, "C:\\Games\\MyGame\\uninstall\\MyGame.log"},
        {"/u:\"C:\\x.log\" /s:\"C:\\s.dat\"", "/s:", 1, "C:\\s.dat"},
        {"/u:\"C:\\Games\\MyGame\\uninstall\\MyGame.log", "/u:", 1, "C:\\Games\\MyGame\\uninstall\\MyGame.log"},
        {"/u:C:\\x.log", "/u:", 1, ":\\x.log"},
        {"/u:\"C:\\x.log\"", "/s:", 0, ""},
        {"/S:\"C:\\x.dat\"", "/s:", 0, ""},
        {"/s:\"\" /u:\"C:\\x.log\"", "/s:", 1, ""},
        {"/s:\"first\" /s:\"second\"", "/s:", 1, "first"},
        {"/s:", "/s:", 1, ""},
        {"/s:\"", "/s:", 1, ""},
        {"/s:\"" + fitting + "\"", "/s:", 1, fitting},
        {"/s:\"" + longPath + "\" /u:\"C:\\x.log\"", "/s:", 1, ""},
        {"/s:\"" + longPath, "/s:", 1, ""},
    };
    for (const ArgumentCase& c : cases) {
        CAPTURE(c.line);
        char value[ARGUMENT_VALUE_SIZE];
        // The filling holds no terminator, so ReadArgument has to write one itself, even when the
        // key is absent and the expected value is empty.
        std::memset(value, 'z', sizeof value);
        CHECK(ReadArgument(c.line.c_str(), c.key, value) == c.found);
        CHECK(std::string(value) == c.value);
    }
}

namespace {

// Runs remover.exe with a command line while a watcher answers its boxes; returns its exit code.
int RunRemover(const std::string& arguments, std::vector<testutil::MessageBoxSeen>& boxes)
{
    // The program runs as a copy in the test folder, not from the build folder. FALSE lets
    // CopyFileA replace the copy left by an earlier run.
    std::string remover = FixturePath("remover.exe");
    CopyFileA(testutil::BuildPath("remover/remover.exe").c_str(), remover.c_str(), FALSE);
    testutil::BoxWatch* watch = testutil::StartBoxWatch();
    // The quotes keep a program path with spaces together as the first word; the arguments follow
    // exactly as given, so callers supply their own quotes.
    int code = testutil::RunAndWait("\"" + remover + "\" " + arguments);
    boxes = testutil::StopBoxWatch(watch);
    return code;
}

}  // namespace

// The exit code is 0 in both runs, so only the boxes and the vanished file tell the cases apart.
// The second run relies on the first having deleted the file.
TEST_CASE("remover.exe shows a damaged strings file's error once and deletes the file")
{
    std::string strings = FixturePath("a1b2c3d4.dat");
    // A lone comment line can be read but holds no entry, which leads to the "no string names"
    // error.
    testutil::WriteFile(strings, Scrambled("//only a remark\r\n"));
    std::vector<testutil::MessageBoxSeen> boxes;
    CHECK(RunRemover("/s:\"" + strings + "\"", boxes) == 0);
    REQUIRE(boxes.size() == 1);
    CHECK(boxes[0].text == "Error: strings file has no string names.");
    CHECK(boxes[0].caption == "Error");
    CHECK_FALSE(testutil::Exists(strings));

    // Nothing at the path: silent, and nothing is shown.
    CHECK(RunRemover("/s:\"" + strings + "\"", boxes) == 0);
    CHECK(boxes.empty());
}

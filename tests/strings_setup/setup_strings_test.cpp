// setup's named strings: LoadSetupStrings on crafted "strings.dat" files, and the start-up of
// setup.exe itself (its own folder, the reader's error box, exit code 0).
#include <doctest/doctest.h>
#include <windows.h>
#include <cstring>
#include <string>
#include <vector>
#include "message_boxes.h"
#include "scramble_table.h"
#include "setup_strings.h"
#include "setup_medium.h"
#include "test_util.h"

namespace {

std::string Scrambled(std::string bytes)
{
    ScrambleBytes(reinterpret_cast<unsigned char*>(&bytes[0]), (unsigned)bytes.size(), g_scrambleTable);
    return bytes;
}

bool IsLeftOut(const char* name, const std::vector<std::string>& leftOut)
{
    for (const std::string& n : leftOut)
        if (n == name) return true;
    return false;
}

// A strings.dat text with every name of SetupStrings (once each) but the left-out ones;
// the value of a name is "value of " and the name.
std::string TableText(const std::vector<std::string>& leftOut)
{
    std::string text = "// setup strings\r\n";
    for (int i = 0; i < SETUP_STRING_COUNT; ++i) {
        const char* name = SetupStrings[i].name;
        if (IsLeftOut(name, leftOut) || text.find(std::string("##") + name + "\r\n") != std::string::npos) continue;
        text += std::string("##") + name + "\r\nvalue of " + name + "\r\n";
    }
    return text + "// end\r\n";
}

void ClearSetupStrings()
{
    for (const NamedString& entry : SetupStrings) *entry.var = nullptr;
}

// Loads "strings.dat" from a fresh folder holding the given bytes (or no file at all), with
// a watcher answering the boxes.
int LoadFrom(const std::string* bytes, std::vector<testutil::MessageBoxSeen>& boxes)
{
    std::string dir = testutil::FreshDir("setup_strings");
    if (bytes) testutil::WriteFile(dir + "\\strings.dat", *bytes);
    SetCurrentDirectoryA(dir.c_str());
    ClearSetupStrings();
    testutil::BoxWatch* watch = testutil::StartBoxWatch();
    int result = LoadSetupStrings();
    boxes = testutil::StopBoxWatch(watch);
    SetCurrentDirectoryA("C:\\");
    return result;
}

int LoadFrom(const std::string& bytes, std::vector<testutil::MessageBoxSeen>& boxes)
{
    return LoadFrom(&bytes, boxes);
}

}  // namespace

TEST_CASE("the table holds 74 entries, szExitSetup twice with one variable")
{
    CHECK(sizeof SetupStrings / sizeof SetupStrings[0] == 74);
    CHECK(std::string(SetupStrings[0].name) == "szWelcome");
    CHECK(std::string(SetupStrings[9].name) == "szExitSetup");
    CHECK(std::string(SetupStrings[46].name) == "szExitSetup");
    CHECK(SetupStrings[9].var == SetupStrings[46].var);
    CHECK(std::string(SetupStrings[73].name) == "szContest");
    for (int i = 0; i < SETUP_STRING_COUNT; ++i) {
        CAPTURE(SetupStrings[i].name);
        CHECK(std::strncmp(SetupStrings[i].name, "sz", 2) == 0);
        for (int j = 0; j < i; ++j)
            if (i != 46 || j != 9) CHECK(SetupStrings[i].var != SetupStrings[j].var);
    }
}

TEST_CASE("a complete table binds every variable and shows nothing")
{
    std::vector<testutil::MessageBoxSeen> boxes;
    REQUIRE(LoadFrom(Scrambled(TableText({})), boxes) == 1);
    CHECK(boxes.empty());
    for (const NamedString& entry : SetupStrings) {
        CAPTURE(entry.name);
        REQUIRE(*entry.var != nullptr);
        CHECK(std::string(*entry.var) == std::string("value of ") + entry.name);
    }
}

TEST_CASE("missing names stop setup with one box naming the last one in table order")
{
    struct MissingCase {
        std::vector<std::string> leftOut;
        const char* reported;
    };
    const MissingCase cases[] = {
        {{"szEreg"}, "szEreg"},                          // a name setup never shows
        {{"szContest", "szWelcome"}, "szContest"},       // the first and the last entry
        {{"szDLG_yPercent", "szBMP", "szOK"}, "szDLG_yPercent"},
        {{"szExitSetup"}, "szExitSetup"},
    };
    for (const MissingCase& c : cases) {
        CAPTURE(c.reported);
        std::vector<testutil::MessageBoxSeen> boxes;
        CHECK(LoadFrom(Scrambled(TableText(c.leftOut)), boxes) == 0);
        REQUIRE(boxes.size() == 1);
        CHECK(boxes[0].text == std::string("Error: could not find string ") + c.reported + " in the strings file.");
        CHECK(boxes[0].caption == "Error");   // no caption given: the system's default
    }
}

TEST_CASE("a strings.dat that cannot be read or parsed shows the reader's error")
{
    std::vector<testutil::MessageBoxSeen> boxes;
    CHECK(LoadFrom(nullptr, boxes) == 0);
    REQUIRE(boxes.size() == 1);
    CHECK(boxes[0].text == "File not found");

    CHECK(LoadFrom(Scrambled("// nothing but a remark\r\n"), boxes) == 0);
    REQUIRE(boxes.size() == 1);
    CHECK(boxes[0].text == "Error: strings file has no string names.");

    // A plain (unscrambled) table is not readable.
    CHECK(LoadFrom(TableText({}), boxes) == 0);
    CHECK(boxes.size() == 1);
}

namespace {

// Runs a program with the given current folder while a watcher answers its boxes; returns
// its exit code (-1 when it could not start or did not end in time).
int RunInFolder(const std::string& program, const std::string& folder, std::vector<testutil::MessageBoxSeen>& boxes)
{
    std::string commandLine = "\"" + program + "\"";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    testutil::BoxWatch* watch = testutil::StartBoxWatch();
    DWORD code = (DWORD)-1;
    if (CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi)) {
        if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
        else TerminateProcess(pi.hProcess, 99);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    boxes = testutil::StopBoxWatch(watch);
    return (int)code;
}

}  // namespace

TEST_CASE("setup.exe reads strings.dat from its own folder, not the current one")
{
    std::string medium = testutil::FreshDir("setup_medium");
    std::string elsewhere = testutil::FreshDir("setup_elsewhere");
    std::string setup = testutil::StageSetup(medium);
    REQUIRE(testutil::Exists(setup));
    // The current folder holds a complete table; setup's own folder decides.
    testutil::WriteFile(elsewhere + "\\strings.dat", Scrambled(TableText({})));

    std::vector<testutil::MessageBoxSeen> boxes;
    CHECK(RunInFolder(setup, elsewhere, boxes) == 0);
    REQUIRE(boxes.size() == 1);
    CHECK(boxes[0].text == "File not found");
    CHECK(boxes[0].caption == "Error");

    testutil::WriteFile(medium + "\\strings.dat", Scrambled(TableText({"szEreg"})));
    CHECK(RunInFolder(setup, elsewhere, boxes) == 0);
    REQUIRE(boxes.size() == 1);
    CHECK(boxes[0].text == "Error: could not find string szEreg in the strings file.");
}

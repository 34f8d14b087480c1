// FindOpenCommand on file types crafted under HKEY_CLASSES_ROOT for the test.
#include <doctest/doctest.h>
#include <windows.h>
#include <string.h>
#include <string>
#include <vector>

#include "shortcuts.h"

namespace {

// Writes the unnamed default value of a key under HKEY_CLASSES_ROOT. Missing parent keys are
// created on the way, so a path such as "GiTest.giqa\shell\open\command" needs no preparation.
void SetDefault(const std::string& key, const std::string& value)
{
    HKEY h;
    REQUIRE(RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) == 0);
    // The null name selects the key's default value, and the size includes the terminating null,
    // as REG_SZ data requires.
    RegSetValueExA(h, nullptr, 0, REG_SZ, (const BYTE*)value.c_str(), (DWORD)value.size() + 1);
    RegCloseKey(h);
}

// Leaves the default value unset, which is a different state from the empty string that
// SetDefault(key, "") stores. An existing key is only opened and keeps its values.
void CreateKey(const std::string& key)
{
    HKEY h;
    REQUIRE(RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr) == 0);
    RegCloseKey(h);
}

// Removes the children before the key itself, because RegDeleteKeyA on NT refuses a key that still
// has subkeys. A key that does not exist is skipped quietly.
void DeleteTree(HKEY root, const std::string& key)
{
    HKEY h;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_ALL_ACCESS, &h) != 0) return;
    // Index 0 is asked for on every round: deleting a child moves the next one into its place, so
    // a rising index would skip children.
    char name[MAX_PATH];
    while (RegEnumKeyA(h, 0, name, sizeof name) == 0) DeleteTree(h, name);
    RegCloseKey(h);
    RegDeleteKeyA(root, key.c_str());
}

// A file type ".<ext>" of class "GiTest.<ext>" whose shell key holds the given verbs
// (name, command or null for a verb without command), and the shell key's default value.
struct FileType {
    std::string ext;
    std::string shellDefault;   // empty: no default value
    std::vector<std::pair<std::string, const char*>> verbs;

    std::string ClassName() const { return "GiTest." + ext; }
    // Builds the chain a lookup follows: the extension's default value names the class, and the
    // class holds shell\verb\command.
    void Create() const
    {
        SetDefault("." + ext, ClassName());
        std::string shell = ClassName() + "\\shell";
        CreateKey(shell);
        // An empty shellDefault must leave the value absent, not store an empty string.
        if (!shellDefault.empty()) SetDefault(shell, shellDefault);
        for (const auto& v : verbs) {
            CreateKey(shell + "\\" + v.first);
            // A null command creates no command subkey, while "" creates one with an empty default
            // value. The cases "a verb without command" and "an empty command" rely on this
            // difference.
            if (v.second) SetDefault(shell + "\\" + v.first + "\\command", v.second);
        }
    }
    void Delete() const
    {
        DeleteTree(HKEY_CLASSES_ROOT, "." + ext);
        DeleteTree(HKEY_CLASSES_ROOT, ClassName());
    }
};

// A null program marks the case of the cut path, whose expected text is computed from longCommand
// instead.
struct OpenCase {
    const char* what;
    FileType type;
    int result;
    const char* program;
};

}  // namespace

// Each case registers its file type, asks for the program and removes the keys again. The checks
// inside the loop are CHECK, not REQUIRE, so a mismatch still reaches Delete and leaves no keys
// for the next case.
TEST_CASE("FindOpenCommand finds the program of the verb that opens a file type")
{
    // The path comes to 3 + 300 + 8 = 311 characters, more than the 259 that fit in MAX_PATH with
    // the terminator.
    const std::string longFolder(300, 'x');
    // Has to outlive the table below, which keeps only the pointer from c_str().
    const std::string longCommand = "\"C:\\" + longFolder + "\\app.exe\" \"%1\"";
    const std::vector<OpenCase> cases = {
        {"quoted path with arguments", {"giqa", "", {{"open", "\"C:\\Program Files\\Q App\\q.exe\" /open \"%1\""}}},
         1, "C:\\Program Files\\Q App\\q.exe"},
        {"unquoted command: the text before the first space", {"giun", "", {{"open", "C:\\tools\\u.exe /x %1"}}},
         1, "C:\\tools\\u.exe"},
        {"unquoted command without arguments", {"giua", "", {{"open", "C:\\tools\\plain.exe"}}}, 1,
         "C:\\tools\\plain.exe"},
        {"only a printto verb", {"gipt", "", {{"printto", "C:\\print.exe %1"}}}, 0, ""},
        {"printto is passed over in any letter case",
         {"gipc", "", {{"PrintTo", "C:\\print.exe %1"}, {"view", "C:\\view.exe %1"}}}, 1, "C:\\view.exe"},
        {"the shell key's default names the verb", {"gidf", "zplay", {{"aaa", "C:\\a.exe"}, {"zplay", "C:\\z.exe %1"}}},
         1, "C:\\z.exe"},
        {"\"open\" wins over the shell key's default",
         {"giop", "edit", {{"edit", "C:\\edit.exe"}, {"open", "C:\\open.exe"}}}, 1, "C:\\open.exe"},
        {"a default naming a missing verb falls back to the first listed verb",
         {"gimv", "nothere", {{"go", "C:\\go.exe"}}}, 1, "C:\\go.exe"},
        {"a verb without command", {"ginc", "", {{"open", nullptr}}}, 0, ""},
        {"no verbs at all", {"ginv", "", {}}, 0, ""},
        {"an empty command", {"giec", "", {{"open", ""}}}, 0, ""},
        {"a command starting with a space gives nothing", {"gisp", "", {{"open", " C:\\x.exe"}}}, 0, ""},
        {"a path longer than the buffer is cut to 259 bytes", {"gilg", "", {{"open", longCommand.c_str()}}}, 1,
         nullptr},
    };
    for (const OpenCase& c : cases) {
        CAPTURE(c.what);
        c.type.Create();
        // The 16 bytes beyond MAX_PATH are a guard zone; filled with '#', they show a write past
        // the permitted size.
        char buffer[MAX_PATH + 16];
        memset(buffer, '#', sizeof buffer);
        int result = FindOpenCommand(("." + c.type.ext).c_str(), buffer);
        CHECK(result == c.result);
        if (c.program) {
            CHECK(std::string(buffer) == c.program);
        } else {
            CHECK(strlen(buffer) == MAX_PATH - 1);
            // Starting at 1 skips the opening quote, so the expected text is the first 259
            // characters of the path itself.
            CHECK(std::string(buffer) == longCommand.substr(1, MAX_PATH - 1));
        }
        CHECK(buffer[MAX_PATH] == '#');
        c.type.Delete();
    }
}

TEST_CASE("FindOpenCommand reports 0 for missing keys")
{
    char buffer[MAX_PATH];
    CHECK(FindOpenCommand(nullptr, buffer) == 0);
    CHECK(FindOpenCommand(".gitest-none", buffer) == 0);

    SetDefault(".ginoclass", "GiTest.NoSuchClass");   // names a class that does not exist
    CHECK(FindOpenCommand(".ginoclass", buffer) == 0);
    DeleteTree(HKEY_CLASSES_ROOT, ".ginoclass");

    CreateKey(".giempty");   // an extension without a class name
    CHECK(FindOpenCommand(".giempty", buffer) == 0);
    DeleteTree(HKEY_CLASSES_ROOT, ".giempty");

    // Here the class exists but has no shell key, one step further along the chain than the
    // missing class above.
    SetDefault(".ginoshell", "GiTest.NoShell");
    CreateKey("GiTest.NoShell");
    CHECK(FindOpenCommand(".ginoshell", buffer) == 0);
    DeleteTree(HKEY_CLASSES_ROOT, ".ginoshell");
    DeleteTree(HKEY_CLASSES_ROOT, "GiTest.NoShell");
}

TEST_CASE("FindOpenCommand finds the program registered for Internet shortcuts")
{
    // A fresh prefix opens .url files with "rundll32.exe ieframe.dll,OpenURL %l".
    char buffer[MAX_PATH];
    // The registered command is unquoted, so the program is the text before the first space,
    // without a folder.
    CHECK(FindOpenCommand(".url", buffer) == 1);
    CHECK(std::string(buffer) == "rundll32.exe");
}

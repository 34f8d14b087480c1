// OpenDocument: a document opened through the shell's default action in its own folder, or
// in the current folder when the name has none; the program that opens it is reported.
#include <doctest/doctest.h>
#include <windows.h>
#include <string>
#include <vector>

#include "message_boxes.h"
#include "registration_page.h"
#include "test_util.h"
#include "url_handler.h"

namespace {

const char kShortcut[] = "[InternetShortcut]\r\nURL=http://contest.example/\r\n";

// With no '|' in the line, find gives npos, and npos + 1 wraps to 0, so the whole line comes back.
std::string FolderOf(const std::string& line) { return line.substr(line.find('|') + 1); }

// The file the handler was given (its last quoted argument), as a full path.
std::string OpenedFile(const std::string& line)
{
    std::string command = line.substr(0, line.find('|'));
    size_t end = command.rfind('"');
    // A quote at position 0 has nothing before it. Without that test, end - 1 would wrap to npos
    // and the search would find the same quote again.
    size_t start = end == std::string::npos || end == 0 ? std::string::npos : command.rfind('"', end - 1);
    if (start == std::string::npos) return std::string();
    std::string file = command.substr(start + 1, end - start - 1);
    if (file.find('\\') != std::string::npos) return file;
    std::string folder = FolderOf(line);
    // A root folder such as "C:\" already ends in a backslash, so none is added: "C:\" and "a.url"
    // give "C:\a.url", while "C:\x" gives "C:\x\a.url".
    return folder + (folder.back() == '\\' ? "" : "\\") + file;
}

}  // namespace

TEST_CASE("a document is opened in its own folder, or in the current one when named without a folder")
{
    RegisterUrlLogger();
    std::string current = testutil::FreshDir("opendoc_current");
    std::string other = testutil::FreshDir("opendoc_other");
    CreateDirectoryA((other + "\\sub folder").c_str(), nullptr);
    testutil::WriteFile(current + "\\contest.url", kShortcut);
    testutil::WriteFile(other + "\\sub folder\\rules.url", kShortcut);
    testutil::WriteFile("C:\\gitest_rootdoc.url", kShortcut);
    SetCurrentDirectoryA(current.c_str());

    struct Case {
        std::string name, file, folder;
    };
    // The first name has no folder and depends on the current folder set above. The last one sits
    // in a drive root, whose folder is expected with its trailing backslash, unlike the other two.
    const Case cases[] = {
        {"contest.url", current + "\\contest.url", current},
        {other + "\\sub folder\\rules.url", other + "\\sub folder\\rules.url", other + "\\sub folder"},
        {"C:\\gitest_rootdoc.url", "C:\\gitest_rootdoc.url", "C:\\"},
    };
    // The log is emptied once, before the loop, and grows by one line per case. Case n therefore
    // waits for n lines and finds its own opening in the last one.
    size_t count = 0;
    for (const Case& c : cases) {
        CAPTURE(c.name);
        HANDLE process = OpenDocument(c.name.c_str());
        REQUIRE(process != nullptr);
        // The handle is the opening program's: it ends after logging.
        CHECK(WaitForSingleObject(process, 10000) == WAIT_OBJECT_0);
        CloseHandle(process);
        std::vector<std::string> lines = LoggedOpenings(++count);
        REQUIRE(lines.size() == count);
        CAPTURE(lines.back());
        // Windows paths ignore case, so both comparisons do too.
        CHECK(lstrcmpiA(OpenedFile(lines.back()).c_str(), c.file.c_str()) == 0);
        CHECK(lstrcmpiA(FolderOf(lines.back()).c_str(), c.folder.c_str()) == 0);
    }
    SetCurrentDirectoryA("C:\\");
    DeleteFileA("C:\\gitest_rootdoc.url");
}

TEST_CASE("a document that does not exist opens nothing: the shell says so itself, no program is reported")
{
    RegisterUrlLogger();
    SetCurrentDirectoryA(testutil::FreshDir("opendoc_missing").c_str());
    // The watch covers just the two missing files. The null name is tried after it has stopped, so
    // it plays no part in the count of boxes.
    testutil::BoxWatch* watch = testutil::StartBoxWatch();
    CHECK(OpenDocument("contest.url") == nullptr);
    CHECK(OpenDocument("C:\\gitest\\no such folder\\contest.url") == nullptr);
    std::vector<testutil::MessageBoxSeen> boxes = testutil::StopBoxWatch(watch);
    CHECK(OpenDocument(nullptr) == nullptr);
    SetCurrentDirectoryA("C:\\");
    // One line is asked for although none should come, so the full 500 ms pass, giving a handler
    // started by mistake the time to log.
    CHECK(LoggedOpenings(1, 500).empty());
    // One report of the shell for each document.
    CHECK(boxes.size() == 2);
    for (const testutil::MessageBoxSeen& box : boxes) MESSAGE("the shell said: " << box.caption << ": " << box.text);
}

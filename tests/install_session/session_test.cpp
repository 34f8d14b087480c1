// The install session: logs opened and created, records kept once, shared-file counts, options.
#include <doctest/doctest.h>
#include <windows.h>
#include <string.h>

#include "install_files.h"
#include "install_log.h"
#include "install_session.h"
#include "log_reader.h"
#include "test_util.h"

using logread::CountRecords;
using logread::ReadLog;
using logread::RecordPaths;
using logread::SharedCount;

namespace {

std::string CurrentDirectory()
{
    char buffer[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, buffer);
    return buffer;
}

// Restores the current directory when a case ends.
struct CurrentDirectoryGuard {
    // The directory is saved when the guard is constructed, so the guard has to be declared before
    // the case changes it. The destructor also runs when a failed REQUIRE leaves the case early.
    std::string saved = CurrentDirectory();
    ~CurrentDirectoryGuard() { SetCurrentDirectoryA(saved.c_str()); }
};

// Accepts only the stored normal form: 16 lower-case hex digits, a lower-case :delete:: and a path
// in quotes. Records with capital letters in the stamp or the keyword are turned down.
bool IsStoredDeleteRecord(const std::string& line)
{
    // The comparison below starts at position 16, and std::string throws if that lies beyond the
    // end of the line.
    if (line.size() < 16) return false;
    for (int i = 0; i < 16; ++i) {
        char c = line[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return line.compare(16, 10, ":delete::\"") == 0 && line.back() == '"';
}

// Builds a record for the path with the current time. The capital D and the path's own letter case
// are kept, so it matches a stored record only if the session brings both to the same form.
std::string Stamped(const std::string& path)
{
    char stamp[17];
    MakeTimestamp(stamp);
    std::string escaped;
    for (char c : path) {
        // Backslashes and quotes are escaped as in a log: C:\A is written with two backslashes.
        if (c == '\\' || c == '"') escaped += '\\';
        escaped += c;
    }
    return std::string(stamp) + ":Delete::\"" + escaped + "\"";
}

}  // namespace

TEST_CASE("a session without a log path keeps its records in memory with the default options")
{
    // The status starts at a value other than INSTALL_OK, so the check below shows that the call
    // has set it.
    int status = -1;
    InstallSession* s = OpenInstallLog(nullptr, &status);
    REQUIRE(s != nullptr);
    CHECK(status == INSTALL_OK);
    CHECK(s->file == INVALID_HANDLE_VALUE);
    CHECK(std::string(s->logPath).empty());
    CHECK(std::string(s->destFolder) == "C:\\Program Files\\Test");
    // The expected source folder is the current directory without trailing backslashes, except
    // that a drive root of three characters keeps its own.
    std::string cwd = CurrentDirectory();
    while (cwd.size() > 3 && cwd.back() == '\\') cwd.pop_back();
    CHECK(std::string(s->sourceFolder) == cwd);
    // Options come back as untyped pointers, so the flag for a real run is the pointer value 1 and
    // not an address.
    CHECK(GetInstallOption(s, INSTALL_OPT_REAL) == (void*)1);
    CHECK(GetInstallOption(s, INSTALL_OPT_CALLBACK) == nullptr);
    CHECK(GetInstallOption(s, INSTALL_OPT_USERDATA) == nullptr);

    CHECK(AppendLogRecord(s, "01bda4e7c5d96000:Delete::\"C:\\\\Nowhere\\\\A.txt\"") == INSTALL_OK);
    REQUIRE(s->records != nullptr);
    // The record is held in lower case although it was passed with capitals, and its escaped
    // backslashes stay doubled.
    CHECK(std::string(s->records->text) == "01bda4e7c5d96000:delete::\"c:\\\\nowhere\\\\a.txt\"");
    // Compared in normal form and without the time stamp.
    CHECK(IsRecordLogged(s, "0000000000000000:DELETE::\"C:\\\\NOWHERE\\\\A.TXT\""));
    CHECK_FALSE(IsRecordLogged(s, "0000000000000000:delete::\"c:\\\\nowhere\\\\b.txt\""));

    LogInstalledItem(s, "C:\\Nowhere\\B.txt", 0, 0);
    // Stamped takes a new time stamp, which may differ from the one just logged; the record is
    // found because the stamp is left out of the comparison.
    CHECK(IsRecordLogged(s, Stamped("C:\\Nowhere\\B.txt").c_str()));
    // Logging an item only notes its path and does not create the folder it names.
    CHECK_FALSE(testutil::Exists("C:\\Nowhere"));
    CHECK(CloseInstallLog(s) == INSTALL_OK);
}

TEST_CASE("a log path without a colon is taken in the current directory")
{
    // Declared before the first change of directory, so the later move to the drive root is undone
    // as well.
    CurrentDirectoryGuard guard;
    std::string dir = testutil::FreshDir("session_relative");
    REQUIRE(SetCurrentDirectoryA(dir.c_str()));
    int status = -1;
    InstallSession* s = OpenInstallLog("logs\\a.log", &status);
    REQUIRE(s != nullptr);
    CHECK(status == INSTALL_OK);
    CHECK(std::string(s->logPath) == dir + "\\logs\\a.log");
    // The folder logs did not exist before, so opening a new log also creates the folders on its
    // path.
    CHECK(testutil::Exists(dir + "\\logs\\a.log"));
    CloseInstallLog(s);

    // In a drive root the separator is not doubled, and the log has no folder to record.
    REQUIRE(SetCurrentDirectoryA("C:\\"));
    // A log left at this path would be opened as an existing one, and its creation would go
    // untested.
    testutil::RemoveTree("C:\\girootlog.log");
    s = OpenInstallLog("girootlog.log", &status);
    REQUIRE(s != nullptr);
    CHECK(std::string(s->logPath) == "C:\\girootlog.log");
    CloseInstallLog(s);
    // The only record is the log itself, since a drive root is not recorded as a folder.
    CHECK(RecordPaths("C:\\girootlog.log") == std::vector<std::string>{"c:\\girootlog.log"});
    testutil::RemoveTree("C:\\girootlog.log");
}

TEST_CASE("a new log records its folder chain with shared references, oldest first, then itself")
{
    std::string dir = testutil::FreshDir("session_new");
    std::string a = dir + "\\Logs", b = a + "\\Deep", log = b + "\\Setup.log";
    // The chain runs from the outermost folder below the drive to the one holding the log, which
    // is the order the records must have.
    const std::vector<std::string> chain = {"C:\\gitest", dir, a, b};
    // Registry values outlive a test run, so old counts are removed before any is checked.
    for (const std::string& folder : chain) logread::ClearSharedCount(folder);
    logread::ClearSharedCount(log);
    // This folder gets a count beforehand, so one case of raising an existing value is covered
    // next to folders without any.
    logread::SetSharedCount(dir, 3);

    int status = -1;
    InstallSession* s = OpenInstallLog(log.c_str(), &status);
    REQUIRE(s != nullptr);
    CHECK(status == INSTALL_OK);
    CHECK(testutil::IsFolder(b));

    logread::LogContents contents = ReadLog(log);
    CHECK(contents.type == LOG_TYPE_SCRAMBLED);
    CHECK(testutil::ReadFile(log).substr(0, 13) == "vexouninstall");
    // The line break comes before a record and not after it, so the body opens with one directly
    // behind the signature.
    CHECK(contents.body.substr(0, 2) == "\r\n");
    // Four folders and the log itself make five records.
    REQUIRE(contents.lines.size() == 5);
    for (const std::string& line : contents.lines) CHECK(IsStoredDeleteRecord(line));
    std::vector<std::string> expected;
    for (const std::string& folder : chain) expected.push_back(logread::Lower(folder));
    expected.push_back(logread::Lower(log));
    CHECK(RecordPaths(log) == expected);

    // Folders that existed: 2 without a value, one more with; new folders: 1; the log: none.
    bool found = false;
    CHECK(SharedCount("C:\\gitest", &found) == 2);
    CHECK(SharedCount(dir, &found) == 4);
    CHECK(SharedCount(a, &found) == 1);
    CHECK(SharedCount(b, &found) == 1);
    // The variable is still true from the calls above, so the check passes only if SharedCount
    // writes false for a missing value.
    SharedCount(log, &found);
    CHECK_FALSE(found);

    // The session holds what the file holds, once.
    CHECK(s->readPosition == (unsigned)testutil::ReadFile(log).size());
    int held = 0;
    // Five in memory means the records the session wrote were not read back from the file and held
    // a second time.
    for (LogRecord* r = s->records; r; r = r->next) ++held;
    CHECK(held == 5);
    CHECK(IsRecordLogged(s, Stamped(a).c_str()));
    CHECK(CloseInstallLog(s) == INSTALL_OK);
    // Closing has to release the file handle, or no one could open the log without sharing.
    CHECK(logread::OpenExclusively(log));

    // Opened again as an existing log, nothing is added.
    s = OpenInstallLog(log.c_str(), &status);
    REQUIRE(s != nullptr);
    CloseInstallLog(s);
    // A second open adds no records and, as the next check shows, takes no further shared
    // reference on the folders.
    CHECK(ReadLog(log).lines.size() == 5);
    CHECK(SharedCount(a, &found) == 1);
}

TEST_CASE("files that are no logs, or are held by another program, are refused")
{
    std::string dir = testutil::FreshDir("session_refused");
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"short.log", "vexouninstal"},
        {"other.log", "vexouninstalX\r\n0:delete::\"x\""},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        std::string path = dir + "\\" + c.name;
        testutil::WriteFile(path, c.bytes);
        int status = -1;
        CHECK(OpenInstallLog(path.c_str(), &status) == nullptr);
        CHECK(status == INSTALL_NOT_A_LOG);
        CHECK(testutil::ReadFile(path) == c.bytes);
        CHECK(logread::OpenExclusively(path));
    }

    std::string held = dir + "\\held.log";
    testutil::WriteFile(held, "vexouninstall");
    HANDLE holder = testutil::HoldOpen(held);
    REQUIRE(holder != nullptr);
    int status = -1;
    CHECK(OpenInstallLog(held.c_str(), &status) == nullptr);
    CHECK(status == INSTALL_LOG_IN_USE);
    testutil::ReleaseHeld(holder);
}

TEST_CASE("an empty file where the log goes is what a cut-short attempt left: a new log is made there")
{
    std::string dir = testutil::FreshDir("session_empty");
    std::string log = dir + "\\logs\\empty.log";
    CreateDirectoryA((dir + "\\logs").c_str(), nullptr);
    testutil::WriteFile(log, "");
    int status = -1;
    InstallSession* s = OpenInstallLog(log.c_str(), &status);
    REQUIRE(s != nullptr);
    CHECK(status == INSTALL_OK);
    CHECK(s->openedSize == (unsigned)LOG_SIGNATURE_LENGTH);   // every record in it is this session's
    CloseInstallLog(s);
    logread::LogContents contents = ReadLog(log);
    CHECK(contents.type == LOG_TYPE_SCRAMBLED);
    REQUIRE_FALSE(contents.lines.empty());
    CHECK(logread::Lower(logread::RecordPath(contents.lines.back())) == logread::Lower(log));
}

TEST_CASE("a type-1 log is read and appended to in plain text")
{
    std::string dir = testutil::FreshDir("session_plain");
    std::string log = dir + "\\plain.log";
    std::string first = "01bda4e7c5d96000:delete::\"c:\\\\gitest\\\\old.txt\"";
    // The signature is in capitals and the lines end in a bare newline, so reading must accept
    // both. The two newlines at the end matter for the last check of this case.
    testutil::WriteFile(log, "VEXO PLIMTANK\n" + first + "\n\n");
    int status = -1;
    InstallSession* s = OpenInstallLog(log.c_str(), &status);
    REQUIRE(s != nullptr);
    CHECK(s->logType == LOG_TYPE_PLAIN);
    // Found in memory right after opening, which shows that existing records are loaded then.
    CHECK(IsRecordLogged(s, Stamped("C:\\gitest\\old.txt").c_str()));

    std::string item = dir + "\\New File.txt";
    LogInstalledItem(s, item.c_str(), 0, 0);
    CloseInstallLog(s);
    std::string raw = testutil::ReadFile(log);
    // The raw bytes are compared without unscrambling; the record is in lower case with doubled
    // backslashes and has nothing after its closing quote.
    std::string expectedTail = ":delete::\"c:\\\\gitest\\\\session_plain\\\\new file.txt\"";
    REQUIRE(raw.size() > expectedTail.size());
    CHECK(raw.substr(raw.size() - expectedTail.size()) == expectedTail);
    // The record brings its own line break and leaves the old bytes alone, so the file's two
    // newlines are followed directly by a carriage return and newline.
    CHECK(raw.find("\n\n\r\n") != std::string::npos);
}

TEST_CASE("a log whose folder is on a CD-ROM drive cannot be created")
{
    // The case needs a machine whose drive E: is a CD-ROM drive and stops here on others.
    REQUIRE(GetDriveTypeA("E:\\") == DRIVE_CDROM);
    int status = -1;
    CHECK(OpenInstallLog("E:\\Game\\uninstall\\game.log", &status) == nullptr);
    CHECK(status == INSTALL_CANNOT_WRITE);
    CHECK_FALSE(testutil::Exists("E:\\Game"));
}

TEST_CASE("an item is recorded once per session and takes one shared reference")
{
    std::string dir = testutil::FreshDir("session_once");
    std::string log = dir + "\\once.log";
    std::string item = dir + "\\Shared.dll";
    logread::ClearSharedCount(item);
    InstallSession* s = OpenInstallLog(log.c_str(), nullptr);
    REQUIRE(s != nullptr);
    LogInstalledItem(s, item.c_str(), INSTALL_SHARED, 0);
    // The repeat must skip the count as well as the record, otherwise the shared count would reach
    // 2.
    LogInstalledItem(s, item.c_str(), INSTALL_SHARED, 0);
    // The same item by its upper-case name is the same record.
    std::string upper = item;
    // The cast matters for letters beyond ASCII, because toupper is undefined for negative values.
    for (char& c : upper) c = (char)toupper((unsigned char)c);
    // This call says the item existed, which alone would raise the count; the record already held
    // makes the session ignore it.
    LogInstalledItem(s, upper.c_str(), INSTALL_SHARED, 1);
    CloseInstallLog(s);
    CHECK(CountRecords(log, item) == 1);
    bool found = false;
    CHECK(SharedCount(item, &found) == 1);
}

TEST_CASE("shared counts: a new item starts at 1, an existing one goes up by one or to 2")
{
    std::string dir = testutil::FreshDir("session_counts");
    std::string log = dir + "\\counts.log";
    // The existed column is passed on to LogInstalledItem. A count of 7 left behind by a file that
    // is gone is replaced by 1 and not raised to 8, while an existing file without a count goes
    // straight to 2.
    struct Case {
        const char* name;
        int existed;
        bool hadValue;
        DWORD before;
        DWORD after;
    } cases[] = {
        {"new.dll", 0, false, 0, 1},
        {"stale.dll", 0, true, 7, 1},
        {"counted.dll", 1, true, 3, 4},
        {"uncounted.dll", 1, false, 0, 2},
    };
    InstallSession* s = OpenInstallLog(log.c_str(), nullptr);
    REQUIRE(s != nullptr);
    for (const Case& c : cases) {
        CAPTURE(c.name);
        // The value is named by the path exactly as given, letter case included.
        std::string item = dir + "\\Common\\" + c.name;
        // The old value is removed first even where one is set next, so the cases without a value
        // really start without one.
        logread::ClearSharedCount(item);
        if (c.hadValue) logread::SetSharedCount(item, c.before);
        // The case creates none of these files, so only the existed argument tells the session
        // whether the item was there before.
        LogInstalledItem(s, item.c_str(), INSTALL_SHARED, c.existed);
        bool found = false;
        CHECK(SharedCount(item, &found) == c.after);
        CHECK(found);
        unsigned type = 0, size = 0;
        HKEY key = nullptr;
        REQUIRE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDllsKey, 0, KEY_READ, &key) == ERROR_SUCCESS);
        DWORD t = 0, n = 0;
        // With no data buffer the query returns just the type and size, which SharedCount does not
        // report.
        RegQueryValueExA(key, item.c_str(), nullptr, &t, nullptr, &n);
        type = t;
        size = n;
        RegCloseKey(key);
        CHECK(type == REG_DWORD);
        CHECK(size == 4);
    }
    CloseInstallLog(s);
    // Shared items are recorded even if they existed before, unlike the unshared item in the next
    // case.
    for (const Case& c : cases) CHECK(CountRecords(log, dir + "\\Common\\" + c.name) == 1);
}

TEST_CASE("an existing item that is not shared, or any item in a counting run, is not recorded")
{
    std::string dir = testutil::FreshDir("session_unrecorded");
    std::string log = dir + "\\u.log";
    std::string existing = dir + "\\existing.txt";
    std::string counted = dir + "\\counted.dll";
    logread::ClearSharedCount(existing);
    logread::ClearSharedCount(counted);
    InstallSession* s = OpenInstallLog(log.c_str(), nullptr);
    REQUIRE(s != nullptr);
    // Creating the log has already written records, so the size is taken now and only later growth
    // counts.
    unsigned size = (unsigned)testutil::ReadFile(log).size();
    LogInstalledItem(s, existing.c_str(), 0, 1);
    CHECK(testutil::ReadFile(log).size() == size);
    CHECK_FALSE(IsRecordLogged(s, Stamped(existing).c_str()));

    // With this option at 0 the run only counts. The call below would otherwise write a record and
    // a shared count, as a new shared item does.
    SetInstallOption(s, INSTALL_OPT_REAL, (const void*)0);
    LogInstalledItem(s, counted.c_str(), INSTALL_SHARED, 0);
    CHECK(testutil::ReadFile(log).size() == size);
    CHECK_FALSE(IsRecordLogged(s, Stamped(counted).c_str()));
    CloseInstallLog(s);
    // Starts as true, so a missing value has to be reported actively to pass.
    bool found = true;
    SharedCount(existing, &found);
    CHECK_FALSE(found);
    SharedCount(counted, &found);
    CHECK_FALSE(found);
}

TEST_CASE("a record another program appended to the open log is not written again")
{
    std::string dir = testutil::FreshDir("session_others");
    std::string log = dir + "\\shared.log";
    enum { SECOND_SESSION, RAW_APPEND };
    // Both rounds use the same log: the first creates it and the second opens it with the first
    // round's records inside.
    for (int appender : {SECOND_SESSION, RAW_APPEND}) {
        CAPTURE(appender);
        std::string item = dir + (appender == SECOND_SESSION ? "\\by session.dll" : "\\by append.dll");
        logread::ClearSharedCount(item);
        // Opened before the other writer adds its record, so that record is not yet in this
        // session's memory.
        InstallSession* s = OpenInstallLog(log.c_str(), nullptr);
        REQUIRE(s != nullptr);
        if (appender == SECOND_SESSION) {
            // A log held by one session can be opened by a second at the same time, unlike one
            // held by another program without sharing.
            InstallSession* other = OpenInstallLog(log.c_str(), nullptr);
            REQUIRE(other != nullptr);
            LogInstalledItem(other, item.c_str(), INSTALL_SHARED, 0);
            CloseInstallLog(other);
        } else {
            std::string text = Stamped(item);
            // Another writer's text is stored as it wrote it; the session compares normal forms.
            REQUIRE(AppendRecordToFile(log.c_str(), LOG_TYPE_SCRAMBLED, text.c_str()) == LOG_OK);
        }
        bool found = false;
        DWORD before = SharedCount(item, &found);
        // The session has to read what was added to the file since its last read before it
        // decides. Trusting its memory alone would write the item twice and count it again.
        LogInstalledItem(s, item.c_str(), INSTALL_SHARED, 0);
        CloseInstallLog(s);
        CHECK(CountRecords(log, item) == 1);
        DWORD after = SharedCount(item, &found);
        CHECK(after == before);
        // The other session took the one shared reference itself. The raw append touches only the
        // file, so there the count stays 0.
        CHECK(after == (appender == SECOND_SESSION ? 1u : 0u));
    }
}

TEST_CASE("options: folders lose their trailing backslashes, unknown codes and no session are refused")
{
    InstallSession* s = OpenInstallLog(nullptr, nullptr);
    REQUIRE(s != nullptr);
    struct Case {
        int option;
        const char* value;
        const char* stored;
    } cases[] = {
        {INSTALL_OPT_DEST, "C:\\Games\\", "C:\\Games"},
        {INSTALL_OPT_DEST, "C:\\Games\\\\", "C:\\Games"},
        {INSTALL_OPT_DEST, "C:\\", "C:"},
        {INSTALL_OPT_SOURCE, "D:\\Setup", "D:\\Setup"},
        {INSTALL_OPT_SOURCE, "\\\\server\\share\\", "\\\\server\\share"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.value);
        CHECK(SetInstallOption(s, c.option, c.value) == INSTALL_OK);
        CHECK(std::string((const char*)GetInstallOption(s, c.option)) == c.stored);
    }
    // The getter returns the session's own buffer and not a copy, so the pointer is good only
    // while the session is open.
    CHECK(GetInstallOption(s, INSTALL_OPT_DEST) == (void*)s->destFolder);

    int data = 0;
    SetInstallOption(s, INSTALL_OPT_USERDATA, &data);
    SetInstallOption(s, INSTALL_OPT_REAL, (const void*)0);
    // The copy is taken after the valid options are set, so comparing it shows that a refused code
    // changes no other field either.
    InstallSession before = *s;
    CHECK(SetInstallOption(s, 6, "C:\\Other") == INSTALL_BAD_OPTION);
    CHECK(SetInstallOption(s, 0, "C:\\Other") == INSTALL_BAD_OPTION);
    CHECK(memcmp(&before, s, sizeof before) == 0);
    CHECK(GetInstallOption(s, 6) == nullptr);
    CHECK(GetInstallOption(s, INSTALL_OPT_USERDATA) == &data);
    CHECK(GetInstallOption(s, INSTALL_OPT_REAL) == (void*)0);

    CHECK(SetInstallOption(nullptr, INSTALL_OPT_DEST, "C:\\") == INSTALL_NO_SESSION);
    // The getter returns the error code cast to a pointer, so a caller cannot take every non-null
    // result for a string.
    CHECK(GetInstallOption(nullptr, INSTALL_OPT_DEST) == (void*)INSTALL_NO_SESSION);
    CHECK(CloseInstallLog(nullptr) == INSTALL_NO_SESSION);
    CHECK(AppendLogRecord(nullptr, "x:delete::\"y\"") == INSTALL_NO_SESSION);
    CloseInstallLog(s);
}

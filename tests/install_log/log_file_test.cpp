// Log files on disk: the type from the signature, bodies read from any offset, records appended
// in plain text (type 1) or scrambled for the offsets where they land (type 2).
#include <doctest/doctest.h>
#include <windows.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

#include "install_log.h"
#include "log_text.h"
#include "test_util.h"
#include "runtime/memory.h"

namespace {

// The three sample records are already in normal form: lower case, with each backslash of the path
// doubled as the log stores it. Parsing therefore gives back the same text, and the tests can
// compare records with these constants directly.
const char* kFirst = "01bda4e7c5d96000:delete::\"c:\\\\games\\\\example\\\\readme.txt\"";
const char* kSecond = "01bda4e7c5d96001:delete::\"c:\\\\games\\\\example\\\\data\"";
const char* kThird = "01bda4e7c5d96002:dependency::\"c:\\\\games\\\\addon.log\"";

// Opened as the install session holds a log: reading and writing, both shared.
HANDLE OpenShared(const std::string& path)
{
    // OPEN_EXISTING makes a missing log fail the test instead of creating an empty one.
    // FILE_SHARE_WRITE matters to the tests that call AppendRecordToFile while this handle is
    // still open.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    REQUIRE(file != INVALID_HANDLE_VALUE);
    return file;
}

// Returns the body as plain text from a file offset to the end. A null result stops the test,
// whereas an empty body is a valid answer. The block from ReadLogBody belongs to the caller, so it
// is copied and then released with FreeBlock. The copy ends at the first NUL, while length reports
// what ReadLogBody gave.
std::string Body(HANDLE file, int type, unsigned offset, unsigned* length = nullptr)
{
    char* body = ReadLogBody(file, type, offset, length);
    REQUIRE(body != nullptr);
    std::string text = body;
    FreeBlock(body);
    return text;
}

using logtext::Records;

// The size is also the offset where the next append will land, and the tests use it as a starting
// point for Body.
unsigned FileSize(const std::string& path)
{
    return (unsigned)testutil::ReadFile(path).size();
}

}  // namespace

TEST_CASE("the log type comes from the file's first 13 bytes")
{
    std::string dir = testutil::FreshDir("install_log_files");
    struct Case {
        std::string bytes;
        int type;
    };
    // Letter case does not matter, and bytes after the 13th are ignored. Twelve matching bytes are
    // too few, and one wrong byte at the end is enough to refuse. The case with a NUL passes its
    // length of 13 explicitly, as the string would otherwise end after 11 bytes.
    const Case cases[] = {
        { "vexouninstall", LOG_TYPE_SCRAMBLED },
        { "VEXOUNINSTALL\r\nmore", LOG_TYPE_SCRAMBLED },
        { "vexo plimtank", LOG_TYPE_PLAIN },
        { "vexouninstalX", LOG_TYPE_NONE },
        { "vexouninstal", LOG_TYPE_NONE },
        { std::string("vexouninsta\0l", 13), LOG_TYPE_NONE },
        { "", LOG_TYPE_NONE },
    };
    std::string path = dir + "\\a.log";
    for (const Case& c : cases) {
        CAPTURE(c.bytes);
        testutil::WriteFile(path, c.bytes);
        HANDLE file = OpenShared(path);
        char skip[4];
        DWORD got = 0;
        ReadFile(file, skip, sizeof skip, &got, nullptr);   // the type is read from offset 0 anyway
        CHECK(ReadLogType(file) == c.type);
        CloseHandle(file);
    }
}

TEST_CASE("a file of just the signature is a log without records")
{
    std::string path = testutil::FreshDir("install_log_files") + "\\empty.log";
    testutil::WriteFile(path, "vexouninstall");
    HANDLE file = OpenShared(path);
    CHECK(ReadLogType(file) == LOG_TYPE_SCRAMBLED);
    // Starts at a value that cannot be right, so the check for 0 shows that ReadLogBody sets the
    // length for an empty body too.
    unsigned length = 99;
    CHECK(Body(file, LOG_TYPE_SCRAMBLED, LOG_SIGNATURE_LENGTH, &length).empty());
    CHECK(length == 0);
    CHECK(Body(file, LOG_TYPE_SCRAMBLED, 100, &length).empty());   // past the end
    CHECK(length == 0);
    CloseHandle(file);
}

TEST_CASE("records appended to a type-2 log are scrambled at the offsets where they land")
{
    std::string path = testutil::FreshDir("install_log_files") + "\\game.log";
    testutil::WriteFile(path, LogSignatureOfType(LOG_TYPE_SCRAMBLED));
    REQUIRE(AppendRecordToFile(path.c_str(), LOG_TYPE_SCRAMBLED, kFirst) == LOG_OK);
    unsigned afterFirst = FileSize(path);
    REQUIRE(AppendRecordToFile(path.c_str(), LOG_TYPE_SCRAMBLED, kSecond) == LOG_OK);

    // An append writes CR LF before its record and nothing after it. The log therefore ends with
    // the last record's closing quote, and the first record is parted from the signature by the
    // same rule.
    std::string plain = std::string("vexouninstall") + "\r\n" + kFirst + "\r\n" + kSecond;
    std::string raw = testutil::ReadFile(path);
    REQUIRE(raw.size() == plain.size());
    CHECK(raw.substr(0, 13) == "vexouninstall");
    // The signature stays readable, so the comparison starts at byte 13, the CR before the first
    // record. The key byte is chosen by the offset in the file, not in the record or body, which
    // is what lets a reader start anywhere. The casts keep bytes from 0x80 up from being compared
    // as negative numbers.
    for (size_t i = 13; i < raw.size(); ++i) {
        CAPTURE(i);
        REQUIRE((unsigned char)raw[i] == ((unsigned char)plain[i] ^ LogKeyByte((unsigned)i)));
    }

    HANDLE file = OpenShared(path);
    REQUIRE(ReadLogType(file) == LOG_TYPE_SCRAMBLED);
    unsigned length = 0;
    CHECK(Body(file, LOG_TYPE_SCRAMBLED, 13, &length) == plain.substr(13));
    CHECK(length == plain.size() - 13);
    CHECK(Records(Body(file, LOG_TYPE_SCRAMBLED, 13)) == std::vector<std::string>{ kSecond, kFirst });
    // Only what came after a known offset, as a session takes in what others appended.
    CHECK(Records(Body(file, LOG_TYPE_SCRAMBLED, afterFirst)) == std::vector<std::string>{ kSecond });

    // Another writer appends while this handle stays open, shared.
    unsigned end = FileSize(path);
    // The append opens the file for itself while the test's handle is open, so it works only if
    // both sides share reading and writing.
    REQUIRE(AppendRecordToFile(path.c_str(), LOG_TYPE_SCRAMBLED, kThird) == LOG_OK);
    // The old end of the file lies before the new separator, so the text read from there begins
    // with CR LF. The parser skips that blank start.
    CHECK(Body(file, LOG_TYPE_SCRAMBLED, end) == std::string("\r\n") + kThird);
    CHECK(Records(Body(file, LOG_TYPE_SCRAMBLED, 13)) == std::vector<std::string>{ kThird, kSecond, kFirst });
    CloseHandle(file);
}

TEST_CASE("records appended to a type-1 log are plain text")
{
    std::string path = testutil::FreshDir("install_log_files") + "\\plain.log";
    // The signature is in capitals here to show that appending keeps the file's existing first
    // bytes and does not write its own spelling over them.
    testutil::WriteFile(path, "VEXO PLIMTANK");
    REQUIRE(AppendRecordToFile(path.c_str(), LOG_TYPE_PLAIN, kFirst) == LOG_OK);
    REQUIRE(AppendRecordToFile(path.c_str(), LOG_TYPE_PLAIN, kSecond) == LOG_OK);
    CHECK(testutil::ReadFile(path) == std::string("VEXO PLIMTANK\r\n") + kFirst + "\r\n" + kSecond);

    HANDLE file = OpenShared(path);
    int type = ReadLogType(file);
    CHECK(type == LOG_TYPE_PLAIN);
    CHECK(Records(Body(file, type, 13)) == std::vector<std::string>{ kSecond, kFirst });
    CloseHandle(file);
}

TEST_CASE("a record longer than a key period goes through whole")
{
    std::string path = testutil::FreshDir("install_log_files") + "\\long.log";
    testutil::WriteFile(path, "vexouninstall");
    // The run of x alone covers LOG_KEY_PRIME - 1 bytes three times, so the key has to wrap
    // wherever the record starts. The empty second field makes this no delete record, so its text
    // is not treated as a path. kSecond follows to show that the offsets still agree after the
    // long record.
    std::string big = "01bda4e7c5d96000::\"" + std::string(3 * (LOG_KEY_PRIME - 1), 'x') + "\"";
    REQUIRE(AppendRecordToFile(path.c_str(), LOG_TYPE_SCRAMBLED, kFirst) == LOG_OK);
    REQUIRE(AppendRecordToFile(path.c_str(), LOG_TYPE_SCRAMBLED, big.c_str()) == LOG_OK);
    REQUIRE(AppendRecordToFile(path.c_str(), LOG_TYPE_SCRAMBLED, kSecond) == LOG_OK);
    HANDLE file = OpenShared(path);
    CHECK(Records(Body(file, LOG_TYPE_SCRAMBLED, 13)) == std::vector<std::string>{ kSecond, big, kFirst });
    CloseHandle(file);
}

TEST_CASE("a log that cannot be opened for writing is left alone")
{
    std::string dir = testutil::FreshDir("install_log_files");
    std::string missing = dir + "\\missing.log";
    // A failed append must not leave a new file behind, because a file without a signature would
    // not be read as a log.
    CHECK(AppendRecordToFile(missing.c_str(), LOG_TYPE_SCRAMBLED, kFirst) == LOG_CANNOT_OPEN);
    CHECK_FALSE(testutil::Exists(missing));

    std::string held = dir + "\\held.log";
    testutil::WriteFile(held, "vexouninstall");
    HANDLE holder = testutil::HoldOpen(held);
    CHECK(AppendRecordToFile(held.c_str(), LOG_TYPE_SCRAMBLED, kFirst) == LOG_CANNOT_OPEN);
    testutil::ReleaseHeld(holder);
    CHECK(testutil::ReadFile(held) == "vexouninstall");
}

TEST_CASE("two programs appending to one log at once lose no record and break none")
{
    // How each of the two writers appends: through an open of its own for every record,
    // through the one handle it holds, or through an install session that keeps the lock
    // through a run of records (the other is never shut out for longer than it waits).
    const struct {
        const char* name;
        // Each mode is added to the end of the writer's command line, so it carries its own
        // leading blank. An empty mode leaves the program with no fifth argument, and it then
        // opens the log for each record.
        const char* modes[2];
    } cases[] = {
        {"each append opens the log", {"", ""}},
        {"both append through a handle they hold", {" held", " held"}},
        {"one holds its handle, the other opens the log for every append", {" held", ""}},
        {"one keeps the lock through a run of records, the other takes it for every append", {" run", " held"}},
        {"one keeps the lock through a run of records, the other opens the log for every append", {" run", ""}},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        std::string dir = testutil::FreshDir("install_log_two_writers");
        std::string path = dir + "\\two.log";
        testutil::WriteFile(path, "vexouninstall");
        const int kCount = 1000;
        const char* tags[] = {"a", "b"};
        // The event must exist before the writers start, because they open it by name and end with
        // 2 if they cannot. It is a manual-reset event, so one SetEvent releases both writers, and
        // one that reaches its wait late still passes.
        HANDLE go = CreateEventA(nullptr, TRUE, FALSE, "gitest_log_append_go");
        REQUIRE(go != nullptr);
        std::vector<PROCESS_INFORMATION> writers;
        for (int w = 0; w < 2; ++w) {
            const char* tag = tags[w];
            std::string line = "\"" + testutil::BuildPath("tests/install_log/log_appender.exe") + "\" \"" + path + "\" " +
                               tag + " " + std::to_string(kCount) + " gitest_log_append_go" + c.modes[w];
            STARTUPINFOA si = {};
            si.cb = sizeof si;
            PROCESS_INFORMATION pi = {};
            // CreateProcessA takes a command line it may write to, hence &line[0] rather than
            // c_str(). The thread handle is not needed and is closed at once; the process handle
            // is kept for the wait and the exit code.
            REQUIRE(CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
            CloseHandle(pi.hThread);
            writers.push_back(pi);
        }
        SetEvent(go);
        for (PROCESS_INFORMATION& pi : writers) {
            // The limit has to leave room for the "run" writer, which sleeps 6000 / 1000 + 1 = 7
            // ms after each of its 1000 records, so at least about 7 seconds in all.
            CHECK(WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0);
            // The writer itself ends with 0, 1 or 2, so 99 would show that no exit code was
            // fetched.
            DWORD code = 99;
            GetExitCodeProcess(pi.hProcess, &code);
            CHECK(code == 0);
            CloseHandle(pi.hProcess);
        }
        CloseHandle(go);

        // Every record of both writers is there once, whole, and each writer's in its own order.
        HANDLE file = OpenShared(path);
        std::vector<std::string> records = Records(Body(file, LOG_TYPE_SCRAMBLED, 13));
        CloseHandle(file);
        CHECK(records.size() == 2u * kCount);
        std::vector<int> seen[2] = {std::vector<int>(kCount, 0), std::vector<int>(kCount, 0)};
        // Records come newest first, so each writer's numbers must fall: 999, 998 and so on to 0.
        // Starting at kCount lets 999 pass as the first one seen.
        int last[2] = {kCount, kCount};
        int garbled = 0, outOfOrder = 0;
        const std::string prefix = "01bda4e7c5d96000:delete::\"c:\\\\";
        for (const std::string& r : records) {   // newest first
            int w = r.compare(0, prefix.size(), prefix) != 0 ? -1 : r[prefix.size()] == 'a' ? 0 : r[prefix.size()] == 'b' ? 1 : -1;
            int index = -1;
            // After the prefix come one tag letter, two backslashes, the digits and a quote. The
            // digits thus start 3 characters past the prefix, and 4 characters of the rest are not
            // digits: in a\\12" the rest has 6 characters, which leaves 2 digits.
            if (w >= 0 && r.compare(prefix.size() + 1, 2, "\\\\") == 0 && r.back() == '"') {
                std::string digits = r.substr(prefix.size() + 3, r.size() - prefix.size() - 4);
                if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos) index = atoi(digits.c_str());
            }
            // Turning the number back into text catches what atoi lets through, such as 007, which
            // reads as 7. The index is tested first, so substr runs only on a record whose shape
            // was already accepted.
            if (index < 0 || index >= kCount || std::to_string(index) != r.substr(prefix.size() + 3, r.size() - prefix.size() - 4)) {
                ++garbled;
                // A garbled record has no usable writer or index, so it must not reach the arrays
                // below.
                continue;
            }
            ++seen[w][index];
            if (index >= last[w]) ++outOfOrder;
            last[w] = index;
        }
        int missing = 0, doubled = 0;
        for (int w = 0; w < 2; ++w)
            for (int n : seen[w]) {
                if (n == 0) ++missing;
                if (n > 1) ++doubled;
            }
        CHECK(garbled == 0);
        CHECK(missing == 0);
        CHECK(doubled == 0);
        CHECK(outOfOrder == 0);
    }
}

namespace {

// Copies the texts in list order and leaves the list to the caller, who still has to free it.
std::vector<std::string> RecordTexts(const LogRecord* list)
{
    std::vector<std::string> texts;
    for (; list; list = list->next) texts.push_back(list->text);
    return texts;
}

// A body of numbered records of one length separated by sep. When at is given, a first line
// of blanks shifts them so that byte `at` of the body is the first byte of a separator.
std::string NumberedBody(unsigned count, const std::string& sep, size_t at = 0)
{
    std::string lines;
    size_t length = 0;
    for (unsigned i = 0; i < count; ++i) {
        char line[96];
        // The mask and the fixed widths keep each line at 54 characters for counts up to 100000.
        // The arithmetic for the shift below depends on that equal length.
        snprintf(line, sizeof line, "01bda4e7c5d9%04x:delete::\"c:\\\\games\\\\x\\\\file%05u.txt\"", i & 0xFFFF, i);
        length = strlen(line);
        lines += line;
        if (i + 1 < count) lines += sep;
    }
    if (!at) return lines;
    // Separator k starts at pad + |sep| + (k + 1) * length + k * |sep|.
    size_t step = length + sep.size(), k = (at - sep.size() - length) / step;
    // With at = 65535 and CR LF, a step is 54 + 2 = 56, k = 65479 / 56 = 1169, and the pad is the
    // remainder, 15 blanks. This needs at to be no less than one separator plus one line, and
    // count to be above k + 1. The blank first line yields no record, so the shift changes only
    // positions.
    size_t pad = at - sep.size() - (k + 1) * length - k * sep.size();
    std::string body = std::string(pad, ' ') + sep + lines;
    REQUIRE(body.compare(at, sep.size(), sep) == 0);
    return body;
}

}  // namespace

TEST_CASE("records read a piece at a time are those of the whole body, whatever falls at a piece's edge")
{
    const size_t kPiece = 65536;
    // With three pieces' worth of letters, the line covers at least two whole pieces wherever it
    // begins.
    std::string longLine = "01bda4e7c5d96000:delete::\"c:\\\\" + std::string(3 * kPiece, 'a') + "\"";
    std::string withNul = NumberedBody(3000, "\r\n");
    // Byte 65636 is the fifth character of record 1172, as 1172 * 56 = 65632. The text therefore
    // ends with the fragment 01bd, and the records after it must not appear.
    withNul[kPiece + 100] = 0;
    struct Case {
        const char* name;
        std::string body;
    } cases[] = {
        {"nothing", ""},
        {"one record without a line end", kFirst},
        {"records over several pieces", NumberedBody(4000, "\r\n")},
        {"CR LF split between two pieces", NumberedBody(2000, "\r\n", kPiece - 1)},
        {"a line end as a piece's last byte", NumberedBody(2000, "\n", kPiece - 1)},
        {"a piece starting with a line end", NumberedBody(2000, "\r\n", kPiece)},
        {"a line longer than two pieces", NumberedBody(10, "\r\n") + "\r\n" + longLine + "\r\n" + kSecond},
        {"a NUL ends the text", withNul},
        {"blank lines and a trailing line end", std::string("\r\n\r\n") + kFirst + "\r\n  \r\n" + kSecond + "\r\n"},
    };
    std::string path = testutil::FreshDir("install_log_pieces") + "\\game.log";
    for (int type : {LOG_TYPE_PLAIN, LOG_TYPE_SCRAMBLED}) {
        for (const Case& c : cases) {
            CAPTURE(type);
            CAPTURE(c.name);
            // Scrambling works in place, so it is done on a copy; the plain body is still needed
            // for the expected list.
            std::string bytes = c.body;
            // The bytes are scrambled for the offset just after the signature, because that is
            // where they land in the file written next.
            ScrambleLogBytes(type, &bytes[0], LOG_SIGNATURE_LENGTH, (unsigned)bytes.size());
            testutil::WriteFile(path, LogSignatureOfType(type) + bytes);

            LogRecord* expected = nullptr;
            // Parsing the whole body at once serves as the reference, so the test compares the two
            // ways of reading instead of spelling out thousands of records.
            REQUIRE(ParseLogBody(c.body.c_str(), &expected) == LOG_OK);
            HANDLE file = OpenShared(path);
            LogRecord* pieces = nullptr;
            CHECK(ReadLogRecords(file, type, LOG_SIGNATURE_LENGTH, &pieces) == LOG_OK);
            CloseHandle(file);
            std::vector<std::string> got = RecordTexts(pieces), want = RecordTexts(expected);
            CHECK(got.size() == want.size());
            CHECK(got == want);
            FreeRecordList(pieces);
            FreeRecordList(expected);
        }
    }
}

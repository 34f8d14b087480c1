// The remover's runs without a usable string table (silent), with a damaged one, with a log
// that cannot be read, and with command lines in other shapes than the launcher's.
#include <doctest/doctest.h>
#include <windows.h>
#include <string>
#include <vector>

#include "gui_driver.h"
#include "installation.h"
#include "remover_run.h"
#include "test_util.h"

namespace {

std::string Text(const char* name) { return TableText(name); }

// The system's caption of a message box given none.
const char kDefaultCaption[] = "Error";

// No window shown from the `from`-th new window on (the progress window included: it is
// closed before any later message, however late its thread came).
void CheckNoVisibleWindow(const RemoverRun& run, size_t from = 0)
{
    // Boxes the test has answered stay in windowsSeen. A caller that expects one passes the list's
    // size taken after answering it, so that only later windows are judged.
    for (size_t i = from; i < run.windowsSeen.size(); ++i) {
        const testutil::TopWindow& w = run.windowsSeen[i];
        CHECK_MESSAGE(!w.visible, "window shown: \"" << w.title << "\" (" << w.className << ")");
    }
}

// Reads the box before pressing the button, because its caption, text and buttons can no longer be
// read once it has closed. A missing box ends the test here, so callers can use the result without
// a check.
BoxSeen AnswerBox(RemoverRun* run, int button)
{
    HWND box = WaitForRemoverBox(run);
    BoxSeen seen;
    REQUIRE_MESSAGE(box, "no message box");
    seen = ReadBox(box);
    CAPTURE(seen.caption);
    CAPTURE(seen.text);
    // Asked while the box is still open: a launcher that waited for the remover could not end
    // before the box is answered.
    CHECK(WaitForLauncherEnd(run));
    Answer(box, button);
    return seen;
}

bool SameSnapshot(const Snapshot& a, const Snapshot& b) { return a.entries == b.entries && a.shared == b.shared; }

}  // namespace

TEST_CASE("silent mode: without strings.dat beside the launcher everything is removed and no window appears")
{
    std::string table = Scrambled(PlainTable());
    Installation in = Install("silent", &table);
    // Removed only after Install has finished, so the log was written for an installation with
    // strings.dat. The removal has to cope with a logged file that is already gone.
    REQUIRE(DeleteFileA(in.strings.c_str()));
    RemoverRun run;
    StartFromLink(&run, in);
    REQUIRE(WaitForEnd(&run));
    CHECK(run.processIds.size() == 2);   // the launcher started the remover
    CheckNoVisibleWindow(run);
    CHECK(run.windowsSeen.empty());      // not even a hidden one
    CheckRemoved(in);
    CheckTempCleanedUp(run);
}

TEST_CASE("a damaged strings file: the reader's error once, then a silent removal; the copy is deleted")
{
    struct DamagedCase {
        std::string what;
        std::string bytes;
        const char* error;
    };
    // The plain table fails because the reader undoes a scrambling that was never applied, which
    // leaves no recognizable "##" lines. The last case does have a name line, but the next line
    // starts with a digit where a name is needed, hence the other message.
    const DamagedCase cases[] = {
        {"no name lines", Scrambled("just some text\r\nand more\r\n"), "Error: strings file has no string names."},
        {"remarks only", Scrambled("// a remark\r\n"), "Error: strings file has no string names."},
        {"stored without scrambling", PlainTable(), "Error: strings file has no string names."},
        {"no letter after the name line", Scrambled("##\r\n1234\r\n"), "Error: unspecified name in strings file."},
    };
    for (const DamagedCase& c : cases) {
        CAPTURE(c.what);
        // Each case reuses the name "damaged": Install starts from a fresh root, clears the group
        // and sets the common count back to 2.
        Installation in = Install("damaged", &c.bytes);
        RemoverRun run;
        StartFromLink(&run, in);
        BoxSeen box = AnswerBox(&run, IDOK);
        CHECK(box.text == c.error);
        CHECK(box.caption == kDefaultCaption);
        CHECK(box.buttons == std::vector<int>{IDOK});
        // Counted after the error box was answered, so that box is excluded and any window shown
        // later fails the check.
        size_t shown = run.windowsSeen.size();
        REQUIRE(WaitForEnd(&run));
        CheckNoVisibleWindow(run, shown);
        CheckRemoved(in);
        CheckTempCleanedUp(run);
    }
}

TEST_CASE("a log path that names no log: the invalid-log message, and nothing is changed")
{
    std::string table = Scrambled(PlainTable());
    Installation in = Install("invalid_log", &table);
    testutil::WriteFile(in.root + "\\notalog.log", "this is not an install log\r\n");
    struct InvalidCase {
        std::string path, name;
    };
    // The expected name is the last part of the path without its extension: "...\missing\Gone.log"
    // gives "Gone", and the folder "uninstall" stays as it is. The file need not exist for that.
    const InvalidCase cases[] = {
        {in.root + "\\notalog.log", "notalog"},          // a file without a log signature
        {in.root + "\\missing\\Gone.log", "Gone"},       // nothing there
        {in.InDest("uninstall"), "uninstall"},           // a folder
    };
    for (const InvalidCase& c : cases) {
        CAPTURE(c.path);
        Snapshot before = TakeSnapshot(in);
        RemoverRun run;
        StartProgram(&run, "\"" + in.launcher + "\" " + c.path, in.temp);
        // The question comes before the log is found unusable, so it has to be answered with Yes
        // to reach the invalid-log message.
        BoxSeen question = AnswerBox(&run, IDYES);
        CHECK(question.text == WithName(Text("szDeleteQ"), c.name));
        BoxSeen message = AnswerBox(&run, IDOK);
        CHECK(message.caption == Text("szInformation"));
        CHECK(message.text == Text("szInvalidLogfile"));   // as is: "%s" stays
        CHECK(message.buttons == std::vector<int>{IDOK});
        size_t shown = run.windowsSeen.size();
        REQUIRE(WaitForEnd(&run));
        CheckNoVisibleWindow(run, shown);
        // The installation stays complete after each case, which lets the loop and the subcase
        // below share a single one.
        CHECK(SameSnapshot(TakeSnapshot(in), before));
        CheckTempCleanedUp(run);
    }

    // As the only subcase it is entered in the same pass, after the loop above. Deleting
    // strings.dat any earlier would make the loop's runs silent too.
    SUBCASE("silent mode shows the same message without a text, under the default caption")
    {
        REQUIRE(DeleteFileA(in.strings.c_str()));
        // Taken after strings.dat was deleted; otherwise the test's own deletion would show up as
        // a change made by the remover.
        Snapshot before = TakeSnapshot(in);
        RemoverRun run;
        StartProgram(&run, "\"" + in.launcher + "\" " + in.root + "\\notalog.log", in.temp);
        // No question precedes it in silent mode, so the first box is already the message and IDOK
        // is its button.
        BoxSeen message = AnswerBox(&run, IDOK);
        CHECK(message.caption == kDefaultCaption);
        CHECK(message.text.empty());
        REQUIRE(WaitForEnd(&run));
        CHECK(SameSnapshot(TakeSnapshot(in), before));
        CheckTempCleanedUp(run);
    }
}

TEST_CASE("command lines in other shapes than the launcher's")
{
    // The remover started directly, as the launcher would start it, from a copy in the
    // temporary folder with a strings copy beside it.
    std::string table = Scrambled(PlainTable());
    struct Started {
        RemoverRun run;
        std::string exe, dat;
    };
    // Starts the remover with arguments in which "<dat>" and "<log>" stand for the real paths. The
    // strings copy lies in a folder made inside this function, so a caller cannot write its path
    // beforehand.
    auto start = [&](Started* s, const Installation& in, const std::string& arguments) {
        std::string folder = NewRunFolder(&s->run, in.temp);
        s->exe = folder + "\\1a2b3c4d.exe";
        s->dat = folder + "\\1a2b3c4e.dat";
        REQUIRE(CopyFileA(testutil::BuildPath("remover/remover.exe").c_str(), s->exe.c_str(), FALSE));
        testutil::WriteFile(s->dat, table);
        std::string line = arguments;
        // Both placeholders are 5 characters long, which is the count given to replace. The search
        // restarts from the beginning each time and ends because the inserted path does not
        // contain the placeholder.
        for (size_t p; (p = line.find("<dat>")) != std::string::npos;) line.replace(p, 5, s->dat);
        for (size_t p; (p = line.find("<log>")) != std::string::npos;) line.replace(p, 5, in.logPath);
        StartProgram(&s->run, "\"" + s->exe + "\"  " + line, in.temp);
    };

    SUBCASE("the two arguments swapped: the same removal")
    {
        Installation in = Install("args_swapped", &table);
        Started s;
        start(&s, in, "/u:\"<log>\" /s:\"<dat>\"");
        CHECK(AnswerBox(&s.run, IDYES).text == WithName(Text("szDeleteQ")));
        BoxSeen done = AnswerBox(&s.run, IDOK);
        CHECK(done.text == WithName(Text("szDeleted")));
        REQUIRE(WaitForEnd(&s.run));
        CheckRemoved(in);
        CheckTempCleanedUp(s.run);
    }
    SUBCASE("the log path without its closing quote runs to the end of the line")
    {
        Installation in = Install("args_open_quote", &table);
        Snapshot before = TakeSnapshot(in);
        Started s;
        start(&s, in, "/s:\"<dat>\" /u:\"<log>");
        // The program name in the question shows that the unclosed path was read properly.
        // Answering No then lets the test check that nothing changed, without a removal.
        CHECK(AnswerBox(&s.run, IDNO).text == WithName(Text("szDeleteQ")));
        REQUIRE(WaitForEnd(&s.run));
        CHECK(SameSnapshot(TakeSnapshot(in), before));
        CheckTempCleanedUp(s.run);
    }
    SUBCASE("no opening quote: the drive letter is passed over, and no log is found")
    {
        Installation in = Install("args_no_quote", &table);
        Snapshot before = TakeSnapshot(in);
        Started s;
        start(&s, in, "/s:\"<dat>\" /u:<log>");
        // The value is ":\\gitest\\...\\Star Game.log": the same program name, but no such file.
        CHECK(AnswerBox(&s.run, IDYES).text == WithName(Text("szDeleteQ")));
        BoxSeen message = AnswerBox(&s.run, IDOK);
        CHECK(message.text == Text("szInvalidLogfile"));
        CHECK(message.caption == Text("szInformation"));
        REQUIRE(WaitForEnd(&s.run));
        CHECK(SameSnapshot(TakeSnapshot(in), before));
        CheckTempCleanedUp(s.run);
    }
    SUBCASE("no log argument, or an empty one: the usage message")
    {
        Installation in = Install("args_usage", &table);
        Snapshot before = TakeSnapshot(in);
        // A log path too long for its variable is refused like an empty one.
        std::string tooLong = "/s:\"<dat>\" /u:\"C:\\" + std::string(270, 'x') + ".log\"";
        // The long path has 3 + 270 + 4 = 277 characters, more than the 260 of MAX_PATH. One
        // snapshot serves all three runs, since none of them may change anything.
        for (std::string arguments : {std::string("/s:\"<dat>\""), std::string("/s:\"<dat>\" /u:\"\""), tooLong}) {
            CAPTURE(arguments);
            Started s;
            start(&s, in, arguments);
            BoxSeen usage = AnswerBox(&s.run, IDOK);
            CHECK(usage.text == Text("szUsage"));
            CHECK(usage.caption == kDefaultCaption);
            size_t shown = s.run.windowsSeen.size();
            REQUIRE(WaitForEnd(&s.run));
            CheckNoVisibleWindow(s.run, shown);
            CHECK(SameSnapshot(TakeSnapshot(in), before));
            CheckTempCleanedUp(s.run);
        }
    }
}

TEST_CASE("a table that loads but holds none of the remover's names: empty texts, and the removal still runs")
{
    // The table has a proper name line, so the reader reports no error and the run is not silent.
    // Every text the remover looks up is missing, which is why the boxes still appear, but empty.
    std::string table = Scrambled("##szSomethingElse\r\nnot for the remover\r\n");
    Installation in = Install("no_names", &table);
    RemoverRun run;
    StartFromLink(&run, in);
    BoxSeen question = AnswerBox(&run, IDYES);
    CHECK(question.text.empty());
    CHECK(question.caption == kDefaultCaption);
    // With no text to go by, the buttons tell the boxes apart: Yes and No for the question, a
    // single OK for the final message.
    CHECK(question.buttons == std::vector<int>{IDYES, IDNO});
    BoxSeen done = AnswerBox(&run, IDOK);
    CHECK(done.text.empty());
    CHECK(done.buttons == std::vector<int>{IDOK});
    REQUIRE(WaitForEnd(&run));
    CheckRemoved(in);
    CheckTempCleanedUp(run);
}

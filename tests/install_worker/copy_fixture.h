// Fixtures of the copy tests: setup's strings with distinct test texts, a small medium with a
// data tree, the Copy state run as the wizard runs it (the worker on its thread, the copy page
// on this one), a driver thread that plays the user meanwhile, and pictures of the bar.
#pragma once
#include <windows.h>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Setup's named strings: every entry "T-<name>", a few with the texts the tests look for.
void UseTestStrings();

struct DataFile {
    std::string path;   // relative to data\ (a name ending in "\" is an empty folder)
    unsigned size;
};

struct Medium {
    std::string root;         // C:\gitest\<name>
    std::string source;       // root\medium, the setup folder (made the current directory)
    std::string dest;         // g_destPath
    std::string uninstall;    // dest\uninstall
    std::string logPath;      // dest\uninstall\<szAppName>.log
    std::string launcher;     // dest\uninstall\Uninstall.exe
    std::string strings;      // dest\uninstall\strings.dat
    std::string group;        // the Start-menu group folder
    std::vector<DataFile> files;

    std::string InDest(const std::string& relative) const { return dest + "\\" + relative; }
};

// The bytes of a data file of the medium (made from its name, so copies can be told apart).
std::string FileBytes(const std::string& path, unsigned size);

// Makes the medium (data tree, and uninst_e.dat unless stringsFile is null), points setup's
// globals at it (current directory, g_destPath, the group name) and clears the wizard's state.
// dest: the destination folder, or empty for root\Game.
Medium MakeMedium(const std::string& name, const std::vector<DataFile>& files, const std::string* stringsFile,
                  const std::string& dest = "");

// The wizard's state as the Copy state finds it.
void ResetCopyState();

// The Copy state: the worker started on its own thread, then the copy page until it closes.
// Returns the state the wizard goes on with (8 or 9).
int RunCopyState();
// The same with the worker started only once the page has opened, as on a machine slower
// than the copy: every report of the copy reaches the page, however fast the copy is.
int RunCopyStateAfterPageOpens();
// The copy page alone, with nobody copying (the test sends what the worker would).
void RunCopyPage();

// A thread that plays the user while this thread runs a page. It must not use doctest: it
// records what it sees, and the test checks that after Join.
struct Driver {
    HANDLE thread = nullptr;
    std::function<void()> body;
    ~Driver();
};
void Start(Driver* driver, std::function<void()> body);
bool Join(Driver* driver, DWORD timeoutMs = 30000);

// This process's visible dialog with the title; null after the timeout.
HWND WaitForOwnDialog(const std::string& title, DWORD timeoutMs = 10000);
// This process's visible message dialog showing the text (control 1004).
HWND WaitForMessageDialog(const std::string& text, DWORD timeoutMs = 10000);

// Pixels of the bar control of the copy page (top-down rows, 0x00RRGGBB).
struct Picture {
    int width = 0, height = 0;
    std::vector<DWORD> pixels;
    bool operator==(const Picture& other) const;
    DWORD At(int x, int y) const { return pixels[(size_t)y * width + x]; }
};
Picture CaptureBar(HWND page);
// The bar as it must look at the percentage: black frame, red up to the fill edge, grey rest,
// the percentage in the middle in the device context's default font.
Picture ExpectedBar(HWND page, int percent);
// Paints a blue square on the bar, a mark that only a redraw removes.
void MarkBar(HWND page);

// Records every WM_COPY_PROGRESS the copy page receives on this thread, with the percentage
// the page holds after it.
struct ProgressLog {
    std::vector<unsigned> fractions;
    std::vector<int> percents;
};
void StartProgressLog(ProgressLog* log);
void StopProgressLog();

// A file's size read without a directory search, which would hold its folder open (and keep
// a rollback from removing it); 0 when it does not exist.
unsigned SizeOf(const std::string& path);

// Presses the copy page's Cancel (a posted click, as a user's) right after the page has drawn
// the first progress report in which the file has data. The copy of a large file waits for
// the report of its first chunk, so the question comes while that file is under way however
// fast the machine copies. Watches the thread that runs the page while it lives.
struct CancelWhenUnderWay {
    explicit CancelWhenUnderWay(const std::string& target);
    ~CancelWhenUnderWay();
    std::string target;
    bool pressed = false;
    unsigned sizeAtPress = 0;
    HHOOK hook = nullptr;
};

// Files and folders below a folder, relative paths ("" when it does not exist).
std::vector<std::string> TreeEntries(const std::string& folder);

// The remover's test table, scrambled as uninst_e.dat is stored.
std::string RemoverStrings();
// A window standing in for setup's background window (the owner of its pages).
HWND Background();

// SharedDLLs after a removal or rollback: every value as before, or 1 for the ones the
// installation created (a count of 1 is no reference and stays).
void CheckCountsRestored(const std::map<std::string, DWORD>& before);
// Nothing the installation made is left: no destination, no group, counts as before, no
// entry in the list of installed programs.
void CheckNothingLeft(const Medium& m, const std::map<std::string, DWORD>& sharedBefore);

// Runs a command line that starts the removal (handed to the process start as it stands),
// with the remover's questions answered: its confirmation Yes, its final message OK.
void RemoveByCommand(const Medium& m, const std::string& commandLine);
// The uninstall link's target and argument, run as a user runs the link.
void RemoveThroughLink(const Medium& m, const std::string& linkPath);

/*
 * Builds a small installation medium on disk, runs the setup's copy page and worker inside the
 * test process, and checks what is left after a removal. The setup keeps its state in globals, so
 * the order of calls matters: UseTestStrings comes first because MakeMedium builds paths from
 * szAppName, and MakeMedium then sets the destination, the current directory and a clean copy
 * state for the page to run on. The page runs modally on the calling thread, so a test acts on it
 * from a Driver thread or through message hooks installed on the page's own thread. The hooks
 * reach their test's data through static pointers, which allows one progress log and one cancel
 * trigger at a time.
 */
#include "copy_fixture.h"

#include <doctest/doctest.h>
#include <stdio.h>
#include <string.h>

#include "copy_page.h"
#include "copy_progress.h"
#include "gui_driver.h"
#include "install_session.h"
#include "install_worker.h"
#include "installation.h"
#include "program_entries.h"
#include "remover_run.h"
#include "setup_ids.h"
#include "setup_strings.h"
#include "shell_links.h"
#include "test_util.h"
#include "wizard_state.h"

namespace {

// The variable gets its own heap copy, so a temporary string can be passed.
void SetString(char** var, const std::string& text)
{
    *var = _strdup(text.c_str());
}

// Every folder of the chain of a file's folder, below the drive root.
void MakeFolders(const std::string& folder)
{
    // The search starts at 3 to step over a drive root such as "C:\". For "C:\a\b" it creates
    // "C:\a", then finds no further backslash, creates the whole path and stops. Folders that
    // already exist just make the call fail, which is ignored.
    for (size_t p = folder.find('\\', 3);; p = folder.find('\\', p + 1)) {
        CreateDirectoryA(folder.substr(0, p).c_str(), nullptr);
        if (p == std::string::npos) break;
    }
}

// Fills the file from one block of at most 1 MiB, written again and again. A file of 2,500,000
// bytes gets two full blocks and then the first 402,848 bytes of the same block, so beyond 1 MiB
// its content is not what FileBytes would give for the whole size.
void WriteSized(const std::string& path, const std::string& name, unsigned size)
{
    MakeFolders(path.substr(0, path.rfind('\\')));
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    REQUIRE_MESSAGE(file != INVALID_HANDLE_VALUE, path);
    const unsigned chunk = 1 << 20;
    std::string block = FileBytes(name, size < chunk ? size : chunk);
    for (unsigned done = 0; done < size;) {
        unsigned n = size - done < chunk ? size - done : chunk;
        DWORD written = 0;
        ::WriteFile(file, block.data(), n, &written, nullptr);
        done += n;
    }
    CloseHandle(file);
}

DWORD WINAPI DriverThread(void* parameter)
{
    static_cast<Driver*>(parameter)->body();
    return 0;
}

HHOOK s_hook;
ProgressLog* s_log;

// This kind of hook runs after the window procedure has handled a sent message, so
// g_progressPercent already holds what the page made of the fraction in wParam. The two lists
// therefore stay in step, entry for entry.
LRESULT CALLBACK AfterMessage(int code, WPARAM wParam, LPARAM lParam)
{
    const CWPRETSTRUCT* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && s_log && sent->message == WM_COPY_PROGRESS && sent->lParam == 1) {
        s_log->fractions.push_back((unsigned)sent->wParam);
        s_log->percents.push_back(g_progressPercent);
    }
    return CallNextHookEx(s_hook, code, wParam, lParam);
}

// The bitmap must not be selected into a device context while GetDIBits reads it, so callers put
// the old bitmap back first.
Picture ReadBits(HDC dc, HBITMAP bitmap, int width, int height)
{
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize((size_t)width * height);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height asks for rows from the top down, so pixel (x, y) is at y * width + x. Rows
    // of 32-bit pixels need no padding.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    GetDIBits(dc, bitmap, 0, height, picture.pixels.data(), &info, DIB_RGB_COLORS);
    // The high byte carries no colour; clearing it lets two pictures be compared by colour alone.
    for (DWORD& p : picture.pixels) p &= 0xFFFFFF;
    return picture;
}

HWND BarOf(HWND page)
{
    return GetDlgItem(page, IDC_PROGRESS_BAR);
}

}  // namespace

// Each string first becomes "T-" plus its own name, so a test can tell which one a control shows.
// The fixed values must follow, as the loop would overwrite them.
void UseTestStrings()
{
    for (const NamedString& entry : SetupStrings) SetString(entry.var, std::string("T-") + entry.name);
    SetString(&szAppName, "Test Game");
    SetString(&szPlay, "Zebra Play");
    SetString(&szTechnicalHelp, "Help");
    SetString(&szUninstall, "Uninstall");
    SetString(&szVexoWebsite, "Vexo Website");
    SetString(&szDovrakWebsite, "Dovrak Website");
    SetString(&szProgramExecutable, "game.exe");
    SetString(&szHelpFile, "help.txt");
    SetString(&szIcon, "game.exe");
    SetString(&szVexoURL, "http://vexo.example/");
    SetString(&szDovrakURL, "http://dovrak.example/");
    SetString(&szDLG_xPercent, "50");
    SetString(&szDLG_yPercent, "50");
    g_hInstance = GetModuleHandleA(nullptr);
}

// Gives repeatable content that depends on the name: the letters a to w in turn, shifted by the
// name's length, with the name's first character in front. For "a.txt" the shift is 35, so byte 1
// is 'a' + 36 % 23 = 'n', while byte 0 is 'a'.
std::string FileBytes(const std::string& path, unsigned size)
{
    std::string bytes(size, '\0');
    for (unsigned i = 0; i < size; ++i) bytes[i] = (char)('a' + (i + path.size() * 7) % 23);
    if (size) bytes[0] = path.empty() ? '?' : path[0];
    return bytes;
}

// Must run before a worker starts. A g_cancelled left from an earlier run, for one, would make
// RunCopyState report SETUP_EXIT.
void ResetCopyState()
{
    g_setupState = SETUP_COPY;
    g_cancelled = 0;
    g_quitAsked = 0;
    g_hwndStatus = nullptr;
    g_copyOutcome = COPY_RUNNING;
    g_copyDiskFull = 0;
    ForgetSentProgress();
}

// An empty dest means a Game folder beside the medium. A null stringsFile leaves uninst_e.dat off
// the medium.
Medium MakeMedium(const std::string& name, const std::vector<DataFile>& files, const std::string* stringsFile,
                  const std::string& dest)
{
    Medium m;
    m.root = testutil::FreshDir(name);
    m.source = m.root + "\\medium";
    m.dest = dest.empty() ? m.root + "\\Game" : dest;
    m.uninstall = m.dest + "\\uninstall";
    m.logPath = m.uninstall + "\\" + szAppName + ".log";
    m.launcher = m.uninstall + "\\Uninstall.exe";
    m.strings = m.uninstall + "\\strings.dat";
    m.files = files;
    CreateDirectoryA(m.source.c_str(), nullptr);
    CreateDirectoryA((m.source + "\\data").c_str(), nullptr);
    for (const DataFile& f : files) {
        std::string path = m.source + "\\data\\" + f.path;
        // A path that ends in a backslash stands for a folder without files; the backslash is cut
        // off so that MakeFolders does not see an empty last part.
        if (!f.path.empty() && f.path.back() == '\\') MakeFolders(path.substr(0, path.size() - 1));
        else WriteSized(path, f.path, f.size);
    }
    if (stringsFile) testutil::WriteFile(m.source + "\\uninst_e.dat", *stringsFile);

    // The group's path below is built from this string, so it has to be set first. The group lies
    // outside the fresh root, which is why a leftover one is removed separately.
    SetString(&szProgramFolder, "GI Copy " + name);
    m.group = testutil::ProgramsFolder() + "\\" + szProgramFolder;
    testutil::RemoveTree(m.group);
    // The current directory belongs to the whole process and stays on the medium after the return.
    REQUIRE(SetCurrentDirectoryA(m.source.c_str()));
    snprintf(g_destPath, sizeof g_destPath, "%s", m.dest.c_str());
    ResetCopyState();
    return m;
}

// The worker starts before the page exists, so it may already be running when the dialog opens.
// DialogBoxParamA returns once the page has ended, and only then is g_cancelled read.
int RunCopyState()
{
    StartThread(InstallWorker, nullptr);
    DialogBoxParamA(g_hInstance, "STATUS_DLG", g_hwndMain, CopyPageProc, 0);
    return g_cancelled ? SETUP_EXIT : SETUP_FINISH;
}

namespace {

int s_workerStarted;

// Starts the worker once the first dialog has finished its WM_INITDIALOG, the opposite order to
// RunCopyState. The flag keeps a later dialog on the same thread from starting a second worker.
LRESULT CALLBACK StartWorkerWhenOpen(int code, WPARAM wParam, LPARAM lParam)
{
    const CWPRETSTRUCT* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && sent->message == WM_INITDIALOG && !s_workerStarted) {
        s_workerStarted = 1;
        StartThread(InstallWorker, nullptr);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

int RunCopyStateAfterPageOpens()
{
    s_workerStarted = 0;
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROCRET, StartWorkerWhenOpen, nullptr, GetCurrentThreadId());
    REQUIRE(hook);
    DialogBoxParamA(g_hInstance, "STATUS_DLG", g_hwndMain, CopyPageProc, 0);
    UnhookWindowsHookEx(hook);
    CHECK(s_workerStarted);
    return g_cancelled ? SETUP_EXIT : SETUP_FINISH;
}

// Starts no worker: progress and the end of the page have to come from elsewhere.
void RunCopyPage()
{
    DialogBoxParamA(g_hInstance, "STATUS_DLG", g_hwndMain, CopyPageProc, 0);
}

// The body may still use the driver and the test's locals, so the thread gets up to 30 seconds to
// end before they go.
Driver::~Driver()
{
    if (thread) {
        WaitForSingleObject(thread, 30000);
        CloseHandle(thread);
    }
}

void Start(Driver* driver, std::function<void()> body)
{
    // Stored before the thread is created, because DriverThread calls it at once. The driver must
    // stay at the same address while the thread runs.
    driver->body = std::move(body);
    DWORD id = 0;
    driver->thread = CreateThread(nullptr, 0, DriverThread, driver, 0, &id);
    REQUIRE(driver->thread);
}

bool Join(Driver* driver, DWORD timeoutMs)
{
    bool ended = WaitForSingleObject(driver->thread, timeoutMs) == WAIT_OBJECT_0;
    CloseHandle(driver->thread);
    // Tells the destructor that there is nothing left to wait for or close, after a timeout too.
    driver->thread = nullptr;
    return ended;
}

HWND WaitForOwnDialog(const std::string& title, DWORD timeoutMs)
{
    return testutil::WaitForDialog(GetCurrentProcessId(), title.c_str(), timeoutMs);
}

// Looks at least once, even with a timeout of 0, and gives null when time runs out. The unsigned
// difference of tick counts stays right when the counter wraps.
HWND WaitForMessageDialog(const std::string& text, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    do {
        for (HWND d : testutil::DialogsOf(GetCurrentProcessId()))
            if (GetDlgItem(d, IDC_MESSAGE_TEXT) && testutil::ItemText(d, IDC_MESSAGE_TEXT) == text) return d;
        Sleep(5);
    } while (GetTickCount() - start < timeoutMs);
    return nullptr;
}

bool Picture::operator==(const Picture& other) const
{
    // The sizes are compared too, since a 2 x 8 and a 4 x 4 picture can hold the same list of
    // pixels.
    return width == other.width && height == other.height && pixels == other.pixels;
}

// Copies what is drawn in the bar now without asking it to repaint, so a mark from MarkBar shows
// until that area is painted again.
Picture CaptureBar(HWND page)
{
    HWND bar = BarOf(page);
    RECT r;
    GetClientRect(bar, &r);
    HDC dc = GetDC(bar);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, r.right, r.bottom);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, r.right, r.bottom, dc, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    Picture picture = ReadBits(memory, bitmap, r.right, r.bottom);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(bar, dc);
    return picture;
}

// Draws the bar independently of the page, at the bar's current size, for comparison with
// CaptureBar. The order counts: background, frame, filled part, then the text over them.
Picture ExpectedBar(HWND page, int percent)
{
    HWND bar = BarOf(page);
    RECT r;
    GetClientRect(bar, &r);
    HDC dc = GetDC(bar);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, r.right, r.bottom);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Colours are in blue, green, red order, so 0x3232D4 has D4 as its red part.
    HBRUSH grey = CreateSolidBrush(0xD4D4D4), red = CreateSolidBrush(0x3232D4);
    HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
    FillRect(memory, &r, grey);
    FrameRect(memory, &r, black);
    // Rounds down: a bar 200 pixels wide at 33 percent is filled up to 66. At 100 percent the edge
    // of 200 is cut to 199 to spare the frame. At 1 percent of a width of 100 the edge is 1, the
    // same as the left side, and nothing is filled.
    int edge = percent * r.right / 100;
    RECT filled = {1, 1, edge < r.right - 1 ? edge : r.right - 1, r.bottom - 1};
    if (percent > 0 && filled.right > filled.left) FillRect(memory, &filled, red);
    SetBkMode(memory, TRANSPARENT);
    char text[16];
    snprintf(text, sizeof text, "%d%%", percent);
    DrawTextA(memory, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(memory, old);
    Picture picture = ReadBits(memory, bitmap, r.right, r.bottom);
    DeleteObject(grey);
    DeleteObject(red);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(bar, dc);
    return picture;
}

// Paints a blue square of 4 x 4 pixels straight onto the window, behind the page's back. Whether
// it is still there later shows if the bar was repainted.
void MarkBar(HWND page)
{
    HWND bar = BarOf(page);
    HDC dc = GetDC(bar);
    HBRUSH blue = CreateSolidBrush(0xFF0000);
    RECT mark = {3, 3, 7, 7};
    FillRect(dc, &mark, blue);
    DeleteObject(blue);
    ReleaseDC(bar, dc);
}

// Call it on the thread that will run the page, as the hook covers only the calling thread. The
// log must live until StopProgressLog.
void StartProgressLog(ProgressLog* log)
{
    s_log = log;
    s_hook = SetWindowsHookExA(WH_CALLWNDPROCRET, AfterMessage, nullptr, GetCurrentThreadId());
    REQUIRE(s_hook);
}

void StopProgressLog()
{
    UnhookWindowsHookEx(s_hook);
    s_hook = nullptr;
    s_log = nullptr;
}

// A missing file gives 0, the same as an empty one, so a caller can poll before the file is
// created. Only the low 32 bits of the size are returned.
unsigned SizeOf(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return data.nFileSizeLow;
}

namespace {

CancelWhenUnderWay* s_press;

// Checks the target's size after each progress message and clicks Cancel once, when at least 65536
// bytes are on disk. A target that stays smaller never causes a click.
LRESULT CALLBACK PressAfterProgress(int code, WPARAM wParam, LPARAM lParam)
{
    const CWPRETSTRUCT* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && s_press && !s_press->pressed && sent->message == WM_COPY_PROGRESS &&
        sent->lParam == 1) {
        unsigned size = SizeOf(s_press->target);
        if (size >= 65536) {
            s_press->pressed = true;
            s_press->sizeAtPress = size;
            // Posted rather than sent, so the click is handled by the page's message loop after
            // this hook has returned, not in the middle of the progress message.
            PostMessageA(GetDlgItem(sent->hwnd, IDC_CANCEL), BM_CLICK, 0, 0);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

// The pointer is set before the hook goes in, and the destructor undoes the two in reverse, so the
// hook does not meet a dead object.
CancelWhenUnderWay::CancelWhenUnderWay(const std::string& file) : target(file)
{
    s_press = this;
    hook = SetWindowsHookExA(WH_CALLWNDPROCRET, PressAfterProgress, nullptr, GetCurrentThreadId());
    REQUIRE(hook);
}

CancelWhenUnderWay::~CancelWhenUnderWay()
{
    UnhookWindowsHookEx(hook);
    s_press = nullptr;
}

// Folders end in a backslash, as they do in the list of files given to MakeMedium.
std::vector<std::string> TreeEntries(const std::string& folder)
{
    std::vector<std::string> entries;
    testutil::WalkTree(folder, [&](const std::string& relative, const std::string&, const WIN32_FIND_DATAA& found) {
        entries.push_back(testutil::IsFolderEntry(found) ? relative + "\\" : relative);
    });
    return entries;
}

std::string RemoverStrings()
{
    return Scrambled(PlainTable());
}

// The window is made on the first call, belongs to that call's thread and is reused afterwards.
HWND Background()
{
    static HWND window = nullptr;
    if (!window) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "GiTestBackground";
        RegisterClassA(&wc);
        window = CreateWindowA("GiTestBackground", "background", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    return window;
}

// Walks the values that exist now: each must have been there before with the same count. A value
// that has since disappeared is not looked at.
void CheckCountsRestored(const std::map<std::string, DWORD>& before)
{
    for (const auto& value : testutil::SharedDllValues()) {
        CAPTURE(value.first);
        auto old = before.find(value.first);
        if (old != before.end()) CHECK(value.second == old->second);
        else CHECK_MESSAGE(false, "a count the installation made is left at " << value.second);
    }
}

void CheckNothingLeft(const Medium& m, const std::map<std::string, DWORD>& sharedBefore)
{
    CHECK_MESSAGE(!testutil::Exists(m.dest), "left: " << TreeEntries(m.dest).size() << " entries in " << m.dest);
    CHECK_FALSE(testutil::Exists(m.group));
    // Folders count as entries as well, so one file in a subfolder gives two entries; hence at
    // least, not exactly, the number of files.
    CHECK(TreeEntries(m.source + "\\data").size() >= m.files.size());   // the medium is untouched
    CheckCountsRestored(sharedBefore);
    CHECK(testutil::ProgramEntriesForLog(m.logPath).empty());
}

// Plays a whole removal with the user agreeing, and returns once the remover has ended.
void RemoveByCommand(const Medium& m, const std::string& commandLine)
{
    std::string temp = m.root + "\\temp";
    CreateDirectoryA(temp.c_str(), nullptr);
    RemoverRun run;
    StartProgram(&run, commandLine, temp);
    HWND confirm = WaitForRemoverBox(&run);
    REQUIRE_MESSAGE(confirm, "no confirmation");
    BoxSeen question = ReadBox(confirm);
    CHECK(question.caption == TableText("szWarning"));
    CHECK(question.text == WithName(TableText("szDeleteQ"), szAppName));
    // Checked while the question is still unanswered: the launcher must end by itself and not wait
    // for the removal.
    CHECK(WaitForLauncherEnd(&run));
    Answer(confirm, IDYES);
    HWND done = WaitForRemoverBox(&run);
    REQUIRE_MESSAGE(done, "no final message");
    CHECK(ReadBox(done).text == WithName(TableText("szDeleted"), szAppName));
    Answer(done, IDOK);
    REQUIRE(WaitForEnd(&run));
}

void RemoveThroughLink(const Medium& m, const std::string& linkPath)
{
    testutil::LinkInfo link = testutil::ReadLink(linkPath);
    REQUIRE(link.loaded);
    // The target is quoted because its path may contain spaces; the arguments follow as the link
    // holds them.
    RemoveByCommand(m, "\"" + link.target + "\" " + link.arguments);
}

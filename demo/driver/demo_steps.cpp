/*
 * Prints the driver's progress lines, saves screenshots as PNG files, and starts, opens and
 * watches programs. The functions that shoot a live window or the screen first let drawing settle,
 * then take a file name from ShotFile and hand the picture to the capture code; SaveShot only
 * encodes pixels it is given. The run's numbering lives in the caller's Shots, so one Shots object
 * has to serve a whole run. Failures are printed through Fail, whose false result the callers pass
 * on.
 */
#include "demo_steps.h"

#include <shellapi.h>
#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include "png_file.h"
#include "screen_capture.h"

namespace {

// The driver's lines go to a Linux terminal, which reads UTF-8; the texts of the game and
// the names of its files are in the system's ANSI code page.
void PrintLine(const char* lead, const char* format, va_list args)
{
    char ansi[8192];
    vsnprintf(ansi, sizeof ansi, format, args);
    // The conversion goes through UTF-16 because Windows has no direct step from the ANSI code
    // page to UTF-8.
    std::wstring wide(strlen(ansi) + 1, L'\0');
    int n = MultiByteToWideChar(CP_ACP, 0, ansi, -1, &wide[0], (int)wide.size());
    // One UTF-16 unit becomes at most three bytes of UTF-8, so this size always suffices.
    std::string utf8(wide.size() * 3 + 1, '\0');
    int m = n ? WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, &utf8[0], (int)utf8.size(), nullptr, nullptr) : 0;
    // If either conversion fails, the ANSI bytes are printed unchanged, so the line is not lost.
    printf("%s%s\n", lead, m ? utf8.c_str() : ansi);
    fflush(stdout);
}

}  // namespace

void Say(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintLine("  ", format, args);
    va_end(args);
}

bool Fail(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintLine("  FAILED: ", format, args);
    va_end(args);
    return false;
}

namespace {

// The highest number of the numbered screenshots already in the folder: the steps of one
// demo run are separate programs, and their screenshots go on counting.
int LastShotNumber(const std::string& folder)
{
    int last = 0;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*.png").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do {
        const char* n = found.cFileName;
        // Just names with two digits and a dash count: "07-finish.png" gives 7, while "7-a.png"
        // and "welcome.png" are passed over. The tests stop at the first mismatch, so a short name
        // is not read past its end.
        if (isdigit((unsigned char)n[0]) && isdigit((unsigned char)n[1]) && n[2] == '-') {
            int number = (n[0] - '0') * 10 + (n[1] - '0');
            if (number > last) last = number;
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return last;
}

// Each call with numbering on uses up a number, even if the picture then cannot be saved, so call
// it once per picture.
std::string ShotFile(Shots* shots, const std::string& name)
{
    char number[16] = "";
    if (shots->numbered) {
        // A count of 0 means this process has not numbered a shot yet. With 07 the highest in the
        // folder, the first name here starts with 08-.
        if (shots->count == 0) shots->count = LastShotNumber(shots->folder);
        sprintf(number, "%02d-", ++shots->count);
    }
    return shots->folder + "\\" + number + name + ".png";
}

std::string FileName(const std::string& path)
{
    // Without a backslash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
    // returned.
    return path.substr(path.find_last_of('\\') + 1);
}

}  // namespace

void LetDraw(HWND window)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    // WaitForInputIdle needs the query right on the handle. If the process cannot be opened, the
    // fixed pause below is the only wait.
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | SYNCHRONIZE, FALSE, processId);
    if (process) {
        WaitForInputIdle(process, 1000);
        CloseHandle(process);
    }
    // What a window draws reaches the screen a moment after its process has handled the paint.
    Sleep(300);
}

bool ShootWindow(Shots* shots, const std::string& name, HWND window)
{
    LetDraw(window);
    std::string file = ShotFile(shots, name);
    if (!SaveWindow(file, window)) return Fail("no screenshot %s", file.c_str());
    Say("screenshot %s", FileName(file).c_str());
    return true;
}

bool ShootArea(Shots* shots, const std::string& name, HWND window, RECT area)
{
    LetDraw(window);
    std::string file = ShotFile(shots, name);
    if (!SaveScreenArea(file, area)) return Fail("no screenshot %s", file.c_str());
    Say("screenshot %s", FileName(file).c_str());
    return true;
}

bool SaveShot(Shots* shots, const std::string& name, int width, int height, const std::vector<unsigned char>& rgb)
{
    std::string file = ShotFile(shots, name);
    std::string png = EncodePng(width, height, rgb.data());
    FILE* out = fopen(file.c_str(), "wb");
    bool written = out && fwrite(png.data(), 1, png.size(), out) == png.size();
    // Buffered bytes may reach the disk only at fclose, so its failure counts as a failed write
    // too.
    if (out && fclose(out) != 0) written = false;
    if (!written) return Fail("cannot write %s", file.c_str());
    Say("screenshot %s", FileName(file).c_str());
    return true;
}

bool ShootScreen(Shots* shots, const std::string& name)
{
    Sleep(300);
    std::string file = ShotFile(shots, name);
    if (!SaveScreenArea(file, ScreenRect())) return Fail("no screenshot %s", file.c_str());
    Say("screenshot %s (the whole screen)", FileName(file).c_str());
    return true;
}

// On success the caller owns the process and thread handles in started and has to close them.
bool StartProgram(const std::string& program, const std::string& arguments, const Environment& extra,
                  PROCESS_INFORMATION* started)
{
    // The driver's environment block with the variables replaced or added.
    std::vector<std::string> variables;
    char* block = GetEnvironmentStringsA();
    // The block is a run of null-terminated strings that ends with an empty one.
    for (const char* p = block; *p; p += strlen(p) + 1) {
        std::string variable = p;
        bool replaced = false;
        // The '=' must follow the name directly, so replacing PATH leaves PATHEXT alone. Case is
        // ignored, as Windows does for variable names.
        for (const auto& e : extra)
            if (variable.size() > e.first.size() && variable[e.first.size()] == '=' &&
                lstrcmpiA(variable.substr(0, e.first.size()).c_str(), e.first.c_str()) == 0)
                replaced = true;
        if (!replaced) variables.push_back(variable);
    }
    FreeEnvironmentStringsA(block);
    for (const auto& e : extra) variables.push_back(e.first + "=" + e.second);
    std::string environment;
    for (const std::string& v : variables) environment += v + '\0';
    // This second null, after the one ending the last variable, closes the block.
    environment += '\0';

    std::string folder = program.substr(0, program.find_last_of('\\') + 1);
    // The quotes keep a program path with spaces together as the first argument.
    std::string commandLine = "\"" + program + "\"" + (arguments.empty() ? "" : " " + arguments);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    return CreateProcessA(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, &environment[0],
                          folder.c_str(), &startup, started) != 0;
}

bool OpenAsShell(const std::string& file)
{
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof info;
    // The first flag makes the shell hand back a process handle, where it has one, which is closed
    // below; the second suppresses its error boxes, which would otherwise wait for a click.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExA(&info)) return false;
    if (info.hProcess) CloseHandle(info.hProcess);
    return true;
}

// The caller closes the returned handle.
HANDLE ProcessOfWindow(HWND window)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    return processId ? OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, processId) : nullptr;
}

bool Ended(HANDLE process)
{
    // A null handle counts as ended, so a process that could not be opened is not waited for. The
    // zero timeout makes this a poll that returns at once.
    return !process || WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
}

/*
 * Makes url_logger.exe the shell's default program for ".url" files and reads back the lines it
 * appends to a log file. RegisterUrlLogger has to run first, since it also empties the log and so
 * lets later counts start from zero. LoggedOpenings then polls the file and, when the time runs
 * out, returns what is there, even if that is fewer lines than asked for.
 */
#include "url_handler.h"

#include <windows.h>
#include <sstream>
#include "test_util.h"

namespace {

const char kLog[] = "C:\\gitest\\url_log.txt";

void SetDefault(const char* key, const std::string& value)
{
    HKEY handle;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(handle, nullptr, 0, REG_SZ, (const BYTE*)value.c_str(), (DWORD)value.size() + 1);
    RegCloseKey(handle);
}

std::vector<std::string> ReadLog()
{
    std::vector<std::string> lines;
    std::istringstream text(testutil::ReadFile(kLog));
    std::string line;
    while (std::getline(text, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

}  // namespace

void RegisterUrlLogger()
{
    CreateDirectoryA("C:\\gitest", nullptr);
    DeleteFileA(kLog);
    SetDefault(".url", "InternetShortcut");
    SetDefault("InternetShortcut\\shell\\open\\command",
               "\"" + testutil::BuildPath("tests/registration/url_logger.exe") + "\" \"%1\"");
}

std::vector<std::string> LoggedOpenings(size_t count, unsigned timeoutMs)
{
    DWORD start = GetTickCount();
    std::vector<std::string> lines = ReadLog();
    // Unsigned subtraction keeps the elapsed time right even when the tick count wraps.
    while (lines.size() < count && GetTickCount() - start < timeoutMs) {
        Sleep(20);
        lines = ReadLog();
    }
    return lines;
}

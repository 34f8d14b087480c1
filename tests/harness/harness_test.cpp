// The suite's own ground: each run emulates the Windows version it is named after.
#include <doctest/doctest.h>
#include <windows.h>
#include "test_util.h"

TEST_CASE("the Wine prefix emulates the platform of this run")
{
    OSVERSIONINFOA v = {};
    // The structure's own size has to be set before the call: GetVersionExA reads it to learn
    // which layout it was given, and fails without it.
    v.dwOSVersionInfoSize = sizeof v;
    REQUIRE(GetVersionExA(&v));
    CHECK((int)v.dwPlatformId == testutil::ExpectedPlatform());
    if (testutil::PlatformName() == "win98") {
        CHECK(v.dwMajorVersion == 4);
        CHECK(v.dwMinorVersion == 10);
    }
    if (testutil::PlatformName() == "nt40") CHECK(v.dwMajorVersion == 4);
    if (testutil::PlatformName() == "win10-64") CHECK(v.dwMajorVersion >= 6);
}

TEST_CASE("a 64-bit setting runs the programs under WoW64, with drive types in the view Wine reads")
{
    typedef BOOL(WINAPI * Wow64Query)(HANDLE, PBOOL);
    Wow64Query isWow64 = (Wow64Query)(void*)GetProcAddress(GetModuleHandleA("KERNEL32.DLL"), "IsWow64Process");
    BOOL wow64 = FALSE;
    // Where KERNEL32 has no IsWow64Process the pointer is null and wow64 stays FALSE, so a run
    // named as 64-bit fails the next check instead of crashing here.
    if (isWow64) isWow64(GetCurrentProcess(), &wow64);
    CHECK((wow64 != FALSE) == testutil::Is64BitSetting());
    std::string programFiles = testutil::RegGet(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir");
    // Under WoW64 a 32-bit program reads the redirected registry view, whose Program Files folder
    // carries the (x86) suffix; elsewhere the suffix must be absent.
    CHECK((programFiles.find("(x86)") != std::string::npos) == testutil::Is64BitSetting());
    // The SETUP script made R: a CD-ROM drive.
    CHECK(GetDriveTypeA("R:\\") == DRIVE_CDROM);
}

TEST_CASE("a held file refuses writers until it is released")
{
    std::string dir = testutil::FreshDir("harness");
    std::string f = dir + "\\held.txt";
    testutil::WriteFile(f, "x");
    HANDLE holder = testutil::HoldOpen(f);
    REQUIRE(holder != nullptr);
    HANDLE h = CreateFileA(f.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    CHECK(h == INVALID_HANDLE_VALUE);
    CHECK(GetLastError() == ERROR_SHARING_VIOLATION);
    testutil::ReleaseHeld(holder);
    // The same open with the same arguments now has to succeed, which proves that the holder
    // caused the refusal and not the file or its folder.
    h = CreateFileA(f.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    CHECK(h != INVALID_HANDLE_VALUE);
    CloseHandle(h);
}

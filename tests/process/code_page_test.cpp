// Under Japanese (code page 932) a program name may hold a trail byte equal to a backslash;
// it must not be taken for the end of the program's folder.
#include <doctest/doctest.h>
#include <windows.h>
#include <string>
#include "process.h"
#include "test_util.h"

TEST_SUITE("double-byte code page")
{
    TEST_CASE("a program whose name holds a backslash trail byte runs in its own folder")
    {
        REQUIRE(GetACP() == 932);
        std::string dir = testutil::FreshDir("process_dbcs");
        // U+8868 in code page 932 is 0x95 0x5C: a plain byte search would cut the name
        // after "x" and name a folder that does not exist.
        const std::string exe = dir + "\\x\x95\x5C" ".exe";
        REQUIRE(CopyFileA(testutil::BuildPath("tests/process/cmdecho.exe").c_str(), exe.c_str(), FALSE));
        const std::string out = dir + "\\out.txt";
        SetEnvironmentVariableA("GI_CMDECHO_OUT", out.c_str());
        HANDLE process = StartProgram(exe.c_str(), "nobg");
        REQUIRE(process != nullptr);
        CHECK(WaitForSingleObject(process, 20000) == WAIT_OBJECT_0);
        CloseHandle(process);
        CHECK(testutil::ReadFile(out) == "\"" + exe + "\" nobg\n" + dir + "\n");
    }
}

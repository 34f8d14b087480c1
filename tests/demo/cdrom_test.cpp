// The demo medium in CD-ROM drive D: of the prefix (tests/support/medium_cdrom.sh): Windows
// sees a read-only CD that holds exactly the medium the build made, as setup will find it.
#include <doctest/doctest.h>
#include <windows.h>
#include <map>
#include <string>
#include "test_util.h"

TEST_CASE("the medium is a CD-ROM drive")
{
    CHECK(GetDriveTypeA("D:\\") == DRIVE_CDROM);
    DWORD flags = 0;
    CHECK(GetVolumeInformationA("D:\\", nullptr, 0, nullptr, nullptr, &flags, nullptr, 0));
    CHECK((flags & FILE_READ_ONLY_VOLUME) != 0);
}

TEST_CASE("the CD holds the medium the build made, byte for byte")
{
    std::map<std::string, std::string> onCd, built;
    testutil::CollectFiles("D:", "", &onCd);
    testutil::CollectFiles(testutil::BuildPath("demo/medium"), "", &built);
    CHECK(onCd.size() == built.size());
    CHECK(onCd.count("setup.exe") == 1);
    CHECK(onCd.count("data\\maps\\coast\\north\\reef.map") == 1);
    bool same = onCd == built;
    CHECK(same);
    // What setup does with it: copy a file from the CD to the hard disk.
    std::string target = testutil::FreshDir("from-cd") + "\\Harbour Theme.wav";
    CHECK(CopyFileA("D:\\data\\music\\Harbour Theme.wav", target.c_str(), TRUE));
    CHECK(testutil::ReadFile(target) == built["data\\music\\Harbour Theme.wav"]);
}

TEST_CASE("nothing can be written to the CD")
{
    HANDLE file = CreateFileA("D:\\new.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    CHECK(file == INVALID_HANDLE_VALUE);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    CHECK_FALSE(testutil::Exists("D:\\new.txt"));
    CHECK_FALSE(CreateDirectoryA("D:\\saves", nullptr));
    CHECK_FALSE(MoveFileA("D:\\strings.dat", "D:\\moved.dat"));
    HANDLE existing = CreateFileA("D:\\strings.dat", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    CHECK(existing == INVALID_HANDLE_VALUE);
    if (existing != INVALID_HANDLE_VALUE) CloseHandle(existing);
    // Wine reports deleting as done on a read-only mount and deletes nothing; a CD keeps it.
    DeleteFileA("D:\\uninst_e.dat");
    CHECK(testutil::Exists("D:\\uninst_e.dat"));
}

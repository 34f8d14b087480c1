#include "unix_command.h"

#include <doctest/doctest.h>
#include <windows.h>
#include <stdlib.h>

namespace {

// Wine's own way out to the host: the call that starts a Unix program from a Windows one.
typedef long(__cdecl* SpawnFunction)(char* const argv[], int wait);

std::string DriveLink(char letter)
{
    return PrefixPath(std::string("dosdevices/") + (char)(letter | 0x20) + ":");
}

// Where the medium of a drive is mounted (scripts/medium-cdrom.sh): beside the prefix.
std::string MediumMount(char letter)
{
    const char* prefix = getenv("GI_WINE_PREFIX");
    return std::string(prefix ? prefix : "") + ".cdrom-" + (char)(letter | 0x20);
}

}  // namespace

bool RunUnixCommand(const std::vector<std::string>& argv)
{
    SpawnFunction spawn =
        (SpawnFunction)(void*)GetProcAddress(GetModuleHandleA("ntdll.dll"), "__wine_unix_spawnvp");
    REQUIRE_MESSAGE(bool(spawn), "this Wine cannot start host programs");
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    return spawn(args.data(), 1) == 0;
}

std::string PrefixPath(const std::string& inside)
{
    const char* prefix = getenv("GI_WINE_PREFIX");
    REQUIRE_MESSAGE(prefix, "GI_WINE_PREFIX is not set");
    return std::string(prefix) + "/" + inside;
}

void TakeOutMedium(char letter)
{
    std::string root = std::string(1, letter) + ":\\";
    REQUIRE(RunUnixCommand({"rm", "-f", DriveLink(letter)}));
    // The drive stays a CD-ROM drive, as an empty one does; nothing on it can be read.
    REQUIRE(GetFileAttributesA((root + "setup.exe").c_str()) == INVALID_FILE_ATTRIBUTES);
}

void PutBackMedium(char letter)
{
    std::string root = std::string(1, letter) + ":\\";
    REQUIRE(RunUnixCommand({"ln", "-sfn", MediumMount(letter), DriveLink(letter)}));
    REQUIRE(GetFileAttributesA((root + "setup.exe").c_str()) != INVALID_FILE_ATTRIBUTES);
}

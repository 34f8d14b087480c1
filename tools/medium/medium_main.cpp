// medium: makes and checks the medium a game ships on (the folder a CD is made of), starts a
// new game folder and tries a medium under Wine. See Usage for the commands.
// Every problem is one line on standard error naming the file (and a table's line) and what
// to change; any problem exits 1 and leaves nothing made. Warnings, printed the same way, say
// what a player would see amiss; they stop the medium only with --strict. Usage errors exit 2.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "cd_image.h"
#include "medium_build.h"
#include "new_game.h"
#include "try_medium.h"

namespace {

const char VERSION[] = "medium 1.1";

// Usage prints this on standard error and returns 2, while --help prints it on standard output and
// returns 0. Both use fputs, so a percent sign in the text would need no doubling.
const char USAGE[] =
    "usage: medium build MEDIUM_DIR --from GAME_DIR --programs PROGRAMS_DIR [--iso FILE [--volume NAME]]\n"
    "                    [--codepage N] [--include-all] [--strict]\n"
    "       medium check MEDIUM_DIR [--codepage N] [--strict]\n"
    "       medium new GAME_DIR --name \"GAME NAME\" --maker \"MAKER NAME\" [--codepage N]\n"
    "       medium try MEDIUM_DIR [--setting nt40|win98] [--codepage N] [--auto]\n"
    "       medium --help | --version\n"
    "build  assembles the medium from GAME_DIR (strings.txt, uninst_e.txt, the two pictures szBMP\n"
    "       and szEregBMP name, data/, optionally register.exe and contest.url) and PROGRAMS_DIR\n"
    "       (setup.exe, GETINFO.dll, dxver.dll), checks it and only then puts it in place; --iso\n"
    "       writes its CD image too, with the volume name NAME (1 to 16 capital letters, digits\n"
    "       or '_'; made from szAppName otherwise). Version-control folders, .gitkeep, Thumbs.db,\n"
    "       desktop.ini, .DS_Store and editor backups stay off the medium unless --include-all.\n"
    "check  checks an existing medium folder (also: medium build --check MEDIUM_DIR).\n"
    "new    writes a game folder that makes a medium as it stands, to start from.\n"
    "try    installs the medium from a read-only CD-ROM drive of a private Wine prefix: setup on\n"
    "       your display, or walked page by page under Xvfb with screenshots when there is none\n"
    "       (or with --auto); the prefix stays for a look and its path is printed.\n"
    "N is the ANSI code page of the systems the medium is for (default 1252). --strict makes\n"
    "warnings (what a player would see amiss) refuse the medium like problems.\n";

int Usage()
{
    // The result is always 2, which lets the callers write "return Usage()" and end the command
    // with that exit code.
    fputs(USAGE, stderr);
    return 2;
}

// Returns true when FindCodePage knows the number. Otherwise it has already printed what is wrong
// and put 2 in *exitCode, so the caller only returns that code. On success *exitCode is left
// alone.
bool ReadCodePage(const char* text, CodePage* page, int* exitCode)
{
    char* end;
    int number = (int)strtol(text, &end, 10);
    // strtol leaves end at the first character it could not use: "1252x" stops at the x and "abc"
    // at the a. An empty argument leaves *end at the terminator, so it needs the second test.
    if (*end || !*text) {
        *exitCode = Usage();
        return false;
    }
    if (FindCodePage(number, page)) return true;
    fprintf(stderr, "medium: code page %d is not one this tool knows (874, 932, 936, 949, 950, 1250 to 1258)\n", number);
    *exitCode = 2;
    return false;
}

int NewCommand(int argc, char** argv)
{
    NewGame game;
    // These record that the option was given, not that its value holds text: --name "" counts as
    // named and goes on to the checks in WriteNewGame.
    bool named = false, made = false;
    int code = 2;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        // An option that comes last has no value. It then fails its own test, reaches the test for
        // a leading "--" and ends in Usage, so argv[++i] stays inside the array.
        bool hasValue = i + 1 < argc;
        if (arg == "--name" && hasValue) game.name = argv[++i], named = true;
        else if (arg == "--maker" && hasValue) game.maker = argv[++i], made = true;
        else if (arg == "--codepage" && hasValue) {
            if (!ReadCodePage(argv[++i], &game.page, &code)) return code;
        } else if (arg.compare(0, 2, "--") == 0 || !game.folder.empty()) return Usage();
        else game.folder = arg;
    }
    if (game.folder.empty() || !named || !made) return Usage();
    return WriteNewGame(game);
}

int TryCommand(int argc, char** argv)
{
    // Members not set below keep the defaults of TryRequest.
    TryRequest request;
    int code = 2;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--setting" && hasValue) {
            request.setting = argv[++i];
            // Checked while reading the arguments, so a misspelt setting ends here and TryMedium
            // does not start.
            if (request.setting != "nt40" && request.setting != "win98") return Usage();
        } else if (arg == "--codepage" && hasValue) {
            if (!ReadCodePage(argv[++i], &request.page, &code)) return code;
        } else if (arg == "--auto") request.automatic = true;
        else if (arg.compare(0, 2, "--") == 0 || !request.medium.empty()) return Usage();
        else request.medium = arg;
    }
    if (request.medium.empty()) return Usage();
    return TryMedium(request);
}

}  // namespace

int main(int argc, char** argv)
{
    // Help and version are recognised only as the sole argument; "medium new --help" goes to
    // NewCommand, which takes it for an unknown option.
    if (argc == 2 && (!strcmp(argv[1], "--help") || !strcmp(argv[1], "-h"))) {
        fputs(USAGE, stdout);
        return 0;
    }
    if (argc == 2 && !strcmp(argv[1], "--version")) {
        printf("%s\n", VERSION);
        return 0;
    }
    // Each command needs at least one argument of its own. This also guarantees that argv[1]
    // exists below.
    if (argc < 3) return Usage();
    std::string command = argv[1];
    if (command == "new") return NewCommand(argc, argv);
    if (command == "try") return TryCommand(argc, argv);
    // Either the command "check" or a later --check after "build" turns this on; "check --check"
    // is a usage error.
    bool check = command == "check";
    if (!check && command != "build") return Usage();
    BuildRequest request;
    int code = 2;
    // Build and check share this loop. Since --check may follow the options that only a build
    // takes, those are stored first and judged once the loop has ended.
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--check" && command == "build") check = true;
        else if (arg == "--from" && hasValue) request.game = argv[++i];
        else if (arg == "--programs" && hasValue) request.programs = argv[++i];
        else if (arg == "--iso" && hasValue) request.image = argv[++i];
        else if (arg == "--volume" && hasValue) request.volume = argv[++i];
        else if (arg == "--include-all") request.includeAll = true;
        else if (arg == "--strict") request.options.strict = true;
        else if (arg == "--codepage" && hasValue) {
            if (!ReadCodePage(argv[++i], &request.options.page, &code)) return code;
        } else if (arg.compare(0, 2, "--") == 0 || !request.medium.empty()) return Usage();
        else request.medium = arg;
    }
    if (request.medium.empty()) return Usage();
    if (check) {
        // A check makes nothing, so options that only steer a build are refused instead of being
        // silently ignored. --strict and --codepage live in request.options and serve both
        // commands.
        if (!request.game.empty() || !request.programs.empty() || !request.image.empty() || !request.volume.empty() ||
            request.includeAll)
            return Usage();
        return CheckExistingMedium(request.medium, request.options);
    }
    if (request.game.empty() || request.programs.empty()) return Usage();
    if (!request.volume.empty()) {
        // VolumeNameFault gives a phrase to follow the name, or an empty string when the name will
        // do. A volume name without --iso has no image to go on and gets the usage text, whatever
        // its fault. Doing this before BuildMedium means a bad name costs no build.
        std::string fault = VolumeNameFault(request.volume);
        if (request.image.empty()) return Usage();
        if (!fault.empty()) {
            fprintf(stderr, "medium: --volume \"%s\" %s; write 1 to 16 capital letters, digits or '_'\n",
                    request.volume.c_str(), fault.c_str());
            return 2;
        }
    }
    return BuildMedium(request);
}

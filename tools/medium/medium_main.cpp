// medium: makes and checks the medium a game ships on (the folder a CD is made of).
//   medium build MEDIUM_DIR --from GAME_DIR --programs PROGRAMS_DIR [--iso FILE] [--codepage N]
//                           assemble, check, and only then put the medium in place
//   medium check MEDIUM_DIR [--codepage N]    (also: medium build --check MEDIUM_DIR)
//                           check an existing medium
// Every problem is one line on standard error naming the file and what to change; any
// problem exits 1 and leaves nothing made. Usage errors exit 2.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "medium_build.h"

namespace {

int Usage()
{
    fprintf(stderr,
            "usage: medium build MEDIUM_DIR --from GAME_DIR --programs PROGRAMS_DIR [--iso FILE] [--codepage N]\n"
            "       medium check MEDIUM_DIR [--codepage N]\n"
            "GAME_DIR holds strings.txt, uninst_e.txt, the two pictures szBMP and szEregBMP name, data/,\n"
            "and optionally register.exe and contest.url; PROGRAMS_DIR holds setup.exe, GETINFO.dll and\n"
            "dxver.dll. N is the ANSI code page of the systems the medium is for (default 1252).\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return Usage();
    std::string command = argv[1];
    bool check = command == "check";
    if (!check && command != "build") return Usage();
    BuildRequest request;
    int codePage = 1252;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--check" && command == "build") check = true;
        else if (arg == "--from" && hasValue) request.game = argv[++i];
        else if (arg == "--programs" && hasValue) request.programs = argv[++i];
        else if (arg == "--iso" && hasValue) request.image = argv[++i];
        else if (arg == "--codepage" && hasValue) {
            char* end;
            codePage = (int)strtol(argv[++i], &end, 10);
            if (*end) return Usage();
        } else if (arg.compare(0, 2, "--") == 0 || !request.medium.empty()) return Usage();
        else request.medium = arg;
    }
    if (request.medium.empty()) return Usage();
    if (!FindCodePage(codePage, &request.options.page)) {
        fprintf(stderr, "medium: code page %d is not one this tool knows (874, 932, 936, 949, 950, 1250 to 1258)\n", codePage);
        return 2;
    }
    if (check) {
        if (!request.game.empty() || !request.programs.empty() || !request.image.empty()) return Usage();
        return CheckExistingMedium(request.medium, request.options);
    }
    if (request.game.empty() || request.programs.empty()) return Usage();
    request.options.forCd = !request.image.empty();
    return BuildMedium(request);
}

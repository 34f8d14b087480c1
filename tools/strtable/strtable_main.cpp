// strtable: packs, unpacks, lists and checks the string table files of setup and remover.
//   strtable pack TEXT DAT      scramble a plain text file into a string table file
//   strtable unpack DAT TEXT    the reverse; both are byte-exact
//   strtable list DAT           every entry as the programs read it
//   strtable check --setup|--remover DAT
//                               the names the program would miss; exit 1 when setup
//                               would refuse the file, or on a reader error
// Usage errors exit 2.
#include <cstdio>
#include <cstring>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif
#include "table_bytes.h"
#include "table_check.h"
#include "table_listing.h"

namespace {

int Usage()
{
    fprintf(stderr,
            "usage: strtable pack TEXT DAT\n"
            "       strtable unpack DAT TEXT\n"
            "       strtable list DAT\n"
            "       strtable check --setup|--remover DAT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    // Listings end their lines with a bare LF on every system.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    if (argc < 2) return Usage();
    const char* command = argv[1];
    if ((strcmp(command, "pack") == 0 || strcmp(command, "unpack") == 0) && argc == 4)
        return CopyScrambled(argv[2], argv[3]);
    if (strcmp(command, "list") == 0 && argc == 3)
        return ListEntries(argv[2]);
    if (strcmp(command, "check") == 0 && argc == 4) {
        if (strcmp(argv[2], "--setup") == 0) return CheckTable(argv[3], TABLE_SETUP);
        if (strcmp(argv[2], "--remover") == 0) return CheckTable(argv[3], TABLE_REMOVER);
    }
    return Usage();
}

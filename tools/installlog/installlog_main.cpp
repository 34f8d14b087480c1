// installlog: shows the records of an install log.
//   installlog dump LOG
// Exit codes: 0 done, 1 not a log (or cannot be opened), 2 usage, 3 out of memory.
#include "log_dump.h"

#include <stdio.h>
#include <string.h>

int main(int argc, char** argv)
{
    if (argc != 3 || strcmp(argv[1], "dump") != 0) {
        fprintf(stderr, "usage: installlog dump LOG\n");
        return 2;
    }
    int result = DumpLog(argv[2], stdout);
    fflush(stdout);
    return result;
}

// A second installer that records into a log some other session may hold open:
//   rt_installer LOG SOURCE DESTINATION FLAGS
// opens its own install session on LOG, installs SOURCE to DESTINATION with FLAGS and ends
// with the install result (or 100 plus the opening status when the log cannot be opened).
#include <stdlib.h>

#include "install_files.h"

int main(int argc, char** argv)
{
    if (argc < 5) return 99;
    int status = 0;
    InstallSession* session = OpenInstallLog(argv[1], &status);
    if (!session) return 100 + status;
    int result = InstallFiles(session, argv[2], argv[3], atoi(argv[4]));
    CloseInstallLog(session);
    return result;
}

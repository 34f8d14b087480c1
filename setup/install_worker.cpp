#include "install_worker.h"

DWORD WINAPI InstallWorker(void* result)
{
    if (result) *(unsigned*)result = 0;
    return 0;
}

unsigned CountInstallBytes()
{
    unsigned count = 0;
    InstallWorker(&count);
    return count;
}

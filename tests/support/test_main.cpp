#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>
#include <windows.h>
#include <stdio.h>

int main(int argc, char** argv)
{
    // A crash must fail the test, never wait for a click on a system error box.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    doctest::Context context(argc, argv);
    int rc = context.run();
    fflush(stdout);
    return rc;
}

// The named string variables that both setup's and remover's tables name. Each program
// has one such variable per name; defining these once keeps the two tables linkable into
// one program (the strtable packer checks files against both) and keeps the linker from
// pulling in the other program's table for one of these names.
#include "setup_strings.h"
#include "remover_strings.h"

char* szCancel = nullptr;
char* szInformation = nullptr;
char* szOK = nullptr;
char* szRestartLater = nullptr;
char* szRestartNow = nullptr;
char* szRestartText = nullptr;
char* szUninstall = nullptr;

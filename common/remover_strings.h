// remover's named strings: one global per string table entry, named like the entry. Names
// missing from the file, or whose first line holds only white space, stay null.
#pragma once
#include "named_string.h"

enum { REMOVER_STRING_COUNT = 22 };

// remover's table in lookup order.
extern const NamedString RemoverStrings[REMOVER_STRING_COUNT];

// Reads the strings file at path and looks up every name of RemoverStrings, leaving missing
// and blank ones null. Returns 1 when the file could be read and parsed; otherwise it has
// shown the reader's error text in a message box and returns 0.
int LoadRemoverStrings(const char* path);

// 1 for null, and for a text whose bytes up to its first line feed (or its end) are all
// white space (blank, tab, line feed, vertical tab, form feed, carriage return); else 0.
int IsBlankString(const char* text);

extern char* szDeleteQ;
extern char* szWarning;
extern char* szDeleted;
extern char* szDeleting;
extern char* szUninstallTitle;
extern char* szFilesInUse;
extern char* szFilesInUseOptions;
extern char* szUsage;
extern char* szSkip;
extern char* szSkipText;
extern char* szCancel;
extern char* szCancelText;
extern char* szUninstall;
extern char* szUninstallText;
extern char* szInvalidLogfile;
extern char* szRemaining;
extern char* szRemaining2;
extern char* szOK;
extern char* szRestartText;
extern char* szRestartNow;
extern char* szRestartLater;
extern char* szInformation;

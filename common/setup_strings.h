// setup's named strings: one global per string table entry, named like the entry, null
// until LoadSetupStrings fills it at start-up and read-only afterwards.
#pragma once
#include "named_string.h"

enum { SETUP_STRING_COUNT = 74 };

// setup's table in lookup order. szExitSetup stands in it twice (entries 10 and 47), with
// the same variable both times.
extern const NamedString SetupStrings[SETUP_STRING_COUNT];

// Reads "strings.dat" from the current folder and looks up every name of SetupStrings.
// Returns 1 when all were found. Otherwise it has shown the reader's error text in a message
// box (for missing names: the last one in table order) and returns 0.
int LoadSetupStrings();

extern char* szWelcome;
extern char* szInformation;
extern char* szUninstall;
extern char* szAppName;
extern char* szCompanyName;
extern char* szBadLocation;
extern char* szNotEnoughSpace;
extern char* szInternalError;
extern char* szFinish;
extern char* szExitSetup;
extern char* szTechnicalHelp;
extern char* szPlay;
extern char* szProgramFolder;
extern char* szProgramExecutable;
extern char* szChooseFolderTitle;
extern char* szNoDisk;
extern char* szFontName;
extern char* szFontWidth;
extern char* szFontHeight;
extern char* szFreeDiskSpace;
extern char* szUnknownDiskSpace;
extern char* szDiskSpaceNeeded;
extern char* szTempSwapSpace;
extern char* szGameSwapSpace;
extern char* szTempSwapSpaceWarning;
extern char* szGameSwapSpaceWarning;
extern char* szRestartText;
extern char* szRestartNow;
extern char* szRestartLater;
extern char* szDest1;
extern char* szDest2;
extern char* szCancel;
extern char* szOK;
extern char* szYes;
extern char* szNo;
extern char* szContinue;
extern char* szInstall;
extern char* szHelpFile;
extern char* szChoose;
extern char* szEreg;
extern char* szEregTitle;
extern char* szRegNow;
extern char* szRegLater;
extern char* szBack;
extern char* szIcon;
extern char* szAskToQuit;
extern char* szSysReqTitle;
extern char* szProblem;
extern char* szIgnore;
extern char* szOSError;
extern char* szRAMError;
extern char* szVRAMError;
extern char* szCPUError;
extern char* szBkColor;
extern char* szBMP;
extern char* szEregBMP;
extern char* szBMP_xRel;
extern char* szBMP_yRel;
extern char* szBMP_xPercent;
extern char* szBMP_yPercent;
extern char* szDLG_xPercent;
extern char* szDLG_yPercent;
extern char* szVexoWebsite;
extern char* szCPUSpeedReq;
extern char* szRAMReq;
extern char* szCopyTitle;
extern char* szCopying;
extern char* szDirectXError;
extern char* szInsufficientDiskSpace;
extern char* szVexoURL;
extern char* szDovrakURL;
extern char* szDovrakWebsite;
extern char* szContest;

// One run of the uninstall chain as the user starts it: the uninstall link's target with its
// arguments, which writes a temporary remover and its strings copy to the temporary folder and
// starts it. The programs run in a job of their own, so the driver learns of every process the
// chain starts (the remover among them) and of the moment the last one has ended.
#pragma once
#include <windows.h>
#include <set>
#include <string>
#include <vector>

#include "gui_driver.h"

struct RemoverRun {
    HANDLE job = nullptr, port = nullptr;
    DWORD launcherId = 0;
    std::set<DWORD> processIds;   // every process of the chain seen so far
    std::set<DWORD> exitedIds;    // the processes that have ended
    DWORD removerId = 0;          // the process started by the launcher
    bool ended = false;           // every process of the chain has ended
    std::string temp;             // the temporary folder of the run
    std::set<HWND> windowsBefore;
    std::vector<testutil::TopWindow> windowsSeen;   // new top-level windows of the chain

    ~RemoverRun();
};

// Makes the run's temporary folder, a new one below temp.
std::string NewRunFolder(RemoverRun* run, const std::string& temp);
// Starts a program with a command line (the launcher or the remover itself), with the run's
// temporary folder (a new one below temp unless NewRunFolder made it).
void StartProgram(RemoverRun* run, const std::string& commandLine, const std::string& temp);

// Takes in the job's news; true once every process has ended.
bool Poll(RemoverRun* run);
// Waits for the remover process to be known; false after the timeout.
bool WaitForRemover(RemoverRun* run, DWORD timeoutMs = 10000);
// Waits until the launcher has ended (as it has long before a user answers the first question).
bool WaitForLauncherEnd(RemoverRun* run, DWORD timeoutMs = 10000);
// Waits until the whole chain has ended, recording the windows it shows meanwhile; at the
// timeout the chain is ended by force and false returned.
bool WaitForEnd(RemoverRun* run, DWORD timeoutMs = 20000);

// Waits for a visible dialog or message box of the remover.
HWND WaitForRemoverDialog(RemoverRun* run, const char* title, DWORD timeoutMs = 10000);
HWND WaitForRemoverBox(RemoverRun* run, DWORD timeoutMs = 10000);

struct BoxSeen {
    std::string caption, text;
    std::vector<int> buttons;   // the ids of IDOK, IDCANCEL, IDYES, IDNO present
};
BoxSeen ReadBox(HWND box);
// A text of the remover's table as it shows it: "%s" the program name, "%%" one percent sign.
std::string FormatRemoverText(const std::string& format, const std::string& name);
// Presses a button and waits for the dialog to go.
void Answer(HWND dialog, int button);

// The files in the run's temporary folder (names only).
std::vector<std::string> TempFiles(const RemoverRun& run);
// The remover copy in the temporary folder ("" when none).
std::string TempRemover(const RemoverRun& run);

// Checks what every run leaves behind: no strings copy in the temporary folder, only the
// remover copy, and that copy scheduled for deletion at the restart.
void CheckTempCleanedUp(const RemoverRun& run);

// Deletion at the next restart, as this platform records it.
bool ScheduledForDeletion(const std::string& path);
// The lines of %windir%\wininit.ini (empty when none).
std::vector<std::string> RestartFileLines();

/*
 * Stages a folder with setup.exe and a table of wizard texts, runs the program from it and
 * collects what the wizard showed. RunSetup passes the library answers through environment
 * variables, starts the process, hands it to the page driver and turns its end into an exit code.
 * While the driver works, the process id is kept in one file-level variable, so that step actions
 * can ask for it and find the program's background window. That variable and the environment
 * belong to the whole test process, so runs must follow one another and not overlap.
 */
#include "setup_run.h"

#include <windows.h>

#include "gui_driver.h"
#include "setup_medium.h"
#include "test_util.h"

namespace {

// Zero except while DriveWizard is at work in RunSetup.
DWORD g_running = 0;

}  // namespace

std::string StageMedium(const std::string& name, const testutil::SetupTexts& overrides)
{
    std::string medium = testutil::FreshDir(name);
    StageMediumIn(medium, overrides);
    return medium;
}

void StageMediumIn(const std::string& folder, const testutil::SetupTexts& overrides)
{
    testutil::StageSetup(folder);
    // The separator is added here, so "R:" gives R:\strings.dat in the root and not a path
    // relative to the drive's current folder.
    testutil::WriteFile(folder + "\\strings.dat", testutil::SetupTableFile(testutil::WizardTexts(overrides)));
}

SetupRun RunSetup(const std::string& medium, const std::vector<testutil::WizardStep>& steps, const LibraryAnswers& answers)
{
    // The child inherits a copy of this process's environment, so the answers must be set before
    // CreateProcessA and can be removed right after it. A null answer deletes the variable.
    SetEnvironmentVariableA("GI_TEST_DXVER", answers.dxver);
    SetEnvironmentVariableA("GI_TEST_CPU_MHZ", answers.mhz);
    SetupRun run;
    std::string commandLine = "\"" + medium + "\\setup.exe\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    BOOL started =
        CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, "C:\\", &startup, &process);
    SetEnvironmentVariableA("GI_TEST_DXVER", nullptr);
    SetEnvironmentVariableA("GI_TEST_CPU_MHZ", nullptr);
    // A failed start leaves the defaults: no pages, exit code -1 and process id 0.
    if (!started) return run;
    run.processId = process.dwProcessId;
    g_running = process.dwProcessId;
    run.pages = testutil::DriveWizard(process.dwProcessId, process.hProcess, steps);
    g_running = 0;
    // Stays -1 when the program outlives the ten-second wait; the 99 given to TerminateProcess is
    // not read back.
    DWORD code = (DWORD)-1;
    if (WaitForSingleObject(process.hProcess, 10000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
    else TerminateProcess(process.hProcess, 99);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    run.exitCode = (int)code;
    return run;
}

unsigned long CurrentSetupProcess() { return g_running; }

std::string Joined(const std::vector<std::string>& pages)
{
    std::string text;
    for (const std::string& page : pages) text += (text.empty() ? "" : " > ") + page;
    return text;
}

HWND SetupBackground(unsigned long processId)
{
    for (const testutil::TopWindow& w : testutil::TopLevelWindows()) {
        // The class name must be longer than the suffix: "Chess Setup Program" matches, " Setup
        // Program" alone does not.
        const std::string suffix = " Setup Program";
        if (w.processId == processId && w.className.size() > suffix.size() &&
            w.className.compare(w.className.size() - suffix.size(), suffix.size(), suffix) == 0)
            return w.window;
    }
    return nullptr;
}

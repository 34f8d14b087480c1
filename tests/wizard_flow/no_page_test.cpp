// The page loop when its pages cannot be created (the dialog box call gives -1): from any
// state setup ends through the Exit page, at once, never taking the failure for Install or
// showing the same page again without end; a copy whose page cannot open is abandoned and
// undone. Run in this program, whose module holds none of setup's dialog templates.
#include <doctest/doctest.h>
#include <windows.h>
#include <string>

#include "page_loop.h"
#include "setup_strings.h"
#include "setup_strings_fixture.h"
#include "test_util.h"
#include "wizard_pages.h"
#include "wizard_state.h"

namespace {

struct LoopRun {
    int startState;
    int endState = -1;
    bool ended = false;
};

DWORD WINAPI RunLoop(void* param)
{
    LoopRun* run = (LoopRun*)param;
    g_setupState = run->startState;
    RunPageLoop(1);
    run->endState = g_setupState;
    return 0;
}

// The loop from the state on a thread of its own; false when it has not ended within the time
// (a loop that spins), in which case the thread is ended by force.
bool LoopEnds(LoopRun* run, DWORD timeoutMs)
{
    DWORD id;
    HANDLE thread = CreateThread(nullptr, 0, RunLoop, run, 0, &id);
    REQUIRE(thread);
    run->ended = WaitForSingleObject(thread, timeoutMs) == WAIT_OBJECT_0;
    if (!run->ended) {
        TerminateThread(thread, 1);
        WaitForSingleObject(thread, 5000);
    }
    CloseHandle(thread);
    return run->ended;
}

}  // namespace

TEST_CASE("pages that cannot be created: setup ends from every state, without spinning and without installing")
{
    testutil::AssignSetupStrings(testutil::WizardTexts());
    g_hInstance = GetModuleHandleA(nullptr);   // no templates of setup here: every page gives -1
    g_hwndMain = nullptr;
    std::string medium = testutil::FreshDir("flow_no_pages");
    CreateDirectoryA((medium + "\\data").c_str(), nullptr);
    testutil::WriteFile(medium + "\\data\\large.bin", std::string(16u << 20, 'L'));
    testutil::WriteFile(medium + "\\uninst_e.dat", "the remover's strings");
    std::string dest = testutil::FreshDir("flow_no_pages_dest") + "\\Game";
    char previous[MAX_PATH] = "";
    GetCurrentDirectoryA(sizeof previous, previous);
    REQUIRE(SetCurrentDirectoryA(medium.c_str()));
    lstrcpynA(g_destPath, dest.c_str(), MAX_PATH);

    struct Case {
        const char* what;
        int state;
    };
    const Case cases[] = {
        {"Welcome", SETUP_WELCOME},         {"the DirectX warning", SETUP_DIRECTX},
        {"the quit question", SETUP_ASKTOQUIT}, {"the Destination page (never Install)", SETUP_INSTALLTO},
        {"the registration page", SETUP_EREG}, {"the system requirements page (never shown again)", SETUP_SYSREQ},
        {"the copy page (the copy is undone)", SETUP_COPY},
    };
    for (const Case& c : cases) {
        INFO(c.what);
        g_cancelled = 0;
        g_quitAsked = 0;
        LoopRun run;
        run.startState = c.state;
        CHECK(LoopEnds(&run, 20000));
        CHECK(run.endState == SETUP_DONE);
        CHECK_FALSE(testutil::Exists(dest));
    }
    SetCurrentDirectoryA(previous);
}

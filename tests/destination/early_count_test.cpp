// The count before the Destination page, started early on a thread of its own: the page's
// first visit takes the count made for its destination, anything else counts on the spot.
#include <doctest/doctest.h>
#include <windows.h>

#include "early_count.h"
#include "page_fixture.h"
#include "wizard_state.h"

using namespace pagetest;

TEST_CASE("the early count: taken once for the destination it counted, else counted anew")
{
    lstrcpynA(g_destPath, "C:\\Games\\Maker\\Early", MAX_PATH);
    countResult = 3 * MB;
    int calls = countCalls;
    StartEarlyCount();
    StartEarlyCount();   // running and not taken: no second count
    CHECK(InstallBytesForPage() == 3 * MB);
    CHECK(countCalls == calls + 1);
    CHECK(countThread != GetCurrentThreadId());

    // Taken already: a later visit counts here, with what the count gives now.
    countResult = 5 * MB;
    CHECK(InstallBytesForPage() == 5 * MB);
    CHECK(countCalls == calls + 2);
    CHECK(countThread == GetCurrentThreadId());

    // A destination changed after the start (another drive's clusters) is counted anew.
    StartEarlyCount();
    lstrcpynA(g_destPath, "T:\\Elsewhere", MAX_PATH);
    CHECK(InstallBytesForPage() == 5 * MB);
    CHECK(countCalls == calls + 4);
    CHECK(countThread == GetCurrentThreadId());
}

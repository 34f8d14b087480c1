// PlaceDialog's arithmetic and clamping, read back from a window placed on this screen.
#include <doctest/doctest.h>
#include <windows.h>
#include <climits>

#include "gui_driver.h"
#include "message_dialog.h"

TEST_CASE("PlaceDialog puts a window at its percentages of the free room, kept on the screen and shrunk to it")
{
    RECT screen = testutil::WindowRect(GetDesktopWindow());
    // The desktop window starts at 0,0, so its right and bottom edges are also the width and
    // height.
    const int W = screen.right, H = screen.bottom;
    // The largest window meant to fit is 301 by 101; these minimums leave it free room in both
    // directions.
    REQUIRE(W > 400);
    REQUIRE(H > 300);
    struct Case {
        const char* what;
        int w, h, xPercent, yPercent;
        RECT expected;   // left, top, right, bottom
    };
    // On a screen 800 wide the 301 wide window at 33 percent gets 499 * 33 / 100 = 164, cut from
    // 164.67. In the last row the free room times INT_MAX does not fit in 32 bits, so the product
    // needs a wider type.
    const Case cases[] = {
        {"centred", 200, 100, 50, 50, {(W - 200) / 2, (H - 100) / 2, (W - 200) / 2 + 200, (H - 100) / 2 + 100}},
        {"top left", 200, 100, 0, 0, {0, 0, 200, 100}},
        {"bottom right", 200, 100, 100, 100, {W - 200, H - 100, W, H}},
        {"truncated toward zero", 301, 101, 33, 67,
         {(W - 301) * 33 / 100, (H - 101) * 67 / 100, (W - 301) * 33 / 100 + 301, (H - 101) * 67 / 100 + 101}},
        {"past the right edge: ends at the edge", 200, 100, 150, 50, {W - 200, (H - 100) / 2, W, (H - 100) / 2 + 100}},
        {"negative: at the left and top", 200, 100, -50, -5, {0, 0, 200, 100}},
        {"larger than the screen: shrunk, at 0,0", W + 200, H + 100, 50, 50, {0, 0, W, H}},
        {"wider only", W + 50, 100, 100, 0, {0, 0, W, 100}},
        {"percentages at the ends of int", 200, 100, INT_MAX, INT_MIN, {W - 200, 0, W, 100}},
    };
    for (const Case& c : cases) {
        INFO(c.what);
        // No row expects a left or top of 10, so a window that was never moved fails.
        HWND window = CreateWindowExA(0, "STATIC", "placed", WS_POPUP | WS_VISIBLE, 10, 10, c.w, c.h, nullptr, nullptr,
                                      GetModuleHandleA(nullptr), nullptr);
        REQUIRE(window != nullptr);
        PlaceDialog(window, c.xPercent, c.yPercent);
        // The position must be read before the window is destroyed.
        RECT placed = testutil::WindowRect(window);
        DestroyWindow(window);
        CHECK(placed.left == c.expected.left);
        CHECK(placed.top == c.expected.top);
        CHECK(placed.right == c.expected.right);
        CHECK(placed.bottom == c.expected.bottom);
    }
}

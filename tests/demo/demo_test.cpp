// The demo's Win32 programs under Wine: the screenshot helper of the demo job writes PNG
// files that hold exactly what the screen shows, and the game Starfall.exe shows its harbour
// picture, answers the mouse and ends when asked to close.
#include <doctest/doctest.h>
#include <windows.h>
#include <cstring>
#include <string>
#include <vector>
#include "gui_driver.h"
#include "png_file.h"
#include "png_reader.h"
#include "test_util.h"

namespace {

// Runs the screenshot helper and the game as separate processes and judges them by exit codes,
// window titles and pixels. Pictures are compared as RGB rows from top to bottom, whether they
// come from Pattern, from a bitmap file or from a PNG that the helper wrote and ReadPng decoded.
// Windows paint in their own time, so the tests poll until a deadline instead of expecting a
// result at once. While the test owns a window itself, its waits must also dispatch messages, or
// that window would never be painted. The game is found by its window class and steered with
// posted mouse messages.
uint32_t Crc(const char* text)
{
    return Crc32(reinterpret_cast<const unsigned char*>(text), strlen(text));
}

// Red follows x, green follows y and blue their sum, so a shift, a flip or swapped channels
// changes the picture. Values wrap at 256: at x = 60, y = 10 the pixel is 300 - 256 = 44, then 21,
// then 210.
std::vector<unsigned char> Pattern(int width, int height)
{
    std::vector<unsigned char> rgb((size_t)width * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &rgb[((size_t)y * width + x) * 3];
            p[0] = (unsigned char)(x * 5);
            p[1] = (unsigned char)(y * 2 + 1);
            p[2] = (unsigned char)((x + y) * 3);
        }
    return rgb;
}

// Keeps the test's own window painted while waiting for another process.
bool WaitPumping(HANDLE process, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        // Works out the time left anew on each round, so a stream of messages cannot extend the
        // wait. Unsigned subtraction also stays right when the tick count wraps; past the deadline
        // the result is negative as an int.
        DWORD left = timeoutMs - (GetTickCount() - start);
        if ((int)left <= 0) return false;
        // Wakes for the end of the process or for new input. After input or a timeout the loop
        // goes round again and checks the deadline.
        DWORD r = MsgWaitForMultipleObjects(1, &process, FALSE, left, QS_ALLINPUT);
        if (r == WAIT_OBJECT_0) return true;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
}

void Pump(DWORD ms)
{
    DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        Sleep(10);
    }
}

// Runs screenshot.exe with its arguments; its exit code.
int Screenshot(const std::string& arguments)
{
    // The program's path is quoted here because it may contain spaces; callers quote their own
    // arguments.
    std::string command = "\"" + testutil::BuildPath("demo/screenshot.exe") + "\" " + arguments;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    // CreateProcessA takes the command line as a writable buffer, so it gets a copy with its own
    // terminating zero.
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
    DWORD code = (DWORD)-1;
    // After 20 seconds the helper is ended and the code stays -1, which no test expects, so a hang
    // shows as a failed check.
    if (WaitPumping(pi.hProcess, 20000)) GetExitCodeProcess(pi.hProcess, &code);
    else TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    return (int)code;
}

PngImage ReadPng(const std::string& path)
{
    PngImage image;
    std::string error = DecodePng(testutil::ReadFile(path), &image);
    CAPTURE(path);
    // CHECK and not REQUIRE: a bad file is reported with its path, and the caller still gets
    // whatever was decoded.
    CHECK(error == "");
    return image;
}

// Hands the picture to ProbeProc, which the system calls with no argument of the test's own. The
// vector must live as long as the window.
const std::vector<unsigned char>* g_probePixels;
const int PROBE_WIDTH = 200, PROBE_HEIGHT = 120;

LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        // BeginPaint also marks the area as painted; without it WM_PAINT would keep coming back.
        HDC dc = BeginPaint(window, &ps);
        std::vector<unsigned char> bgr((size_t)((PROBE_WIDTH * 3 + 3) / 4 * 4) * PROBE_HEIGHT);
        // Rows of a bitmap are padded to a multiple of 4 bytes. Here 200 * 3 = 600 needs no
        // padding, but the formula stays right for other widths.
        int stride = (PROBE_WIDTH * 3 + 3) / 4 * 4;
        for (int y = 0; y < PROBE_HEIGHT; ++y)
            for (int x = 0; x < PROBE_WIDTH; ++x) {
                const unsigned char* p = &(*g_probePixels)[((size_t)y * PROBE_WIDTH + x) * 3];
                unsigned char* q = &bgr[(size_t)y * stride + x * 3];
                // The 24-bit bitmap wants blue first, while the test's pictures have red first.
                q[0] = p[2];
                q[1] = p[1];
                q[2] = p[0];
            }
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = PROBE_WIDTH;
        // A negative height means that the rows run from top to bottom, as in the pattern.
        info.bmiHeader.biHeight = -PROBE_HEIGHT;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        SetDIBitsToDevice(dc, 0, 0, PROBE_WIDTH, PROBE_HEIGHT, 0, 0, 0, PROBE_HEIGHT, bgr.data(), &info, DIB_RGB_COLORS);
        EndPaint(window, &ps);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The pixels of an 8-bit bitmap file (the demo's pictures), as RGB rows top to bottom.
PngImage BitmapPixels(const std::string& path)
{
    std::string b = testutil::ReadFile(path);
    PngImage image;
    // 54 bytes of headers and a palette of 256 entries of 4 bytes make 1078, where the pixels
    // start.
    REQUIRE(b.size() > 1078);
    memcpy(&image.width, &b[18], 4);
    memcpy(&image.height, &b[22], 4);
    int stride = (image.width + 3) / 4 * 4;
    REQUIRE(b.size() >= 1078 + (size_t)stride * image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // The file stores its rows from the bottom up, so y = 0 reads the last row in the
            // file.
            unsigned char index = (unsigned char)b[1078 + (size_t)(image.height - 1 - y) * stride + x];
            // A palette entry holds blue, green, red and an unused byte, which is why the channels
            // are pushed in reverse.
            const unsigned char* entry = reinterpret_cast<const unsigned char*>(&b[54 + 4 * index]);
            image.rgb.push_back(entry[2]);
            image.rgb.push_back(entry[1]);
            image.rgb.push_back(entry[0]);
        }
    return image;
}

// Holds the process and thread handles from StartGame until CloseGame closes them; each started
// game needs one CloseGame.
struct Game {
    PROCESS_INFORMATION process = {};
    HWND window = nullptr;
};

Game StartGame(const std::string& exe)
{
    Game game;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    std::string command = "\"" + exe + "\"";
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    REQUIRE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &game.process));
    // Looks every 50 ms for up to 15 seconds, because the window appears some time after the
    // process starts.
    for (DWORD start = GetTickCount(); !game.window && GetTickCount() - start < 15000; Sleep(50)) {
        HWND w = FindWindowA("StarfallHarbor", nullptr);
        DWORD owner = 0;
        if (w) GetWindowThreadProcessId(w, &owner);
        // Takes the window only if it belongs to this process, so another running game is not
        // mistaken for the one just started.
        if (w && owner == game.process.dwProcessId && IsWindowVisible(w)) game.window = w;
    }
    REQUIRE(game.window);
    return game;
}

void CloseGame(Game& game)
{
    // Asks the window to close as a user would, so the game's own way of ending is tested as well.
    PostMessageA(game.window, WM_CLOSE, 0, 0);
    CHECK(testutil::WaitForProcessEnd(game.process.hProcess, 10000));
    // Starts at 1, so the check below also fails if the exit code cannot be read.
    DWORD code = 1;
    GetExitCodeProcess(game.process.hProcess, &code);
    CHECK(code == 0);
    CloseHandle(game.process.hProcess);
    CloseHandle(game.process.hThread);
}

// A posted message returns before the game has handled it, so the title is polled for up to 5
// seconds.
bool WaitForTitle(HWND window, const std::string& title)
{
    for (DWORD start = GetTickCount(); GetTickCount() - start < 5000; Sleep(20))
        if (testutil::WindowText(window) == title) return true;
    return false;
}

// A screenshot of the game's inside, taken again until the game has painted (or 10 s).
PngImage ShotOfGame(const std::string& file, const PngImage* expected)
{
    PngImage shot;
    for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(200)) {
        // The title is read anew for each shot, because the helper finds the window by title and
        // the game changes it as stars are caught.
        REQUIRE(Screenshot("\"" + file + "\" --client \"" + testutil::WindowText(FindWindowA("StarfallHarbor", nullptr)) + "\"") == 0);
        shot = ReadPng(file);
        // Without an expected picture the first shot is taken. If the time runs out, the last shot
        // is returned and the caller's comparison reports the difference.
        if (!expected || shot.rgb == expected->rgb) break;
    }
    return shot;
}

}  // namespace

TEST_CASE("the checksums of the PNG encoder give the known values")
{
    CHECK(Crc("IEND") == 0xAE426082u);
    CHECK(Crc("123456789") == 0xCBF43926u);
    CHECK(Adler32(reinterpret_cast<const unsigned char*>("Wikipedia"), 9) == 0x11E60398u);
    // Adler-32 starts its sums at 1 and 0, so no data at all gives 1.
    CHECK(Adler32(nullptr, 0) == 1u);
}

TEST_CASE("an encoded picture reads back as the same pixels, and even areas take little room")
{
    // A varied pattern (every row filter has its use), a picture of one colour with a frame
    // (long repeats, found across rows), and pictures whose rows are shorter than a match.
    std::vector<unsigned char> framed(300 * 200 * 3, 0xC0);
    for (int x = 0; x < 300; ++x)
        for (int y : {0, 199}) framed[((size_t)y * 300 + x) * 3] = 0;
    struct Picture {
        int width, height;
        std::vector<unsigned char> rgb;
    };
    std::vector<Picture> pictures = {
        {3, 2, Pattern(3, 2)}, {1, 1, {7, 8, 9}}, {250, 150, Pattern(250, 150)}, {300, 200, framed}};
    for (const Picture& p : pictures) {
        CAPTURE(p.width);
        std::string png = EncodePng(p.width, p.height, p.rgb.data());
        PngImage image;
        CHECK(DecodePng(png, &image) == "");
        CHECK(image.width == p.width);
        CHECK(image.height == p.height);
        CHECK(image.rgb == p.rgb);
        // Applies to the even picture only: 300 * 200 * 3 = 180000 bytes must shrink to less than
        // 3600.
        if (p.width == 300) CHECK(png.size() < p.rgb.size() / 50);
    }
}

TEST_CASE("screenshot saves exactly what the screen shows")
{
    std::vector<unsigned char> pattern = Pattern(PROBE_WIDTH, PROBE_HEIGHT);
    g_probePixels = &pattern;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "GiScreenshotProbe";
    // The body runs once for each subcase. From the second time on the class already exists, so
    // this call fails and the first registration is used.
    RegisterClassA(&wc);
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    RECT frame = {0, 0, PROBE_WIDTH, PROBE_HEIGHT};
    // Grows the wanted inside to the size of the outer window. Left and top become negative, so
    // the width is right minus left.
    AdjustWindowRect(&frame, style, FALSE);
    HWND window = CreateWindowA("GiScreenshotProbe", "Screenshot probe", style, 40, 30, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, wc.hInstance, nullptr);
    REQUIRE(window);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    Pump(300);
    std::string folder = testutil::FreshDir("screenshot");

    SUBCASE("of a window's inside")
    {
        std::string file = folder + "\\client.png";
        PngImage shot;
        // Retries while the picture differs, since the window may not be fully shown yet; pumping
        // in between lets it repaint.
        for (int attempt = 0; attempt < 20 && shot.rgb != pattern; ++attempt) {
            REQUIRE(Screenshot("\"" + file + "\" --client \"Screenshot probe\"") == 0);
            shot = ReadPng(file);
            Pump(100);
        }
        CHECK(shot.width == PROBE_WIDTH);
        CHECK(shot.height == PROBE_HEIGHT);
        CHECK(shot.rgb == pattern);
    }
    SUBCASE("of a whole window and of the screen")
    {
        REQUIRE(Screenshot("\"" + folder + "\\window.png\" --window \"Screenshot probe\"") == 0);
        RECT r = testutil::WindowRect(window);
        PngImage whole = ReadPng(folder + "\\window.png");
        CHECK(whole.width == r.right - r.left);
        CHECK(whole.height == r.bottom - r.top);
        // The probe's inside lies in the screen's picture where the window shows it.
        POINT corner = {0, 0};
        // Turns the corner of the window's inside into screen coordinates, the offset at which the
        // pattern must appear in the picture of the whole screen.
        ClientToScreen(window, &corner);
        PngImage screen;
        bool same = false;
        for (int attempt = 0; attempt < 20 && !same; ++attempt) {
            REQUIRE(Screenshot("\"" + folder + "\\screen.png\"") == 0);
            screen = ReadPng(folder + "\\screen.png");
            REQUIRE(screen.width == GetSystemMetrics(SM_CXSCREEN));
            REQUIRE(screen.height == GetSystemMetrics(SM_CYSCREEN));
            same = true;
            for (int y = 0; y < PROBE_HEIGHT && same; ++y)
                same = memcmp(&screen.rgb[((size_t)(corner.y + y) * screen.width + corner.x) * 3],
                              &pattern[(size_t)y * PROBE_WIDTH * 3], PROBE_WIDTH * 3) == 0;
            Pump(100);
        }
        CHECK(same);
    }
    SUBCASE("no window of that title: exit 1 and no file")
    {
        // The two failures have different codes: 1 when the window does not turn up within the
        // wait, 2 for an unknown option.
        CHECK(Screenshot("\"" + folder + "\\none.png\" --window \"No such window\" --wait 0.3") == 1);
        CHECK_FALSE(testutil::Exists(folder + "\\none.png"));
        CHECK(Screenshot("\"" + folder + "\\none.png\" --frob") == 2);
    }
    // The window goes while the pattern still exists, because a later paint would read it through
    // g_probePixels.
    DestroyWindow(window);
    Pump(100);
}

TEST_CASE("the demo game shows the harbour, answers the mouse and closes")
{
    std::string exe = testutil::BuildPath("demo/game/data/Starfall.exe");
    PngImage harbour = BitmapPixels(testutil::BuildPath("demo/game/data/pictures/harbor.bmp"));
    // The pixel positions below are worked out for rows of 640 pixels, so another size must stop
    // the test here.
    REQUIRE(harbour.width == 640);
    REQUIRE(harbour.height == 400);
    std::string shot = testutil::FreshDir("game") + "\\shot.png";

    Game game = StartGame(exe);
    CHECK(testutil::WindowText(game.window) == "Starfall Harbor");
    PngImage first = ShotOfGame(shot, &harbour);
    CHECK(first.width == 640);
    CHECK(first.height == 400);
    CHECK(first.rgb == harbour.rgb);

    // A left click catches a star where the mouse is; a right click lets them go.
    PostMessageA(game.window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 150));
    PostMessageA(game.window, WM_LBUTTONUP, 0, MAKELPARAM(100, 150));
    CHECK(WaitForTitle(game.window, "Starfall Harbor - 1 star caught"));
    PostMessageA(game.window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 60));
    CHECK(WaitForTitle(game.window, "Starfall Harbor - 2 stars caught"));
    PngImage starred;
    // The title can change before the star is painted, so the pixel is polled as well. It starts
    // at byte (150 * 640 + 100) * 3 = 288300.
    for (int attempt = 0; attempt < 20; ++attempt) {
        starred = ShotOfGame(shot, nullptr);
        const unsigned char* p = &starred.rgb[((size_t)150 * 640 + 100) * 3];
        if (p[0] == 255 && p[1] == 220 && p[2] == 60) break;
        Sleep(100);
    }
    const unsigned char* star = &starred.rgb[((size_t)150 * 640 + 100) * 3];
    CHECK((int)star[0] == 255);
    CHECK((int)star[1] == 220);
    CHECK((int)star[2] == 60);
    PostMessageA(game.window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
    CHECK(WaitForTitle(game.window, "Starfall Harbor"));
    // The whole picture must match again, which shows that both stars are gone without a trace.
    CHECK(ShotOfGame(shot, &harbour).rgb == harbour.rgb);

    CloseGame(game);
}

TEST_CASE("the demo game without its picture shows the night and says what is missing")
{
    std::string folder = testutil::FreshDir("game-alone");
    // Only the program is copied, so the game finds no picture beside it.
    REQUIRE(CopyFileA(testutil::BuildPath("demo/game/data/Starfall.exe").c_str(), (folder + "\\Starfall.exe").c_str(), FALSE));
    Game game = StartGame(folder + "\\Starfall.exe");
    PngImage shot;
    for (int attempt = 0; attempt < 50; ++attempt) {
        shot = ShotOfGame(folder + "\\shot.png", nullptr);
        // The size is tested first because an empty shot has no bytes to look at. The top left
        // pixel shows the colour of the night.
        if (shot.rgb.size() > 3 && shot.rgb[0] == 6 && shot.rgb[1] == 8 && shot.rgb[2] == 34) break;
        Sleep(100);
    }
    REQUIRE(shot.rgb.size() == (size_t)640 * 400 * 3);
    CHECK((int)shot.rgb[0] == 6);
    CHECK((int)shot.rgb[1] == 8);
    CHECK((int)shot.rgb[2] == 34);
    // Some pixels of the message differ from the night.
    size_t lit = 0;
    // Looks at the top 60 rows only and counts pixels whose red is above 200; the night's red is
    // 6, so these belong to the message.
    for (size_t i = 0; i + 2 < (size_t)640 * 60 * 3; i += 3) lit += shot.rgb[i] > 200;
    CHECK(lit > 50);
    CloseGame(game);
}

TEST_CASE("the demo game carries its icon: 32 x 32 and 16 x 16, in 16 colours")
{
    // Loaded as data, so none of the game's code runs and only its resources can be read.
    HMODULE module = LoadLibraryExA(testutil::BuildPath("demo/game/data/Starfall.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    REQUIRE(module);
    HRSRC group = FindResourceA(module, MAKEINTRESOURCEA(1), RT_GROUP_ICON);
    REQUIRE(group);
    const unsigned char* dir = static_cast<const unsigned char*>(LockResource(LoadResource(module, group)));
    REQUIRE(dir);
    // The group starts with three 16-bit values, the last of them the number of images, low byte
    // first.
    CHECK((int)(dir[4] | dir[5] << 8) == 2);      // images: 32 x 32 and 16 x 16
    CHECK((int)dir[6] == 32);
    // Entries are 14 bytes long and start at byte 6, so the second one begins at byte 20 with its
    // width.
    CHECK((int)dir[6 + 14] == 16);
    // Bytes 6 and 7 of an entry give the bits per pixel; 4 bits allow 16 colours.
    CHECK((int)(dir[6 + 6] | dir[6 + 7] << 8) == 4);   // 16 colours
    FreeLibrary(module);
}

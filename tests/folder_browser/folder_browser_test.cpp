// The folder browser, opened with setup's own template and driven through its windows.
// Drives of the SETUP script: S: 3 MB free, H: 5 GB, A: a floppy drive with a 1 MB disk,
// B: a floppy drive without a disk, R: a CD-ROM drive, C: labelled SYSTEM.
#include <doctest/doctest.h>
#include <windows.h>
#include <commctrl.h>
#include <algorithm>
#include <malloc.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

#include "folder_browser.h"
#include "gui_driver.h"
#include "setup_ids.h"
#include "test_util.h"
#include "ui_thread.h"
#include "runtime/memory.h"

using testutil::ItemText;

namespace {

const unsigned MB = 1024 * 1024;
const char* const kTitle = "Choose Destination";

// C:\gitest\browse\{Empty, Games\{Alpha, Beta\Deep}}.
std::string MakeFolders()
{
    std::string root = testutil::FreshDir("browse");
    for (const char* folder : {"\\Empty", "\\Games", "\\Games\\Alpha", "\\Games\\Beta", "\\Games\\Beta\\Deep"})
        CreateDirectoryA((root + folder).c_str(), nullptr);
    return root;
}

struct BrowseRun {
    std::string initial;
    bool nullInitial;
    unsigned needed;
};

INT_PTR RunBrowser(void* parameter)
{
    BrowseRun* run = static_cast<BrowseRun*>(parameter);
    return (INT_PTR)ChooseDestination(GetModuleHandleA(nullptr), nullptr, run->nullInitial ? nullptr : run->initial.c_str(),
                                      run->needed);
}

struct Browser {
    BrowseRun run;
    testutil::UiThread* thread = nullptr;
    HWND window = nullptr;
    HWND tree = nullptr;

    Browser(const std::string& initial, unsigned needed, bool nullInitial = false) : run{initial, nullInitial, needed}
    {
        thread = testutil::StartUiThread(RunBrowser, &run);
        window = testutil::WaitForDialog(GetCurrentProcessId(), kTitle);
        if (window) {
            tree = GetDlgItem(window, IDC_BROWSE_TREE);
            testutil::Settle(window);
        }
    }
    // Ends the browser with a button (IDOK, IDCANCEL) and gives what ChooseDestination returned.
    char* Close(int button)
    {
        if (!window) return nullptr;
        testutil::PostClick(window, button);
        INT_PTR result = 0;
        if (!testutil::FinishUiThread(thread, &result)) return (char*)-1;
        return (char*)result;
    }
    bool Settle() { return testutil::Settle(window); }

    std::string Edit() const { return ItemText(window, IDC_BROWSE_EDIT); }
    std::string FreeLine() const { return ItemText(window, IDC_BROWSE_FREE); }
    std::string NeededLine() const { return ItemText(window, IDC_BROWSE_NEEDED); }
};

std::string ItemLabel(HWND tree, HTREEITEM item, LPARAM* param = nullptr, int* image = nullptr)
{
    char text[MAX_PATH] = "";
    TVITEMA info = {};
    info.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_PARAM | (image ? TVIF_IMAGE : 0);
    info.hItem = item;
    info.pszText = text;
    info.cchTextMax = sizeof text;
    SendMessageA(tree, TVM_GETITEMA, 0, (LPARAM)&info);
    if (param) *param = info.lParam;
    if (image) *image = info.iImage;
    return text;
}

int Depth(HWND tree, HTREEITEM item)
{
    int depth = 0;
    while ((item = TreeView_GetParent(tree, item)) != nullptr) ++depth;
    return depth;
}

// The tree as the user sees it: every item whose parents are expanded, indented by depth,
// " *" after the items marked open.
std::vector<std::string> TreeLines(HWND tree)
{
    std::vector<std::string> lines;
    for (HTREEITEM item = TreeView_GetRoot(tree); item; item = TreeView_GetNextVisible(tree, item)) {
        LPARAM open = 0;
        std::string label = ItemLabel(tree, item, &open);
        lines.push_back(std::string(2 * Depth(tree, item), ' ') + label + (open ? " *" : ""));
    }
    return lines;
}

// The item reached by following the labels down from the top level.
HTREEITEM FindItem(HWND tree, const std::vector<std::string>& labels)
{
    HTREEITEM item = nullptr;
    HTREEITEM candidate = TreeView_GetRoot(tree);
    for (const std::string& label : labels) {
        while (candidate && ItemLabel(tree, candidate) != label) candidate = TreeView_GetNextSibling(tree, candidate);
        if (!candidate) return nullptr;
        item = candidate;
        candidate = TreeView_GetChild(tree, item);
    }
    return item;
}

std::string SelectedLabel(HWND tree)
{
    HTREEITEM selected = TreeView_GetSelection(tree);
    return selected ? ItemLabel(tree, selected) : std::string("(none)");
}

POINT ItemCentre(HWND tree, HTREEITEM item)
{
    RECT rect = {};
    memcpy(&rect, &item, sizeof item);   // TVM_GETITEMRECT takes the item in the rectangle
    SendMessageA(tree, TVM_GETITEMRECT, TRUE, (LPARAM)&rect);
    POINT p = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    return p;
}

bool DoubleClick(Browser& b, const std::vector<std::string>& labels)
{
    HTREEITEM item = FindItem(b.tree, labels);
    if (!item) return false;
    POINT p = ItemCentre(b.tree, item);
    PostMessageA(b.tree, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    return b.Settle();
}

// A selection as the keyboard makes it: the tree tells its parent that the selection changed.
bool SelectItem(Browser& b, const std::vector<std::string>& labels)
{
    HTREEITEM item = FindItem(b.tree, labels);
    if (!item) return false;
    PostMessageA(b.tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)item);
    return b.Settle();
}

std::vector<std::string> DriveEntries(HWND browser)
{
    std::vector<std::string> entries;
    HWND combo = GetDlgItem(browser, IDC_BROWSE_DRIVES);
    LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[MAX_PATH] = "";
        SendMessageA(combo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)text);
        entries.push_back(text);
    }
    return entries;
}

std::string SelectedDrive(HWND browser)
{
    HWND combo = GetDlgItem(browser, IDC_BROWSE_DRIVES);
    LRESULT selected = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    if (selected < 0) return "(none)";
    char text[MAX_PATH] = "";
    SendMessageA(combo, CB_GETLBTEXT, (WPARAM)selected, (LPARAM)text);
    return text;
}

// Picks a drive in the drop-down list: the selection moves to the drive's entry and the list
// confirms it to the browser, as it does when the user picks an entry. (Dropping the list
// itself is left out: on the test X server a dropped list sometimes rolls up on its own.)
bool ChooseDrive(Browser& b, char letter)
{
    HWND combo = GetDlgItem(b.window, IDC_BROWSE_DRIVES);
    std::vector<std::string> entries = DriveEntries(b.window);
    int target = -1;
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].size() > 2 && entries[i][2] == letter) target = (int)i;
    if (target < 0) return false;
    PostMessageA(combo, CB_SETCURSEL, (WPARAM)target, 0);
    PostMessageA(b.window, WM_COMMAND, MAKEWPARAM(IDC_BROWSE_DRIVES, CBN_SELENDOK), (LPARAM)combo);
    return b.Settle();
}

// The edit box loses the focus after the user typed a folder.
bool TypeFolder(Browser& b, const std::string& folder)
{
    HWND edit = GetDlgItem(b.window, IDC_BROWSE_EDIT);
    SetWindowTextA(edit, folder.c_str());
    SendMessageA(edit, WM_KILLFOCUS, 0, 0);
    return b.Settle();
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

TEST_CASE("a folder that does not exist yet: the tree shows its deepest existing parent, the edit box keeps it")
{
    std::string root = MakeFolders();
    std::string initial = root + "\\Games\\New";
    Browser b(initial, 4 * MB);
    REQUIRE(b.window);
    CHECK(TreeLines(b.tree) == std::vector<std::string>{"C: *", "  gitest *", "    browse *", "      Games *",
                                                        "        Alpha", "        Beta"});
    CHECK(b.Edit() == initial);
    CHECK(SelectedLabel(b.tree) == "(none)");
    CHECK(EndsWith(b.FreeLine(), " MB free disk space"));
    CHECK(b.NeededLine() == "only 4.0 MB needed");
    CHECK(SelectedDrive(b.window) == "[-c-] SYSTEM");
    // Centred on the screen.
    RECT r = testutil::WindowRect(b.window);
    CHECK(r.left == (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2);
    CHECK(r.top == (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2);

    // OK gives the edit box's text in a block of 260 bytes that the caller frees.
    char* result = b.Close(IDOK);
    REQUIRE(result);
    REQUIRE(result != (char*)-1);
    CHECK(std::string(result) == initial);
    CHECK(HeapSize(GetProcessHeap(), 0, result) == MAX_PATH);   // the programs' blocks come from the process heap
    FreeBlock(result);
    CHECK_FALSE(testutil::Exists(initial));
}

TEST_CASE("a folder without subfolders shows as a child of its parent, marked and selected")
{
    std::string root = MakeFolders();
    Browser b(root + "\\Games\\Alpha", 0);
    REQUIRE(b.window);
    CHECK(TreeLines(b.tree) == std::vector<std::string>{"C: *", "  gitest *", "    browse *", "      Games *",
                                                        "        Alpha *", "        Beta"});
    CHECK(SelectedLabel(b.tree) == "Alpha");
    CHECK(b.Edit() == root + "\\Games\\Alpha");
    CHECK(b.NeededLine() == "");   // nothing needed: no second line
    CHECK(b.Close(IDCANCEL) == nullptr);
}

TEST_CASE("double-clicks: into a listed folder, up from an open one, up to the drives, and back into a drive")
{
    std::string root = MakeFolders();
    Browser b(root + "\\Games", MB);
    REQUIRE(b.window);
    CHECK(SelectedLabel(b.tree) == "Games");

    // Down: a listed folder becomes the current folder.
    REQUIRE(DoubleClick(b, {"C:", "gitest", "browse", "Games", "Beta"}));
    CHECK(TreeLines(b.tree) == std::vector<std::string>{"C: *", "  gitest *", "    browse *", "      Games *",
                                                        "        Beta *", "          Deep"});
    CHECK(SelectedLabel(b.tree) == "Beta");
    CHECK(b.Edit() == root + "\\Games\\Beta");

    // Up: an open folder of the chain gives way to its parent.
    REQUIRE(DoubleClick(b, {"C:", "gitest", "browse", "Games"}));
    CHECK(TreeLines(b.tree) ==
          std::vector<std::string>{"C: *", "  gitest *", "    browse *", "      Empty", "      Games"});
    CHECK(SelectedLabel(b.tree) == "browse");
    CHECK(b.Edit() == root);

    // The open drive item shows all drives.
    REQUIRE(DoubleClick(b, {"C:"}));
    std::vector<std::string> drives = TreeLines(b.tree);
    for (const char* drive : {"A:", "B:", "C:", "H:", "R:", "S:"}) {
        CAPTURE(drive);
        CHECK(std::find(drives.begin(), drives.end(), drive) != drives.end());
    }
    CHECK(std::is_sorted(drives.begin(), drives.end()));

    // A drive item opens at the folder last visited on that drive.
    REQUIRE(DoubleClick(b, {"C:"}));
    CHECK(b.Edit() == root);
    CHECK(TreeLines(b.tree) ==
          std::vector<std::string>{"C: *", "  gitest *", "    browse *", "      Empty", "      Games"});
    CHECK(b.Close(IDCANCEL) == nullptr);
}

TEST_CASE("the drive list returns to the folder last visited on each drive")
{
    std::string root = MakeFolders();
    Browser b(root + "\\Games", 4 * MB);
    REQUIRE(b.window);
    REQUIRE(ChooseDrive(b, 's'));
    CHECK(b.Edit() == "S:\\");
    CHECK(SelectedDrive(b.window) == "[-s-] ");
    CHECK(b.FreeLine() == "3.0 MB free disk space");

    // A folder typed on S: (not there yet): the first letter goes upper case.
    REQUIRE(TypeFolder(b, "s:\\Data"));
    CHECK(b.Edit() == "S:\\Data");
    REQUIRE(ChooseDrive(b, 'c'));
    CHECK(b.Edit() == root + "\\Games");
    CHECK(SelectedLabel(b.tree) == "Games");
    REQUIRE(ChooseDrive(b, 's'));
    CHECK(b.Edit() == "S:\\Data");
    CHECK(b.NeededLine() == "1.0 MB short");
    CHECK(b.Close(IDCANCEL) == nullptr);
}

TEST_CASE("a typed folder rebuilds the tree and selects its drive when the edit box loses the focus")
{
    std::string root = MakeFolders();
    Browser b("S:\\", 0);
    REQUIRE(b.window);
    CHECK(SelectedDrive(b.window) == "[-s-] ");
    REQUIRE(TypeFolder(b, "c:\\gitest\\browse\\Games\\Beta"));
    CHECK(b.Edit() == "C:\\gitest\\browse\\Games\\Beta");
    CHECK(SelectedDrive(b.window) == "[-c-] SYSTEM");
    CHECK(TreeLines(b.tree) == std::vector<std::string>{"C: *", "  gitest *", "    browse *", "      Games *",
                                                        "        Beta *", "          Deep"});
    char* result = b.Close(IDOK);
    REQUIRE(result);
    CHECK(std::string(result) == "C:\\gitest\\browse\\Games\\Beta");
    FreeBlock(result);
}

TEST_CASE("removable drives are not read until their drive item is opened; an empty one has no disk")
{
    Browser b("C:\\", MB);
    REQUIRE(b.window);
    // C:\ has subfolders: the drive item is open; open it again for the list of drives.
    REQUIRE(DoubleClick(b, {"C:"}));
    REQUIRE(FindItem(b.tree, {"A:"}));

    REQUIRE(SelectItem(b, {"A:"}));
    CHECK(b.Edit() == "A:\\");
    CHECK(b.FreeLine() == "??? free disk space");
    CHECK(b.NeededLine() == "only 1.0 MB needed");
    REQUIRE(DoubleClick(b, {"A:"}));
    CHECK(b.Edit() == "A:\\");
    CHECK(SelectedLabel(b.tree) == "A:");
    CHECK(b.FreeLine() == "1.0 MB free disk space");
    CHECK(SelectedDrive(b.window).rfind("[-a-]", 0) == 0);

    REQUIRE(SelectItem(b, {"B:"}));
    CHECK(b.FreeLine() == "??? free disk space");
    REQUIRE(DoubleClick(b, {"B:"}));
    CHECK(b.Edit() == "B:\\");
    CHECK(b.FreeLine() == "No disk in this drive.");
    CHECK(SelectedDrive(b.window).rfind("[-b-]", 0) == 0);

    REQUIRE(SelectItem(b, {"R:"}));
    CHECK(b.FreeLine() == "??? free disk space");
    CHECK(b.Close(IDCANCEL) == nullptr);
}

TEST_CASE("the space lines: free space, and what is short or needed")
{
    struct Case {
        const char* path;
        unsigned needed;
        const char* free;
        const char* second;
    } cases[] = {
        {"S:\\", 4 * MB, "3.0 MB free disk space", "1.0 MB short"},
        {"S:\\", MB, "3.0 MB free disk space", "only 1.0 MB needed"},
        {"S:\\", 3 * MB, "3.0 MB free disk space", "only 3.0 MB needed"},
        {"S:\\", 3 * MB + 1, "3.0 MB free disk space", "0.0 MB short"},
        {"S:\\Game\\Later", 5 * MB + MB / 2, "3.0 MB free disk space", "2.4 MB short"},
        {"S:\\", 0, "3.0 MB free disk space", ""},
        // 5 GB: the high part counts 4096 MB; a drive beyond 32 bits is never short.
        {"H:\\", 0xFFFFFFFFu, "5120.0 MB free disk space", "only 4095.9 MB needed"},
        {"Q:\\Nowhere", MB, "0.0 MB free disk space", "1.0 MB short"},
    };
    for (const Case& c : cases) {
        CAPTURE(c.path);
        CAPTURE(c.needed);
        Browser b(c.path, c.needed);
        REQUIRE(b.window);
        CHECK(b.FreeLine() == c.free);
        CHECK(b.NeededLine() == c.second);
        CHECK(b.Close(IDCANCEL) == nullptr);
    }
}

TEST_CASE("the drive list: each drive with its name, in letter order, the current one selected; icons by kind")
{
    Browser b("R:\\", 0);
    REQUIRE(b.window);
    std::vector<std::string> entries = DriveEntries(b.window);
    CHECK(std::is_sorted(entries.begin(), entries.end()));
    CHECK(std::find(entries.begin(), entries.end(), "[-c-] SYSTEM") != entries.end());
    CHECK(std::find(entries.begin(), entries.end(), "[-s-] ") != entries.end());
    for (const std::string& entry : entries) {
        CAPTURE(entry);
        CHECK(entry.rfind("[-", 0) == 0);
        CHECK(entry.find('(') == std::string::npos);   // shell names are cut before the drive part
    }
    CHECK(SelectedDrive(b.window).rfind("[-r-]", 0) == 0);

    // Item height: the browser's default font, at least 16, plus 4.
    HDC dc = GetDC(b.window);
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    ReleaseDC(b.window, dc);
    int height = std::max(16, (int)(metrics.tmHeight + metrics.tmExternalLeading)) + 4;
    CHECK(SendDlgItemMessageA(b.window, IDC_BROWSE_DRIVES, CB_GETITEMHEIGHT, 0, 0) == height);

    // Seven icons; drives by type, open and closed folders, anything else.
    HIMAGELIST images = (HIMAGELIST)SendMessageA(b.tree, TVM_GETIMAGELIST, TVSIL_NORMAL, 0);
    REQUIRE(images);
    CHECK(ImageList_GetImageCount(images) == 7);
    int image = -1;
    struct Expected {
        const char* drive;
        int image;
    } drives[] = {{"A:", 4}, {"C:", 5}, {"R:", 3}, {"S:", 5}};
    for (const Expected& e : drives) {
        CAPTURE(e.drive);
        HTREEITEM item = FindItem(b.tree, {e.drive});
        REQUIRE(item);
        ItemLabel(b.tree, item, nullptr, &image);
        CHECK(image == e.image);
    }
    CHECK(b.Close(IDCANCEL) == nullptr);

    std::string root = MakeFolders();
    Browser folders(root + "\\Games", 0);
    REQUIRE(folders.window);
    ItemLabel(folders.tree, FindItem(folders.tree, {"C:", "gitest", "browse", "Games"}), nullptr, &image);
    CHECK(image == 1);   // open folder
    ItemLabel(folders.tree, FindItem(folders.tree, {"C:", "gitest", "browse", "Games", "Alpha"}), nullptr, &image);
    CHECK(image == 0);   // closed folder
    RemoveDirectoryA((root + "\\Games\\Alpha").c_str());
    ItemLabel(folders.tree, FindItem(folders.tree, {"C:", "gitest", "browse", "Games", "Alpha"}), nullptr, &image);
    CHECK(image == 6);   // no longer a folder
    CHECK(folders.Close(IDCANCEL) == nullptr);
}

TEST_CASE("Cancel and Escape give nothing; no initial folder starts at c:\\")
{
    Browser b("", 0, true);
    REQUIRE(b.window);
    CHECK(b.Edit() == "c:\\");
    HWND edit = GetDlgItem(b.window, IDC_BROWSE_EDIT);
    PostMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 0);
    INT_PTR result = 1;
    REQUIRE(testutil::FinishUiThread(b.thread, &result));
    CHECK(result == 0);
}

TEST_CASE("a click in the tree puts the clicked folder into the edit box")
{
    std::string root = MakeFolders();
    Browser b(root + "\\Games", 0);
    REQUIRE(b.window);
    HTREEITEM beta = FindItem(b.tree, {"C:", "gitest", "browse", "Games", "Beta"});
    REQUIRE(beta);
    POINT p = ItemCentre(b.tree, beta);
    POINT screen = p;
    ClientToScreen(b.tree, &screen);
    SetCursorPos(screen.x, screen.y);
    PostMessageA(b.tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    PostMessageA(b.tree, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    REQUIRE(b.Settle());
    CHECK(b.Edit() == root + "\\Games\\Beta");
    CHECK(SelectedLabel(b.tree) == "Beta");
    CHECK(b.Close(IDCANCEL) == nullptr);
}

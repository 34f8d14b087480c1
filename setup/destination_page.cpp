#include "destination_page.h"

#include "close_request.h"
#include "destination_check.h"
#include "disk_space.h"
#include "early_count.h"
#include "setup_added_strings.h"
#include "folder_browser.h"
#include "install_worker.h"
#include "message_dialog.h"
#include "path_access.h"
#include "paths.h"
#include "prepared_page.h"
#include "setup_ids.h"
#include "setup_strings.h"
#include "setup_text.h"
#include "table_format.h"
#include "wizard_state.h"
#include "runtime/memory.h"
#include "runtime/text.h"

unsigned g_neededBytes = 0;
int g_gameSwapBytes = 0;
int g_tempSwapBytes = 0;

namespace {

bool g_sizesTaken = false;

const size_t kTextSize = 2048;

void TakeSizes()
{
    if (g_sizesTaken) return;
    g_sizesTaken = true;
    g_neededBytes = InstallBytesForPage();
    g_gameSwapBytes = TextToInt(szGameSwapSpace);
    g_tempSwapBytes = TextToInt(szTempSwapSpace);
}

void ShowNeededSpace(HWND page)
{
    // A failed count of 0xFFFFFFFF comes out as 4095 whole and 9 tenths; tenths are cut off, not
    // rounded.
    Megabytes needed = ToMegabytes(g_neededBytes);
    TableArg args[] = {NumberArg(needed.whole), NumberArg(needed.tenths)};
    char text[kTextSize];
    FormatTableText(text, sizeof text, szDest2, args, 2);
    SetDlgItemTextA(page, IDC_DEST_SPACE, text);
}

// What the page can show before the count: everything but the space needed.
void FillPage(HWND page)
{
    PlacePage(page);
    SetWindowTextA(page, szChooseFolderTitle ? szChooseFolderTitle : "");
    static const int fontIds[] = {IDC_PAGE_TEXT, IDC_DEST_SPACE, IDC_DEST_PATH, IDC_BACK, IDC_CANCEL, IDC_INSTALL, IDC_CHOOSE};
    SetControlsFont(page, fontIds, sizeof fontIds / sizeof fontIds[0]);
    SetDlgItemTextA(page, IDC_INSTALL, szInstall ? szInstall : "");
    SetDlgItemTextA(page, IDC_CHOOSE, szChoose ? szChoose : "");
    SetDlgItemTextA(page, IDC_PAGE_TEXT, szDest1 ? szDest1 : "");
    SetDlgItemTextA(page, IDC_DEST_PATH, g_destPath);
    SetDlgItemTextA(page, IDC_BACK, szBack ? szBack : "");
    SetDlgItemTextA(page, IDC_CANCEL, szCancel ? szCancel : "");
}

// The rest, as the page shows: the count (the first visit waits for it), the destination as it
// is now, the focus on Install.
void CompletePage(HWND page)
{
    TakeSizes();
    SetDlgItemTextA(page, IDC_DEST_PATH, g_destPath);
    ShowNeededSpace(page);
    SetFocus(GetDlgItem(page, IDC_INSTALL));
}

// The swap warning for a drive short of bytes: OK goes on (true), Back keeps the page.
bool SwapWarningPassed(HWND page, const char* format, unsigned long long bytes, const char* root)
{
    Megabytes m = ToMegabytes64(bytes);
    TableArg args[] = {NumberArg(m.whole), NumberArg(m.tenths), TextArg(root)};
    char text[kTextSize];
    FormatTableText(text, sizeof text, format, args, 3);
    return ShowMessageDialog("SWAP_SPACE_DLG", page, text, szInformation, szOK, szBack) != IDC_SECOND_BUTTON;
}

// The folder as the destination it would be: canonical in out, and 1 when it can take the
// installation; otherwise the bad-location message has been shown and 0 is returned.
int AcceptedFolder(HWND page, const char* folder, char* out)
{
    if (CanonicalDestination(folder, out) && DestinationUsable(out, LongestInstalledPath())) {
        int access = TestPathAccess(out, 1);
        if (access != ACCESS_DENIED && access != ACCESS_AT_RESTART) return 1;
    }
    ShowMessageDialog("BADLOCATION_DLG", page, szBadLocation, szInformation, szOK, nullptr);
    return 0;
}

// The checks of Install: a destination that can take the installation (the default, or a
// folder changed since it was chosen), a question before files of someone else's may be
// replaced, room for the game itself (blocking), and room for the swap space on the
// destination drive and on the temporary folder's drive (warnings).
bool InstallChecksPassed(HWND page)
{
    char accepted[MAX_PATH];
    if (!AcceptedFolder(page, g_destPath, accepted)) return false;
    if (CompareText(accepted, g_destPath) != 0) {
        lstrcpynA(g_destPath, accepted, MAX_PATH);
        SetDlgItemTextA(page, IDC_DEST_PATH, g_destPath);
    }
    if (HoldsOthersFiles(g_destPath) &&
        ShowMessageDialog("SWAP_SPACE_DLG", page, szFolderHasFiles, szInformation, szOK, szBack) != IDC_FIRST_BUTTON)
        return false;
    if (!HasFreeDiskSpace(g_destPath, g_neededBytes)) {
        ShowMessageDialog("DISKSPACE_DLG", page, szNotEnoughSpace, szInformation, szOK, nullptr);
        return false;
    }
    // In 64 bits: the game and two swap sizes of up to 2 GB each would wrap in 32 and let a
    // shortage pass unwarned. A negative swap size in the table asks for nothing.
    unsigned long long gameSwap = g_gameSwapBytes > 0 ? (unsigned long long)g_gameSwapBytes : 0;
    unsigned long long tempSwap = g_tempSwapBytes > 0 ? (unsigned long long)g_tempSwapBytes : 0;
    unsigned long long total = (unsigned long long)g_neededBytes + gameSwap;
    char temp[MAX_PATH] = "";
    DWORD length = GetTempPathA(sizeof temp, temp);
    if (length == 0 || length >= sizeof temp) temp[0] = 0;
    char tempRoot[MAX_PATH], destRoot[MAX_PATH];
    CopyDriveRoot(temp, tempRoot);
    CopyDriveRoot(g_destPath, destRoot);
    int rootLength = (int)TextLength(tempRoot);
    if (rootLength > 0 && (int)TextLength(g_destPath) >= rootLength &&
        CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, temp, rootLength, g_destPath, rootLength) == CSTR_EQUAL)
        total += tempSwap;   // the swap file shares the destination drive
    if (!HasFreeDiskSpace64(g_destPath, total) && !SwapWarningPassed(page, szGameSwapSpaceWarning, total, destRoot))
        return false;
    if (!HasFreeDiskSpace64(temp, tempSwap) && !SwapWarningPassed(page, szTempSwapSpaceWarning, tempSwap, tempRoot))
        return false;
    return true;
}

// The browser until it gives a folder that can take the installation, made canonical (a
// cancelled browser stands for the current destination, which must pass too).
char* ChooseAcceptedFolder(HWND page)
{
    while (true) {
        char* folder = ChooseDestination(g_hInstance, page, g_destPath, g_neededBytes);
        if (!folder) {
            folder = (char*)AllocateBlock(MAX_PATH);
            if (!folder) return nullptr;
            lstrcpynA(folder, g_destPath, MAX_PATH);
        }
        char accepted[MAX_PATH];
        int passed = AcceptedFolder(page, folder, accepted);
        if (passed) lstrcpynA(folder, accepted, MAX_PATH);
        if (passed) return folder;
        FreeBlock(folder);
    }
}

void OnChoose(HWND page)
{
    char* folder = ChooseAcceptedFolder(page);
    if (!folder) return;
    lstrcpynA(g_destPath, folder, MAX_PATH);
    FreeBlock(folder);
    g_neededBytes = CountInstallBytes();   // the cluster size of the new drive counts
    SetDlgItemTextA(page, IDC_DEST_PATH, g_destPath);
    ShowNeededSpace(page);
}

}  // namespace

INT_PTR CALLBACK DestinationPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        FillPage(dialog);
        // A page made ahead, hidden, is completed when it shows (and takes no focus before).
        if (lParam != kPageMadeAhead) CompletePage(dialog);
        return FALSE;   // the focus is set: Install
    case WM_PAGE_SHOWING:
        CompletePage(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_INSTALL:
            if (InstallChecksPassed(dialog)) {
                g_totalBytes = g_neededBytes;
                EndPage(dialog, IDC_INSTALL);
            }
            return TRUE;
        case IDC_CHOOSE:
            OnChoose(dialog);
            return TRUE;
        case IDC_BACK:
        case IDC_CANCEL:
            EndPage(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
    case WM_SETUP_CLOSE:
        // The close box, End Task: the page's Cancel.
        EndPage(dialog, IDC_CANCEL);
        return TRUE;
    }
    return FALSE;
}

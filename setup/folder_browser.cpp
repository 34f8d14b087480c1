#include "folder_browser.h"

#include <commctrl.h>
#include <shellapi.h>

#include "close_request.h"
#include "disk_space.h"
#include "paths.h"
#include "setup_ids.h"
#include "runtime/format.h"
#include "runtime/memory.h"
#include "runtime/text.h"

namespace {

// The browser's state, from its opening to its closing (one browser is open at a time).
char* g_drivePaths[26];           // last folder visited on each drive, A to Z
char g_browsePath[MAX_PATH];      // the folder the tree is built around
unsigned g_browseNeeded;
int g_treeRebuilding;             // selection changes while the tree is emptied are ignored
int g_browserOpen;                // notifications of a closing browser are ignored
HIMAGELIST g_browseImages;
int g_iconClosedFolder = -1;
int g_iconOpenFolder = -1;
int g_iconRemote = -1;
int g_iconCdrom = -1;
int g_iconRemovable = -1;
int g_iconFixed = -1;
int g_iconOther = -1;

struct BrowseParams {
    const char* initialPath;
    unsigned needed;
};

const char kNoDisk[] = "No disk in this drive.";

// ---- small helpers ----

void CopyPath(char* out, const char* text)
{
    lstrcpynA(out, text ? text : "", MAX_PATH);
}

char* DuplicatePath(const char* text)
{
    char* copy = (char*)AllocateBlock(MAX_PATH);
    if (copy) CopyPath(copy, text);
    return copy;
}

bool IsListedDriveType(unsigned type)
{
    return type == DRIVE_TYPE_REMOVABLE || type == DRIVE_TYPE_FIXED || type == DRIVE_TYPE_REMOTE ||
           type == DRIVE_TYPE_CDROM;
}

bool IsRemovableOrCdrom(unsigned type)
{
    return type == DRIVE_TYPE_REMOVABLE || type == DRIVE_TYPE_CDROM;
}

int LetterIndex(char c)
{
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= 'A' && c <= 'Z') return c - 'A';
    return -1;
}

char LowerLetter(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }
char UpperLetter(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }

bool IsFolder(const char* path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != 0xFFFFFFFF && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// ---- drive names and icons ----

int DriveIcon(unsigned type)
{
    switch (type) {
    case DRIVE_TYPE_REMOVABLE: return g_iconRemovable;
    case DRIVE_TYPE_FIXED: return g_iconFixed;
    case DRIVE_TYPE_REMOTE: return g_iconRemote;
    case DRIVE_TYPE_CDROM: return g_iconCdrom;
    default: return g_iconOther;
    }
}

// A fixed drive is named by its volume label; any other by the shell's display name of its
// root, cut before "(" (which opens the drive letter part), so that no medium is read.
void DriveName(const char* root, bool useLabel, char* name, size_t size)
{
    name[0] = 0;
    if (useLabel) {
        if (!GetVolumeInformationA(root, name, (DWORD)size, nullptr, nullptr, nullptr, nullptr, 0)) name[0] = 0;
        return;
    }
    SHFILEINFOA info;
    FillBytes(&info, 0, sizeof info);
    if (SHGetFileInfoA(root, 0, &info, sizeof info, SHGFI_DISPLAYNAME)) {
        lstrcpynA(name, info.szDisplayName, (int)size);
        char* bracket = FindChar(name, '(');
        if (bracket) *bracket = 0;
    }
}

void DriveEntry(char letter, const char* name, char* entry, size_t size)
{
    FormatText(entry, size, "[-%c-] %s", LowerLetter(letter), name);
}

int FindDriveEntry(HWND combo, char letter)
{
    char prefix[8];
    FormatText(prefix, sizeof prefix, "[-%c-]", LowerLetter(letter));
    return (int)SendMessageA(combo, CB_FINDSTRING, (WPARAM)-1, (LPARAM)prefix);
}

void FillDriveCombo(HWND combo, char currentLetter)
{
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        char root[4] = {letter, ':', '\\', 0};
        unsigned type = GetDriveTypeA(root);
        if (!IsListedDriveType(type)) continue;
        char name[MAX_PATH], entry[MAX_PATH + 8];
        DriveName(root, type == DRIVE_TYPE_FIXED, name, sizeof name);
        DriveEntry(letter, name, entry, sizeof entry);
        SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)entry);
    }
    int current = FindDriveEntry(combo, currentLetter);
    if (LetterIndex(currentLetter) >= 0 && current >= 0) SendMessageA(combo, CB_SETCURSEL, (WPARAM)current, 0);
}

// The drive's entry again, with the label of its medium (or the shell's name without one).
void RefreshDriveEntry(HWND combo, const char* path)
{
    if (LetterIndex(path[0]) < 0) return;
    int old = FindDriveEntry(combo, path[0]);
    if (old >= 0) SendMessageA(combo, CB_DELETESTRING, (WPARAM)old, 0);
    char root[4] = {path[0], ':', '\\', 0};
    char name[MAX_PATH], entry[MAX_PATH + 8];
    DriveName(root, FileExists(root) != 0, name, sizeof name);
    DriveEntry(path[0], name, entry, sizeof entry);
    LRESULT added = SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)entry);
    if (added >= 0) SendMessageA(combo, CB_SETCURSEL, (WPARAM)added, 0);
}

void SelectDriveInCombo(HWND combo, const char* path)
{
    if (LetterIndex(path[0]) < 0) return;
    int entry = FindDriveEntry(combo, path[0]);
    if (entry >= 0) SendMessageA(combo, CB_SETCURSEL, (WPARAM)entry, 0);
}

void RememberDrivePath(const char* path)
{
    if (!FindRootEnd(path)) return;
    int index = LetterIndex(path[0]);
    if (index < 0) return;
    char* copy = DuplicatePath(path);
    if (!copy) return;
    FreeBlock(g_drivePaths[index]);
    g_drivePaths[index] = copy;
}

// Small icons of the system's shell library, by resource identifier: the identifier of the
// icon at position n of Windows' shell32.dll is n + 1, and looking it up by identifier finds
// the same picture on systems whose library lists other icons first.
int AddShellIcon(HMODULE shell, int position)
{
    HICON icon = shell ? (HICON)LoadImageA(shell, MAKEINTRESOURCEA(position + 1), IMAGE_ICON, 16, 16, 0) : nullptr;
    if (!icon) return -1;
    int index = ImageList_AddIcon(g_browseImages, icon);
    DestroyIcon(icon);
    return index;
}

void CreateBrowseImages(HWND tree)
{
    g_browseImages = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 7, 0);
    HMODULE shell = LoadLibraryA("shell32.dll");
    g_iconClosedFolder = AddShellIcon(shell, 3);
    g_iconOpenFolder = AddShellIcon(shell, 4);
    g_iconRemote = AddShellIcon(shell, 9);
    g_iconCdrom = AddShellIcon(shell, 11);
    g_iconRemovable = AddShellIcon(shell, 7);
    g_iconFixed = AddShellIcon(shell, 8);
    g_iconOther = AddShellIcon(shell, 1);
    if (shell) FreeLibrary(shell);
    SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, (LPARAM)g_browseImages);
}

// ---- the tree ----

LPARAM ItemParam(HWND tree, HTREEITEM item)
{
    TVITEMA info;
    FillBytes(&info, 0, sizeof info);
    info.mask = TVIF_HANDLE | TVIF_PARAM;
    info.hItem = item;
    SendMessageA(tree, TVM_GETITEMA, 0, (LPARAM)&info);
    return info.lParam;
}

void SetItemParam(HWND tree, HTREEITEM item, LPARAM param)
{
    TVITEMA info;
    FillBytes(&info, 0, sizeof info);
    info.mask = TVIF_HANDLE | TVIF_PARAM;
    info.hItem = item;
    info.lParam = param;
    SendMessageA(tree, TVM_SETITEMA, 0, (LPARAM)&info);
}

// The item's full path: the texts from the top item down, joined with backslashes; a drive
// item gives its root (C:\), no item the empty text.
void GetItemPath(HWND tree, HTREEITEM item, char* path)
{
    path[0] = 0;
    HTREEITEM chain[MAX_PATH];
    int depth = 0;
    for (HTREEITEM i = item; i && depth < MAX_PATH; i = TreeView_GetParent(tree, i)) chain[depth++] = i;
    for (int k = depth - 1; k >= 0; --k) {
        char text[MAX_PATH] = "";
        TVITEMA info;
        FillBytes(&info, 0, sizeof info);
        info.mask = TVIF_HANDLE | TVIF_TEXT;
        info.hItem = chain[k];
        info.pszText = text;
        info.cchTextMax = sizeof text;
        SendMessageA(tree, TVM_GETITEMA, 0, (LPARAM)&info);
        if (k == depth - 1) {
            CopyPath(path, text);
        } else {
            char joined[MAX_PATH];
            FormatText(joined, sizeof joined, "%s\\%s", path, text);
            CopyPath(path, joined);
        }
    }
    size_t length = TextLength(path);
    if (depth > 0 && !FindLastSeparator(path) && length < MAX_PATH - 1) lstrcatA(path, "\\");
}

// The first item, in display order among the items whose parents are expanded, whose full
// path equals the path (letter case ignored unless exact).
HTREEITEM FindVisibleItem(HWND tree, const char* path, bool exact)
{
    if (!*path) return nullptr;
    for (HTREEITEM item = TreeView_GetRoot(tree); item; item = TreeView_GetNextVisible(tree, item)) {
        char itemPath[MAX_PATH];
        GetItemPath(tree, item, itemPath);
        if (exact ? CompareText(itemPath, path) == 0 : lstrcmpiA(itemPath, path) == 0) return item;
    }
    return nullptr;
}

HTREEITEM InsertTreeItem(HWND tree, HTREEITEM parent, const char* text, LPARAM param, bool expanded)
{
    TVINSERTSTRUCTA insert;
    FillBytes(&insert, 0, sizeof insert);
    insert.hParent = parent ? parent : TVI_ROOT;
    insert.hInsertAfter = TVI_SORT;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = const_cast<char*>(text);
    insert.item.iImage = I_IMAGECALLBACK;
    insert.item.iSelectedImage = I_IMAGECALLBACK;
    insert.item.lParam = param;
    if (expanded) {
        insert.item.mask |= TVIF_STATE;
        insert.item.state = TVIS_EXPANDED;
        insert.item.stateMask = TVIS_EXPANDED;
    }
    return (HTREEITEM)SendMessageA(tree, TVM_INSERTITEMA, 0, (LPARAM)&insert);
}

// A listed drive or folder, with one empty child so that it can be expanded.
void InsertListedItem(HWND tree, HTREEITEM parent, const char* text)
{
    HTREEITEM item = InsertTreeItem(tree, parent, text, 0, false);
    if (item) InsertTreeItem(tree, item, "", 0, false);
}

// Counts the subfolders of the path (the drives when it is empty) and, when inserting, lists
// them under the parent item.
int AddChildFolders(HWND tree, HTREEITEM parent, const char* path, int insert)
{
    int count = 0;
    if (!*path) {
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            char root[4] = {letter, ':', '\\', 0};
            if (!IsListedDriveType(GetDriveTypeA(root))) continue;
            ++count;
            if (insert) {
                root[2] = 0;   // the item shows "A:"
                InsertListedItem(tree, parent, root);
            }
        }
        return count;
    }
    char pattern[MAX_PATH];
    CopyPath(pattern, path);
    *FindTrailingSeparators(pattern) = 0;
    if (TextLength(pattern) + 4 >= MAX_PATH) return 0;
    lstrcatA(pattern, "\\*.*");
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !IsRealEntryName(found.cFileName)) continue;
        ++count;
        if (insert) InsertListedItem(tree, parent, found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return count;
}

// The deepest folder that can still be listed when the walk down the path stopped at prefix:
// "" (the drives) for a root, otherwise the prefix without its last component.
void StepBack(char* prefix)
{
    if (IsDriveRoot(prefix)) {
        prefix[0] = 0;
        return;
    }
    char* last = FindLastSeparator(prefix);
    if (!last) {
        prefix[0] = 0;
        return;
    }
    *last = 0;
    if (TextLength(prefix) == 2 && prefix[1] == ':') lstrcatA(prefix, "\\");
}

// Inserts the chain of folders from the drive root down to the path, each expanded and marked
// open, as long as each exists and has subfolders. Returns the last chain item (null when
// none) and leaves in prefix the path up to the component where the walk stopped; *failed
// tells whether it stopped before the end.
HTREEITEM InsertChain(HWND tree, const char* path, char* prefix, bool* failed)
{
    prefix[0] = 0;
    HTREEITEM parent = nullptr;
    const char* rootEnd = FindRootEnd(path);
    *failed = rootEnd == nullptr;
    if (!rootEnd) return nullptr;
    // The first component ends after the root (C:\), each further one at the next backslash.
    const char* start = path;
    const char* end = rootEnd;
    while (true) {
        size_t prefixLength = (size_t)(end - path);
        if (end > start && prefixLength < MAX_PATH) {
            lstrcpynA(prefix, path, (int)prefixLength + 1);
            if (!FileExists(prefix) || AddChildFolders(tree, nullptr, prefix, 0) == 0) {
                *failed = true;
                return parent;
            }
            char component[MAX_PATH];
            lstrcpynA(component, start, (int)(end - start) + 1);
            *FindTrailingSeparators(component) = 0;
            parent = InsertTreeItem(tree, parent, component, 1, true);
        }
        if (!*end) return parent;
        start = *end == '\\' ? end + 1 : end;
        end = start;
        while (*end && *end != '\\') end = NextChar(end);
    }
}

// The tree as the chain of folders down to the path, with the subfolders of the deepest one
// that exists and has subfolders listed below it (the drives at the top when not even the
// root qualifies); then the item of the path is selected.
void BuildFolderTree(HWND tree, const char* path)
{
    HWND browser = GetParent(tree);
    char editText[MAX_PATH] = "";
    GetDlgItemTextA(browser, IDC_BROWSE_EDIT, editText, sizeof editText);
    g_treeRebuilding = 1;
    SendMessageA(tree, TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT);
    g_treeRebuilding = 0;

    char prefix[MAX_PATH];
    bool failed = false;
    HTREEITEM last = InsertChain(tree, path, prefix, &failed);
    if (failed) StepBack(prefix);
    AddChildFolders(tree, *prefix ? last : nullptr, prefix, 1);
    if (failed) {
        HTREEITEM typed = FindVisibleItem(tree, editText, true);
        if (typed) SetItemParam(tree, typed, 1);
    }
    HTREEITEM current = FindVisibleItem(tree, *path ? path : editText, false);
    if (current) PostMessageA(tree, TVM_SELECTITEM, TVGN_CARET, (LPARAM)current);
}

void RequestRebuild(HWND browser, const char* folder)
{
    CopyPath(g_browsePath, folder);
    PostMessageA(browser, WM_BROWSE_REBUILD, (WPARAM)GetDlgItem(browser, IDC_BROWSE_TREE), 0);
}

// ---- notifications ----

void OnImageRequest(HWND tree, NMTVDISPINFOA* info)
{
    if (!(info->item.mask & (TVIF_IMAGE | TVIF_SELECTEDIMAGE))) return;
    char path[MAX_PATH];
    GetItemPath(tree, info->item.hItem, path);
    int image;
    if (IsDriveRoot(path)) image = DriveIcon(GetPathDriveType(path));
    else if (!IsFolder(path)) image = g_iconOther;
    else image = ItemParam(tree, info->item.hItem) ? g_iconOpenFolder : g_iconClosedFolder;
    if (info->item.mask & TVIF_IMAGE) info->item.iImage = image;
    if (info->item.mask & TVIF_SELECTEDIMAGE) info->item.iSelectedImage = image;
}

// Expansion is never done in place: the tree is rebuilt around the new current folder.
void OnExpanding(HWND browser, HWND tree, HTREEITEM item)
{
    char folder[MAX_PATH] = "";
    if (ItemParam(tree, item)) {
        GetItemPath(tree, TreeView_GetParent(tree, item), folder);   // one level up
    } else {
        GetItemPath(tree, item, folder);
        int drive = IsDriveRoot(folder) ? LetterIndex(folder[0]) : -1;
        if (drive >= 0 && g_drivePaths[drive]) {
            CopyPath(folder, g_drivePaths[drive]);
            SetDlgItemTextA(browser, IDC_BROWSE_EDIT, folder);
        }
    }
    if (*folder) RememberDrivePath(folder);
    RequestRebuild(browser, folder);
}

void OnSelectionChanged(HWND browser, HWND tree, NMTREEVIEWA* change)
{
    if (g_treeRebuilding || !change->itemNew.hItem) return;
    char path[MAX_PATH];
    GetItemPath(tree, change->itemNew.hItem, path);
    ShowSelectedPath(browser, path, g_browseNeeded);
    SelectDriveInCombo(GetDlgItem(browser, IDC_BROWSE_DRIVES), path);
    HTREEITEM old = change->itemOld.hItem;
    if (old && TreeView_GetParent(tree, old) == TreeView_GetParent(tree, change->itemNew.hItem))
        SetItemParam(tree, old, 0);
}

void OnTreeClick(HWND browser, HWND tree)
{
    TVHITTESTINFO hit;
    FillBytes(&hit, 0, sizeof hit);
    GetCursorPos(&hit.pt);
    ScreenToClient(tree, &hit.pt);
    HTREEITEM item = (HTREEITEM)SendMessageA(tree, TVM_HITTEST, 0, (LPARAM)&hit);
    if (!item) return;
    char path[MAX_PATH];
    GetItemPath(tree, item, path);
    SetDlgItemTextA(browser, IDC_BROWSE_EDIT, path);
    ShowSelectedPath(browser, path, g_browseNeeded);
}

LRESULT OnNotify(HWND browser, NMHDR* header)
{
    if (header->idFrom != IDC_BROWSE_TREE || !g_browserOpen) return 0;
    HWND tree = header->hwndFrom;
    switch (header->code) {
    case TVN_GETDISPINFOA: OnImageRequest(tree, (NMTVDISPINFOA*)header); return 0;
    case TVN_ITEMEXPANDINGA: OnExpanding(browser, tree, ((NMTREEVIEWA*)header)->itemNew.hItem); return TRUE;
    case TVN_SELCHANGEDA: OnSelectionChanged(browser, tree, (NMTREEVIEWA*)header); return 0;
    case NM_CLICK: OnTreeClick(browser, tree); return 0;
    }
    return 0;
}

// ---- the drive list's items ----

void MeasureDriveItem(HWND browser, MEASUREITEMSTRUCT* measure)
{
    HDC dc = GetDC(browser);
    TEXTMETRICA metrics;
    int height = 0;
    if (dc && GetTextMetricsA(dc, &metrics)) height = metrics.tmHeight + metrics.tmExternalLeading;
    if (dc) ReleaseDC(browser, dc);
    if (height < 16) height = 16;
    measure->itemHeight = (UINT)height + 4;
    measure->itemWidth = 160;
}

void DrawDriveItem(const DRAWITEMSTRUCT* draw)
{
    bool highlight = (draw->itemAction == ODA_SELECT && draw->itemState == ODS_SELECTED) || draw->itemAction == ODA_FOCUS;
    int background = highlight ? COLOR_HIGHLIGHT : COLOR_WINDOW;
    FillRect(draw->hDC, &draw->rcItem, GetSysColorBrush(background));
    if (draw->itemID == (UINT)-1) return;
    LRESULT length = SendMessageA(draw->hwndItem, CB_GETLBTEXTLEN, draw->itemID, 0);
    if (length < 0 || length >= MAX_PATH + 8) return;
    char text[MAX_PATH + 8] = "";
    SendMessageA(draw->hwndItem, CB_GETLBTEXT, draw->itemID, (LPARAM)text);
    if (length >= 3) {
        char root[4] = {UpperLetter(text[2]), ':', '\\', 0};
        unsigned type = GetDriveTypeA(root);
        if (IsListedDriveType(type))
            ImageList_Draw(g_browseImages, DriveIcon(type), draw->hDC, draw->rcItem.left + 4, draw->rcItem.top,
                           ILD_TRANSPARENT);
    }
    SetBkMode(draw->hDC, TRANSPARENT);
    SetTextColor(draw->hDC, GetSysColor(highlight ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    TextOutA(draw->hDC, draw->rcItem.left + 30, draw->rcItem.top + 2, text, (int)TextLength(text));
}

// ---- commands ----

void OnDriveChosen(HWND browser)
{
    HWND combo = GetDlgItem(browser, IDC_BROWSE_DRIVES);
    char editText[MAX_PATH] = "";
    GetDlgItemTextA(browser, IDC_BROWSE_EDIT, editText, sizeof editText);
    RememberDrivePath(editText);
    LRESULT chosen = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    if (chosen < 0) return;
    LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, (WPARAM)chosen, 0);
    if (length < 3 || length >= MAX_PATH + 8) return;
    char entry[MAX_PATH + 8];
    SendMessageA(combo, CB_GETLBTEXT, (WPARAM)chosen, (LPARAM)entry);
    int drive = LetterIndex(entry[2]);
    if (drive < 0 || !g_drivePaths[drive]) return;
    char folder[MAX_PATH];
    CopyPath(folder, g_drivePaths[drive]);
    SetDlgItemTextA(browser, IDC_BROWSE_EDIT, folder);
    ShowSelectedPath(browser, folder, g_browseNeeded);
    RequestRebuild(browser, folder);
}

void OnEditLeft(HWND browser)
{
    char text[MAX_PATH] = "";
    GetDlgItemTextA(browser, IDC_BROWSE_EDIT, text, sizeof text);
    if (text[0] && !IsDBCSLeadByte((BYTE)text[0])) CharUpperBuffA(text, 1);
    ShowSelectedPath(browser, text, g_browseNeeded);
    RememberDrivePath(text);
    SelectDriveInCombo(GetDlgItem(browser, IDC_BROWSE_DRIVES), text);
    RequestRebuild(browser, text);
}

void OpenBrowser(HWND browser, const BrowseParams* params)
{
    RECT own;
    GetWindowRect(browser, &own);
    int w = own.right - own.left, h = own.bottom - own.top;
    SetWindowPos(browser, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    for (int i = 0; i < 26; ++i) {
        char root[4] = {(char)('A' + i), ':', '\\', 0};
        FreeBlock(g_drivePaths[i]);
        g_drivePaths[i] = DuplicatePath(root);
    }
    HWND tree = GetDlgItem(browser, IDC_BROWSE_TREE);
    CreateBrowseImages(tree);
    g_browseNeeded = params->needed;
    g_browserOpen = 1;
    char initial[MAX_PATH];
    CopyPath(initial, params->initialPath);
    SetDlgItemTextA(browser, IDC_BROWSE_EDIT, initial);
    ShowSelectedPath(browser, initial, g_browseNeeded);
    FillDriveCombo(GetDlgItem(browser, IDC_BROWSE_DRIVES), initial[0]);
    RememberDrivePath(initial);
    CopyPath(g_browsePath, initial);
    BuildFolderTree(tree, initial);
}

void CloseBrowser(HWND browser)
{
    g_browserOpen = 0;
    SendDlgItemMessageA(browser, IDC_BROWSE_TREE, TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
    if (g_browseImages) ImageList_Destroy(g_browseImages);
    g_browseImages = nullptr;
    for (char*& path : g_drivePaths) {
        FreeBlock(path);
        path = nullptr;
    }
}

INT_PTR CALLBACK BrowserProc(HWND browser, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        OpenBrowser(browser, (const BrowseParams*)lParam);
        return TRUE;
    case WM_MEASUREITEM:
        if (wParam != IDC_BROWSE_DRIVES) return FALSE;
        MeasureDriveItem(browser, (MEASUREITEMSTRUCT*)lParam);
        return TRUE;
    case WM_DRAWITEM:
        if (wParam != IDC_BROWSE_DRIVES) return FALSE;
        DrawDriveItem((const DRAWITEMSTRUCT*)lParam);
        return TRUE;
    case WM_NOTIFY:
        SetWindowLongPtrA(browser, DWLP_MSGRESULT, OnNotify(browser, (NMHDR*)lParam));
        return TRUE;
    case WM_BROWSE_REBUILD: {
        if (!g_browserOpen) return TRUE;
        HWND tree = (HWND)wParam;
        BuildFolderTree(tree, g_browsePath);
        InvalidateRect(tree, nullptr, FALSE);
        PostMessageA(tree, WM_PAINT, 0, 0);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_BROWSE_DRIVES:
            if (HIWORD(wParam) == CBN_SELENDOK && g_browserOpen) OnDriveChosen(browser);
            return TRUE;
        case IDC_BROWSE_EDIT:
            if (HIWORD(wParam) == EN_KILLFOCUS && g_browserOpen) OnEditLeft(browser);
            return TRUE;
        case IDOK: {
            char* result = (char*)AllocateBlock(MAX_PATH);
            if (result) GetDlgItemTextA(browser, IDC_BROWSE_EDIT, result, MAX_PATH);
            EndDialog(browser, (INT_PTR)result);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(browser, 0);
            return TRUE;
        }
        return FALSE;
    case WM_SETUP_CLOSE:
        // End Task while the browser is open: its Cancel.
        EndDialog(browser, 0);
        return TRUE;
    case WM_DESTROY:
        CloseBrowser(browser);
        return FALSE;
    }
    return FALSE;
}

}  // namespace

void ShowSelectedPath(HWND browser, const char* path, unsigned needed)
{
    if (!path) return;
    char own[MAX_PATH], root[MAX_PATH];
    CopyPath(own, path);   // the path may be read from a control this function rewrites
    CopyDriveRoot(own, root);
    HWND tree = GetDlgItem(browser, IDC_BROWSE_TREE);
    HTREEITEM rootItem = *root ? FindVisibleItem(tree, root, false) : nullptr;
    SetDlgItemTextA(browser, IDC_BROWSE_EDIT, own);
    unsigned type = GetPathDriveType(own);
    if (IsRemovableOrCdrom(type) && (!rootItem || !ItemParam(tree, rootItem))) {
        ShowSpaceStatus(browser, "", needed);   // the drive stays untouched until it is opened
        return;
    }
    HWND combo = GetDlgItem(browser, IDC_BROWSE_DRIVES);
    if (IsDriveRoot(own) && !FileExists(own)) {
        SetDlgItemTextA(browser, IDC_BROWSE_FREE, kNoDisk);
        RefreshDriveEntry(combo, own);
        return;
    }
    if (IsRemovableOrCdrom(type)) RefreshDriveEntry(combo, own);
    ShowSpaceStatus(browser, own, needed);
}

char* ChooseDestination(HINSTANCE instance, HWND owner, const char* initialPath, unsigned neededBytes)
{
    InitCommonControls();   // the tree view's window class
    BrowseParams params = {initialPath ? initialPath : "c:\\", neededBytes};
    INT_PTR result = DialogBoxParamA(instance, "CHOOSE_DESTINATION", owner, BrowserProc, (LPARAM)&params);
    return result == 0 || result == -1 ? nullptr : (char*)result;
}

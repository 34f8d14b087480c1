/*
 * Tests the machine against the string table's requirements and offers the failures to the player
 * as a list. ShowSysReqPage collects them before any dialog exists and hands the list over as the
 * creation parameter; InitPage runs the tests itself only when that parameter is null. In both
 * places an empty list means that everything passed and gives the same result as Ignore.
 */
#include "sysreq_page.h"

#include "early_measures.h"
#include "getinfo.h"
#include "message_dialog.h"
#include "paths.h"
#include "close_request.h"
#include "setup_ids.h"
#include "setup_strings.h"
#include "setup_text.h"
#include "wizard_state.h"
#include "runtime/memory.h"
#include "runtime/text.h"

namespace {

const char kNotDetected[] = "Not Detected";

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

// "Not Detected" in any letter case.
int IsNotDetected(const char* text)
{
    // A shorter text differs at its NUL, so the loop never reads past its end; the last test
    // refuses a longer one, such as "Not Detected!".
    const char* p = text;
    for (const char* q = kNotDetected; *q; ++p, ++q)
        if (AsciiLower(*p) != AsciiLower(*q)) return 0;
    return *p == 0;
}

void MemoryText(char* text) { GetMemory(text); }

// A measurement text from the library, terminated within its buffer whatever was written.
typedef void (*MeasureText)(char*);
void Measure(MeasureText measure, char* text)
{
    // A measurement that writes nothing leaves an empty text, which TextToInt reads as 0 and which
    // does not count as "Not Detected".
    text[0] = 0;
    measure(text);
    text[GETINFO_TEXT_SIZE - 1] = 0;
}

void CollectProblems(char* list)
{
    list[0] = 0;
    int platform = GetPlatformId();
    if (platform != PLATFORM_WIN9X && platform != PLATFORM_NT) AppendProblem(list, szOSError);
    if (ProcessorSpeedForPage() < TextToInt(szCPUSpeedReq)) AppendProblem(list, szCPUError);
    char text[GETINFO_TEXT_SIZE];
    Measure(MemoryText, text);
    // An amount that could not be detected is not held against the machine. With a requirement of
    // 64, "32" is listed and "64" passes.
    if (!IsNotDetected(text) && TextToInt(text) < TextToInt(szRAMReq)) AppendProblem(list, szRAMError);
    Measure(VideoMemoryForPage, text);
    if (!IsNotDetected(text) && TextToInt(text) < 1) AppendProblem(list, szVRAMError);
}

INT_PTR InitPage(HWND dialog, const char* problems)
{
    PlacePage(dialog);
    SetWindowTextA(dialog, szSysReqTitle);
    SetDlgItemTextA(dialog, IDC_PAGE_TEXT, szProblem);
    SetDlgItemTextA(dialog, IDC_BACK, szBack);
    SetDlgItemTextA(dialog, IDC_CANCEL, szCancel);
    SetDlgItemTextA(dialog, IDC_IGNORE, szIgnore);
    static const int fontIds[] = {IDC_PAGE_TEXT, IDC_CANCEL, IDC_BACK, IDC_IGNORE};
    SetControlsFont(dialog, fontIds, 4);

    char list[SYSREQ_LIST_SIZE];
    // CopyText is given no size, so a list passed in must fit SYSREQ_LIST_SIZE bytes with its NUL.
    if (problems) CopyText(list, problems);
    else CollectProblems(list);
    if (!list[0]) {
        EndDialog(dialog, IDC_IGNORE);   // never shown: everything passed
        return TRUE;
    }
    SetDlgItemTextA(dialog, IDC_SYSREQ_LIST, list);
    SetFocus(GetDlgItem(dialog, IDC_IGNORE));
    return FALSE;   // the focus is set
}

}  // namespace

void AppendProblem(char* list, const char* text)
{
    size_t length = TextLength(list);
    if (length > 0 && list[length - 1] != '\n') return;   // cut before: full
    const char* p = text ? text : "";
    while (*p) {
        const char* next = NextChar(p);
        size_t size = (size_t)(next - p);
        // One byte is kept for the NUL: at length 1022 a single-byte character still fits, while a
        // double-byte one would reach 1024 and is refused. A text cut part-way lacks its closing
        // line feed, which is what the test at the top goes by.
        if (length + size >= SYSREQ_LIST_SIZE) {
            list[length] = 0;
            return;
        }
        CopyBytes(list + length, p, size);
        length += size;
        p = next;
    }
    // At length 1022 the line feed takes byte 1022 and the NUL byte 1023. At 1023 there is no room
    // for it, and its absence marks the list as full.
    if (length + 1 < SYSREQ_LIST_SIZE) list[length++] = '\n';
    list[length] = 0;
}

INT_PTR CALLBACK SysReqPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG: return InitPage(dialog, (const char*)lParam);
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        if (id == IDC_BACK || id == IDC_CANCEL || id == IDC_IGNORE) {
            EndDialog(dialog, id);
            return TRUE;
        }
        return FALSE;
    }
    case WM_CLOSE:
    case WM_SETUP_CLOSE:
        // The close box, End Task: the page's Cancel.
        EndDialog(dialog, IDC_CANCEL);
        return TRUE;
    }
    return FALSE;
}

INT_PTR ShowSysReqPage(HWND owner)
{
    // Making a page only to close it again costs the player a pause after Install.
    char list[SYSREQ_LIST_SIZE];
    CollectProblems(list);
    if (!list[0]) return IDC_IGNORE;
    // The list may live on this stack frame because the call returns only once the page has
    // closed.
    return DialogBoxParamA(g_hInstance, "SYSREQ_DLG", owner, SysReqPageProc, (LPARAM)list);
}

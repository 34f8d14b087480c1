#include "copy_progress.h"

#include <windows.h>

#include "copy_page.h"
#include "install_outcome.h"
#include "paths.h"
#include "wizard_state.h"
#include "runtime/memory.h"

std::atomic<int> g_copyDiskFull{0};

namespace {

const DWORD kNoSlot = 0xFFFFFFFF;
// The thread's abort point; the slot is taken before WinMain runs, while the process has one
// thread. Without a slot no point is kept and an abort stops the running copy alone.
DWORD g_abortSlot = kNoSlot;
const int g_abortSlotTaken = (g_abortSlot = TlsAlloc(), 1);

InstallAbortPoint* CurrentAbortPoint()
{
    return g_abortSlot == kNoSlot ? nullptr : static_cast<InstallAbortPoint*>(TlsGetValue(g_abortSlot));
}

typedef BOOL(WINAPI* FreeSpaceExFunction)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);

// Free bytes available to the caller on the drive of the path; ~0 when the drive cannot be
// measured, so that an unknown drive is never taken for a full one. The 64-bit query is
// looked up at run time: the first Windows 95 lacks it.
unsigned long long FreeBytesOnDrive(const char* path)
{
    char root[MAX_PATH];
    const char* end = FindRootEnd(path);
    if (!end || (size_t)(end - path) >= sizeof root) return ~0ull;
    CopyBytes(root, path, (size_t)(end - path));
    root[end - path] = 0;

    HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
    FreeSpaceExFunction freeSpaceEx =
        kernel ? (FreeSpaceExFunction)(void*)GetProcAddress(kernel, "GetDiskFreeSpaceExA") : nullptr;
    if (freeSpaceEx) {
        ULARGE_INTEGER available, total, free;
        if (freeSpaceEx(root, &available, &total, &free)) return available.QuadPart;
        return ~0ull;
    }
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    if (!GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters)) return ~0ull;
    return (unsigned long long)sectorsPerCluster * bytesPerSector * freeClusters;
}

typedef BOOL(WINAPI* AttributesExFunction)(LPCSTR, GET_FILEEX_INFO_LEVELS, LPVOID);

// The size of a file as the file system keeps it (0 when there is none). The attribute query
// answers without the directory search of GetFileSizeBySearch, which costs as much as a small
// file's copy; it is looked up at run time, since the first Windows 95 lacks it.
unsigned FileSizeOf(const char* path)
{
    static AttributesExFunction attributesEx = []() {
        HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
        return kernel ? (AttributesExFunction)(void*)GetProcAddress(kernel, "GetFileAttributesExA") : nullptr;
    }();
    if (!attributesEx) return GetFileSizeBySearch(path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!path || !attributesEx(path, GetFileExInfoStandard, &data)) return 0;
    return data.nFileSizeLow;
}

// A confirmed quit, a full disk, or an item that could not be installed abandons the installation.
int MustAbort()
{
    return g_cancelled || g_copyDiskFull || g_installFailure != FAILURE_NONE;
}

// Abandons the installation: from a step-complete report by the jump to the thread's abort
// point (the engine holds nothing open then), from any other report by stopping the running
// copy, whose step then completes at once.
void Abort(InstallProgress* progress)
{
    InstallAbortPoint* point = progress->stepComplete ? CurrentAbortPoint() : nullptr;
    if (point) {
        point->session = progress->session;
        __builtin_longjmp(point->frame, 1);
    }
    *progress->cancelFlag = 1;
}

// The page redraws only when the whole percentage changes, and every message it is sent
// holds the copy until the page has handled it: a report whose percentage the page already
// shows is not sent (thousands of small files give thousands of reports, a hundred of them
// new). A page other than the one last sent to gets the percentage whatever it is.
HWND s_progressPage;
unsigned s_progressPercent;

unsigned PercentOf(unsigned fraction)
{
    return (fraction * 100u) >> 16;
}

void SendProgress(HWND page, unsigned fraction)
{
    unsigned percent = PercentOf(fraction);
    if (page == s_progressPage && percent == s_progressPercent) return;
    s_progressPage = page;
    s_progressPercent = percent;
    SendMessageA(page, WM_COPY_PROGRESS, fraction, 1);
}

// The last report of a file whose copy could not write its target (not one passed over,
// failed for its source, or put in place at the restart). A file copied whole was never stopped
// for space, so only such a report asks the drive why.
int IsFailedWrite(const InstallProgress* progress)
{
    return progress->fileDone && progress->source[0] && progress->target[0] &&
           progress->status == INSTALL_CANNOT_WRITE;
}

}  // namespace

void ForgetSentProgress()
{
    s_progressPage = nullptr;
    s_progressPercent = 0;
}

void BeginInstallAbort(InstallAbortPoint* point)
{
    point->session = nullptr;
    point->outer = CurrentAbortPoint();
    if (g_abortSlot != kNoSlot) TlsSetValue(g_abortSlot, point);
}

void EndInstallAbort(InstallAbortPoint* point)
{
    if (g_abortSlot != kNoSlot) TlsSetValue(g_abortSlot, point->outer);
}

unsigned ProgressFraction(unsigned done, unsigned total)
{
    if (total == 0 || done >= total) return 0x10000;
    while (total > 0x10000) {
        total >>= 1;
        done >>= 1;
    }
    return (done << 16) / total;
}

int CopyStoppedForSpace(const char* target, unsigned wanted)
{
    unsigned held = FileSizeOf(target);
    if (held >= wanted) return 0;
    return FreeBytesOnDrive(target) < (unsigned long long)(wanted - held);
}

void CopyProgressCallback(InstallProgress* progress, void* runningTotal)
{
    unsigned* total = static_cast<unsigned*>(runningTotal);
    int real = (int)(INT_PTR)GetInstallOption(progress->session, INSTALL_OPT_REAL);

    if (MustAbort()) {
        Abort(progress);
        return;
    }
    // The copy holds still while a quit question is on screen, and no other program's record
    // waits for the answer.
    if (g_quitAsked) LetLogWritersIn(progress->session);
    while (g_quitAsked) {
        *progress->pauseFlag = 1;
        Sleep(1);
        if (!g_quitAsked) break;
        if (MustAbort()) {
            Abort(progress);
            return;
        }
    }
    *progress->pauseFlag = 0;

    if (total && real) {
        // Progress sent before the copy page has published its handle is dropped; the page
        // draws the next one.
        HWND page = g_hwndStatus;
        if (page) SendProgress(page, ProgressFraction(progress->stepBytes + *total, g_totalBytes));
    }
    if (progress->stepComplete && total) *total += progress->stepBytes;

    // A copy cut short by a full disk stops the operation at once (the cancel flag ends the
    // search after this file); its step-complete report then abandons the installation.
    if (real && IsFailedWrite(progress) && CopyStoppedForSpace(progress->target, FileSizeOf(progress->source))) {
        g_copyDiskFull = 1;
        *progress->cancelFlag = 1;
    }
    // Any other item that could not be installed does the same, with its own message.
    if (real && !g_copyDiskFull && NoteReportedOutcome(progress)) *progress->cancelFlag = 1;
}

#include "install_outcome.h"


#include "setup_added_strings.h"
#include "setup_strings.h"
#include "runtime/memory.h"
#include "runtime/text.h"

std::atomic<int> g_installFailure{FAILURE_NONE};
char g_failurePath[MAX_PATH] = "";
std::atomic<int> g_restartNeeded{0};

namespace {

void Fail(int failure, const char* path)
{
    if (g_installFailure != FAILURE_NONE) return;
    lstrcpynA(g_failurePath, path ? path : "", sizeof g_failurePath);
    g_installFailure = failure;
}

int IsFolder(const char* path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != 0xFFFFFFFF && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

const char* OrEmpty(const char* text) { return text ? text : ""; }

// The text with its first "%s" replaced by the path and "%%" by one percent sign; every other
// "%" stands for itself, so that a table's text never reads arguments that are not there.
const char* WithPath(char* out, size_t size, const char* format, const char* path)
{
    size_t used = 0;
    int pathUsed = 0;
    auto put = [&](const char* text, size_t length) {
        if (length > size - 1 - used) length = size - 1 - used;
        CopyBytes(out + used, text, length);
        used += length;
    };
    for (const char* p = format; *p && used < size - 1; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            put("%", 1);
            ++p;
        } else if (p[0] == '%' && p[1] == 's' && !pathUsed) {
            put(path, TextLength(path));
            pathUsed = 1;
            ++p;
        } else {
            put(p, 1);
        }
    }
    out[used] = 0;
    return out;
}

}  // namespace

void ClearInstallOutcome()
{
    g_installFailure = FAILURE_NONE;
    g_failurePath[0] = 0;
    g_restartNeeded = 0;
}

int NoteReportedOutcome(const InstallProgress* progress)
{
    if (progress->fileDone) {
        switch (progress->status) {
        case INSTALL_NO_SOURCE:
            Fail(FAILURE_MEDIUM, progress->source);
            break;
        case INSTALL_CANNOT_WRITE:
            Fail(FAILURE_WRITE, progress->target);
            break;
        case INSTALL_IN_THE_WAY:
            Fail(IsFolder(progress->target) ? FAILURE_FOLDER_IN_THE_WAY : FAILURE_FILE_IN_THE_WAY, progress->target);
            break;
        case INSTALL_RESTART:
            g_restartNeeded = 1;
            break;
        }
    }
    return g_installFailure != FAILURE_NONE;
}

void NoteStepResult(int status)
{
    if (status == INSTALL_NO_SOURCE) Fail(FAILURE_MEDIUM, "");
    else if (status == INSTALL_CANNOT_WRITE) Fail(FAILURE_WRITE, "");
    else if (status == INSTALL_IN_THE_WAY) Fail(FAILURE_FILE_IN_THE_WAY, "");
    else if (status == INSTALL_RESTART) g_restartNeeded = 1;
}

const char* InstallFailureText(char* buffer, size_t size)
{
    const char* format = szCannotWrite;
    switch (g_installFailure) {
    case FAILURE_MEDIUM: format = szMediumUnreadable; break;
    case FAILURE_FILE_IN_THE_WAY: format = szFileInTheWay; break;
    case FAILURE_FOLDER_IN_THE_WAY: format = szFolderInTheWay; break;
    }
    return WithPath(buffer, size, OrEmpty(format), g_failurePath);
}

const char* FinishText(char* buffer, size_t size)
{
    lstrcpynA(buffer, OrEmpty(szFinish), (int)size);
    if (!g_restartNeeded || !szRestartNeeded) return buffer;
    size_t used = TextLength(buffer);
    if (used + 4 + TextLength(szRestartNeeded) < size) {
        CopyText(buffer + used, "\r\n\r\n");
        CopyText(buffer + used + 4, szRestartNeeded);
    }
    return buffer;
}

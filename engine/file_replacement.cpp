#include "file_replacement.h"

#include "copy_level.h"
#include "copy_reports.h"

#include "file_copy.h"
#include "install_session.h"
#include "path_access.h"
#include "path_facts.h"
#include "paths.h"
#include "restart.h"
#include "runtime/memory.h"
#include "runtime/text.h"

namespace {

// The copy callback of a copy whose file is not the target itself (a temporary file that
// takes the target's place later): the reports name the target, and tell whether the copy
// made its last report.
struct TargetedCopy {
    CopyContext* context;
    const char* target;
    int reported;
};

void ReportForTarget(CopyProgress* copy, void* pointer)
{
    TargetedCopy* targeted = (TargetedCopy*)pointer;
    const char* own = copy->target;
    copy->target = targeted->target;
    if (copy->final) targeted->reported = 1;
    ReportProgress(copy, targeted->context);
    copy->target = own;
}

// Puts a complete copy in the target's place. Windows NT replaces the target in one move;
// Windows 95 and 98 have no replacing move, so the old file goes right before the new one
// takes its name. A failure leaves the target as it was, its read-only attribute included.
int PutInPlace(const char* temp, const char* target)
{
    DWORD attributes = GetFileAttributesA(target);
    int readOnly = attributes != 0xFFFFFFFF && (attributes & FILE_ATTRIBUTE_READONLY);
    if (readOnly) SetFileAttributesA(target, attributes & ~FILE_ATTRIBUTE_READONLY);
    int placed = GetPlatformId() == PLATFORM_NT ? MoveFileExA(temp, target, MOVEFILE_REPLACE_EXISTING) != 0
                                                : DeleteFileA(target) && MoveFileA(temp, target);
    if (!placed && readOnly && IsFileAttributes(GetFileAttributesA(target))) SetFileAttributesA(target, attributes);
    return placed;
}

// Copies the source to a temporary file beside the target and puts it in place once the copy
// is complete; a copy that fails or is cancelled is removed again. 1 when the target was replaced.
int ReplaceNow(CopyContext* context, const char* source, unsigned size, const char* target, TargetedCopy* report)
{
    char folder[MAX_PATH];
    size_t folderLength = (size_t)(FindFolderEnd(target, 0) - target);
    CopyBytes(folder, target, folderLength);
    folder[folderLength] = 0;
    char* temp = MakeTempName(folder, "tmp");
    if (!temp) return 0;
    int placed = CopyFoundFile(&context->copyThread, source, size, temp, 1, ReportForTarget, report, 1) &&
                 PutInPlace(temp, target);
    if (!placed) DeleteFileA(temp);
    FreeIfNotNull(temp);
    return placed;
}

}  // namespace

int ReplaceFileEntry(CopyContext* context, const char* source, unsigned sourceSize, const char* target, int shared,
                     int* copyFailed)
{
    InstallSession* session = context->session;
    unsigned size = GetFileSizeBySearch(target);
    context->deletedBytes = 0;
    context->pendingBytes = 0;
    TargetedCopy report = { context, target, 0 };
    int placed;
    if (context->targetAccess == ACCESS_AT_RESTART) {
        placed = ScheduleReplace(source, target, ReportForTarget, &report, 1);
        if (placed) context->pendingBytes = size;
    } else {
        placed = ReplaceNow(context, source, sourceSize, target, &report);
        if (placed) context->deletedBytes = size;
    }
    // Without a copy there was nothing to install: the item fails with a report of its own.
    if (!report.reported) return 0;
    if (!placed) *copyFailed = 1;
    // A shared file takes its reference even when this version did not reach it, as one that
    // is left in place does; an existing file that is not shared is never recorded.
    LogInstalledItem(session, target, shared, 1);
    return 1;
}


#include "copy_reports.h"

#include "install_session.h"
#include "path_access.h"

namespace {

int ReportStatus(const CopyContext* context, const CopyProgress* copy)
{
    if (context->skipped) return INSTALL_SKIPPED;
    if (context->inTheWay) return INSTALL_IN_THE_WAY;
    if (copy && copy->sizeMismatch) return INSTALL_NO_SOURCE;
    // A copy that failed says why in its last report.
    if (copy && copy->final && copy->copyFailure == COPY_READ_FAILED) return INSTALL_NO_SOURCE;
    if (copy && copy->final && copy->copyFailure == COPY_WRITE_FAILED) return INSTALL_CANNOT_WRITE;
    switch (context->targetAccess) {
    case ACCESS_DENIED: return INSTALL_CANNOT_WRITE;
    case ACCESS_AT_RESTART: return INSTALL_RESTART;
    case ACCESS_WRITABLE: return INSTALL_REPLACED;
    }
    return INSTALL_OK;
}

}  // namespace

void ReportProgress(CopyProgress* copy, void* contextPointer)
{
    CopyContext* context = (CopyContext*)contextPointer;
    InstallSession* session = context->session;
    char noSource[1] = "";
    char noTarget[1] = "";
    volatile int localCancel = 0;
    volatile int localPause = 0;

    InstallProgress progress;
    progress.session = session;
    progress.stepBytes = context->stepBytes + (copy ? copy->bytesDone : 0);
    progress.deletedBytes = context->deletedBytes;
    progress.pendingBytes = context->pendingBytes;
    progress.source = copy && copy->source ? const_cast<char*>(copy->source) : noSource;
    progress.target = copy && copy->target ? const_cast<char*>(copy->target) : noTarget;
    progress.status = ReportStatus(context, copy);
    progress.cancelFlag = copy ? &copy->cancel : &localCancel;
    progress.pauseFlag = copy ? &copy->pause : &localPause;
    progress.fileDone = copy ? copy->final : 0;
    progress.stepComplete = context->stepComplete;

    if (copy && copy->final) context->stepBytes += copy->bytesDone;
    if (session && session->callback) session->callback(&progress, session->userData);
    context->cancel = *progress.cancelFlag;
}

void ReportStepComplete(CopyContext* context)
{
    context->stepComplete = 1;
    context->skipped = 0;
    context->targetAccess = ACCESS_FREE;
    ReportProgress(nullptr, context);
}

// One report with fileDone 1 and the space of the source (none without a source), for an
// item that is not really copied.
void ReportUncopied(CopyContext* context, const char* source, const char* target)
{
    CopyFileThreaded(source, target, ReportProgress, context, 0);
}

// The same for a source of a search entry, whose size the search gave (and whose open a
// counting run may have made already).
void ReportUncopiedEntry(CopyContext* context, const char* source, unsigned size, const char* target)
{
    if (context->sourceChecked) {
        context->sourceChecked = 0;
        CountCheckedFile(source, size, context->sourceChanged, target, ReportProgress, context);
        return;
    }
    CopyFoundFile(nullptr, source, size, target, 0, ReportProgress, context, 0);
}

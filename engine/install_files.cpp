// Install operations for files and folders: each item is copied, left in place or replaced at
// the next restart by the version and in-use rules, recorded through the session, and
// reported to the session's progress callback.
//
// The callback may throw only from the step-complete report (the abort of an installation).
// That report is the last thing an operation does, and every buffer is on the stack, so the
// exception leaves no file, search or heap block behind.
#include "install_files.h"

#include <string.h>

#include "file_version.h"
#include "path_access.h"
#include "paths.h"
#include "restart.h"

void InitCopyContext(CopyContext* context, InstallSession* session)
{
    memset(context, 0, sizeof *context);
    context->session = session;
    context->targetAccess = ACCESS_FREE;
}

// ---- text helpers ----

static const char* FindCharacter(const char* text, char c)
{
    for (const char* p = text; *p; p = NextChar(p))
        if (*p == c) return p;
    return nullptr;
}

// The last dot of a name, or null.
static const char* FindLastDot(const char* name)
{
    const char* last = nullptr;
    for (const char* p = name; *p; p = NextChar(p))
        if (*p == '.') last = p;
    return last;
}

// "folder\name" (just the name when the folder is empty) into a MAX_PATH buffer; 0 when it
// does not fit.
static int JoinPath(char* out, const char* folder, const char* name)
{
    size_t f = strlen(folder), n = strlen(name);
    if (f + (f ? 1 : 0) + n >= MAX_PATH) return 0;
    memcpy(out, folder, f);
    if (f) out[f++] = '\\';
    memcpy(out + f, name, n + 1);
    return 1;
}

static int AppendText(char* path, const char* text)
{
    size_t p = strlen(path), t = strlen(text);
    if (p + t >= MAX_PATH) return 0;
    memcpy(path + p, text, t + 1);
    return 1;
}

// Splits a pattern at its last backslash into folder and name; the folder is empty when the
// pattern has none.
static void SplitPattern(const char* pattern, char* folder, char* name)
{
    const char* last = FindLastSeparator(pattern);
    if (!last) {
        folder[0] = 0;
        strcpy(name, pattern);
        return;
    }
    memcpy(folder, pattern, (size_t)(last - pattern));
    folder[last - pattern] = 0;
    strcpy(name, last + 1);
}

// The target name of a source file by the target pattern's name: a base starting with "*"
// takes the source's base, an extension starting with ".*" the source's extension.
static int TargetName(const char* namePattern, const char* sourceName, char* out)
{
    const char* patternDot = FindLastDot(namePattern);
    const char* patternExt = patternDot ? patternDot : namePattern + strlen(namePattern);
    const char* sourceDot = FindLastDot(sourceName);
    const char* sourceExt = sourceDot ? sourceDot : sourceName + strlen(sourceName);

    const char* base = namePattern;
    size_t baseLength = (size_t)(patternExt - namePattern);
    if (namePattern[0] == '*') {
        base = sourceName;
        baseLength = (size_t)(sourceExt - sourceName);
    }
    const char* ext = (patternExt[0] == '.' && patternExt[1] == '*') ? sourceExt : patternExt;
    size_t extLength = strlen(ext);
    if (baseLength + extLength >= MAX_PATH) return 0;
    memcpy(out, base, baseLength);
    memcpy(out + baseLength, ext, extLength + 1);
    return 1;
}

static int IsFolder(const char* path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != 0xFFFFFFFF && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

static int IsFile(const char* path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != 0xFFFFFFFF && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// ---- progress ----

static int ReportStatus(const CopyContext* context, const CopyProgress* copy)
{
    if (context->skipped) return INSTALL_SKIPPED;
    if (copy && copy->sizeMismatch) return INSTALL_NO_SOURCE;
    switch (context->targetAccess) {
    case ACCESS_DENIED: return INSTALL_CANNOT_WRITE;
    case ACCESS_AT_RESTART: return INSTALL_RESTART;
    case ACCESS_WRITABLE: return INSTALL_REPLACED;
    }
    return INSTALL_OK;
}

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
static void ReportUncopied(CopyContext* context, const char* source, const char* target)
{
    CopyFileThreaded(source, target, ReportProgress, context, 0);
}

// ---- operations ----

int CombineStatus(int a, int b)
{
    static const int order[] = { INSTALL_CANNOT_WRITE, INSTALL_RESTART, INSTALL_REPLACED,
                                 INSTALL_NOT_FOUND, INSTALL_CANCELLED, INSTALL_OK };
    for (int status : order) {
        if (b == status) return b;
        if (a == status) return a;
    }
    return a;
}

int CreateFolderPath(CopyContext* context, const char* path, int flags, int allShared)
{
    InstallSession* session = context->session;
    char folder[MAX_PATH];
    context->skipped = 0;
    if (strlen(path) >= MAX_PATH) {
        context->targetAccess = ACCESS_DENIED;
        ReportUncopied(context, "", "");
        return INSTALL_CANNOT_WRITE;
    }
    strcpy(folder, path);
    if (!IsDriveRoot(folder)) *FindTrailingSeparators(folder) = 0;

    context->targetAccess = TestPathAccess(folder, 0);
    char* rootEnd = FindRootEnd(folder);
    if (context->targetAccess == ACCESS_DENIED || context->targetAccess == ACCESS_AT_RESTART || !rootEnd) {
        context->targetAccess = ACCESS_DENIED;
        ReportUncopied(context, "", folder);
        return INSTALL_CANNOT_WRITE;
    }

    int shared = flags & INSTALL_SHARED;
    char* cut = rootEnd;
    while (*cut) {
        // The next prefix ends at the next backslash, or is the whole path.
        while (*cut && *cut != '\\') cut = NextChar(cut);
        int last = *cut == 0;
        char saved = *cut;
        *cut = 0;
        if (IsFile(folder) &&
            !DeletePath(folder, 0, &context->deletedBytes, &context->pendingBytes, session->real)) {
            *cut = saved;
            context->targetAccess = ACCESS_DENIED;
            ReportUncopied(context, "", folder);
            return INSTALL_CANNOT_WRITE;
        }
        if (session->real) {
            int existed = FileExists(folder);
            // A folder that cannot be made here makes the items that need it fail later.
            if (!existed) CreateDirectoryA(folder, nullptr);
            LogInstalledItem(session, folder, (last || allShared) ? shared : 0, existed);
        }
        *cut = saved;
        if (*cut) ++cut;
    }

    ReportUncopied(context, "", folder);
    return context->deletedBytes ? INSTALL_REPLACED : INSTALL_OK;
}

enum Decision { UNDECIDED, COPY, SKIP };

static Decision DecisionOfComparison(int comparison)
{
    if (comparison == 1) return COPY;
    if (comparison == 0 || comparison == -1) return SKIP;
    return UNDECIDED;
}

// Copy or skip: folders only with subfolders; then the version and time comparisons, where
// asked for and decisive; otherwise an existing shared file stays.
static Decision Decide(const char* source, const char* target, int isFolder, int flags, int existed, int shared)
{
    if (isFolder && !(flags & INSTALL_SUBFOLDERS)) return SKIP;
    Decision decision = UNDECIDED;
    if (flags & INSTALL_CHECK_VERSION) decision = DecisionOfComparison(CompareFileVersions(source, target));
    if (decision == UNDECIDED && (flags & INSTALL_CHECK_TIME))
        decision = DecisionOfComparison(CompareFileTimes(source, target));
    if (decision == UNDECIDED) decision = (existed && shared) ? SKIP : COPY;
    return decision;
}

// Creates the target folder of a folder entry; 0 when the item fails.
static int CopyFolderEntry(CopyContext* context, const char* target)
{
    InstallSession* session = context->session;
    if (context->targetAccess == ACCESS_AT_RESTART) return 0;
    if (IsFile(target) &&
        !DeletePath(target, 0, &context->deletedBytes, &context->pendingBytes, session->real))
        return 0;
    if (session->real && !FileExists(target)) {
        if (!CreateDirectoryA(target, nullptr)) return 0;
        LogInstalledItem(session, target, 0, 0);
    }
    return 1;
}

// Puts the source file in place of the target: copied now, or at the next restart when the
// old target is in use. *copyFailed is set when a real copy did not complete.
static int CopyFileEntry(CopyContext* context, const char* source, const char* target,
                         int shared, int existed, int* copyFailed)
{
    InstallSession* session = context->session;
    *copyFailed = 0;
    int leftForRestart = 0;
    // A folder where a file is to go is never removed: it may hold the user's own files
    // (a saved-games folder of an older version, a folder named as the destination).
    if (IsFolder(target)) return 0;
    if (FileExists(target)) {
        if (!DeletePath(target, 1, &context->deletedBytes, &context->pendingBytes, session->real))
            return 0;
        // A target still there after a real removal is in use and left for the restart.
        leftForRestart = context->pendingBytes != 0 || (session->real && FileExists(target));
    }
    if (leftForRestart) {
        ScheduleReplace(source, target, ReportProgress, context, session->real);
    } else if (!CopyFileThreaded(source, target, ReportProgress, context, session->real)) {
        *copyFailed = 1;
    }
    // Recorded even when the copy was stopped, so that a rollback removes the partial file.
    LogInstalledItem(session, target, shared, existed);
    return 1;
}

// Copies, skips or fails one search entry. Returns the operation's result with the entry's
// status combined in, or 9 when the callback stopped the copy.
static int InstallEntry(CopyContext* context, const WIN32_FIND_DATAA* entry, const char* sourceFolder,
                        const char* targetFolder, const char* targetNamePattern, int flags, int result)
{
    InstallSession* session = context->session;
    int isFolder = (entry->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    char source[MAX_PATH];
    char target[MAX_PATH];
    char name[MAX_PATH];
    // A folder entry always keeps its own name.
    int named = isFolder ? JoinPath(name, "", entry->cFileName) : TargetName(targetNamePattern, entry->cFileName, name);
    if (!named || !JoinPath(source, sourceFolder, entry->cFileName) || !JoinPath(target, targetFolder, name)) {
        context->skipped = 0;
        context->targetAccess = ACCESS_DENIED;
        ReportUncopied(context, "", "");
        return CombineStatus(result, INSTALL_CANNOT_WRITE);
    }

    int existed = isFolder ? IsFolder(target) : IsFile(target);
    int shared = (flags & INSTALL_SHARED) && !isFolder;
    if (Decide(source, target, isFolder, flags, existed, shared) == SKIP) {
        context->targetAccess = ACCESS_FREE;
        context->skipped = 1;
        ReportUncopied(context, source, target);
        // The file left in place gets a reference from this installation too.
        if (shared) LogInstalledItem(session, target, INSTALL_SHARED, 1);
        return result;
    }

    context->skipped = 0;
    context->targetAccess = TestPathAccess(target, 0);
    int done = 0;
    int copyFailed = 0;
    if (context->targetAccess != ACCESS_DENIED) {
        done = isFolder ? CopyFolderEntry(context, target)
                        : CopyFileEntry(context, source, target, shared, existed, &copyFailed);
    }
    if (!isFolder && done && context->cancel) return INSTALL_CANCELLED;
    if (!done) {
        result = CombineStatus(result, INSTALL_CANNOT_WRITE);
        context->targetAccess = ACCESS_DENIED;
        ReportUncopied(context, source, target);
    } else if (copyFailed) {
        // The copy's own last report has already counted the file's space.
        result = CombineStatus(result, INSTALL_CANNOT_WRITE);
    }
    if (context->pendingBytes) result = CombineStatus(result, INSTALL_RESTART);
    if (context->deletedBytes) result = CombineStatus(result, INSTALL_REPLACED);
    return result;
}

// Repeats the copy in every subfolder of the source folder.
static int CopySubfolders(CopyContext* context, const char* sourceFolder, const char* targetFolder,
                          const char* sourceName, const char* targetName, int flags, int result)
{
    char search[MAX_PATH];
    if (!JoinPath(search, sourceFolder, "*.*")) return CombineStatus(result, INSTALL_CANNOT_WRITE);
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA(search, &entry);
    if (find == INVALID_HANDLE_VALUE) return result;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !IsRealEntryName(entry.cFileName)) continue;
        char sourceSub[MAX_PATH];
        char targetSub[MAX_PATH];
        char sourcePattern[MAX_PATH];
        char targetPattern[MAX_PATH];
        if (!JoinPath(sourceSub, sourceFolder, entry.cFileName) || !JoinPath(targetSub, targetFolder, entry.cFileName) ||
            !JoinPath(sourcePattern, sourceSub, sourceName) || !JoinPath(targetPattern, targetSub, targetName)) {
            result = CombineStatus(result, INSTALL_CANNOT_WRITE);
            continue;
        }
        int r = CopyMatchingFiles(context, sourcePattern, targetPattern, flags);
        if (r == INSTALL_CANCELLED) {
            FindClose(find);
            return INSTALL_CANCELLED;
        }
        result = CombineStatus(result, r);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return result;
}

int CopyMatchingFiles(CopyContext* context, const char* sourcePattern, const char* targetPattern, int flags)
{
    if (strlen(sourcePattern) >= MAX_PATH || strlen(targetPattern) >= MAX_PATH) return INSTALL_CANNOT_WRITE;
    char sourceFolder[MAX_PATH], sourceName[MAX_PATH];
    char targetFolder[MAX_PATH], targetName[MAX_PATH];
    SplitPattern(sourcePattern, sourceFolder, sourceName);
    SplitPattern(targetPattern, targetFolder, targetName);

    int result = INSTALL_OK;
    if (targetFolder[0] && !FileExists(targetFolder))
        result = CreateFolderPath(context, targetFolder, flags & ~INSTALL_SHARED, 0);

    // Folders of this level are made (and recorded) here, before anything inside them below.
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA(sourcePattern, &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!IsRealEntryName(entry.cFileName)) continue;
            result = InstallEntry(context, &entry, sourceFolder, targetFolder, targetName, flags, result);
            if (result == INSTALL_CANCELLED) {
                FindClose(find);
                return INSTALL_CANCELLED;
            }
        } while (FindNextFileA(find, &entry));
        FindClose(find);
    }

    if (flags & INSTALL_SUBFOLDERS)
        result = CopySubfolders(context, sourceFolder, targetFolder, sourceName, targetName, flags, result);
    return result;
}

int InstallItem(CopyContext* context, const char* source, const char* target, int flags)
{
    InstallSession* session = context->session;
    if (source && source[0]) {
        if (strlen(source) >= MAX_PATH || strlen(target) >= MAX_PATH) return INSTALL_CANNOT_WRITE;
        char sourcePattern[MAX_PATH];
        char targetPattern[MAX_PATH];
        strcpy(sourcePattern, source);
        strcpy(targetPattern, target);
        if (!FileExists(sourcePattern) && !FindCharacter(sourcePattern, '*')) return INSTALL_NO_SOURCE;
        if (IsFolder(sourcePattern) && !AppendText(sourcePattern, "\\*.*")) return INSTALL_CANNOT_WRITE;
        if (FindCharacter(sourcePattern, '*') && !FindCharacter(targetPattern, '*') &&
            !AppendText(targetPattern, "\\*.*"))
            return INSTALL_CANNOT_WRITE;
        return CopyMatchingFiles(context, sourcePattern, targetPattern, flags);
    }

    // No source: the caller made the item itself; it is recorded whether it existed or not.
    context->skipped = 0;
    context->targetAccess = TestPathAccess(target, 0);
    ReportUncopied(context, "", target);
    LogInstalledItem(session, target, flags & INSTALL_SHARED, 0);
    return INSTALL_OK;
}

// A relative path taken in the folder; trailing backslashes cut. A null path gives an empty
// text, and so does an empty one when keepEmpty is set. 0 when the result does not fit.
static int ResolvePath(const char* path, const char* folder, int keepEmpty, char* out)
{
    if (!path || (keepEmpty && !path[0])) {
        out[0] = 0;
    } else if (FindRootEnd(path)) {
        if (strlen(path) >= MAX_PATH) return 0;
        strcpy(out, path);
    } else if (!JoinPath(out, folder, path)) {
        return 0;
    }
    *FindTrailingSeparators(out) = 0;
    return 1;
}

int InstallFiles(InstallSession* session, const char* source, const char* destination, int flags)
{
    if (!session) return INSTALL_NO_SESSION;
    if (!destination) return INSTALL_NOT_FOUND;
    CopyContext context;
    InitCopyContext(&context, session);

    char sourcePath[MAX_PATH];
    char targetPath[MAX_PATH];
    int result;
    // An empty source means "no source"; an empty destination is the destination folder.
    if (!ResolvePath(source, session->sourceFolder, 1, sourcePath)) {
        result = INSTALL_NO_SOURCE;
    } else if (!ResolvePath(destination, session->destFolder, 0, targetPath)) {
        result = INSTALL_CANNOT_WRITE;
    } else {
        result = InstallItem(&context, sourcePath, targetPath, flags);
    }
    ReportStepComplete(&context);
    return result;
}

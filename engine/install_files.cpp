// Install operations for files and folders: each item is copied, left in place or replaced at
// the next restart by the version and in-use rules, recorded through the session, and
// reported to the session's progress callback.
//
// Nothing is lost when an operation is stopped at any point, by a cancel, a failure or the
// process being killed: a new file or folder is recorded before it is made, so a rollback
// finds whatever part of it exists; an existing file is replaced only by a complete copy,
// made beside it under a temporary name first; and a file in use is left for the restart
// only when its replacement is scheduled in the same operation.
//
// The callback may jump out of the engine only from the step-complete report (the abort of
// an installation). That report is the last thing an operation does, and every buffer is on
// the stack, so the jump leaves no file, search or heap block behind.
#include "install_files.h"

#include "copy_level.h"
#include "copy_names.h"
#include "copy_reports.h"
#include "entry_batches.h"
#include "file_replacement.h"

#include "file_version.h"
#include "path_access.h"
#include "path_facts.h"
#include "paths.h"
#include "file_copiers.h"
#include "read_ahead.h"
#include "restart.h"
#include "runtime/memory.h"
#include "runtime/text.h"

void InitCopyContext(CopyContext* context, InstallSession* session)
{
    FillBytes(context, 0, sizeof *context);
    context->session = session;
    context->targetAccess = ACCESS_FREE;
    context->copiersWorth = SeveralProcessors();
}

void EndCopyContext(CopyContext* context)
{
    EndCopyThread(context->copyThread);
    context->copyThread = nullptr;
    EndCopyThread(context->secondCopier);
    context->secondCopier = nullptr;
}

// ---- text helpers ----

static const char* FindCharacter(const char* text, char c)
{
    for (const char* p = text; *p; p = NextChar(p))
        if (*p == c) return p;
    return nullptr;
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

// ---- operations ----

int CombineStatus(int a, int b)
{
    static const int order[] = { INSTALL_IN_THE_WAY, INSTALL_CANNOT_WRITE, INSTALL_RESTART, INSTALL_REPLACED,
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
    if (TextLength(path) >= MAX_PATH) {
        context->targetAccess = ACCESS_DENIED;
        ReportUncopied(context, "", "");
        return INSTALL_CANNOT_WRITE;
    }
    CopyText(folder, path);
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
        // A file where a folder of the chain goes is the player's, whatever its name: it is
        // kept, and the folder (and all that needs it) cannot be made.
        if (IsFile(folder)) {
            context->targetAccess = ACCESS_DENIED;
            context->inTheWay = 1;
            ReportUncopied(context, "", folder);
            context->inTheWay = 0;
            *cut = saved;
            return INSTALL_IN_THE_WAY;
        }
        if (session->real) {
            int share = (last || allShared) ? shared : 0;
            if (FileExists(folder)) {
                LogInstalledItem(session, folder, share, 1);
            } else {
                char recorded[MAX_PATH];
                LongFormOfNewItem(folder, recorded, share);
                LogInstalledItem(session, recorded, share, 0);
                // A folder that cannot be made here makes the items that need it fail later.
                CreateDirectoryA(folder, nullptr);
            }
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

// Creates the target folder of a folder entry; 0 when the item fails. longTarget is the
// target's long form as a new folder (see LongFormOfNewItem).
static int CopyFolderEntry(CopyContext* context, const char* target, const char* longTarget)
{
    InstallSession* session = context->session;
    if (context->targetAccess == ACCESS_AT_RESTART) return 0;
    // A file of the player's where the folder goes is kept; the folder cannot be made.
    if (IsFile(target)) {
        context->inTheWay = 1;
        return 0;
    }
    if (session->real && !FileExists(target)) {
        LogInstalledItem(session, longTarget, 0, 0);
        if (!CreateDirectoryA(target, nullptr)) return 0;
    }
    return 1;
}

// Puts the source file in place of the target: a new file, a replacement now or at the next
// restart, or in a counting run only the report of the space. attributes: the target's, read
// for this entry. *copyFailed is set when the item failed after its copy's last report.
static int CopyFileEntry(CopyContext* context, const char* source, unsigned size, const char* target,
                         DWORD attributes, const char* longTarget, int shared, int existed, int* copyFailed)
{
    InstallSession* session = context->session;
    *copyFailed = 0;
    // A folder where a file is to go is never removed: it may hold the user's own files
    // (a saved-games folder of an older version, a folder named as the destination).
    if (IsFolderAttributes(attributes)) {
        context->inTheWay = 1;
        return 0;
    }
    if (!session->real) {
        if (attributes != kNoAttributes &&
            !DeletePath(target, 1, &context->deletedBytes, &context->pendingBytes, 0))
            return 0;
        ReportUncopiedEntry(context, source, size, target);
        return 1;
    }
    if (existed) return ReplaceFileEntry(context, source, size, target, shared, copyFailed);
    // Recorded before its data, so that a rollback removes whatever part of it the copy made,
    // even when the process is killed during the copy.
    LogInstalledItem(session, longTarget, shared, 0);
    // The target is known to be missing: no attribute of it to clear.
    int notReadOnly = attributes == kNoAttributes;
    int copied = context->readSource
                     ? CopyReadSource(context->readSource, source, size, target, notReadOnly, ReportProgress, context)
                     : CopyFoundFile(&context->copyThread, source, size, target, notReadOnly, ReportProgress, context, 1);
    if (!copied) *copyFailed = 1;
    return 1;
}

// The target's attributes; nothing is below a folder that is missing or is a file.
static DWORD TargetAttributes(CopyLevel* level, const char* target)
{
    if (!level->chainKnown) {
        level->chainWhole = TestFolderChain(level->targetFolder, &level->chainAccess);
        level->chainKnown = 1;
    }
    return level->chainWhole ? GetFileAttributesA(target) : kNoAttributes;
}

static int TargetAccess(const CopyLevel* level, const char* target, DWORD attributes)
{
    return level->chainWhole ? TestEntryAccess(target, attributes) : level->chainAccess;
}

static const char* LongTargetFolder(CopyLevel* level)
{
    if (!level->longKnown) {
        CopyText(level->longTargetFolder, level->targetFolder);
        unsigned capacity = MAX_PATH;
        if (level->longTargetFolder[0] &&
            !LongFolder(level->longTargetFolder, &capacity, level->flags & INSTALL_SHARED))
            CopyText(level->longTargetFolder, level->targetFolder);
        level->longKnown = 1;
    }
    return level->longTargetFolder;
}

// The source and target paths of a search entry, and the target's name; 0 when one does not fit.
int EntryPaths(const CopyLevel* level, const WIN32_FIND_DATAA* entry, char* source, char* target, char* name)
{
    // A folder entry always keeps its own name.
    int named = (entry->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    ? JoinPath(name, "", entry->cFileName)
                    : TargetName(level->targetNamePattern, entry->cFileName, name);
    return named && JoinPath(source, level->sourceFolder, entry->cFileName) &&
           JoinPath(target, level->targetFolder, name);
}

void PlanEntry(const WIN32_FIND_DATAA* entry, CopyLevel* level, EntryPlan* plan)
{
    plan->isFolder = (entry->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    plan->fits = EntryPaths(level, entry, plan->source, plan->target, plan->name);
    if (!plan->fits) return;
    // The target is looked at once: nothing below changes it before its copy.
    plan->attributes = TargetAttributes(level, plan->target);
    plan->existed = plan->isFolder ? IsFolderAttributes(plan->attributes) : IsFileAttributes(plan->attributes);
    plan->shared = (level->flags & INSTALL_SHARED) && !plan->isFolder;
    plan->skip = Decide(plan->source, plan->target, plan->isFolder, level->flags, plan->existed, plan->shared) == SKIP;
    plan->access = plan->skip ? ACCESS_FREE : TargetAccess(level, plan->target, plan->attributes);
}

int IsNewFileEntry(const CopyContext* context, const EntryPlan* plan)
{
    return context->session->real && plan->fits && !plan->isFolder && !plan->skip && !plan->existed &&
           plan->attributes == kNoAttributes && plan->access == ACCESS_FREE;
}

void RecordNewFile(CopyContext* context, CopyLevel* level, const EntryPlan* plan)
{
    char longTarget[MAX_PATH];
    if (!JoinPath(longTarget, LongTargetFolder(level), plan->name)) CopyText(longTarget, plan->target);
    LogInstalledItem(context->session, longTarget, plan->shared, 0);
}

int ReportNewFile(CopyContext* context, const EntryPlan* plan, const WrittenCopy* written, int result)
{
    context->skipped = 0;
    context->inTheWay = 0;
    context->targetAccess = plan->access;
    int copied = ReportWrittenCopy(written, plan->source, plan->target, ReportProgress, context);
    if (context->cancel) return INSTALL_CANCELLED;
    if (!copied) result = CombineStatus(result, INSTALL_CANNOT_WRITE);
    if (context->pendingBytes) result = CombineStatus(result, INSTALL_RESTART);
    if (context->deletedBytes) result = CombineStatus(result, INSTALL_REPLACED);
    return result;
}

int CarryOutEntry(CopyContext* context, const WIN32_FIND_DATAA* entry, CopyLevel* level, const EntryPlan* plan,
                  int result)
{
    InstallSession* session = context->session;
    int isFolder = plan->isFolder;
    const char* source = plan->source;
    const char* target = plan->target;
    if (!plan->fits) {
        context->skipped = 0;
        context->targetAccess = ACCESS_DENIED;
        ReportUncopied(context, "", "");
        return CombineStatus(result, INSTALL_CANNOT_WRITE);
    }
    DWORD attributes = plan->attributes;
    int existed = plan->existed;
    int shared = plan->shared;
    if (plan->skip) {
        context->targetAccess = ACCESS_FREE;
        context->skipped = 1;
        ReportUncopiedEntry(context, source, entry->nFileSizeLow, target);
        // The file left in place gets a reference from this installation too.
        if (shared) LogInstalledItem(session, target, INSTALL_SHARED, 1);
        return result;
    }

    context->skipped = 0;
    context->targetAccess = plan->access;
    int done = 0;
    int copyFailed = 0;
    // A folder where the file goes is the player's whatever it holds: in the way, not merely
    // unwritable (what is in use inside it does not matter).
    if (!isFolder && IsFolderAttributes(attributes)) {
        context->inTheWay = 1;
    } else if (context->targetAccess != ACCESS_DENIED) {
        // A new item is recorded before it is made, by the long form it will have.
        char longTarget[MAX_PATH] = "";
        if (session->real && !existed && !JoinPath(longTarget, LongTargetFolder(level), plan->name))
            CopyText(longTarget, target);
        done = isFolder ? CopyFolderEntry(context, target, longTarget)
                        : CopyFileEntry(context, source, entry->nFileSizeLow, target, attributes, longTarget,
                                        shared, existed, &copyFailed);
    }
    if (!isFolder && done && context->cancel) return INSTALL_CANCELLED;
    if (!done) {
        result = CombineStatus(result, context->inTheWay ? INSTALL_IN_THE_WAY : INSTALL_CANNOT_WRITE);
        context->targetAccess = ACCESS_DENIED;
        ReportUncopiedEntry(context, source, entry->nFileSizeLow, target);
        context->inTheWay = 0;
    } else if (copyFailed) {
        // The copy's own last report has already counted the file's space.
        result = CombineStatus(result, INSTALL_CANNOT_WRITE);
    }
    if (context->pendingBytes) result = CombineStatus(result, INSTALL_RESTART);
    if (context->deletedBytes) result = CombineStatus(result, INSTALL_REPLACED);
    return result;
}

int InstallEntry(CopyContext* context, const WIN32_FIND_DATAA* entry, CopyLevel* level, int result)
{
    EntryPlan plan;
    PlanEntry(entry, level, &plan);
    return CarryOutEntry(context, entry, level, &plan, result);
}

// Installs the entries of a search one by one, from the one it found first; 9 when the
// callback stopped it.
int InstallEntries(CopyContext* context, HANDLE find, WIN32_FIND_DATAA* entry, CopyLevel* level, int result)
{
    do {
        if (!IsRealEntryName(entry->cFileName)) continue;
        result = InstallEntry(context, entry, level, result);
        if (result == INSTALL_CANCELLED) return INSTALL_CANCELLED;
    } while (FindNextFileA(find, entry));
    return result;
}

// After a search that found nothing: a pattern that matches no name is an empty match, but a
// folder that cannot be searched any more (its medium taken out, the folder renamed) makes the
// operation's source missing, or the files below it would be missing without a word.
static void NoteFailedSearch(CopyContext* context)
{
    DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_NO_MORE_FILES) context->sourceGone = 1;
}

// Repeats the copy in every subfolder of the source folder.
static int CopySubfolders(CopyContext* context, const char* sourceFolder, const char* targetFolder,
                          const char* sourceName, const char* targetName, int flags, int result)
{
    char search[MAX_PATH];
    if (!JoinPath(search, sourceFolder, "*.*")) return CombineStatus(result, INSTALL_CANNOT_WRITE);
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA(search, &entry);
    if (find == INVALID_HANDLE_VALUE) {
        NoteFailedSearch(context);
        return result;
    }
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
    if (TextLength(sourcePattern) >= MAX_PATH || TextLength(targetPattern) >= MAX_PATH) return INSTALL_CANNOT_WRITE;
    char sourceFolder[MAX_PATH], sourceName[MAX_PATH];
    char targetFolder[MAX_PATH], targetName[MAX_PATH];
    SplitPattern(sourcePattern, sourceFolder, sourceName);
    SplitPattern(targetPattern, targetFolder, targetName);

    int result = INSTALL_OK;
    if (targetFolder[0] && !FileExists(targetFolder))
        result = CreateFolderPath(context, targetFolder, flags & ~INSTALL_SHARED, 0);

    // Folders of this level are made (and recorded) here, before anything inside them below.
    CopyLevel level = { sourceFolder, targetFolder, targetName, flags, 0, "", 0, 0, 0 };
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA(sourcePattern, &entry);
    if (find != INVALID_HANDLE_VALUE) {
        result = InstallInBatches(context, find, &entry, &level, result);
        FindClose(find);
        if (result == INSTALL_CANCELLED) return INSTALL_CANCELLED;
    } else {
        NoteFailedSearch(context);
    }

    if (flags & INSTALL_SUBFOLDERS)
        result = CopySubfolders(context, sourceFolder, targetFolder, sourceName, targetName, flags, result);
    return result;
}

int InstallItem(CopyContext* context, const char* source, const char* target, int flags)
{
    InstallSession* session = context->session;
    if (source && source[0]) {
        if (TextLength(source) >= MAX_PATH || TextLength(target) >= MAX_PATH) return INSTALL_CANNOT_WRITE;
        char sourcePattern[MAX_PATH];
        char targetPattern[MAX_PATH];
        CopyText(sourcePattern, source);
        CopyText(targetPattern, target);
        if (!FileExists(sourcePattern) && !FindCharacter(sourcePattern, '*')) return INSTALL_NO_SOURCE;
        if (IsFolder(sourcePattern) && !AppendText(sourcePattern, "\\*.*")) return INSTALL_CANNOT_WRITE;
        if (FindCharacter(sourcePattern, '*') && !FindCharacter(targetPattern, '*') &&
            !AppendText(targetPattern, "\\*.*"))
            return INSTALL_CANNOT_WRITE;
        return CopyMatchingFiles(context, sourcePattern, targetPattern, flags);
    }

    // No source: the caller makes the item itself, after this call (or before it); it is
    // recorded whether it existed or not, in the form it has once it exists, and reported
    // once recorded.
    context->skipped = 0;
    context->targetAccess = TestPathAccess(target, 0);
    char recorded[MAX_PATH];
    const char* name = target;
    if (session && session->real && TextLength(target) < MAX_PATH && !FileExists(target)) {
        LongFormOfNewItem(target, recorded, flags & INSTALL_SHARED);
        name = recorded;
    }
    LogInstalledItem(session, name, flags & INSTALL_SHARED, 0);
    ReportUncopied(context, "", target);
    return INSTALL_OK;
}

// A relative path taken in the folder; trailing backslashes cut. A null path gives an empty
// text, and so does an empty one when keepEmpty is set. 0 when the result does not fit.
static int ResolvePath(const char* path, const char* folder, int keepEmpty, char* out)
{
    if (!path || (keepEmpty && !path[0])) {
        out[0] = 0;
    } else if (FindRootEnd(path)) {
        if (TextLength(path) >= MAX_PATH) return 0;
        CopyText(out, path);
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
    PathFacts facts;
    StartPathFacts(&facts);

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
    // A failure the operation has met already keeps its own status.
    if (context.sourceGone && result != INSTALL_CANCELLED && result != INSTALL_IN_THE_WAY &&
        result != INSTALL_CANNOT_WRITE)
        result = INSTALL_NO_SOURCE;
    // The operation's copy thread and remembered facts end with it, before the report from
    // which the callback may abandon the installation.
    EndCopyContext(&context);
    EndPathFacts(&facts);
    ReportStepComplete(&context);
    return result;
}

// Start-menu entries: program group folder, shell links, Internet shortcuts, open commands
// and menu order prefixes.
#include "shortcuts.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "install_files.h"
#include "path_access.h"
#include "paths.h"
#include "registry.h"
#include "runtime/memory.h"
#include "runtime/text.h"
#include "user_rights.h"

// Joins folder, one backslash, name and suffix into a MAX_PATH buffer; 0 (and an empty
// buffer) when the result would not fit.
static int JoinPath(char* out, const char* folder, const char* name, const char* suffix)
{
    size_t f = TextLength(folder), n = TextLength(name), s = TextLength(suffix);
    out[0] = '\0';
    if (f + 1 + n + s >= MAX_PATH) return 0;
    CopyBytes(out, folder, f);
    out[f] = '\\';
    CopyBytes(out + f + 1, name, n);
    CopyBytes(out + f + 1 + n, suffix, s + 1);
    return 1;
}

// A path without a root is taken in the session's destination folder.
static int ResolveInDestination(InstallSession* session, const char* path, char* out)
{
    if (FindRootEnd(path)) {
        if (TextLength(path) >= MAX_PATH) return 0;
        CopyText(out, path);
        return 1;
    }
    return JoinPath(out, session->destFolder, path, "");
}

// A special folder's path. Asked through the item-list calls, which every shell has (the
// direct path calls came later); the item list belongs to the shell allocator.
static int GetSpecialFolder(int folder, char* out)
{
    LPITEMIDLIST list = NULL;
    int ok = 0;
    out[0] = '\0';
    if (SUCCEEDED(SHGetSpecialFolderLocation(NULL, folder, &list)) && list) {
        ok = SHGetPathFromIDListA(list, out) && out[0];
        IMalloc* shellMalloc = NULL;
        if (SUCCEEDED(SHGetMalloc(&shellMalloc)) && shellMalloc) {
            shellMalloc->Free(list);
            shellMalloc->Release();
        }
    }
    return ok;
}

// The Programs folder of the Start menu that the group goes to. The game's files and its entry
// in the list of installed programs are the machine's, so an administrator's installation
// puts the group where every user of the machine sees it; anyone else's, and any on Windows 95
// and 98, where the user's own.
static int GetProgramsFolder(char* out)
{
    if (IsAdministrator() && GetSpecialFolder(CSIDL_COMMON_PROGRAMS, out)) return 1;
    return GetSpecialFolder(CSIDL_PROGRAMS, out);
}

// The Programs folder as the shell named it first in this process: asking costs some
// milliseconds of the shell's own work, and an installation asks for every entry of its group,
// in its counting run and again when it installs. A failed answer is asked again.
static int RememberedProgramsFolder(char* out)
{
    static char remembered[MAX_PATH];
    if (!remembered[0] && !GetProgramsFolder(remembered)) {
        remembered[0] = '\0';
        out[0] = '\0';
        return 0;
    }
    CopyText(out, remembered);
    return 1;
}

char* GetProgramGroupFolder(InstallSession* session, const char* groupName, int flags)
{
    static char groupFolder[MAX_PATH];
    // An empty group would name the Programs folder itself, with a trailing backslash.
    if (!session || !groupName || !*groupName) return NULL;
    char programs[MAX_PATH];
    char path[MAX_PATH];
    if (!RememberedProgramsFolder(programs) || !JoinPath(path, programs, groupName, "")) return NULL;
    CopyText(groupFolder, path);

    CopyContext context;
    InitCopyContext(&context, session);
    CreateFolderPath(&context, groupFolder, flags, 0);
    ReportStepComplete(&context);
    return groupFolder;
}

// The target's folder: up to its last backslash, which stays when it is the path's first
// backslash (C:\game.exe works in C:\).
static void TargetFolder(const char* target, char* out)
{
    CopyText(out, target);
    char* last = FindLastSeparator(out);
    if (!last) {
        out[0] = '\0';
        return;
    }
    char* first = out;
    while (*first && *first != '\\') first = NextChar(first);
    if (first == last) last[1] = '\0';
    else *last = '\0';
}

// The shell's link object set up for the target; null when it cannot be made. Making it reads
// the target's folder, never the link's.
static IShellLinkA* MadeLink(const char* target, const char* arguments, const char* workingFolder,
                             const char* iconPath, int iconIndex)
{
    IShellLinkA* link = NULL;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void**)&link)) || !link)
        return NULL;

    link->SetPath(target);
    link->SetDescription("");
    if (iconPath) link->SetIconLocation(iconPath, iconIndex);
    if (workingFolder) {
        link->SetWorkingDirectory(workingFolder);
    } else {
        char folder[MAX_PATH];
        TargetFolder(target, folder);
        link->SetWorkingDirectory(folder);
    }
    if (arguments) link->SetArguments(arguments);
    return link;
}

// Saves the link object as the file, and lets it go.
static int SaveLink(IShellLinkA* link, const char* linkPath)
{
    int saved = 0;
    IPersistFile* file = NULL;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, (void**)&file)) && file) {
        WCHAR widePath[MAX_PATH];
        if (MultiByteToWideChar(CP_ACP, 0, linkPath, -1, widePath, MAX_PATH) > 0)
            saved = SUCCEEDED(file->Save(widePath, TRUE));
        file->Release();
    }
    link->Release();
    return saved;
}

int CreateShellLink(const char* target, const char* linkPath, const char* arguments, const char* workingFolder,
                    const char* iconPath, int iconIndex)
{
    if (!target || !linkPath || TextLength(target) >= MAX_PATH) return 0;
    if (FAILED(CoInitialize(NULL))) return 0;
    IShellLinkA* link = MadeLink(target, arguments, workingFolder, iconPath, iconIndex);
    return link ? SaveLink(link, linkPath) : 0;
}

// --- Saves at the end of the installation ------------------------------------------------

// A save kept for the end, with its thread: the texts copied, since the caller's buffers are
// reused meanwhile.
struct LinkSave {
    LinkSaves* saves;
    HANDLE thread;
    char* target;
    char* linkPath;
    char* arguments;   // these three may be null
    char* workingFolder;
    char* iconPath;
    int iconIndex;
};

static char* CopyOfText(const char* text, int* failed)
{
    if (!text) return NULL;
    size_t n = TextLength(text) + 1;
    char* copy = (char*)AllocateBlock(n);
    if (copy) CopyBytes(copy, text, n);
    else *failed = 1;
    return copy;
}

static void FreeLinkSave(LinkSave* save)
{
    FreeIfNotNull(save->target);
    FreeIfNotNull(save->linkPath);
    FreeIfNotNull(save->arguments);
    FreeIfNotNull(save->workingFolder);
    FreeIfNotNull(save->iconPath);
    FreeBlock(save);
}

// Waits for the handle while handling the calling thread's messages: its apartment's window may
// be asked something meanwhile, and a program that sends to every window must not hang on it.
// A quit request is kept for the loop that owns it; after one, only what other threads send is
// handled.
static void WaitHandlingMessages(HANDLE handle)
{
    DWORD wakeFor = QS_ALLINPUT;
    for (;;) {
        DWORD woken = MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, wakeFor);
        if (woken != WAIT_OBJECT_0 + 1) return;   // signalled, or the wait failed
        MSG message;
        if (wakeFor != QS_ALLINPUT) {
            PeekMessageA(&message, NULL, 0, 0, PM_NOREMOVE);   // handles the sent messages
            continue;
        }
        while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                PostQuitMessage((int)message.wParam);
                wakeFor = QS_SENDMESSAGE;
                break;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}

// The thread makes its link object at once, while the installation records what follows, and
// saves it once the end has come (or lets it go, for an abandoned installation). Its apartment
// is one of its own beside the caller's, which came first and stays: the shell's link object
// lives in any apartment, so nothing is handed between the two.
static DWORD WINAPI LinkSaveThread(void* parameter)
{
    LinkSave* save = (LinkSave*)parameter;
    LinkSaves* saves = save->saves;
    if (FAILED(CoInitialize(NULL))) return 0;
    IShellLinkA* link = MadeLink(save->target, save->arguments, save->workingFolder, save->iconPath, save->iconIndex);
    WaitHandlingMessages(saves->end);
    if (link && saves->saving) SaveLink(link, save->linkPath);
    else if (link) link->Release();
    CoUninitialize();
    return 0;
}

// Keeps the save for the end on a thread of its own; 0 when it cannot (the caller then saves
// in place).
static int KeepLinkSave(LinkSaves* saves, const char* target, const char* linkPath, const char* arguments,
                        const char* workingFolder, const char* iconPath, int iconIndex)
{
    if (!saves->end || saves->count == LINK_SAVES_MAX || !target || !linkPath || TextLength(target) >= MAX_PATH)
        return 0;
    // The caller's apartment comes first and outlives the save threads, as a save in place
    // leaves it.
    if (saves->comReady == 0) saves->comReady = SUCCEEDED(CoInitialize(NULL)) ? 1 : -1;
    if (saves->comReady < 0) return 0;
    LinkSave* save = (LinkSave*)AllocateZeroedBlock(1, sizeof(LinkSave));
    if (!save) return 0;
    int failed = 0;
    save->saves = saves;
    save->target = CopyOfText(target, &failed);
    save->linkPath = CopyOfText(linkPath, &failed);
    save->arguments = CopyOfText(arguments, &failed);
    save->workingFolder = CopyOfText(workingFolder, &failed);
    save->iconPath = CopyOfText(iconPath, &failed);
    save->iconIndex = iconIndex;
    DWORD id = 0;
    save->thread = failed ? NULL : CreateThread(NULL, 0, LinkSaveThread, save, 0, &id);
    if (!save->thread) {
        FreeLinkSave(save);
        return 0;
    }
    saves->kept[saves->count++] = save;
    return 1;
}

void BeginLinkSaves(InstallSession* session, LinkSaves* saves)
{
    saves->session = session;
    saves->count = 0;
    saves->comReady = 0;
    saves->saving = 0;
    saves->end = CreateEventA(NULL, TRUE, FALSE, NULL);
    if (session) session->linkSaves = saves;
}

// Lets every kept save run (or, with save 0, none) and waits for their threads.
static void EndKeptSaves(LinkSaves* saves, int save)
{
    // Read by the threads once the event is set.
    saves->saving = save;
    if (saves->end) SetEvent(saves->end);
    for (unsigned i = 0; i < saves->count; ++i) {
        WaitHandlingMessages(saves->kept[i]->thread);
        CloseHandle(saves->kept[i]->thread);
        FreeLinkSave(saves->kept[i]);
    }
    saves->count = 0;
}

void SaveKeptLinks(InstallSession* session)
{
    LinkSaves* saves = session ? session->linkSaves : NULL;
    if (!saves || saves->count == 0) return;
    EndKeptSaves(saves, 1);
    // A link kept after these waits for EndLinkSaves again.
    if (saves->end) ResetEvent(saves->end);
    // The saves were the step's last work: its report comes now, as after a save in place.
    CopyContext context;
    InitCopyContext(&context, session);
    ReportStepComplete(&context);
}

void EndLinkSaves(LinkSaves* saves, int save)
{
    if (saves->session && saves->session->linkSaves == saves) saves->session->linkSaves = NULL;
    EndKeptSaves(saves, save);
    if (saves->end) CloseHandle(saves->end);
    saves->end = NULL;
}

// Whether the folder a new file would go into exists (a link cannot be saved elsewhere).
static int InExistingFolder(const char* path)
{
    char folder[MAX_PATH];
    if (TextLength(path) >= MAX_PATH) return 0;
    CopyText(folder, path);
    char* last = FindLastSeparator(folder);
    if (!last) return 0;
    last[1] = '\0';
    DWORD attributes = GetFileAttributesA(folder);
    return attributes != 0xFFFFFFFF && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int CreateShortcut(InstallSession* session, const char* target, const char* linkPath, const char* arguments,
                   const char* workingFolder, const char* iconPath, int iconIndex, int flags)
{
    if (!session) return INSTALL_NO_SESSION;
    if (!target) return INSTALL_OK;
    if (!linkPath) return INSTALL_NOT_FOUND;

    CopyContext context;
    InitCopyContext(&context, session);
    char fullTarget[MAX_PATH], fullFolder[MAX_PATH], fullIcon[MAX_PATH];
    int status;
    if (!ResolveInDestination(session, target, fullTarget) ||
        (workingFolder && !ResolveInDestination(session, workingFolder, fullFolder)) ||
        (iconPath && !ResolveInDestination(session, iconPath, fullIcon)) ||
        TestPathAccess(linkPath, 0) == ACCESS_DENIED || (session->real && !InExistingFolder(linkPath))) {
        status = INSTALL_CANNOT_WRITE;
    } else {
        // Recorded before it is saved, so that a setup ended meanwhile leaves no link its log
        // does not name. A save that fails after that leaves a record of nothing, which a
        // removal passes over.
        status = InstallItem(&context, "", linkPath, flags);
        const char* folder = workingFolder ? fullFolder : NULL;
        const char* icon = iconPath ? fullIcon : NULL;
        if (session->real &&
            !(session->linkSaves &&
              KeepLinkSave(session->linkSaves, fullTarget, linkPath, arguments, folder, icon, iconIndex)) &&
            !CreateShellLink(fullTarget, linkPath, arguments, folder, icon, iconIndex))
            status = INSTALL_CANNOT_WRITE;
    }
    ReportStepComplete(&context);
    return status;
}

void AddGroupShortcut(InstallSession* session, const char* groupName, const char* entryName, const char* target,
                      const char* arguments, const char* iconPath, int iconIndex)
{
    if (!groupName || !*groupName || !entryName || !*entryName || !target || !*target) return;
    char* folder = GetProgramGroupFolder(session, groupName, 0);
    char linkPath[MAX_PATH];
    if (!folder || !JoinPath(linkPath, folder, entryName, ".lnk")) return;
    CreateShortcut(session, target, linkPath, arguments, NULL, iconPath, iconIndex, 0);
}

void AddGroupUrl(InstallSession* session, const char* groupName, const char* entryName, const char* webAddress)
{
    if (!session || !entryName || !*entryName || !webAddress || !*webAddress) return;
    char* folder = GetProgramGroupFolder(session, groupName, 0);
    char urlPath[MAX_PATH];
    if (!folder || !JoinPath(urlPath, folder, entryName, ".url")) return;
    // Recorded before it is written, as a link is.
    CopyContext context;
    InitCopyContext(&context, session);
    InstallItem(&context, "", urlPath, 0);
    if (session->real) WritePrivateProfileStringA("InternetShortcut", "URL", webAddress, urlPath);
    ReportStepComplete(&context);
}

// --- Open commands ----------------------------------------------------------------------

// A registry text value as a NUL-terminated copy (cut to the buffer); 0 when missing or empty.
static int TakeText(void* block, unsigned size, char* out, unsigned capacity)
{
    if (!block) return 0;
    unsigned n = size < capacity ? size : capacity - 1;
    CopyBytes(out, block, n);
    out[n] = '\0';
    FreeIfNotNull(block);
    return out[0] != '\0';
}

static int ReadDefaultText(HKEY key, const char* subKey, char* out, unsigned capacity)
{
    unsigned type = 0, size = 0;
    void* block = subKey ? RegReadKeyValue(key, subKey, NULL, &type, &size) : RegReadValue(key, NULL, &type, &size);
    return TakeText(block, size, out, capacity);
}

static int EqualIgnoringAsciiCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        char x = (*a >= 'A' && *a <= 'Z') ? (char)(*a + 32) : *a;
        char y = (*b >= 'A' && *b <= 'Z') ? (char)(*b + 32) : *b;
        if (x != y) return 0;
        if (!x) return 1;
    }
}

// The verb that opens: "open", else the shell key's default verb, else the first listed verb
// other than "printto" that can be opened.
static HKEY OpenVerbKey(HKEY shell)
{
    HKEY verb = RegOpenKeyFull(shell, "open");
    if (verb) return verb;
    char name[MAX_PATH];
    if (ReadDefaultText(shell, NULL, name, sizeof name)) {
        verb = RegOpenKeyFull(shell, name);
        if (verb) return verb;
    }
    for (unsigned i = 0;; ++i) {
        char* sub = RegEnumSubKey(shell, i);
        if (!sub) return NULL;
        if (!EqualIgnoringAsciiCase(sub, "printto")) verb = RegOpenKeyFull(shell, sub);
        FreeIfNotNull(sub);
        if (verb) return verb;
    }
}

// Copies the program part of a command: the quoted path without its quotes, or the text
// before the first space. Quotes and spaces are never trail bytes, so the cut is safe; the
// copy never splits a double-byte character at the buffer's end.
static void TakeProgram(const char* command, char* buffer)
{
    char stop = ' ';
    if (*command == '"') {
        stop = '"';
        ++command;
    }
    char* out = buffer;
    const char* p = command;
    while (*p && *p != stop) {
        const char* next = NextChar(p);
        if ((size_t)(out - buffer) + (size_t)(next - p) > MAX_PATH - 1) break;
        while (p < next) *out++ = *p++;
    }
    *out = '\0';
}

int FindOpenCommand(const char* extension, char* buffer)
{
    if (!extension || !buffer) return 0;
    buffer[0] = '\0';
    char className[MAX_PATH];
    char shellName[MAX_PATH + 8];
    if (!ReadDefaultText(HKEY_CLASSES_ROOT, extension, className, sizeof className)) return 0;
    CopyText(shellName, className);
    AppendToText(shellName, "\\shell");
    HKEY shell = RegOpenKeyFull(HKEY_CLASSES_ROOT, shellName);
    if (!shell) return 0;
    HKEY verb = OpenVerbKey(shell);
    RegCloseKey(shell);
    if (!verb) return 0;

    unsigned type = 0, size = 0;
    void* block = RegReadKeyValue(verb, "command", NULL, &type, &size);
    RegCloseKey(verb);
    if (!block) return 0;
    char* command = (char*)AllocateBlock(size + 1);
    if (command) {
        CopyBytes(command, block, size);
        command[size] = '\0';
        TakeProgram(command, buffer);
        FreeBlock(command);
    }
    FreeIfNotNull(block);
    return buffer[0] != '\0';
}

// --- Menu order ---------------------------------------------------------------------------

static char* CopyText(const char* text)
{
    size_t n = TextLength(text) + 1;
    char* copy = (char*)AllocateBlock(n);
    if (copy) CopyBytes(copy, text, n);
    return copy;
}

static int HasLeadBytes()
{
    CPINFO info;
    return GetCPInfo(CP_ACP, &info) && (info.LeadByte[0] || info.LeadByte[1]);
}

static int IsWindows98()
{
    OSVERSIONINFOA version;
    version.dwOSVersionInfoSize = sizeof version;
    return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS &&
           version.dwMinorVersion >= 10;
}

static int CompareIgnoringCase(const char* a, int lengthA, const char* b, int lengthB)
{
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a, lengthA, b, lengthB) - CSTR_EQUAL;
}

int CompareMenuNames(const char* a, const char* b)
{
    if (!a || !b) return 0;
    int lengthA = (int)TextLength(a), lengthB = (int)TextLength(b);
    if (!IsWindows98()) return CompareIgnoringCase(a, lengthA, b, lengthB);
    // Windows 98 lists a name after every longer name that starts with it.
    int shorter = lengthA < lengthB ? lengthA : lengthB;
    int result = CompareIgnoringCase(a, shorter, b, shorter);
    return result ? result : lengthB - lengthA;
}

// The name with w prefix characters in front: the binary digits of the group, most
// significant first, 0xA0 (no-break space) for 1 and a space for 0.
static char* PrefixedName(const char* name, unsigned group, int w)
{
    size_t n = TextLength(name) + 1;
    char* text = (char*)AllocateBlock(w + n);
    if (!text) return NULL;
    for (int i = 0; i < w; ++i) text[i] = (group >> (w - 1 - i)) & 1 ? (char)0xA0 : ' ';
    CopyBytes(text + w, name, n);
    return text;
}

void OrderMenuNames(char** names)
{
    int count = 0;
    for (; names[count]; ++count) {
        char* copy = CopyText(names[count]);
        names[count] = copy;
        if (!copy) break;
    }
    if (count == 0 || HasLeadBytes()) return;

    int m = 0;
    while (m < count && names[m] && names[m][0]) ++m;
    if (m < 2) return;

    // A new group starts wherever the menu would sort a name before the one above it.
    unsigned group = 0;
    for (int i = 1; i < m; ++i)
        if (CompareMenuNames(names[i - 1], names[i]) > 0) ++group;
    int w = 0;
    for (unsigned g = group; g; g >>= 1) ++w;
    if (w == 0) return;

    // From the last name up, so that each comparison still sees the two names unprefixed.
    for (int i = m - 1; i >= 0; --i) {
        unsigned g = group;
        if (i > 0 && CompareMenuNames(names[i - 1], names[i]) > 0) --group;
        char* prefixed = PrefixedName(names[i], g, w);
        if (!prefixed) continue;
        FreeBlock(names[i]);
        names[i] = prefixed;
    }
}

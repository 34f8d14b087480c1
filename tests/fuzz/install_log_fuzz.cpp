// Fuzz target: the install log reader, with the uninstall engine's collection and replay behind
// it, on the model machine of fake_system.h.
//
// Input: one byte of settings, then up to three log files separated by "\n--next log--\n":
// the game's log (the remover is started on its short path, c:\GAMEFO~1\uninstall\game.log),
// c:\other\other.log and c:\game folder\more.log, which the first can name in "dependency:"
// records. Settings: bit 0 the 932 code page, bit 1 Windows 95/98 instead of NT, bit 2 stores a
// log that begins with the type-2 signature scrambled (so its body can be fuzzed as plain
// text), bit 3 runs without a callback (setup's rollback), bits 4-7 which records the callback
// vetoes.
//
// Checked beyond memory safety, for every record the reader takes in:
// - normalising it again changes nothing (the session's duplicate test depends on that);
// - its lower-casing changed only letters into their small forms (see LoweredSoundly);
// - its kind, hash and quoted arguments are in range.
// And, through the model: no wildcard is ever looked up, nothing is removed that the callback
// was not told of first, in the undo pass, without a veto or a refusal, and no drive root,
// system folder or file, profile file or registry key outside the list of installed programs
// is ever removed.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <windows.h>

#include "fake_system.h"
#include "install_log.h"
#include "log_damage.h"
#include "paths.h"
#include "uninstall_engine.h"

namespace {

const char kSeparator[] = "\n--next log--\n";
const char* const kLogPaths[] = {
    "c:\\Game Folder\\uninstall\\game.log",
    "c:\\Other\\other.log",
    "c:\\Game Folder\\more.log",
};
const char kStartPath[] = "c:\\GAMEFO~1\\uninstall\\game.log";

void Finding(const char* what, const std::string& detail)
{
    fprintf(stderr, "install log fuzz: %s: %s\n", what, detail.c_str());
    abort();
}

std::vector<std::string> SplitLogs(const uint8_t* data, size_t size)
{
    std::string all(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> logs;
    size_t start = 0;
    while (logs.size() + 1 < sizeof kLogPaths / sizeof kLogPaths[0]) {
        size_t at = all.find(kSeparator, start);
        if (at == std::string::npos) break;
        logs.push_back(all.substr(start, at - start));
        start = at + strlen(kSeparator);
    }
    logs.push_back(all.substr(start));
    return logs;
}

void CheckRecord(const char* text)
{
    char* again = strdup(text);
    if (!again) return;
    NormaliseRecord(&again);
    if (strcmp(again, text) != 0) Finding("normalising twice changed the record", std::string(text) + " -> " + again);
    free(again);
    int kind = RecordKind(text);
    if (kind < RECORD_NONE || kind > RECORD_DEPENDENCY) Finding("record kind out of range", text);
    if (RecordHash(text) >= RECORD_HASH_SIZE) Finding("record hash out of range", text);
    if (!SameRecord(text, text)) Finding("a record is not the same as itself", text);
    for (int field = 1; field <= 6; ++field) {
        char* start = nullptr;
        char* end = nullptr;
        if (QuotedArgument(text, field, &start, &end) && (start < text || end < start || end > text + strlen(text)))
            Finding("a quoted argument outside its record", text);
    }
}

// The reader's side: every line of the body as the line parser takes it.
void CheckBody(const std::string& plainBody)
{
    LogRecord* records = nullptr;
    ParseLogBody(plainBody.c_str(), &records);
    for (LogRecord* r = records; r; r = r->next) CheckRecord(r->text);
    FreeRecordList(records);

    for (const char* line = plainBody.c_str(); line; line = NextLine(line)) {
        std::string original(line, LineEnd(line) - line);
        std::string lowered = original;
        LowerCaseText(&lowered[0]);
        lowered.resize(strlen(lowered.c_str()));
        if (!LoweredSoundly(original.substr(0, strlen(original.c_str())), lowered))
            Finding("lower-casing changed what is no letter", original);
    }
}

struct Calls {
    unsigned vetoes;
    unsigned count;
};

void Callback(UndoInfo* info, int undo, void* context)
{
    Calls* calls = static_cast<Calls*>(context);
    if (!info) Finding("callback", "no information");
    if (info->skip) Finding("callback", "skip set on entry");
    if (info->status != UNDO_OK && info->status != UNDO_IN_USE && info->status != UNDO_CANNOT_REMOVE &&
        info->status != UNDO_MISSING && info->status != UNDO_REFUSED)
        Finding("callback", "status out of range");
    if (info->path && strlen(info->path) >= MAX_PATH) Finding("callback", "a path longer than MAX_PATH");
    if (!info->path && (info->status || info->count)) Finding("callback", "a registry record with a status");
    if (info->status == UNDO_REFUSED && (!info->path || info->count)) Finding("callback", "a refusal without its item");
    int veto = (calls->vetoes >> (calls->count++ % 4)) & 1;
    info->skip = veto;
    // A refused record is never undone, whatever the callback answers: the model takes it as
    // vetoed, so that any change after it is a finding.
    NoteReported(info->path, undo, veto || info->status == UNDO_REFUSED);
}

char g_folder[4096];

// At the end of the run the model's files and their folder go.
void RemoveWorkingFolder()
{
    RemovePlainFiles();
    if (chdir("/") == 0) rmdir(g_folder);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The model's files are written into a folder of this process's own, below GI_FUZZ_WORK
    // (the run script's) or else a new one in /dev/shm or /tmp, removed again at the end of the
    // run. Every path that libFuzzer is given must therefore be absolute.
    char* folder = g_folder;
    const char* work = getenv("GI_FUZZ_WORK");
    if (work && *work) {
        snprintf(folder, sizeof g_folder, "%s/%d", work, (int)getpid());
        mkdir(work, 0700);
        if (mkdir(folder, 0700) != 0 && errno != EEXIST) folder[0] = 0;
    } else {
        snprintf(folder, sizeof g_folder, "%s", access("/dev/shm", W_OK) == 0 ? "/dev/shm/logfuzz-XXXXXX" : "/tmp/logfuzz-XXXXXX");
        if (!mkdtemp(folder)) folder[0] = 0;
    }
    if (!folder[0] || chdir(folder) != 0) {
        perror("install log fuzz: no working folder");
        exit(1);
    }
    atexit(RemoveWorkingFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 16) return 0;
    uint8_t settings = data[0];
    std::vector<std::string> bodies = SplitLogs(data + 1, size - 1);

    std::vector<FakeLog> logs;
    std::vector<std::string> readerViews;   // the bodies as the reader sees them
    for (size_t i = 0; i < bodies.size(); ++i) {
        std::string bytes = bodies[i];
        char signature[LOG_SIGNATURE_LENGTH + 1] = {0};
        memcpy(signature, bytes.data(), bytes.size() < LOG_SIGNATURE_LENGTH ? bytes.size() : LOG_SIGNATURE_LENGTH);
        int type = LogTypeOfSignature(signature);
        if (type == LOG_TYPE_NONE) {
            logs.push_back({kLogPaths[i], bytes});
            continue;
        }
        std::string body = bytes.substr(LOG_SIGNATURE_LENGTH);
        bool storeScrambled = (settings & 4) && type == LOG_TYPE_SCRAMBLED;
        std::string stored = body, view = body;
        if (!body.empty()) {
            if (storeScrambled) ScrambleLogBytes(type, &stored[0], LOG_SIGNATURE_LENGTH, (unsigned)stored.size());
            else ScrambleLogBytes(type, &view[0], LOG_SIGNATURE_LENGTH, (unsigned)view.size());
        }
        logs.push_back({kLogPaths[i], bytes.substr(0, LOG_SIGNATURE_LENGTH) + stored});
        readerViews.push_back(view);
    }

    FakeMachine machine = { (settings & 1) != 0, (settings & 2) == 0 };
    ResetFakeMachine(machine, logs);
    for (const std::string& view : readerViews) CheckBody(view);

    bool withCallback = (settings & 8) == 0;
    WatchReports(withCallback);
    Calls calls = { (unsigned)(settings >> 4), 0 };
    char* list = nullptr;
    UninstallFromLog(kStartPath, &list, withCallback ? Callback : nullptr, &calls);
    if (list) {
        LogDamage damage = {};
        FindLogDamage(list, &damage);
        if (damage.damagedLines > 0 && !damage.damagedLogs) Finding("log damage", "damaged lines in no log");
        UninstallFromLog(list, nullptr, withCallback ? Callback : nullptr, &calls);
        free(list);
    }
    WatchReports(false);
    ClearFakeMachine();
    return 0;
}

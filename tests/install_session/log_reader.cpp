#include "log_reader.h"

#include <string.h>

#include "install_log.h"
#include "test_util.h"

namespace logread {

LogContents ReadLog(const std::string& path)
{
    LogContents log;
    std::string bytes = testutil::ReadFile(path);
    // A file too short for a signature returns with type 0 and no lines, the same as one with a
    // wrong signature.
    if (bytes.size() < LOG_SIGNATURE_LENGTH) return log;
    log.type = LogTypeOfSignature(bytes.substr(0, LOG_SIGNATURE_LENGTH).c_str());
    if (!log.type) return log;
    log.body = bytes.substr(LOG_SIGNATURE_LENGTH);
    // The key is counted from the start of the file, so the body begins at the signature's length
    // and not at 0.
    if (!log.body.empty()) ScrambleLogBytes(log.type, &log.body[0], LOG_SIGNATURE_LENGTH, (unsigned)log.body.size());
    std::string line;
    for (char c : log.body) {
        if (c == '\r' || c == '\n') {
            if (!line.empty()) log.lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    // The last record may have no line ending, so what is left over is stored here.
    if (!line.empty()) log.lines.push_back(line);
    return log;
}

std::string RecordPath(const std::string& line)
{
    // Taking the first and the last quote keeps escaped quotes inside the path.
    size_t open = line.find('"');
    size_t close = line.rfind('"');
    if (open == std::string::npos || close <= open) return std::string();
    std::string path;
    for (size_t i = open + 1; i < close; ++i) {
        // The backslash is dropped and the character after it kept, so a doubled backslash becomes
        // one.
        if (line[i] == '\\' && i + 1 < close) ++i;
        path += line[i];
    }
    return path;
}

std::vector<std::string> RecordPaths(const std::string& logPath)
{
    std::vector<std::string> paths;
    // A line without a quoted path adds an empty string, so positions still match the lines.
    for (const std::string& line : ReadLog(logPath).lines) paths.push_back(RecordPath(line));
    return paths;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return text;
}

int RecordIndex(const std::vector<std::string>& paths, const std::string& path)
{
    for (size_t i = 0; i < paths.size(); ++i)
        if (Lower(paths[i]) == Lower(path)) return (int)i;
    return -1;
}

int CountRecords(const std::string& logPath, const std::string& path)
{
    int n = 0;
    for (const std::string& p : RecordPaths(logPath))
        if (Lower(p) == Lower(path)) ++n;
    return n;
}

static const char kShared[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

DWORD SharedCount(const std::string& path, bool* found)
{
    return testutil::RegGetDword(HKEY_LOCAL_MACHINE, kShared, path, found);
}

void SetSharedCount(const std::string& path, DWORD count)
{
    testutil::RegSetDword(HKEY_LOCAL_MACHINE, kShared, path, count);
}

void ClearSharedCount(const std::string& path)
{
    testutil::RegDeleteValueIfAny(HKEY_LOCAL_MACHINE, kShared, path);
}

static bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && Lower(text.substr(text.size() - tail.size())) == Lower(tail);
}

int Recorder::StepCompletes() const
{
    int n = 0;
    for (const Report& r : reports) n += r.stepComplete ? 1 : 0;
    return n;
}

unsigned Recorder::StepBytes() const
{
    for (size_t i = reports.size(); i > 0; --i)
        if (reports[i - 1].stepComplete) return reports[i - 1].stepBytes;
    return 0;
}

int Recorder::FileDoneFor(const std::string& sourceName) const
{
    int n = 0;
    // The added backslash makes the whole file name match: "a.dll" does not count "data.dll".
    for (const Report& r : reports)
        if (r.fileDone && !r.source.empty() && EndsWith(r.source, "\\" + sourceName)) ++n;
    return n;
}

// Records the report and applies the cancel rule; 1 for a step-complete report. The jump
// comes after it, when nothing of it is left to destroy.
static int RecordOneReport(InstallProgress* progress, Recorder* recorder)
{
    Report r;
    r.stepBytes = progress->stepBytes;
    r.deletedBytes = progress->deletedBytes;
    r.pendingBytes = progress->pendingBytes;
    r.source = progress->source ? progress->source : "(null)";
    r.target = progress->target ? progress->target : "(null)";
    r.status = progress->status;
    r.fileDone = progress->fileDone;
    r.stepComplete = progress->stepComplete;
    recorder->reports.push_back(r);
    if (!recorder->cancelOnSource.empty() && !recorder->cancelled && !r.fileDone && !r.stepComplete &&
        EndsWith(r.source, recorder->cancelOnSource)) {
        *progress->cancelFlag = 1;
        recorder->cancelled = true;
    }
    return r.stepComplete;
}

void RecordReport(InstallProgress* progress, void* userData)
{
    Recorder* recorder = (Recorder*)userData;
    if (RecordOneReport(progress, recorder) && recorder->jumpOnStepComplete) {
        recorder->abortedSession = progress->session;
        __builtin_longjmp(recorder->abortFrame, 1);
    }
}

void Attach(InstallSession* session, Recorder* recorder)
{
    SetInstallOption(session, INSTALL_OPT_CALLBACK, (const void*)&RecordReport);
    SetInstallOption(session, INSTALL_OPT_USERDATA, recorder);
}

bool OpenExclusively(const std::string& path)
{
    // Share mode 0 makes the open fail while another handle to the file exists. A missing file
    // gives false too.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

unsigned Space(unsigned size, const std::string& folder)
{
    DWORD spc = 0, bps = 0, freeClusters = 0, total = 0;
    std::string root = folder.substr(0, 3);
    unsigned cluster = GetDiskFreeSpaceA(root.c_str(), &spc, &bps, &freeClusters, &total) ? spc * bps : 1;
    if (!cluster) cluster = 1;
    // With 4096-byte clusters 5000 bytes take 2 clusters, so the result is 8192 + 400 = 8592. An
    // empty file counts as one cluster.
    unsigned clusters = size ? (size + cluster - 1) / cluster : 1;
    return clusters * cluster + 400;
}

}  // namespace logread

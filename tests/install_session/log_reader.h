// Reading install logs and recording progress reports, for the session and file tests.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

#include "install_files.h"

namespace logread {

struct LogContents {
    int type = 0;                     // by signature; 0 when the file is not a log
    std::string body;                 // unscrambled, as it is in the file after the signature
    std::vector<std::string> lines;   // the non-empty lines of the body, in file order
};
LogContents ReadLog(const std::string& path);

// The unescaped quoted path of a "delete:" line, or empty.
std::string RecordPath(const std::string& line);
// The record paths of a log, in file order.
std::vector<std::string> RecordPaths(const std::string& logPath);
// How many records of the log name the path (compared without letter case).
int CountRecords(const std::string& logPath, const std::string& path);
// Position of the first record naming the path, or -1.
int RecordIndex(const std::vector<std::string>& paths, const std::string& path);

std::string Lower(std::string text);

// The SharedDLLs count of a path; found tells whether the value exists.
DWORD SharedCount(const std::string& path, bool* found);
void SetSharedCount(const std::string& path, DWORD count);
void ClearSharedCount(const std::string& path);

// One progress report as the callback saw it.
struct Report {
    unsigned stepBytes;
    unsigned deletedBytes;
    unsigned pendingBytes;
    std::string source;
    std::string target;
    int status;
    int fileDone;
    int stepComplete;
};

// Records every report. cancelOnSource: the first per-chunk report whose source ends with
// this name stores 1 in the cancel flag. jumpOnStepComplete: the step-complete report jumps
// back to abortFrame (marked by the caller with __builtin_setjmp), as setup's abort of an
// installation does, and abortedSession is then that report's session.
struct Recorder {
    std::vector<Report> reports;
    std::string cancelOnSource;
    bool cancelled = false;
    bool jumpOnStepComplete = false;
    void* abortFrame[5] = {};
    InstallSession* abortedSession = nullptr;

    int StepCompletes() const;
    // The step-complete report's bytes (the last one).
    unsigned StepBytes() const;
    // The fileDone reports whose source ends with the name.
    int FileDoneFor(const std::string& sourceName) const;
};
void RecordReport(InstallProgress* progress, void* userData);

// A session's options pointed at the recorder.
void Attach(InstallSession* session, Recorder* recorder);

// The file can be opened for reading and writing without sharing: nothing holds it.
bool OpenExclusively(const std::string& path);
// Space a file of that size takes in the folder's drive, as the engine counts it.
unsigned Space(unsigned size, const std::string& folder);

}  // namespace logread

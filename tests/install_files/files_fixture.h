// A setup folder, a destination and a session with a log and a recording callback.
#pragma once
#include <windows.h>
#include <set>
#include <string>
#include <vector>

#include "install_files.h"
#include "log_reader.h"
#include "test_util.h"

namespace files {

// Writes the entries below the root: "name" files with their contents, "name\\" folders.
struct Entry {
    std::string path;
    std::string contents;
};
inline void MakeTree(const std::string& root, const std::vector<Entry>& entries)
{
    CreateDirectoryA(root.c_str(), nullptr);
    for (const Entry& e : entries) {
        std::string full = root + "\\" + e.path;
        // Every folder on the way.
        for (size_t i = root.size() + 1; i < full.size(); ++i)
            if (full[i] == '\\') CreateDirectoryA(full.substr(0, i).c_str(), nullptr);
        if (e.path.back() != '\\') testutil::WriteFile(full, e.contents);
    }
}

// The names in a folder (files and folders, not recursive).
inline std::set<std::string> Names(const std::string& folder)
{
    std::set<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        std::string n = fd.cFileName;
        if (n != "." && n != "..") names.insert(n);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return names;
}

// The test process on one of its processors (as every Windows 95 and 98 machine is) or on all
// of them, until the end of the scope: with more than one, an operation copies new small files
// on two threads.
struct Processors {
    DWORD_PTR saved = 0, system = 0;
    bool several = false;   // the process may run on more than one
    explicit Processors(bool one)
    {
        GetProcessAffinityMask(GetCurrentProcess(), &saved, &system);
        if (one) SetProcessAffinityMask(GetCurrentProcess(), saved & (~saved + 1));
        DWORD_PTR now = 0;
        GetProcessAffinityMask(GetCurrentProcess(), &now, &system);
        several = (now & (now - 1)) != 0;
    }
    ~Processors() { SetProcessAffinityMask(GetCurrentProcess(), saved); }
};

inline std::string VersionLibrary(int major)
{
    return testutil::BuildPath("tests/install_files/version_" + std::to_string(major) + ".dll");
}

// C:\gitest\<name>: setup\ (the source folder), Game\ (the destination, not made yet), and a
// session whose log is log\files.log.
struct Fixture {
    std::string dir, setup, dest, log;
    InstallSession* session = nullptr;
    logread::Recorder recorder;

    explicit Fixture(const std::string& name, int real = 1)
    {
        dir = testutil::FreshDir(name);
        setup = dir + "\\setup";
        dest = dir + "\\Game";
        log = dir + "\\log\\files.log";
        CreateDirectoryA(setup.c_str(), nullptr);
        session = OpenInstallLog(log.c_str(), nullptr);
        if (!session) return;
        SetInstallOption(session, INSTALL_OPT_SOURCE, setup.c_str());
        SetInstallOption(session, INSTALL_OPT_DEST, dest.c_str());
        SetInstallOption(session, INSTALL_OPT_REAL, (const void*)(intptr_t)real);
        logread::Attach(session, &recorder);
    }
    ~Fixture() { CloseInstallLog(session); }

    int Install(const char* source, const char* destination, int flags)
    {
        return InstallFiles(session, source, destination, flags);
    }
    // The reports whose target is the path.
    std::vector<logread::Report> ReportsFor(const std::string& target) const
    {
        std::vector<logread::Report> out;
        for (const logread::Report& r : recorder.reports)
            if (logread::Lower(r.target) == logread::Lower(target)) out.push_back(r);
        return out;
    }
    // The fileDone report of a target, or a report with status -1.
    logread::Report FileDoneReport(const std::string& target) const
    {
        for (const logread::Report& r : ReportsFor(target))
            if (r.fileDone) return r;
        logread::Report none{};
        none.status = -1;
        return none;
    }
};

}  // namespace files

// Running the two libraries: in this process by path, or in a child process for which some
// system libraries are switched off through Wine's per-program overrides.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

// The answers of one GETINFO.dll and one dxver.dll.
struct LibraryAnswers {
    int exitCode = -1;      // of the child run; 0 when every call returned
    int mhz = 0;
    std::string memory, video;
    unsigned long directX = 0;
};

// Runs info_probe.exe on the given libraries (build-tree paths such as "getinfo/GETINFO.dll")
// with the named system libraries ("ddraw", "d3d9", ...) switched off for it.
LibraryAnswers RunProbe(const std::string& getinfo, const std::string& dxver, const std::vector<std::string>& switchedOff);

// A library of the build tree loaded into this process, freed at the end of the scope.
struct LoadedLibrary {
    explicit LoadedLibrary(const std::string& buildPath);
    ~LoadedLibrary();
    FARPROC Function(const char* name) const;
    HMODULE module;
};

// The DirectX record of the registry ("Version" under HKLM\SOFTWARE\Microsoft\DirectX), set for
// a scope and put back as it was.
struct DirectXRecord {
    explicit DirectXRecord(const char* text);   // null removes the value
    ~DirectXRecord();
    std::string saved;
    bool existed;
};

// The shipped programs, read as PE files: setup and remover export the string table reader by
// its decorated names, and nothing that ships imports a function that Windows 95 or NT 4
// lacks (such a program would not even start there).
#include <doctest/doctest.h>
#include <windows.h>
#include <cstring>
#include <string>
#include <vector>
#include "test_util.h"

namespace {

// A file's raw bytes and the parts of its headers needed to find its tables. LoadPe fills it; the
// other fields are complete only when valid is true.
struct PeFile {
    std::string bytes;
    std::vector<IMAGE_SECTION_HEADER> sections;
    IMAGE_DATA_DIRECTORY exports = {};
    IMAGE_DATA_DIRECTORY imports = {};
    bool valid = false;
};

// Copies a T out of the file if it lies wholly inside, else returns false and leaves out
// untouched. The offset is compared first so that the subtraction cannot wrap, and memcpy spares
// the data any alignment.
template <typename T>
bool ReadAt(const std::string& bytes, size_t offset, T& out)
{
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T)) return false;
    std::memcpy(&out, bytes.data() + offset, sizeof(T));
    return true;
}

// Walks from the DOS header to the NT headers and the section table, and returns early with valid
// still false as soon as one is missing or has the wrong mark.
PeFile LoadPe(const std::string& path)
{
    PeFile pe;
    pe.bytes = testutil::ReadFile(path);
    IMAGE_DOS_HEADER dos;
    if (!ReadAt(pe.bytes, 0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) return pe;
    IMAGE_NT_HEADERS32 nt;
    // A negative e_lfanew becomes a huge offset here, which ReadAt refuses.
    if (!ReadAt(pe.bytes, (size_t)dos.e_lfanew, nt) || nt.Signature != IMAGE_NT_SIGNATURE) return pe;
    // Only 32-bit programs are accepted: the structures used here, and the 4-byte thunks in
    // ImportedNames, have another layout in 64-bit files.
    if (nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC) return pe;
    // The header states how many directory entries it has, so an entry beyond that count is left
    // empty and not read from whatever follows.
    if (nt.OptionalHeader.NumberOfRvaAndSizes > IMAGE_DIRECTORY_ENTRY_EXPORT)
        pe.exports = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (nt.OptionalHeader.NumberOfRvaAndSizes > IMAGE_DIRECTORY_ENTRY_IMPORT)
        pe.imports = nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // The section table follows the optional header, whose length the file states itself; the 4 is
    // the size of the PE signature.
    size_t sectionTable = (size_t)dos.e_lfanew + 4 + sizeof(IMAGE_FILE_HEADER) + nt.FileHeader.SizeOfOptionalHeader;
    for (int i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
        IMAGE_SECTION_HEADER section;
        if (!ReadAt(pe.bytes, sectionTable + i * sizeof section, section)) return pe;
        pe.sections.push_back(section);
    }
    pe.valid = true;
    return pe;
}

// File offset of a relative virtual address, or 0 when no section holds it.
size_t Offset(const PeFile& pe, DWORD rva)
{
    for (const IMAGE_SECTION_HEADER& s : pe.sections) {
        // Some linkers leave the virtual size at 0, and then the size in the file stands in for
        // it.
        DWORD size = s.Misc.VirtualSize ? s.Misc.VirtualSize : s.SizeOfRawData;
        // The last condition excludes the part of a section that exists only in memory. With
        // 0x3000 bytes in memory and 0x1000 in the file, an address 0x2000 into the section has no
        // file offset and gives 0.
        if (rva >= s.VirtualAddress && rva < s.VirtualAddress + size && rva - s.VirtualAddress < s.SizeOfRawData)
            return s.PointerToRawData + (rva - s.VirtualAddress);
    }
    return 0;
}

// An address outside every section gives an empty string, and a string without a terminator runs
// to the end of the file.
std::string StringAt(const PeFile& pe, DWORD rva)
{
    size_t at = Offset(pe, rva);
    if (!at) return std::string();
    size_t end = pe.bytes.find('\0', at);
    return pe.bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// Lists the names in the order of the file's name table; functions exported by ordinal alone do
// not appear. A file without an export directory gives an empty list.
std::vector<std::string> ExportedNames(const PeFile& pe)
{
    std::vector<std::string> names;
    IMAGE_EXPORT_DIRECTORY dir;
    if (!pe.exports.VirtualAddress || !ReadAt(pe.bytes, Offset(pe, pe.exports.VirtualAddress), dir)) return names;
    size_t table = Offset(pe, dir.AddressOfNames);
    for (DWORD i = 0; table && i < dir.NumberOfNames; ++i) {
        // The table holds 4-byte addresses of the names, not the names themselves, hence the
        // second lookup.
        DWORD nameRva;
        if (ReadAt(pe.bytes, table + 4 * i, nameRva)) names.push_back(StringAt(pe, nameRva));
    }
    return names;
}

// "DLL!function" for every function imported by name (ordinals as "DLL!#n").
std::vector<std::string> ImportedNames(const PeFile& pe)
{
    std::vector<std::string> names;
    size_t at = pe.imports.VirtualAddress ? Offset(pe, pe.imports.VirtualAddress) : 0;
    IMAGE_IMPORT_DESCRIPTOR d;
    // The descriptors have no count: the list ends at one whose Name is 0.
    for (; at && ReadAt(pe.bytes, at, d) && d.Name; at += sizeof d) {
        std::string dll = StringAt(pe, d.Name);
        // The original table keeps the names after loading, but a linker may omit it; in the file,
        // the other table then holds the same entries.
        DWORD thunks = d.OriginalFirstThunk ? d.OriginalFirstThunk : d.FirstThunk;
        size_t t = Offset(pe, thunks);
        DWORD thunk;
        for (; t && ReadAt(pe.bytes, t, thunk) && thunk; t += 4) {
            // The top bit marks an import by ordinal, with the number in the low 16 bits:
            // 0x80000011 becomes "#17".
            if (thunk & IMAGE_ORDINAL_FLAG32) names.push_back(dll + "!#" + std::to_string(thunk & 0xFFFF));
            else names.push_back(dll + "!" + StringAt(pe, thunk + 2));   // past the 2-byte hint
        }
    }
    return names;
}

bool Contains(const std::vector<std::string>& list, const std::string& item)
{
    for (const std::string& s : list)
        if (s == item) return true;
    return false;
}

// The shipped programs and whatever the demo medium carries beside them and in its data tree
// (the demo game).
std::vector<std::string> ShippedFiles()
{
    std::vector<std::string> files = {testutil::BuildPath("setup/setup.exe"), testutil::BuildPath("remover/remover.exe"),
                                      testutil::BuildPath("uninstall/uninstall.exe"),
                                      testutil::BuildPath("getinfo/GETINFO.dll"), testutil::BuildPath("dxver/dxver.dll"),
                                      testutil::BuildPath("demo/register/register.exe")};
    for (const char* folder : {"demo/medium", "demo/medium/data"}) {
        for (const char* pattern : {"*.exe", "*.dll"}) {
            std::string dir = testutil::BuildPath(folder);
            WIN32_FIND_DATAA found;
            HANDLE search = FindFirstFileA((dir + "\\" + pattern).c_str(), &found);
            // A folder that is missing or has no match is passed over silently, so a caller that
            // relies on the demo files has to check that they turned up.
            if (search == INVALID_HANDLE_VALUE) continue;
            // The search returns bare file names, so the folder is put in front again.
            do files.push_back(dir + "\\" + found.cFileName);
            while (FindNextFileA(search, &found));
            FindClose(search);
        }
    }
    return files;
}

}  // namespace

// Programs that link to these exports look them up by the exact decorated string, so a changed
// parameter type or a compiler with another naming scheme would break them even if the source
// still looks the same.
TEST_CASE("setup and remover export every member of CStringFile by its decorated name")
{
    // C1 and C2 are the constructor for a complete object and for a base class part, D1 and D2 the
    // same for the destructor; g++ emits both. The 11 is the length of "CStringFile".
    const char* members[] = {
        "_ZN11CStringFileC1EPKciPh",            // CStringFile(const char*, int, unsigned char*)
        "_ZN11CStringFileC2EPKciPh",
        "_ZN11CStringFileD1Ev",                 // ~CStringFile()
        "_ZN11CStringFileD2Ev",
        "_ZN11CStringFile8GetErrorEv",          // char* GetError()
        "_ZN11CStringFile9MapStringEPKcPPc",    // int MapString(const char*, char**)
        "_ZN11CStringFileaSERKS_",              // CStringFile& operator=(const CStringFile&)
        "_ZN11CStringFile12FindNextLineEPc",    // char* FindNextLine(char*)
        "_ZN11CStringFile6IsNameEPc",           // int IsName(char*)
        "_ZN11CStringFile11IsCommentedEPc",     // int IsCommented(char*)
        "_ZN11CStringFile13TerminateNameEPc",   // void TerminateName(char*)
        "_ZN11CStringFile15TerminateStringEPc", // void TerminateString(char*)
    };
    for (const char* program : {"setup/setup.exe", "remover/remover.exe"}) {
        CAPTURE(program);
        PeFile pe = LoadPe(testutil::BuildPath(program));
        REQUIRE(pe.valid);
        std::vector<std::string> exported = ExportedNames(pe);
        for (const char* member : members) {
            CAPTURE(member);
            CHECK(Contains(exported, member));
        }
    }
}

TEST_CASE("nothing that ships imports a function newer than Windows 95 and NT 4")
{
    const char* tooNew[] = {
        "GetTickCount64", "AddVectoredExceptionHandler", "RemoveVectoredExceptionHandler", "TryEnterCriticalSection",
        "SwitchToThread", "IsDebuggerPresent", "InitializeCriticalSectionAndSpinCount", "InterlockedCompareExchange",
        "GetLongPathNameA", "GetDiskFreeSpaceExA", "GetFileAttributesExA", "FindFirstFileExA", "GetFileSizeEx",
        "SetFilePointerEx", "CopyFileExA", "MoveFileWithProgressA", "GetModuleHandleExA", "SHGetFolderPathA",
        "SHGetSpecialFolderPathA", "GlobalMemoryStatusEx", "DirectDrawCreateEx", "GetGUIThreadInfo",
    };
    // Shows that the search reached the demo's data folder; without this, an unbuilt demo would
    // let the test pass with the game never examined.
    bool sawGame = false;
    for (const std::string& file : ShippedFiles()) {
        CAPTURE(file);
        sawGame = sawGame || file.find("\\data\\Starfall.exe") != std::string::npos;
        PeFile pe = LoadPe(file);
        REQUIRE(pe.valid);
        std::vector<std::string> imported = ImportedNames(pe);
        // An empty list would pass the comparison below without testing anything.
        CHECK_FALSE(imported.empty());
        // Collects every match, so one failing check names all the offending imports of a file at
        // once.
        std::string offending;
        for (const std::string& entry : imported) {
            // Takes the part after the DLL name. An ordinal import leaves "#17" or the like, which
            // matches none of the names, so this test judges imports by name only.
            std::string function = entry.substr(entry.find('!') + 1);
            for (const char* name : tooNew)
                if (function == name) offending += entry + " ";
        }
        CHECK(offending == "");
    }

    CHECK(sawGame);

    // The reader of import tables finds what setup is known to import.
    std::vector<std::string> setupImports = ImportedNames(LoadPe(testutil::BuildPath("setup/setup.exe")));
    bool found = false;
    for (const std::string& entry : setupImports)
        found = found || entry.find("!SetCurrentDirectoryA") != std::string::npos;
    // A counter-check with a function that must be there: if the reader overlooked imports, the
    // searches above would come up empty for the wrong reason.
    CHECK(found);
}

TEST_CASE("the outside libraries export their functions undecorated and load DirectX only at run time")
{
    struct Library {
        const char* path;
        std::vector<std::string> exports;
    };
    // The lists are compared whole, so an additional export fails too, and they must stand in the
    // order of the name table, which linkers sort by name.
    const Library libraries[] = {
        {"getinfo/GETINFO.dll", {"FindVideoMemory", "GetMemory", "GetProcessorSpeed"}},
        {"getinfo/test/GETINFO.dll", {"FindVideoMemory", "GetMemory", "GetProcessorSpeed"}},
        {"dxver/dxver.dll", {"MicrosoftDirectXInstalled2"}},
        {"dxver/test/dxver.dll", {"MicrosoftDirectXInstalled2"}},
    };
    for (const Library& library : libraries) {
        CAPTURE(library.path);
        PeFile pe = LoadPe(testutil::BuildPath(library.path));
        REQUIRE(pe.valid);
        CHECK(ExportedNames(pe) == library.exports);
        // A system without DirectX must still load them (and setup, which imports GETINFO.dll).
        for (const std::string& entry : ImportedNames(pe)) {
            std::string dll = entry.substr(0, entry.find('!'));
            // DLL names are not case-sensitive, so they are lowered before comparing. The cast is
            // needed because tolower is undefined for negative char values.
            for (char& c : dll) c = (char)tolower((unsigned char)c);
            CAPTURE(entry);
            // rfind with position 0 can match only at the start, so this is a prefix test that
            // also covers names such as ddrawex.dll.
            CHECK(dll.rfind("ddraw", 0) != 0);
            CHECK(dll.rfind("d3d", 0) != 0);
            CHECK(dll.rfind("dinput", 0) != 0);
            CHECK(dll.rfind("dsound", 0) != 0);
            CHECK(dll.rfind("dmusic", 0) != 0);
        }
    }

    // setup binds GETINFO.dll's three functions by name at load time.
    std::vector<std::string> setupImports = ImportedNames(LoadPe(testutil::BuildPath("setup/setup.exe")));
    // The whole entry is compared, so the DLL name has to be spelled in setup's import table
    // exactly as here, capitals included.
    for (const char* function : {"GETINFO.dll!GetProcessorSpeed", "GETINFO.dll!GetMemory", "GETINFO.dll!FindVideoMemory"})
        CHECK(Contains(setupImports, function));
}

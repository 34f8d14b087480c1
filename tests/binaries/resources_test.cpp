// The shipped programs and libraries read as PE files on the build host, the way a later
// Windows reads them before it runs them: the three programs carry a manifest that asks for an
// administrator in the form Windows XP accepts, names the systems they were made for and
// declares them DPI-aware; every shipped binary carries the system's own version resource;
// and the programs import at load time nothing that a later Windows may take from the
// program's own folder, GETINFO.dll apart.
//   binary_resources_test   (GI_BUILD_DIR names the build tree)
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "product_version.h"

namespace {

std::string BuildPath(const std::string& relative)
{
    const char* build = std::getenv("GI_BUILD_DIR");
    REQUIRE_MESSAGE(build, "GI_BUILD_DIR is not set");
    return std::string(build) + "/" + relative;
}

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string Lower(std::string text)
{
    for (char& c : text) c = (char)std::tolower((unsigned char)c);
    return text;
}

// ---- the PE file ----

struct Section {
    uint32_t address, virtualSize, rawSize, rawOffset;
};

struct Image {
    std::string bytes;
    std::vector<Section> sections;
    uint32_t importsRva = 0, resourcesRva = 0, resourcesSize = 0;
    bool valid = false;

    uint32_t U32(size_t at) const
    {
        if (at + 4 > bytes.size()) return 0;
        uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    }
    uint16_t U16(size_t at) const
    {
        if (at + 2 > bytes.size()) return 0;
        uint16_t v;
        std::memcpy(&v, bytes.data() + at, 2);
        return v;
    }
    // The file offset of an address of the loaded image; 0 when no section holds it.
    size_t Offset(uint32_t rva) const
    {
        for (const Section& s : sections) {
            uint32_t size = s.virtualSize ? s.virtualSize : s.rawSize;
            if (rva >= s.address && rva < s.address + size && rva - s.address < s.rawSize)
                return s.rawOffset + (rva - s.address);
        }
        return 0;
    }
    std::string TextAt(uint32_t rva) const
    {
        size_t at = Offset(rva);
        if (!at) return "";
        return std::string(bytes.c_str() + at, strnlen(bytes.c_str() + at, bytes.size() - at));
    }
};

Image Parse(const std::string& bytes)
{
    Image image;
    image.bytes = bytes;
    if (bytes.size() < 0x40 || bytes.compare(0, 2, "MZ") != 0) return image;
    size_t nt = image.U32(0x3C);
    if (nt + 24 > bytes.size() || bytes.compare(nt, 4, std::string("PE\0\0", 4)) != 0) return image;
    uint16_t sectionCount = image.U16(nt + 6), optionalSize = image.U16(nt + 20);
    size_t optional = nt + 24;
    if (image.U16(optional) != 0x10B) return image;   // a 32-bit image
    uint32_t directories = image.U32(optional + 92);
    if (directories > 1) image.importsRva = image.U32(optional + 96 + 8);
    if (directories > 2) {
        image.resourcesRva = image.U32(optional + 96 + 16);
        image.resourcesSize = image.U32(optional + 96 + 20);
    }
    size_t table = optional + optionalSize;
    for (uint16_t i = 0; i < sectionCount; ++i) {
        size_t at = table + 40u * i;
        if (at + 40 > bytes.size()) return image;
        image.sections.push_back({image.U32(at + 12), image.U32(at + 8), image.U32(at + 16), image.U32(at + 20)});
    }
    image.valid = true;
    return image;
}

// The names of the libraries an image imports at load time, in lower case.
std::vector<std::string> ImportedLibraries(const Image& image)
{
    std::vector<std::string> names;
    size_t at = image.importsRva ? image.Offset(image.importsRva) : 0;
    for (; at && image.U32(at + 12); at += 20) names.push_back(Lower(image.TextAt(image.U32(at + 12))));
    return names;
}

// A resource entry's identifier: a number, or a name in upper case (names lie at offsets from
// the resource section's root).
std::string EntryId(const Image& image, size_t root, size_t entry)
{
    uint32_t id = image.U32(entry);
    if (!(id & 0x80000000u)) return std::to_string(id);
    size_t name = root + (id & 0x7FFFFFFFu);
    std::string text;
    for (uint16_t i = 0, n = image.U16(name); i < n; ++i) text += (char)std::toupper(image.U16(name + 2 + 2u * i) & 0xFF);
    return text;
}

// Every resource of an image by "type/name" (numbers as decimal text), the first language's bytes.
std::map<std::string, std::string> Resources(const Image& image)
{
    std::map<std::string, std::string> found;
    size_t root = image.resourcesRva ? image.Offset(image.resourcesRva) : 0;
    if (!root) return found;
    auto entries = [&](size_t directory, const std::function<void(size_t entry, size_t child)>& visit) {
        unsigned count = image.U16(directory + 12) + image.U16(directory + 14);
        for (unsigned i = 0; i < count; ++i) {
            size_t entry = directory + 16 + 8u * i;
            visit(entry, root + (image.U32(entry + 4) & 0x7FFFFFFFu));
        }
    };
    entries(root, [&](size_t typeEntry, size_t types) {
        std::string type = EntryId(image, root, typeEntry);
        entries(types, [&](size_t nameEntry, size_t names) {
            std::string name = EntryId(image, root, nameEntry);
            bool first = true;
            entries(names, [&](size_t, size_t data) {
                if (!first) return;
                first = false;
                size_t at = image.Offset(image.U32(data));
                uint32_t size = image.U32(data + 4);
                if (at && at + size <= image.bytes.size()) found[type + "/" + name] = image.bytes.substr(at, size);
            });
        });
    });
    return found;
}

// ---- the version resource: blocks of a length, a value and a key, and their children ----

struct VersionBlock {
    std::string key;
    std::string value;   // the bytes; a text value as 8-bit characters without its NUL
    std::vector<VersionBlock> children;

    const VersionBlock* Child(const std::string& name) const
    {
        for (const VersionBlock& c : children)
            if (c.key == name) return &c;
        return nullptr;
    }
};

size_t Align4(size_t at) { return (at + 3) & ~size_t(3); }

VersionBlock ReadBlock(const std::string& bytes, size_t at, size_t* end)
{
    auto u16 = [&](size_t p) { return p + 2 <= bytes.size() ? (uint16_t)((uint8_t)bytes[p] | (uint8_t)bytes[p + 1] << 8) : 0; };
    VersionBlock block;
    size_t length = u16(at), valueLength = u16(at + 2), type = u16(at + 4);
    *end = std::min(bytes.size(), at + std::max<size_t>(length, 6));
    size_t p = at + 6;
    for (; p + 2 <= *end && u16(p); p += 2) block.key += (char)(u16(p) & 0xFF);
    p = Align4(p + 2);
    if (type == 1) {
        for (size_t i = 0; i < valueLength && p + 2 <= *end; ++i, p += 2)
            if (u16(p)) block.value += (char)(u16(p) & 0xFF);
    } else {
        block.value = bytes.substr(std::min(p, *end), std::min(valueLength, *end - std::min(p, *end)));
        p += valueLength;
    }
    for (p = Align4(p); p + 6 < *end && u16(p);) {
        size_t childEnd;
        block.children.push_back(ReadBlock(bytes, p, &childEnd));
        if (childEnd <= p) break;
        p = Align4(childEnd);
    }
    return block;
}

struct FileToCheck {
    std::string path;
    std::string shippedName;   // the name it ships under
    bool library;
};

const FileToCheck kPrograms[] = {
    {"setup/setup.exe", "setup.exe", false},
    {"uninstall/uninstall.exe", "Uninstall.exe", false},
    {"remover/remover.exe", "remover.exe", false},
};

std::vector<FileToCheck> ShippedFiles()
{
    std::vector<FileToCheck> files(std::begin(kPrograms), std::end(kPrograms));
    files.push_back({"getinfo/GETINFO.dll", "GETINFO.dll", true});
    files.push_back({"dxver/dxver.dll", "dxver.dll", true});
    // The demo medium holds the same files as the build made them.
    files.push_back({"demo/medium/setup.exe", "setup.exe", false});
    files.push_back({"demo/medium/GETINFO.dll", "GETINFO.dll", true});
    files.push_back({"demo/medium/dxver.dll", "dxver.dll", true});
    return files;
}

// What a manifest must say, each as a text it holds.
const char* const kManifestParts[] = {
    // The administrator's rights, in trustInfo of the asm.v2 namespace: Windows XP refuses a
    // trustInfo without a namespace of its own, and XP SP2 fails on one that declares two.
    "<trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v2\">",
    "<requestedExecutionLevel level=\"requireAdministrator\" uiAccess=\"false\"/>",
    // The systems it was made for: Vista, 7, 8, 8.1, 10 and 11.
    "<supportedOS Id=\"{e2011457-1546-43c5-a5fe-008deee3d3f0}\"/>",
    "<supportedOS Id=\"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}\"/>",
    "<supportedOS Id=\"{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}\"/>",
    "<supportedOS Id=\"{1f676c76-80e1-4239-95bb-83d0f6d0da78}\"/>",
    "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",
    "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true</dpiAware>",
};

void CheckManifest(const Image& image)
{
    std::map<std::string, std::string> resources = Resources(image);
    REQUIRE(resources.count("24/1"));   // RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID
    const std::string& manifest = resources["24/1"];
    CHECK(manifest.compare(0, 5, "<?xml") == 0);
    for (const char* part : kManifestParts) {
        CAPTURE(part);
        CHECK(manifest.find(part) != std::string::npos);
    }
    CHECK(manifest.find("asm.v3\" xmlns") == std::string::npos);
    CHECK(std::count(manifest.begin(), manifest.end(), '<') == std::count(manifest.begin(), manifest.end(), '>'));
}

}  // namespace

TEST_CASE("setup, the uninstall launcher and the remover ask for an administrator, name today's systems and are DPI-aware")
{
    for (const FileToCheck& program : kPrograms) {
        CAPTURE(program.path);
        Image image = Parse(ReadWhole(BuildPath(program.path)));
        REQUIRE(image.valid);
        CheckManifest(image);
    }
    // The copies the programs carry and write out are the same programs: setup's launcher and
    // the launcher's remover have their manifests too.
    Image setup = Parse(ReadWhole(BuildPath("setup/setup.exe")));
    Image launcher = Parse(Resources(setup)["EXECUTABLE/UNINSTALLER"]);
    REQUIRE(launcher.valid);
    CheckManifest(launcher);
    Image remover = Parse(Resources(launcher)["EXECUTABLE/UNINSTALLER"]);
    REQUIRE(remover.valid);
    CheckManifest(remover);
    // A library has no manifest of a program.
    CHECK(Resources(Parse(ReadWhole(BuildPath("getinfo/GETINFO.dll")))).count("24/1") == 0);
}

TEST_CASE("every shipped program and library carries the installer system's name and version")
{
    const uint32_t kVersionMs = (GI_VERSION_MAJOR << 16) | GI_VERSION_MINOR;
    const uint32_t kVersionLs = (GI_VERSION_PATCH << 16) | GI_VERSION_BUILD;
    for (const FileToCheck& file : ShippedFiles()) {
        CAPTURE(file.path);
        Image image = Parse(ReadWhole(BuildPath(file.path)));
        REQUIRE(image.valid);
        std::map<std::string, std::string> resources = Resources(image);
        REQUIRE(resources.count("16/1"));   // RT_VERSION
        size_t end;
        VersionBlock root = ReadBlock(resources["16/1"], 0, &end);
        CHECK(root.key == "VS_VERSION_INFO");
        REQUIRE(root.value.size() == 52);   // VS_FIXEDFILEINFO
        auto fixed = [&](int field) {
            uint32_t v;
            std::memcpy(&v, root.value.data() + 4 * field, 4);
            return v;
        };
        CHECK(fixed(0) == 0xFEEF04BDu);
        CHECK(fixed(2) == kVersionMs);   // file version
        CHECK(fixed(3) == kVersionLs);
        CHECK(fixed(4) == kVersionMs);   // product version
        CHECK(fixed(5) == kVersionLs);
        CHECK(fixed(9) == (file.library ? 2u : 1u));   // VFT_DLL, VFT_APP

        const VersionBlock* strings = root.Child("StringFileInfo");
        REQUIRE(strings);
        const VersionBlock* table = strings->Child("040904b0");
        REQUIRE(table);
        auto text = [&](const char* name) {
            const VersionBlock* b = table->Child(name);
            return b ? b->value : std::string("(none)");
        };
        CHECK(text("ProductName") == GI_PRODUCT_NAME);
        CHECK(text("ProductVersion") == GI_VERSION_TEXT);
        CHECK(text("FileVersion") == GI_VERSION_TEXT);
        CHECK(text("OriginalFilename") == file.shippedName);
        CHECK(text("FileDescription").size() > 4);

        const VersionBlock* variables = root.Child("VarFileInfo");
        REQUIRE(variables);
        const VersionBlock* translation = variables->Child("Translation");
        REQUIRE(translation);
        CHECK(translation->value == std::string("\x09\x04\xB0\x04", 4));   // 0x409, 1200
    }
}

TEST_CASE("the programs import at load time only libraries a later Windows always takes from its system folder")
{
    // Its known libraries, and GETINFO.dll, which the medium ships beside setup.
    const std::vector<std::string> allowed = {"kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll",
                                              "shell32.dll", "ole32.dll", "getinfo.dll"};
    bool sawGetInfo = false;
    for (const FileToCheck& program : kPrograms) {
        CAPTURE(program.path);
        Image image = Parse(ReadWhole(BuildPath(program.path)));
        REQUIRE(image.valid);
        std::vector<std::string> libraries = ImportedLibraries(image);
        CHECK_FALSE(libraries.empty());
        for (const std::string& library : libraries) {
            CAPTURE(library);
            CHECK(std::find(allowed.begin(), allowed.end(), library) != allowed.end());
            sawGetInfo = sawGetInfo || library == "getinfo.dll";
        }
    }
    CHECK(sawGetInfo);   // setup's import of GETINFO.dll stays
}

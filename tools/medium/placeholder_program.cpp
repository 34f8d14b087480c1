#include "placeholder_program.h"

#include <cstdint>

namespace {

enum : uint32_t {
    IMAGE_BASE = 0x400000,
    SECTION_RVA = 0x1000,
    HEADERS_SIZE = 0x200,
    FILE_ALIGNMENT = 0x200,
    SECTION_ALIGNMENT = 0x1000,
};

void Put(std::string& b, size_t at, uint32_t v, int size)
{
    if (b.size() < at + size) b.resize(at + size, '\0');
    for (int i = 0; i < size; ++i) b[at + i] = (char)(v >> (8 * i) & 0xFF);
}

uint32_t RoundUp(uint32_t v, uint32_t to)
{
    return (v + to - 1) / to * to;
}

// The one section: import tables, names, the two texts and the code, laid out in order.
struct Section {
    std::string bytes;
    uint32_t Rva(size_t offset) const { return SECTION_RVA + (uint32_t)offset; }
    size_t Add(const std::string& data, size_t align = 1)
    {
        while (bytes.size() % align) bytes += '\0';
        size_t at = bytes.size();
        bytes += data;
        return at;
    }
};

}  // namespace

std::string PlaceholderProgram(const std::string& message, const std::string& caption)
{
    Section s;
    // Import descriptors: user32, kernel32, and the empty one that ends the list.
    size_t descriptors = s.Add(std::string(3 * 20, '\0'));
    size_t user32Lookup = s.Add(std::string(8, '\0'), 4), user32Iat = s.Add(std::string(8, '\0'), 4);
    size_t kernel32Lookup = s.Add(std::string(8, '\0'), 4), kernel32Iat = s.Add(std::string(8, '\0'), 4);
    size_t messageBoxName = s.Add(std::string("\0\0MessageBoxA\0", 14), 2);
    size_t exitProcessName = s.Add(std::string("\0\0ExitProcess\0", 14), 2);
    size_t user32 = s.Add(std::string("USER32.dll\0", 11));
    size_t kernel32 = s.Add(std::string("KERNEL32.dll\0", 13));
    size_t text = s.Add(message + '\0');
    size_t title = s.Add(caption + '\0');
    for (size_t table : {user32Lookup, user32Iat}) Put(s.bytes, table, s.Rva(messageBoxName), 4);
    for (size_t table : {kernel32Lookup, kernel32Iat}) Put(s.bytes, table, s.Rva(exitProcessName), 4);
    struct Import {
        size_t lookup, iat, name;
    } imports[] = {{user32Lookup, user32Iat, user32}, {kernel32Lookup, kernel32Iat, kernel32}};
    for (int i = 0; i < 2; ++i) {
        Put(s.bytes, descriptors + 20 * i, s.Rva(imports[i].lookup), 4);
        Put(s.bytes, descriptors + 20 * i + 12, s.Rva(imports[i].name), 4);
        Put(s.bytes, descriptors + 20 * i + 16, s.Rva(imports[i].iat), 4);
    }
    // MessageBoxA(0, text, title, MB_ICONINFORMATION); ExitProcess(0);
    std::string code;
    auto op = [&code](std::initializer_list<int> bytes) {
        for (int b : bytes) code += (char)b;
    };
    auto imm = [&code](uint32_t v) {
        for (int i = 0; i < 4; ++i) code += (char)(v >> (8 * i) & 0xFF);
    };
    op({0x6A, 0x40});
    op({0x68});
    imm(IMAGE_BASE + s.Rva(title));
    op({0x68});
    imm(IMAGE_BASE + s.Rva(text));
    op({0x6A, 0x00});
    op({0xFF, 0x15});
    imm(IMAGE_BASE + s.Rva(user32Iat));
    op({0x6A, 0x00});
    op({0xFF, 0x15});
    imm(IMAGE_BASE + s.Rva(kernel32Iat));
    size_t entry = s.Add(code, 16);
    uint32_t rawSize = RoundUp((uint32_t)s.bytes.size(), FILE_ALIGNMENT);
    s.bytes.resize(rawSize, '\0');

    std::string b(HEADERS_SIZE, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    Put(b, 0x3C, 0x40, 4);
    size_t pe = 0x40;
    b.replace(pe, 4, std::string("PE\0\0", 4));
    Put(b, pe + 4, 0x14C, 2);      // i386
    Put(b, pe + 6, 1, 2);          // one section
    Put(b, pe + 20, 0xE0, 2);      // optional header size
    Put(b, pe + 22, 0x0103, 2);    // executable, 32-bit, no relocations
    size_t opt = pe + 24;
    Put(b, opt + 0, 0x10B, 2);
    Put(b, opt + 2, 1, 1);
    Put(b, opt + 4, rawSize, 4);                       // size of code
    Put(b, opt + 16, s.Rva(entry), 4);                 // entry point
    Put(b, opt + 20, SECTION_RVA, 4);                  // base of code
    Put(b, opt + 24, SECTION_RVA, 4);                  // base of data
    Put(b, opt + 28, IMAGE_BASE, 4);
    Put(b, opt + 32, SECTION_ALIGNMENT, 4);
    Put(b, opt + 36, FILE_ALIGNMENT, 4);
    Put(b, opt + 40, 4, 2);                            // Windows 4.0 (95, NT 4)
    Put(b, opt + 48, 4, 2);                            // subsystem 4.0
    Put(b, opt + 56, SECTION_RVA + RoundUp(rawSize, SECTION_ALIGNMENT), 4);   // size of image
    Put(b, opt + 60, HEADERS_SIZE, 4);
    Put(b, opt + 68, 2, 2);                            // a GUI program
    Put(b, opt + 72, 0x100000, 4);
    Put(b, opt + 76, 0x1000, 4);
    Put(b, opt + 80, 0x100000, 4);
    Put(b, opt + 84, 0x1000, 4);
    Put(b, opt + 92, 16, 4);                           // data directories
    Put(b, opt + 96 + 8, s.Rva(descriptors), 4);       // imports
    Put(b, opt + 96 + 12, 3 * 20, 4);
    size_t section = opt + 0xE0;
    b.replace(section, 5, ".text");
    Put(b, section + 8, rawSize, 4);
    Put(b, section + 12, SECTION_RVA, 4);
    Put(b, section + 16, rawSize, 4);
    Put(b, section + 20, HEADERS_SIZE, 4);
    Put(b, section + 36, 0xE0000060, 4);               // code, data, execute, read, write
    return b + s.bytes;
}

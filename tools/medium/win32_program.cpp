/*
 * Follows a file's headers from "MZ" through the offset at 0x3C to the "PE" signature and the
 * machine number, and returns at the first test that fails. The size tests must come before the
 * reads they cover, since Get checks no bounds.
 */
#include "win32_program.h"

#include <cstdint>
#include "table_bytes.h"

namespace {

enum { MACHINE_I386 = 0x14C };

uint32_t Get(const std::string& b, size_t at, int size)
{
    uint32_t v = 0;
    // The lowest byte comes first in the file: 4C 01 gives 0x01, then 0x14C.
    for (int i = size - 1; i >= 0; --i) v = v << 8 | (unsigned char)b[at + i];
    return v;
}

}  // namespace

std::string Win32ProgramFault(const std::string& path)
{
    std::string b;
    if (!ReadFileBytes(path.c_str(), b)) return "cannot be read";
    if (b.size() < 2 || b[0] != 'M' || b[1] != 'Z') return "is not a program (it does not begin with \"MZ\")";
    if (b.size() < 64) return "is cut short: it ends inside its program header";
    uint32_t header = Get(b, 0x3C, 4);
    // Subtracting only after the first test keeps a huge offset from wrapping around.
    if (header > b.size() || b.size() - header < 24) return "is a DOS program, not a Windows one";
    std::string magic = b.substr(header, 4);
    if (magic.compare(0, 2, "NE") == 0) return "is a 16-bit Windows program; build it as a 32-bit one";
    if (magic != std::string("PE\0\0", 4)) return "is a DOS program, not a Windows one";
    uint32_t machine = Get(b, header + 4, 2);
    if (machine != MACHINE_I386)
        return machine == 0x8664 ? "is a 64-bit program, which Windows 95, 98 and NT 4 cannot start; build it for 32-bit x86"
                                 : "is a Windows program for another processor; build it for 32-bit x86";
    return std::string();
}

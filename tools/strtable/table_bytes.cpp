/*
 * Reads and writes whole files in binary mode, and packs or unpacks a table in memory between the
 * two.
 */
#include "table_bytes.h"

#include <cstdio>
#include "scramble_table.h"

bool ReadFileBytes(const char* path, std::string& bytes)
{
    FILE* file = fopen(path, "rb");
    if (!file) return false;
    // A file that cannot be opened leaves the caller's string as it was; a read error later leaves
    // the part already read.
    bytes.clear();
    char block[4096];
    size_t got;
    while ((got = fread(block, 1, sizeof block, file)) > 0)
        bytes.append(block, got);
    // fread returns 0 at the end and on an error alike; only ferror tells them apart.
    bool ok = !ferror(file);
    fclose(file);
    return ok;
}

bool WriteFileBytes(const char* path, const std::string& bytes)
{
    FILE* file = fopen(path, "wb");
    if (!file) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed even after a short write. Buffered bytes may
    // fail to reach the disk only at this point.
    return fclose(file) == 0 && ok;
}

int CopyScrambled(const char* from, const char* to)
{
    std::string bytes;
    if (!ReadFileBytes(from, bytes)) {
        fprintf(stderr, "strtable: cannot read %s\n", from);
        return 1;
    }
    ScrambleBytes(reinterpret_cast<unsigned char*>(&bytes[0]), (unsigned)bytes.size(), g_scrambleTable);
    if (!WriteFileBytes(to, bytes)) {
        fprintf(stderr, "strtable: cannot write %s\n", to);
        return 1;
    }
    return 0;
}

#include "table_file.h"

#include "scramble_table.h"
#include "table_bytes.h"

namespace {

bool Starts(const std::string& text, size_t at, const char* two)
{
    return at + 1 < text.size() && text[at] == two[0] && text[at + 1] == two[1];
}

}  // namespace

bool ReadTableFile(const std::string& packedPath, TableFile* table)
{
    if (!ReadFileBytes(packedPath.c_str(), table->plain)) return false;
    ScrambleBytes(reinterpret_cast<unsigned char*>(&table->plain[0]), (unsigned)table->plain.size(), g_scrambleTable);
    table->entries = FindEntryNames(table->plain);
    table->nameLines.clear();
    table->valueLines.clear();
    // Line starts in one pass; an entry's value is the first line after its name line that is
    // neither a name line nor a comment line, as the reader takes it.
    std::vector<size_t> starts{0};
    for (size_t i = 0; i < table->plain.size(); ++i)
        if (table->plain[i] == '\n') starts.push_back(i + 1);
    size_t line = 0;
    for (const EntryName& entry : table->entries) {
        while (line + 1 < starts.size() && starts[line + 1] <= entry.offset) ++line;
        // The name line is the one whose start the name's search began from: the last name
        // line at or before the name (a name may lie on a later line when its line has none).
        size_t nameLine = line;
        while (nameLine > 0 && !Starts(table->plain, starts[nameLine], "##")) --nameLine;
        table->nameLines.push_back((int)nameLine + 1);
        int value = 0;
        for (size_t l = nameLine + 1; l < starts.size() && starts[l] <= table->plain.size(); ++l) {
            if (starts[l] == table->plain.size()) break;
            if (Starts(table->plain, starts[l], "##") || Starts(table->plain, starts[l], "//")) continue;
            value = (int)l + 1;
            break;
        }
        table->valueLines.push_back(value);
    }
    return true;
}

int FindTableEntry(const TableFile& table, const std::string& name)
{
    for (size_t i = 0; i < table.entries.size(); ++i)
        if (table.entries[i].name == name) return (int)i;
    return -1;
}

int LineOfValue(const TableFile& table, const std::string& name)
{
    int i = FindTableEntry(table, name);
    if (i < 0) return 0;
    return table.valueLines[i] ? table.valueLines[i] : table.nameLines[i];
}

int LineOfOffset(const std::string& text, size_t offset)
{
    int line = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i)
        if (text[i] == '\n') ++line;
    return line;
}

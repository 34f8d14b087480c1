// Fuzz target: the string table reader, as setup, remover and strtable use it.
// Every input is a whole strings file, read once scrambled (as the programs read it) and once
// plain. Checked beyond memory safety:
// - every name's lookup gives the value of the first entry of that name in the reader's split
//   of the text (what strtable list shows), and a failed lookup leaves the result alone;
// - a copy made by assignment answers every lookup as the original does;
// - the remover's own loading keeps only non-blank texts, and every text formats with the
//   program name (or none) into the remover's buffers without passing their ends.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "remover_strings.h"
#include "scramble_table.h"
#include "string_file.h"
#include "text_format.h"

namespace {

char g_path[64];

void Fail(const char* what, const std::string& detail)
{
    fprintf(stderr, "string table fuzz: %s: %s\n", what, detail.c_str());
    abort();
}

void WriteInput(const uint8_t* data, size_t size)
{
    FILE* file = fopen(g_path, "wb");
    if (!file) Fail("cannot write", g_path);
    if (size && fwrite(data, 1, size, file) != size) Fail("cannot write", g_path);
    fclose(file);
}

// The reader's split of the text as the reader sees it (unscrambled when a table is given).
struct Split {
    int result;
    std::vector<std::string> names, values;
};

Split SplitOf(const uint8_t* data, size_t size, const unsigned char* table)
{
    std::vector<char> text(data, data + size);
    text.push_back(0);
    if (table) ScrambleBytes(reinterpret_cast<unsigned char*>(text.data()), (unsigned)size, table);
    StringTableEntries entries;
    Split split;
    split.result = SplitStringTable(text.data(), &entries, nullptr, nullptr);
    if (entries.filled > entries.count) Fail("split", "more entries filled than name lines");
    for (unsigned i = 0; i < entries.filled; ++i) {
        split.names.push_back(entries.names[i]);
        split.values.push_back(entries.values[i]);
    }
    free(entries.names);
    free(entries.values);
    return split;
}

void CheckFormatting(const char* text)
{
    static const char* names[] = { "Star Game", nullptr, "" };
    for (const char* name : names) {
        for (size_t size : { (size_t)1, (size_t)9, (size_t)260, (size_t)4096 }) {
            std::vector<char> out(size + 1, '#');
            if (FormatWithName(out.data(), size, text, name) != out.data()) Fail("format", "wrong result");
            if (strlen(out.data()) >= size) Fail("format", "text longer than its buffer");
            if (out[size] != '#') Fail("format", "wrote past its buffer");
        }
    }
}

void CheckReader(const uint8_t* data, size_t size, unsigned char* table)
{
    CStringFile reader(g_path, 0, table);
    Split split = SplitOf(data, size, table);
    if (reader.GetError()) {
        if (split.result == SPLIT_OK) Fail("reader", std::string("refused a text the split takes: ") + reader.GetError());
        return;
    }
    if (split.result != SPLIT_OK) Fail("reader", "took a text the split refuses");

    CStringFile copy("/nonexistent/strings.dat", 0, nullptr);
    copy = reader;
    std::vector<std::string> asked = split.names;
    asked.push_back("szNoSuchName");
    asked.push_back("");
    if (asked.size() > 200) asked.resize(200);
    for (const std::string& name : asked) {
        size_t first = 0;
        while (first < split.names.size() && split.names[first] != name) ++first;
        char* value = (char*)"untouched";
        char* copied = nullptr;
        int found = reader.MapString(name.c_str(), &value);
        int foundInCopy = copy.MapString(name.c_str(), &copied);
        if (found != (first < split.names.size())) Fail("lookup", "found is not the split's answer for " + name);
        if (found != foundInCopy) Fail("assignment", "the copy answers otherwise for " + name);
        if (!found) {
            if (strcmp(value, "untouched") != 0) Fail("lookup", "a failed lookup changed its result");
            if (!reader.GetError()) Fail("lookup", "a failed lookup set no error");
            continue;
        }
        if (split.values[first] != value) Fail("lookup", "not the first entry's value for " + name);
        if (strcmp(value, copied) != 0) Fail("assignment", "the copy's value differs for " + name);
        CheckFormatting(value);
        free(value);
        free(copied);
    }
}

// The remover's loading: every name of its table, blank texts dropped.
void CheckRemoverStrings()
{
    if (!LoadRemoverStrings(g_path)) return;
    for (const NamedString& entry : RemoverStrings) {
        if (*entry.var && IsBlankString(*entry.var)) Fail("remover strings", std::string("kept a blank ") + entry.name);
        CheckFormatting(*entry.var);
        free(*entry.var);
        *entry.var = nullptr;
    }
}

void RemoveInputFile()
{
    unlink(g_path);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* folder = getenv("TMPDIR");
    snprintf(g_path, sizeof g_path, "%s/strfuzz-%d.dat", folder && strlen(folder) < 40 ? folder : "/tmp", (int)getpid());
    atexit(RemoveInputFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20) return 0;
    WriteInput(data, size);
    CheckReader(data, size, ScrambleTable());
    CheckReader(data, size, nullptr);
    // The remover's loading is only called on texts the reader takes: on the others it shows
    // the reader's error in a message box, which here would only be noise.
    CStringFile probe(g_path, 0, ScrambleTable());
    if (!probe.GetError()) CheckRemoverStrings();
    return 0;
}

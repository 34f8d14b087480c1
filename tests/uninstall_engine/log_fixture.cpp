/*
 * Writes logs from readable records and notes what the uninstall engine tells its callback. The
 * record builders give single lines, WriteLog puts them behind a signature, and the engine then
 * reads the file; UndoOne passes one record in without a file. Record copies what it is told into
 * the Recorder given as context, for the tests to compare afterwards.
 */
#include "log_fixture.h"

#include <doctest/doctest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "install_log.h"
#include "test_util.h"

namespace fixture {

const char SHARED_DLLS[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

std::string Stamp(unsigned n)
{
    char text[32];
    // Padded with zeros to a fixed width, so comparing the texts orders them like the numbers: 10
    // gives 01bd00000000000a.
    sprintf(text, "01bd%012x", n);
    return text;
}

std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

std::string DeleteRecord(const std::string& stamp, const std::string& path)
{
    return stamp + ":Delete::\"" + Escape(path) + "\"";
}

std::string DependencyRecord(const std::string& stamp, const std::string& path)
{
    return stamp + ":dependency::\"" + Escape(path) + "\"";
}

std::string KeyRecord(const std::string& stamp, const std::string& keyText)
{
    return stamp + ":regdeletekey::\"" + Escape(keyText) + "\"";
}

std::string ValueRecord(const std::string& stamp, const std::string& keyText, const std::string& value)
{
    return stamp + ":regdeletevalue::\"" + Escape(keyText) + "\":\"" + Escape(value) + "\"";
}

void WriteLog(const std::string& path, int type, const std::vector<std::string>& lines)
{
    std::string body;
    for (const std::string& line : lines) body += "\r\n" + line;
    // The signature stays as it is and only the body is scrambled; an empty body has no byte to
    // pass.
    if (!body.empty()) ScrambleLogBytes(type, &body[0], LOG_SIGNATURE_LENGTH, (unsigned)body.size());
    testutil::WriteFile(path, std::string(LogSignatureOfType(type)) + body);
}

std::vector<std::string> ListPaths(const char* list)
{
    std::vector<std::string> out;
    if (!list) return out;
    for (const char* p = list; *p; p += strlen(p) + 1) out.push_back(p);
    return out;
}

std::string MakeList(const std::vector<std::string>& paths)
{
    std::string list;
    for (const std::string& p : paths) {
        list += p;
        list += '\0';
    }
    // An empty string closes the list: a and b are stored as a, null, b, null, null.
    list += '\0';
    return list;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    return text;
}

std::string LeafName(const std::string& path)
{
    size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ShortPath(const std::string& path)
{
    char out[MAX_PATH];
    DWORD n = GetShortPathNameA(path.c_str(), out, sizeof out);
    // 0 is a failure, and a result of the buffer's size or more means the path did not fit; both
    // give an empty text.
    return n && n < sizeof out ? std::string(out) : std::string();
}

std::vector<std::string> Recorder::Leaves() const
{
    std::vector<std::string> out;
    for (const Call& c : calls) out.push_back(c.hasPath ? LeafName(c.path) : std::string("(registry)"));
    return out;
}

void Record(UndoInfo* info, int undo, void* context)
{
    Recorder* r = (Recorder*)context;
    Call c;
    c.count = info->count;
    c.status = info->status;
    c.hasPath = info->path != nullptr;
    c.path = info->path ? info->path : "";
    c.undo = undo;
    // Looked up now, while the engine waits, since the path may be gone once it goes on.
    c.existedAtCall = info->path && testutil::Exists(info->path);
    r->calls.push_back(c);
    CHECK(info->skip == 0);
    if (r->skipAll) info->skip = 1;
}

std::string Normalised(const std::string& text)
{
    char* copy = strdup(text.c_str());
    // The call may replace the buffer, so the text is read and freed through the pointer it
    // leaves.
    NormaliseRecord(&copy);
    std::string out = copy;
    free(copy);
    return out;
}

void UndoOne(const std::string& text, int undo, Recorder* recorder, SharedCount** table)
{
    SharedCount* own = nullptr;
    // With a table from the caller, own stays null and the caller frees the table, which lets
    // several calls share lowered counts.
    UndoRecord(Normalised(text).c_str(), recorder ? Record : nullptr, recorder, undo, table ? table : &own);
    FreeSharedCounts(own);
}

bool DeletionScheduled(const std::string& path)
{
    if (testutil::ExpectedPlatform() == 2) {
        std::vector<std::string> moves = testutil::PendingMoves();
        // Entries come in pairs of source and target; an empty target means deletion.
        for (size_t i = 0; i + 1 < moves.size(); i += 2)
            if (Lower(moves[i]) == Lower("\\??\\" + path) && moves[i + 1].empty()) return true;
        return false;
    }
    std::string shortPath = ShortPath(path);
    if (shortPath.empty()) return false;
    std::string ini = Lower(testutil::ReadFile("C:\\windows\\wininit.ini"));
    return ini.find(Lower("\r\nNUL=" + shortPath)) != std::string::npos;
}

}  // namespace fixture

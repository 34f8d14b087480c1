/*
 * Holds a key's value names in a hash table, lower-cased in ASCII, so that a path can be ruled out
 * without a registry call. A null table or a path that cannot be judged counts as a possible
 * match, so doubt costs only a query.
 */
#include "shared_dlls_names.h"

#include "runtime/memory.h"

namespace {

enum { NAME_BUCKETS = 256 };

struct Name {
    Name* next;
    char text[1];   // in ASCII lower case; the node is allocated to hold it
};

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

unsigned BucketOf(const char* text)
{
    unsigned hash = 2166136261u;
    // Folds case while hashing (FNV-1a), so a path in its original case lands in the bucket of its
    // lower-cased name.
    for (const char* p = text; *p; ++p) hash = (hash ^ (unsigned char)AsciiLower(*p)) * 16777619u;
    return hash % NAME_BUCKETS;
}

int IsAscii(const char* text)
{
    for (const char* p = text; *p; ++p)
        if ((unsigned char)*p >= 0x80) return 0;
    return 1;
}

int SameIgnoringAsciiCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (AsciiLower(*a) != AsciiLower(*b)) return 0;
    // At least one text has ended here: "ab" against "abc" compares NUL with 'c' and differs.
    return *a == *b;
}

}  // namespace

struct SharedDllsNames {
    Name* buckets[NAME_BUCKETS];
};

SharedDllsNames* ReadSharedDllsNames(HKEY key, unsigned most)
{
    SharedDllsNames* names = (SharedDllsNames*)AllocateZeroedBlock(1, sizeof(SharedDllsNames));
    if (!names) return nullptr;
    for (DWORD index = 0;; ++index) {
        char name[MAX_PATH + 1];
        DWORD length = sizeof name;
        LONG result = RegEnumValueA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) return names;
        Name* node = nullptr;
        // With most at 2, a third value (index 2) leaves node null, as an overlong name or a
        // failed read does. A partial table would wrongly rule paths out, so it is discarded
        // whole.
        if (result == ERROR_SUCCESS && index < most && length < sizeof name) {
            name[length] = 0;
            // The one char in Name already counts the NUL, so length more bytes suffice.
            node = (Name*)AllocateBlock(sizeof(Name) + length);
        }
        if (!node) {
            FreeSharedDllsNames(names);
            return nullptr;
        }
        for (DWORD i = 0; i <= length; ++i) node->text[i] = AsciiLower(name[i]);
        unsigned bucket = BucketOf(node->text);
        node->next = names->buckets[bucket];
        names->buckets[bucket] = node;
    }
}

int MayHaveSharedValue(const SharedDllsNames* names, const char* path)
{
    if (!names || !path || !IsAscii(path)) return 1;
    for (const Name* n = names->buckets[BucketOf(path)]; n; n = n->next)
        if (SameIgnoringAsciiCase(n->text, path)) return 1;
    return 0;
}

void FreeSharedDllsNames(SharedDllsNames* names)
{
    if (!names) return;
    for (Name* chain : names->buckets) {
        while (chain) {
            Name* next = chain->next;
            FreeBlock(chain);
            chain = next;
        }
    }
    FreeBlock(names);
}

#include "path_set.h"

#include <windows.h>
#include "runtime/memory.h"
#include "runtime/text.h"

int PathSetHash(const char* text)
{
    if (!text) return 0;
    int h = 1;
    for (const char* p = text; *p; ++p) {
        // Bit 0x20 folds ASCII case: 'A' (65) and 'a' (97) both give 97.
        int b = (int)(signed char)*p | 0x20;
        // 257 is prime and b is never 0, so 0 stays reserved for null.
        h = (h * b) % 257;
    }
    return h;
}

int PathSetContains(const PathSet* set, const char* text)
{
    int h = PathSetHash(text);
    for (const PathSet* n = set; n; n = n->next) {
        if (n->hash != 0 && n->hash == h && lstrcmpiA(n->text, text) == 0) return 1;
    }
    return 0;
}

void PathSetAdd(PathSet** set, const char* text)
{
    if (!set || !text || PathSetContains(*set, text)) return;
    PathSet* node = (PathSet*)AllocateBlock(sizeof(PathSet));
    if (!node) return;
    node->text = (char*)AllocateBlock(TextLength(text) + 1);
    if (!node->text) {
        FreeBlock(node);
        return;
    }
    CopyText(node->text, text);
    node->hash = PathSetHash(text);
    node->next = *set;
    *set = node;
}

// Registry wrappers. Keys are always opened with full access, so a key the user may only
// read counts as missing; values and names are handed out as heap blocks (FreeBlock).
#include "registry.h"
#include "runtime/memory.h"
#include "runtime/text.h"

// Null stands for every failure alike, a missing key as well as refused access. An opened key
// belongs to the caller, who closes it with RegCloseKey.
HKEY RegOpenKeyFull(HKEY key, const char* subKey)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(key, subKey, 0, KEY_ALL_ACCESS, &opened) != ERROR_SUCCESS) return nullptr;
    return opened;
}

// An existing key is opened with its values kept; a missing one is created and outlasts a restart.
// The disposition, REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY, is stored only on success.
HKEY RegCreateKeyFull(HKEY key, const char* subKey, unsigned* disposition)
{
    HKEY created = nullptr;
    DWORD report = 0;
    if (RegCreateKeyExA(key, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &created, &report) != ERROR_SUCCESS)
        return nullptr;
    if (disposition) *disposition = (unsigned)report;
    return created;
}

void* RegReadValue(HKEY key, const char* valueName, unsigned* type, unsigned* size)
{
    DWORD needed = 0;
    if (RegQueryValueExA(key, valueName, nullptr, nullptr, nullptr, &needed) != ERROR_SUCCESS)
        return nullptr;
    // An empty value still gets a block, so that null keeps meaning "no value".
    void* block = AllocateBlock(needed ? needed : 1);
    if (!block) return nullptr;
    DWORD valueType = 0;
    DWORD read = needed;
    if (RegQueryValueExA(key, valueName, nullptr, &valueType, (BYTE*)block, &read) != ERROR_SUCCESS) {
        FreeBlock(block);
        return nullptr;
    }
    if (type) *type = (unsigned)valueType;
    if (size) *size = (unsigned)read;
    return block;
}

void* RegReadKeyValue(HKEY key, const char* subKey, const char* valueName, unsigned* type, unsigned* size)
{
    HKEY opened = RegOpenKeyFull(key, subKey);
    if (!opened) return nullptr;
    void* block = RegReadValue(opened, valueName, type, size);
    RegCloseKey(opened);
    return block;
}

int RegWriteValue(HKEY key, const char* valueName, unsigned type, const void* data, unsigned size)
{
    return RegSetValueExA(key, valueName, 0, type, (const BYTE*)data, size) == ERROR_SUCCESS;
}

char* RegEnumName(HKEY key, unsigned index, int subKeys)
{
    char name[MAX_PATH];
    DWORD length = sizeof name;
    LONG status = subKeys
        ? RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr)
        : RegEnumValueA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS) return nullptr;
    name[sizeof name - 1] = 0;
    size_t bytes = TextLength(name) + 1;
    char* copy = (char*)AllocateBlock(bytes);
    if (copy) CopyBytes(copy, name, bytes);
    return copy;
}

char* RegEnumSubKey(HKEY key, unsigned index)
{
    return RegEnumName(key, index, 1);
}

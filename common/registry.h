// Registry wrappers: keys opened and created with full access; values and names handed out
// as heap blocks the caller frees; every system error becomes a null (or 0) result.
#pragma once
#include <windows.h>

HKEY RegOpenKeyFull(HKEY key, const char* subKey);
HKEY RegCreateKeyFull(HKEY key, const char* subKey, unsigned* disposition);
void* RegReadValue(HKEY key, const char* valueName, unsigned* type, unsigned* size);
void* RegReadKeyValue(HKEY key, const char* subKey, const char* valueName, unsigned* type, unsigned* size);
int RegWriteValue(HKEY key, const char* valueName, unsigned type, const void* data, unsigned size);
char* RegEnumName(HKEY key, unsigned index, int subKeys);
char* RegEnumSubKey(HKEY key, unsigned index);

/*
 * Reads the installer's version text from the registry, parses it into a release and weighs it
 * against the probed one. A failed read leaves an empty text, which parses to 0, and
 * InstalledVersion then returns the probed release.
 */
#include "version_record.h"

#include <windows.h>

#include "directx_version.h"

namespace {

// Reads a decimal field and the dot after it; 0 when there are no digits.
int ReadField(const char** text, unsigned* value)
{
    const char* p = *text;
    unsigned number = 0;
    int digits = 0;
    // Six digits at most keep the number below 1000000, so it cannot overflow.
    for (; *p >= '0' && *p <= '9' && digits < 6; ++p, ++digits) number = number * 10 + (unsigned)(*p - '0');
    if (!digits) return 0;
    if (*p == '.') ++p;
    *text = p;
    *value = number;
    return 1;
}

}  // namespace

void ReadVersionRecord(char* text, unsigned size)
{
    text[0] = 0;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\DirectX", 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    // One byte is held back for the zero added below, since registry text may be stored without
    // one.
    DWORD type = 0, length = size - 1;
    if (RegQueryValueExA(key, "Version", nullptr, &type, (BYTE*)text, &length) == ERROR_SUCCESS && type == REG_SZ &&
        length < size)
        text[length] = 0;
    else
        text[0] = 0;
    RegCloseKey(key);
}

unsigned VersionFromRecord(const char* text)
{
    unsigned four, major, minor = 0;
    if (!text || !ReadField(&text, &four) || four != 4 || !ReadField(&text, &major)) return 0;
    // In that text minor becomes 95, which case 2 does not use; without a third field it stays 0.
    ReadField(&text, &minor);   // DirectX 1.0 wrote only "4.02.0095"
    switch (major) {
    case 2: return DirectXVersion(1, 0);
    case 3: return DirectXVersion(2, 0);
    case 4: return DirectXVersion(3, 0);
    case 5: return DirectXVersion(5, minor >= 1 ? 2 : 0);
    case 6: return DirectXVersion(6, minor >= 2 ? 1 : 0);
    default: return major >= 7 && major <= 255 && minor <= 255 ? DirectXVersion(major, minor) : 0;
    }
}

unsigned InstalledVersion(unsigned probed, unsigned recorded)
{
    // Probed 8.0 (2048) with a recorded 8.1 (2049) gives 2049; a recorded 9.0 would leave 2048.
    if (probed && DirectXMajor(recorded) == DirectXMajor(probed) && recorded > probed) return recorded;
    return probed;
}

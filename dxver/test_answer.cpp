/*
 * Takes the answer from an environment variable; a value too long for the 64-byte buffer counts as
 * unset.
 */
#include "test_answer.h"

#ifdef DXVER_TEST_BUILD

#include <windows.h>

#include "directx_version.h"
#include "runtime/text.h"

unsigned TestDirectXVersion()
{
    char value[64];
    DWORD length = GetEnvironmentVariableA("GI_TEST_DXVER", value, sizeof value);
    if (length == 0 || length >= sizeof value) return DirectXVersion(9, 0);
    return (unsigned)ReadUnsignedDecimal(value);
}

#endif

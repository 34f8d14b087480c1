// Test builds only (DXVER_TEST_BUILD): the version comes from the environment variable
// GI_TEST_DXVER of the process that loaded the library (a decimal number, read at every call:
// 0, 1279, 1280 ...). Unset or empty, the answer is 2304 (DirectX 9.0), which no test of the
// graphics runtime warns about.
#pragma once

#ifdef DXVER_TEST_BUILD
unsigned TestDirectXVersion();
#endif

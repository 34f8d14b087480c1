// Test builds only (GETINFO_TEST_BUILD): the answers come from the environment of the process
// that loaded the library, read at every call, so a test can change them between pages.
//   GI_TEST_CPU_MHZ       decimal number returned by GetProcessorSpeed
//   GI_TEST_MEMORY        text written by GetMemory, as it is ("nOT dETECTED", "12", "abc")
//   GI_TEST_VIDEO_MEMORY  text written by FindVideoMemory, as it is
// Unset (or empty), the answers pass any requirement: the largest int, as number or text.
#pragma once

#ifdef GETINFO_TEST_BUILD
int TestProcessorSpeed();
void TestMemoryText(char* text);
void TestVideoMemoryText(char* text);
#endif

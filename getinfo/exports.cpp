// The library's three entry points. A test build answers what the test has set instead of
// measuring (see test_answers.h); the shipped library always measures.
#include "getinfo.h"

#include "info_text.h"
#include "physical_memory.h"
#include "processor_speed.h"
#include "test_answers.h"
#include "video_memory.h"

GETINFO_API int __stdcall GetProcessorSpeed()
{
#ifdef GETINFO_TEST_BUILD
    return TestProcessorSpeed();
#else
    return MeasureProcessorSpeed(DetectProcessorFeatures());
#endif
}

GETINFO_API void __stdcall GetMemory(char* text)
{
    if (!text) return;
#ifdef GETINFO_TEST_BUILD
    TestMemoryText(text);
#else
    int megabytes = MegabytesOfMemory(TotalPhysicalBytes());
    if (megabytes > 0) WriteInfoNumber(text, megabytes);
    else WriteInfoText(text, kNotDetected);
#endif
}

GETINFO_API void __stdcall FindVideoMemory(char* text)
{
    if (!text) return;
#ifdef GETINFO_TEST_BUILD
    TestVideoMemoryText(text);
#else
    unsigned long bytes;
    if (QueryVideoMemory(&bytes)) WriteInfoNumber(text, MegabytesOfVideoMemory(bytes));
    else WriteInfoText(text, kNotDetected);
#endif
}

#include "test_answers.h"

#ifdef GETINFO_TEST_BUILD

#include <windows.h>
#include "getinfo.h"
#include "info_text.h"
#include "runtime/text.h"

namespace {

const char kPassesAll[] = "2147483647";

// The variable's value, or null when it is unset or empty. GetEnvironmentVariableA sees what
// the process itself set after it started, not only what it inherited.
const char* Answer(const char* name, char* value)
{
    DWORD length = GetEnvironmentVariableA(name, value, GETINFO_TEXT_SIZE);
    return length > 0 && length < GETINFO_TEXT_SIZE ? value : nullptr;
}

void WriteAnswer(const char* name, char* text)
{
    char value[GETINFO_TEXT_SIZE];
    const char* answer = Answer(name, value);
    WriteInfoText(text, answer ? answer : kPassesAll);
}

}  // namespace

int TestProcessorSpeed()
{
    char value[GETINFO_TEXT_SIZE];
    const char* answer = Answer("GI_TEST_CPU_MHZ", value);
    return answer ? (int)ReadDecimal(answer) : 2147483647;
}

void TestMemoryText(char* text) { WriteAnswer("GI_TEST_MEMORY", text); }

void TestVideoMemoryText(char* text) { WriteAnswer("GI_TEST_VIDEO_MEMORY", text); }

#endif

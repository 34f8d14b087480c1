#include "processor_speed.h"

#include <windows.h>

namespace {

const unsigned kCpuidFlag = 0x200000;   // EFLAGS.ID: only a processor with CPUID lets it change
const unsigned kTscFeature = 0x10;      // CPUID 1, EDX bit 4
const int kSamples = 3;

int FlagCanToggle(unsigned flag)
{
    unsigned original, changed;
    __asm__ volatile(
        "pushfl\n\t"
        "popl %0\n\t"
        "movl %0, %1\n\t"
        "xorl %2, %1\n\t"
        "pushl %1\n\t"
        "popfl\n\t"
        "pushfl\n\t"
        "popl %1\n\t"
        "pushl %0\n\t"
        "popfl\n\t"
        : "=&r"(original), "=&r"(changed)
        : "ir"(flag)
        : "cc");
    return ((original ^ changed) & flag) != 0;
}

void Cpuid(unsigned leaf, unsigned* eax, unsigned* edx)
{
    unsigned ebx, ecx;
    __asm__ volatile("cpuid" : "=a"(*eax), "=b"(ebx), "=c"(ecx), "=d"(*edx) : "a"(leaf), "c"(0));
}

double ReadTimeStampCounter()
{
    unsigned low, high;
    __asm__ volatile("rdtsc" : "=a"(low), "=d"(high));
    return (double)high * 4294967296.0 + (double)low;
}

double CounterValue(const LARGE_INTEGER& value) { return (double)value.QuadPart; }

// Cycles per second over one interval of about 50 ms of the high-resolution counter. The
// counter and the time-stamp counter are read in the same order at both ends, so the time a
// read takes cancels out. Busy-waiting keeps the processor at its working speed.
double SampleWithPerformanceCounter(const LARGE_INTEGER& frequency)
{
    LARGE_INTEGER start, now;
    QueryPerformanceCounter(&start);
    double startCycles = ReadTimeStampCounter();
    double wanted = CounterValue(frequency) / 20;
    do QueryPerformanceCounter(&now);
    while (CounterValue(now) - CounterValue(start) < wanted);
    double cycles = ReadTimeStampCounter() - startCycles;
    return cycles / ((CounterValue(now) - CounterValue(start)) / CounterValue(frequency));
}

// The same against the millisecond tick, from one tick edge to another about 250 ms later
// (the tick moves in steps of up to 55 ms on Windows 95).
double SampleWithTickCount()
{
    DWORD edge = GetTickCount();
    DWORD start;
    while ((start = GetTickCount()) == edge) {}
    double startCycles = ReadTimeStampCounter();
    DWORD now;
    while ((now = GetTickCount()) - start < 250) {}
    double cycles = ReadTimeStampCounter() - startCycles;
    return cycles / ((double)(now - start) / 1000.0);
}

double Median(double* values, int count)
{
    for (int i = 1; i < count; ++i)
        for (int j = i; j > 0 && values[j - 1] > values[j]; --j) {
            double swap = values[j];
            values[j] = values[j - 1];
            values[j - 1] = swap;
        }
    return values[count / 2];
}

}  // namespace

ProcessorFeatures DetectProcessorFeatures()
{
    ProcessorFeatures features = {0, 0};
    if (!FlagCanToggle(kCpuidFlag)) return features;   // a 386 or an early 486
    features.hasCpuid = 1;
    unsigned maxLeaf, edx;
    Cpuid(0, &maxLeaf, &edx);
    if (maxLeaf >= 1) {
        unsigned signature;
        Cpuid(1, &signature, &edx);
        features.hasTimeStampCounter = (edx & kTscFeature) != 0;
    }
    return features;
}

int MeasureProcessorSpeed(const ProcessorFeatures& features)
{
    if (!features.hasCpuid || !features.hasTimeStampCounter) return 0;
    HANDLE thread = GetCurrentThread();
    int priority = GetThreadPriority(thread);
    SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL);
    LARGE_INTEGER frequency;
    int precise = QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0;
    double rates[kSamples];
    for (int i = 0; i < kSamples; ++i) rates[i] = precise ? SampleWithPerformanceCounter(frequency) : SampleWithTickCount();
    SetThreadPriority(thread, priority);
    return MegahertzFromCounts(Median(rates, kSamples), 1.0);
}

int MegahertzFromCounts(double cycles, double seconds)
{
    if (!(seconds > 0) || !(cycles > 0)) return 0;
    double megahertz = cycles / seconds / 1e6 + 0.5;
    if (megahertz >= 2147483647.0) return 2147483647;
    return (int)megahertz;
}

/*
 * Reads the performance counter in milliseconds and reduces a list of timings to its median.
 */
#include "bench_clock.h"

#include <windows.h>

#include <algorithm>

double NowMs()
{
    static LARGE_INTEGER frequency = {};
    if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return (double)counter.QuadPart * 1000.0 / (double)frequency.QuadPart;
}

// Takes the list by value, so sorting leaves the caller's order of runs alone.
double Median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    // 3, 1, 2 gives 2; 4, 1, 2, 3 gives 2.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

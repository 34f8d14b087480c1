// The benchmark's clock and its summary of runs.
#pragma once
#include <vector>

// The high-resolution counter in milliseconds.
double NowMs();
// The median of the values; 0 for none.
double Median(std::vector<double> values);

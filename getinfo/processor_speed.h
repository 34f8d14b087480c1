// The processor's clock rate: the time-stamp counter counted over an interval timed by the
// system's high-resolution counter (or its millisecond tick where it has none).
#pragma once

struct ProcessorFeatures {
    int hasCpuid;              // the CPUID instruction exists (the ID flag can be toggled)
    int hasTimeStampCounter;   // CPUID reports the RDTSC instruction
};

// What the running processor offers. Safe on every processor Windows runs on, the 386 included.
ProcessorFeatures DetectProcessorFeatures();

// Clock rate in MHz, rounded to the nearest MHz. 0 when the features lack the counter: nothing
// is then executed that such a processor does not have.
int MeasureProcessorSpeed(const ProcessorFeatures& features);

// cycles counted in so many seconds, as whole MHz rounded to the nearest; 0 when the interval
// is not positive.
int MegahertzFromCounts(double cycles, double seconds);

// The system requirements page's two slow measurements, taken early: the processor's speed
// (the library counts for some 150 ms) and the video memory (a load of DirectDraw). setup
// starts them on a thread of their own at its start, while the player reads the first pages,
// and the page's first visit takes their results instead of waiting for them after Install.
#pragma once

// Starts the measurements; a setup that could not start the thread measures on the page.
void StartEarlyMeasures();

// The processor speed as GetProcessorSpeed answers it: the first call after the start waits
// for the early measurement and takes it, every later call (a later visit of the page)
// measures anew, as does every call when nothing was started.
int ProcessorSpeedForPage();
// The same for FindVideoMemory's text (a buffer of GETINFO_TEXT_SIZE bytes).
void VideoMemoryForPage(char* text);

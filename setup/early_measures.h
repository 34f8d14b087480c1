// The slow checks of setup's first pages, taken early: the DirectX check after Welcome (it
// loads dxver.dll, which creates a DirectDraw object), the system requirements page's
// processor speed (the library counts for some 150 ms) and its video memory (a load of
// DirectDraw). setup starts them on one thread of its own at its start, while the player reads
// the first pages, so that DirectDraw is only ever used on that thread, and each page's first
// visit takes their results instead of waiting for them after the player's press.
#pragma once

// Starts the checks (the DirectX check first); a setup that could not start the thread checks
// on the pages.
void StartEarlyMeasures();

// The version GetDirectXVersion answers: the first call after the start waits for the early
// check and takes it, every later call (a later pass through Welcome) checks anew, as does
// every call when nothing was started.
unsigned DirectXVersionForPage();
// True when the early DirectX check is in, not yet taken, and found at least the version
// needed; never waits.
bool EarlyDirectXAtLeast(unsigned needed);

// The processor speed as GetProcessorSpeed answers it: the first call after the start waits
// for the early measurement and takes it, every later call (a later visit of the page)
// measures anew, as does every call when nothing was started.
int ProcessorSpeedForPage();
// The same for FindVideoMemory's text (a buffer of GETINFO_TEXT_SIZE bytes).
void VideoMemoryForPage(char* text);

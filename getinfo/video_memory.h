// Video memory, from DirectDraw loaded at run time (the library must load on systems without
// DirectX too).
#pragma once

// 1 with the display's video memory in bytes when DirectDraw is there and answers; 0 when
// "ddraw.dll", its DirectDrawCreate or the driver's capabilities cannot be had.
int QueryVideoMemory(unsigned long* bytes);

// The amount in MB, rounded up to a whole MB: DirectDraw counts what is left beside the
// display's own surface, so a 1 MB card reports less than 1 MB. 0 only for 0.
int MegabytesOfVideoMemory(unsigned long bytes);

// The pictures of the demo game Starfall Harbor, drawn in the shared palette.
#pragma once
#include "raster.h"

enum { PICTURE_WIDTH = 640, PICTURE_HEIGHT = 400 };

// The title picture: a harbour at dusk under falling stars, with a lighthouse, a quay and
// boats, and the game's name.
Raster DrawHarbour();
// The registration picture: the harbour master's register of ships over the night sea.
Raster DrawRegistration();
// The game's icon at 32 x 32 or 16 x 16: a falling star over a sail; index 0 is transparent
// and 1..15 are the colours of IconColours.
Raster DrawIcon(int size);
const struct Rgb* IconColours();

// A 5 x 7 pixel font of capitals, digits and a little punctuation, drawn at any whole scale.
#pragma once
#include "raster.h"

// Width in pixels of a text drawn at that scale (each glyph 5 wide, 1 apart).
int TextWidth(const char* text, int scale);
// Draws the text with its top left corner at x, y; characters the font lacks are blanks.
void DrawText(Raster& r, const char* text, int x, int y, int scale, unsigned char colour);

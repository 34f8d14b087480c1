/*
 * Draws the game's icon at the requested size from shapes laid out on a 32 x 32 grid, with its own
 * 16-colour table instead of the shared palette.
 */
#include <cmath>
#include "palette.h"
#include "scenes.h"

namespace {

// Positions in iconColours, in the same order; CLEAR must stay 0, the index WriteIcon makes
// transparent.
enum { CLEAR, NIGHT, DEEP, SEA_BLUE, STAR, SAIL, GLOW, HULL, FLAG, MIST, SHADE, SPARK };

const Rgb iconColours[16] = {{0, 0, 0},       {10, 16, 70},   {24, 50, 130}, {20, 100, 180},
                             {255, 214, 40},  {250, 250, 240}, {250, 150, 40}, {130, 70, 24},
                             {200, 30, 30},   {190, 190, 200}, {90, 90, 110}, {255, 250, 190},
                             {0, 128, 128},   {128, 0, 128},  {0, 128, 0},   {128, 128, 128}};

}  // namespace

const Rgb* IconColours()
{
    return iconColours;
}

Raster DrawIcon(int size)
{
    Raster r = MakeRaster(size, size, CLEAR);
    double s = size / 32.0;
    // The disc comes first because the sea below is drawn only on pixels it has coloured, which
    // keeps the corners transparent.
    FillCircle(r, 16 * s, 16 * s, 15.5 * s, NIGHT);
    // The sea in the lower part of the disc.
    for (int y = (int)(20 * s); y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (PixelAt(r, x, y) != CLEAR) SetPixel(r, x, y, y % 3 ? DEEP : SEA_BLUE);
    // A sail and its hull.
    FillPolygon(r, {{15 * s, 6 * s}, {15 * s, 20 * s}, {25 * s, 20 * s}}, SAIL);
    FillPolygon(r, {{14 * s, 9 * s}, {14 * s, 20 * s}, {8 * s, 20 * s}}, MIST);
    FillPolygon(r, {{7 * s, 21 * s}, {26 * s, 21 * s}, {23 * s, 25 * s}, {10 * s, 25 * s}}, HULL);
    // Rounded up so that the mast keeps one pixel at size 16, where s is 0.5.
    FillRect(r, (int)(14 * s), (int)(4 * s), (int)std::ceil(s), (int)(17 * s), SHADE);
    FillRect(r, (int)(15 * s), (int)(4 * s), (int)(3 * s), (int)(2 * s), FLAG);
    // The falling star with its tail.
    for (int i = 0; i < (int)(9 * s); ++i) SetPixel(r, (int)(9 * s) - i, (int)(9 * s) - i / 2, i < 3 * s ? GLOW : STAR);
    FillCircle(r, 9.5 * s, 9.5 * s, 2.2 * s, SPARK);
    return r;
}

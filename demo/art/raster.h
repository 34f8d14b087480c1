// An 8-bit picture being drawn: one colour index per pixel, row 0 at the top.
#pragma once
#include <vector>

struct Raster {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
};

struct Point {
    double x, y;
};

Raster MakeRaster(int width, int height, unsigned char colour);
void SetPixel(Raster& r, int x, int y, unsigned char colour);
unsigned char PixelAt(const Raster& r, int x, int y);
void FillRect(Raster& r, int x, int y, int w, int h, unsigned char colour);
void FillCircle(Raster& r, double cx, double cy, double radius, unsigned char colour);
// Fills the inside of a closed polygon (even-odd rule, pixel centres).
void FillPolygon(Raster& r, const std::vector<Point>& corners, unsigned char colour);
void DrawLine(Raster& r, double x0, double y0, double x1, double y1, unsigned char colour);
// A vertical blend from one colour index to another over rows y0..y1 of a ramp whose
// entries lie in order between them, ordered-dithered so the steps do not show as bands.
void FillGradient(Raster& r, int x, int y0, int w, int y1, int fromIndex, int toIndex);
// Moves every pixel inside the polygon that has a colour of the ramp (rampSize entries from
// rampStart, dark to light) that many entries towards its light end.
void Brighten(Raster& r, const std::vector<Point>& corners, int amount, int rampStart, int rampSize);

// A small deterministic random source, so that every build draws the same pictures.
struct Random {
    unsigned state;
};
unsigned NextRandom(Random& random);
double RandomUnit(Random& random);   // 0 <= value < 1

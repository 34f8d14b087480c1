/*
 * Draws into a raster by setting whole pixels, without smoothing edges. The shapes end in
 * SetPixel, which drops points outside the picture, so callers may let them run over the edges.
 * FillPolygon and Brighten share RowSpans, which finds what part of a row lies inside a polygon.
 */
#include "raster.h"

#include <algorithm>
#include <cmath>

Raster MakeRaster(int width, int height, unsigned char colour)
{
    Raster r;
    r.width = width;
    r.height = height;
    r.pixels.assign((size_t)width * height, colour);
    return r;
}

void SetPixel(Raster& r, int x, int y, unsigned char colour)
{
    if (x >= 0 && y >= 0 && x < r.width && y < r.height) r.pixels[(size_t)y * r.width + x] = colour;
}

unsigned char PixelAt(const Raster& r, int x, int y)
{
    if (x < 0 || y < 0 || x >= r.width || y >= r.height) return 0;
    return r.pixels[(size_t)y * r.width + x];
}

void FillRect(Raster& r, int x, int y, int w, int h, unsigned char colour)
{
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) SetPixel(r, i, j, colour);
}

void FillCircle(Raster& r, double cx, double cy, double radius, unsigned char colour)
{
    for (int y = (int)std::floor(cy - radius); y <= (int)std::ceil(cy + radius); ++y)
        for (int x = (int)std::floor(cx - radius); x <= (int)std::ceil(cx + radius); ++x) {
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy <= radius * radius) SetPixel(r, x, y, colour);
        }
}

// The pixel columns of one row that lie inside the polygon, as [start, end) pairs.
static std::vector<int> RowSpans(const std::vector<Point>& corners, double y)
{
    std::vector<double> crossings;
    for (size_t i = 0; i < corners.size(); ++i) {
        const Point& a = corners[i];
        const Point& b = corners[(i + 1) % corners.size()];
        // An edge counts from its upper end up to, but not including, its lower end. An outline
        // passing down through a corner is thus crossed once there, and level edges drop out
        // before they could divide by zero.
        if ((a.y <= y && b.y > y) || (b.y <= y && a.y > y)) crossings.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
    }
    std::sort(crossings.begin(), crossings.end());
    std::vector<int> spans;
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
        // The first pixel whose centre is at or right of the crossing: 2.3 gives 2, 2.6 gives 3.
        // The same rule at the end leaves polygons with a common edge without overlap or gap.
        spans.push_back((int)std::ceil(crossings[i] - 0.5));
        spans.push_back((int)std::ceil(crossings[i + 1] - 0.5));
    }
    return spans;
}

void FillPolygon(Raster& r, const std::vector<Point>& corners, unsigned char colour)
{
    for (int y = 0; y < r.height; ++y) {
        std::vector<int> spans = RowSpans(corners, y + 0.5);
        for (size_t i = 0; i + 1 < spans.size(); i += 2)
            for (int x = spans[i]; x < spans[i + 1]; ++x) SetPixel(r, x, y, colour);
    }
}

void Brighten(Raster& r, const std::vector<Point>& corners, int amount, int rampStart, int rampSize)
{
    for (int y = 0; y < r.height; ++y) {
        std::vector<int> spans = RowSpans(corners, y + 0.5);
        for (size_t i = 0; i + 1 < spans.size(); i += 2)
            for (int x = std::max(0, spans[i]); x < std::min(r.width, spans[i + 1]); ++x) {
                int c = PixelAt(r, x, y);
                if (c >= rampStart && c < rampStart + rampSize)
                    SetPixel(r, x, y, (unsigned char)std::min(c + amount, rampStart + rampSize - 1));
            }
    }
}

void DrawLine(Raster& r, double x0, double y0, double x1, double y1, unsigned char colour)
{
    // The extra step keeps the count above zero for a single point and the steps shorter than a
    // pixel, so the line has no gaps.
    int steps = (int)std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
    for (int i = 0; i <= steps; ++i) {
        double t = (double)i / steps;
        SetPixel(r, (int)std::floor(x0 + (x1 - x0) * t), (int)std::floor(y0 + (y1 - y0) * t), colour);
    }
}

void FillGradient(Raster& r, int x, int y0, int w, int y1, int fromIndex, int toIndex)
{
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // Row y1 is included, and a one-row blend must not divide by zero.
    int rows = std::max(1, y1 - y0);
    int low = std::min(fromIndex, toIndex), high = std::max(fromIndex, toIndex);
    for (int y = y0; y <= y1; ++y) {
        double value = fromIndex + (double)(y - y0) / rows * (toIndex - fromIndex);
        int base = (int)std::floor(value);
        double part = value - base;
        for (int i = x; i < x + w; ++i) {
            // The fraction is compared with a 4 x 4 pattern of thresholds. For 16 to 47 over rows
            // 0..252, row 100 gives 28.30; 0.30 * 16 = 4.8 beats the thresholds 0.5 and 2.5, so
            // every second pixel takes 29.
            int index = base + (part * 16 > bayer[y & 3][i & 3] + 0.5 ? 1 : 0);
            SetPixel(r, i, y, (unsigned char)std::min(high, std::max(low, index)));
        }
    }
}

unsigned NextRandom(Random& random)
{
    // The generator relies on unsigned arithmetic wrapping at 32 bits; the low 8 bits, which
    // repeat soonest, are dropped.
    random.state = random.state * 1103515245u + 12345u;
    return random.state >> 8;
}

double RandomUnit(Random& random)
{
    return (NextRandom(random) & 0xFFFFFF) / 16777216.0;
}

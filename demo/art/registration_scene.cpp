/*
 * Paints the registration picture back to front: sky and sea, stars, then the paper sheet with its
 * text, and last the stamp and the compass. The stamp must follow the fields because it covers the
 * end of the date line. Positions are fixed for a picture 640 pixels wide, with the sheet centred
 * on x = 320.
 */
#include <cmath>
#include "palette.h"
#include "pixel_font.h"
#include "scenes.h"

namespace {

void Field(Raster& r, const char* label, int y)
{
    DrawText(r, label, 150, y, 2, WOOD + 2);
    // The line starts 10 pixels after the label and shrinks with its width, so each one ends at x
    // = 490.
    FillRect(r, 150 + TextWidth(label, 2) + 10, y + 13, 330 - TextWidth(label, 2), 2, WOOD + 4);
}

// A compass rose: four long points and four short ones.
void Compass(Raster& r, double cx, double cy, double size)
{
    FillCircle(r, cx, cy, size * 0.55, PAPER + 6);
    FillCircle(r, cx, cy, size * 0.5, PAPER + 13);
    for (int i = 0; i < 8; ++i) {
        // Angle 0 points up and grows clockwise, since rows count downwards; odd points are the
        // short ones.
        double angle = i * M_PI / 4, length = i % 2 ? size * 0.55 : size;
        double side = size * 0.14;
        Point tip{cx + std::sin(angle) * length, cy - std::cos(angle) * length};
        Point left{cx + std::sin(angle - M_PI / 2) * side, cy - std::cos(angle - M_PI / 2) * side};
        Point right{cx + std::sin(angle + M_PI / 2) * side, cy - std::cos(angle + M_PI / 2) * side};
        // Each point is two triangles, split from tip to centre, in two shades so that it looks
        // raised.
        FillPolygon(r, {tip, left, {cx, cy}}, (unsigned char)(i % 2 ? TEAL + 6 : RED + 6));
        FillPolygon(r, {tip, right, {cx, cy}}, (unsigned char)(i % 2 ? TEAL + 10 : RED + 9));
    }
    DrawText(r, "N", (int)cx - 4, (int)(cy - size - 18), 2, WOOD + 2);
}

// The harbour master's stamp: a ring with a star.
void Stamp(Raster& r, double cx, double cy)
{
    // Discs of falling size leave two rings, 5 and 3 pixels wide.
    FillCircle(r, cx, cy, 44, RED + 6);
    FillCircle(r, cx, cy, 39, PAPER + 13);
    FillCircle(r, cx, cy, 35, RED + 6);
    FillCircle(r, cx, cy, 32, PAPER + 13);
    std::vector<Point> star;
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, alternately 26 and 11 from the centre, give five tips.
        double angle = i * M_PI / 5, radius = i % 2 ? 11 : 26;
        star.push_back({cx + std::sin(angle) * radius, cy - std::cos(angle) * radius});
    }
    FillPolygon(r, star, RED + 7);
}

}  // namespace

Raster DrawRegistration()
{
    Raster r = MakeRaster(PICTURE_WIDTH, PICTURE_HEIGHT, BLACK);
    Random random{777u};
    // Stops at SKY + 14, so the orange end of the ramp stays out of the night sky.
    FillGradient(r, 0, 0, r.width, 260, SKY, SKY + 14);
    FillGradient(r, 0, 260, r.width, r.height - 1, SEA + 8, SEA + SEA_SIZE - 1);
    for (int i = 0; i < 200; ++i)
        SetPixel(r, (int)(RandomUnit(random) * r.width), (int)(RandomUnit(random) * 250),
                 (unsigned char)(LIGHT + 9 + (int)(RandomUnit(random) * 7)));

    // The register: a sheet of paper with a shadow and a border.
    FillRect(r, 108, 48, 440, 318, SKY + 1);
    // Covers all of the shadow but 8 pixels at the right and bottom.
    FillRect(r, 100, 40, 440, 318, PAPER + 11);
    FillRect(r, 110, 50, 420, 298, PAPER + 14);
    FillRect(r, 114, 54, 412, 2, WOOD + 6);
    FillRect(r, 114, 342, 412, 2, WOOD + 6);

    const char* heading = "HARBOUR MASTER'S REGISTER";
    DrawText(r, heading, 320 - TextWidth(heading, 2) / 2, 70, 2, RED + 5);
    const char* call = "REGISTER YOUR SHIP";
    DrawText(r, call, 320 - TextWidth(call, 3) / 2, 98, 3, WOOD + 1);
    Field(r, "CAPTAIN", 150);
    Field(r, "SHIP", 190);
    Field(r, "HOME PORT", 230);
    Field(r, "DATE", 270);
    DrawText(r, "STARFALL HARBOR", 150, 314, 2, TEAL + 4);
    Stamp(r, 462, 300);
    Compass(r, 592, 96, 42);
    return r;
}

/*
 * Paints the title picture back to front into one raster, each helper drawing over what the
 * earlier ones left. DrawHarbour makes the raster and a seeded random source, then calls the
 * helpers in depth order. Stars and Sea draw from the same source, so how many numbers Stars takes
 * decides what waves Sea gets. Colours are palette indices, written as a ramp's start plus a step.
 */
#include <cmath>
#include "palette.h"
#include "pixel_font.h"
#include "scenes.h"

namespace {

// The waterline row: the sky blend ends here, the hills stand on it and the sea starts on it.
enum { HORIZON = 252 };

void Stars(Raster& r, Random& random)
{
    for (int i = 0; i < 260; ++i) {
        int x = (int)(RandomUnit(random) * r.width);
        // Multiplying two random numbers crowds the stars towards the top: 0.5 and 0.5 give row
        // 47, not 95.
        int y = (int)(RandomUnit(random) * RandomUnit(random) * 190);
        int bright = LIGHT + 8 + (int)(RandomUnit(random) * 8);
        SetPixel(r, x, y, (unsigned char)bright);
        if (i % 23 == 0) {   // a few bright ones with rays
            SetPixel(r, x - 1, y, LIGHT + 10);
            SetPixel(r, x + 1, y, LIGHT + 10);
            SetPixel(r, x, y - 1, LIGHT + 10);
            SetPixel(r, x, y + 1, LIGHT + 10);
        }
    }
}

// A falling star: a bright head and a tail that fades into the sky.
void FallingStar(Raster& r, double x, double y, double dx, double dy, int length)
{
    // Walks backwards from the head: 70 steps of 2.2 and 1.1 from (300, 150) end near (148, 74),
    // the colour sinking from LIGHT + 15 to LIGHT + 9.
    for (int i = 0; i < length; ++i) {
        double t = (double)i / length;
        if (t > 0.6 && i % 2) continue;   // the end of the tail thins out
        int colour = LIGHT + 15 - (int)(t * 7);
        SetPixel(r, (int)(x - dx * i), (int)(y - dy * i), (unsigned char)colour);
        if (i < length / 3) SetPixel(r, (int)(x - dx * i), (int)(y - dy * i) + 1, (unsigned char)(colour - 1));
    }
    FillCircle(r, x, y, 2.0, LIGHT + 15);
}

void Hills(Raster& r)
{
    std::vector<Point> far = {{0, HORIZON}, {0, 226}, {60, 214}, {130, 222}, {210, 208}, {300, 224},
                              {360, 230}, {360, HORIZON}};
    FillPolygon(r, far, DUSK + 3);
    std::vector<Point> near = {{470, HORIZON}, {500, 232}, {560, 220}, {640, 228}, {640, HORIZON}};
    FillPolygon(r, near, DUSK + 2);
}

void Sun(Raster& r)
{
    // Largest disc first, so the smaller, lighter ones stay visible: radius 30 gives LIGHT + 5 and
    // radius 6 gives LIGHT + 13.
    for (double radius = 30; radius > 0; radius -= 6)
        FillCircle(r, 410, HORIZON + 4, radius, (unsigned char)(LIGHT + 15 - (int)(radius / 6) * 2));
}

void Sea(Raster& r, Random& random)
{
    FillGradient(r, 0, HORIZON, r.width, r.height - 1, SEA, SEA + SEA_SIZE - 1);
    // Glints of the setting sun under it, and the light of the waves everywhere.
    for (int i = 0; i < 900; ++i) {
        // The product of two random numbers gathers the waves near the horizon, and the path of
        // glints widens from 15 pixels each side at row 254 to about 87 at the bottom.
        int y = HORIZON + 2 + (int)(RandomUnit(random) * RandomUnit(random) * (r.height - HORIZON - 2));
        double spread = 14 + (y - HORIZON) * 0.5;
        bool glint = i % 3 != 0;
        int x = glint ? (int)(410 + (RandomUnit(random) - 0.5) * 2 * spread) : (int)(RandomUnit(random) * r.width);
        int w = 3 + (int)(RandomUnit(random) * (glint ? 10 : 6));
        unsigned char colour = glint ? (unsigned char)(LIGHT + 6 + (int)(RandomUnit(random) * 6)) : (unsigned char)(SEA + 2 + (int)(RandomUnit(random) * 6));
        FillRect(r, x, y, w, 1, colour);
    }
}

void Lighthouse(Raster& r)
{
    // The rock it stands on.
    std::vector<Point> rock = {{0, 330}, {0, 262}, {30, 250}, {78, 246}, {120, 258}, {150, 282}, {168, 312}, {150, 330}};
    FillPolygon(r, rock, STONE + 2);
    std::vector<Point> rockLight = {{30, 252}, {78, 248}, {116, 260}, {96, 266}, {50, 262}};
    FillPolygon(r, rockLight, STONE + 5);
    // The beam across the sky: lighter sky inside it.
    std::vector<Point> beam = {{86, 120}, {640, 40}, {640, 150}};
    // Only sky colours move, so stars inside the beam keep theirs. The beam must precede the lamp
    // room, which covers its tip.
    Brighten(r, beam, 3, SKY, SKY_SIZE);
    // The tower, tapering, with red bands.
    std::vector<Point> tower = {{64, 250}, {72, 136}, {100, 136}, {108, 250}};
    FillPolygon(r, tower, STONE + 12);
    for (int band = 0; band < 3; ++band) {
        double y0 = 150 + band * 34, y1 = y0 + 14;
        // How far the tower's side has moved out at this height, 8 pixels over its 114 rows, so
        // the bands follow the taper: row 150 gives 14 / 114 * 8, about 1.
        double in0 = (y0 - 136) / 114 * 8, in1 = (y1 - 136) / 114 * 8;
        std::vector<Point> stripe = {{72 - in0, y0}, {100 + in0, y0}, {100 + in1, y1}, {72 - in1, y1}};
        FillPolygon(r, stripe, RED + 7);
    }
    FillRect(r, 66, 128, 40, 8, STONE + 4);       // gallery
    FillRect(r, 74, 110, 24, 18, LIGHT + 14);     // lamp room
    FillRect(r, 74, 110, 24, 2, STONE + 3);
    FillCircle(r, 86, 119, 6, LIGHT + 15);
    std::vector<Point> roof = {{70, 110}, {86, 94}, {102, 110}};
    FillPolygon(r, roof, RED + 4);
    FillRect(r, 82, 196, 8, 14, DUSK + 1);       // door and window
    FillRect(r, 83, 168, 6, 8, LIGHT + 11);
}

void House(Raster& r, int x, int w, int h, int roofColour, int seed)
{
    int base = 300;
    FillRect(r, x, base - h, w, h, (unsigned char)(DUSK + 4 + seed % 3));
    std::vector<Point> roof = {{x - 3.0, base - h + 0.0}, {x + w / 2.0, base - h - w * 0.45}, {x + w + 3.0, base - h + 0.0}};
    FillPolygon(r, roof, (unsigned char)roofColour);
    // Columns 12 apart leave the remainder by 3 unchanged, so a whole storey is lit or dark;
    // storeys 16 apart shift it by one. The house at 420 has 425 + 258 + 1 = 684, dark, then 700,
    // lit.
    for (int wy = base - h + 8; wy < base - 10; wy += 16)
        for (int wx = x + 5; wx + 6 < x + w - 2; wx += 12)
            FillRect(r, wx, wy, 6, 8, (unsigned char)(((wx + wy + seed) % 3) ? LIGHT + 12 : DUSK + 1));
}

void Quay(Raster& r)
{
    House(r, 420, 44, 50, RED + 5, 1);
    House(r, 468, 36, 66, RED + 3, 2);
    House(r, 508, 52, 44, WOOD + 6, 3);
    House(r, 564, 40, 72, RED + 6, 4);
    House(r, 608, 40, 54, WOOD + 5, 5);
    // The quay wall with its pillars in the water.
    FillRect(r, 390, 300, 250, 14, STONE + 9);
    FillRect(r, 390, 300, 250, 2, STONE + 12);
    for (int x = 396; x < 640; x += 34) FillRect(r, x, 314, 8, 26, STONE + 4);
    for (int x = 396; x < 640; x += 34) FillRect(r, x, 340, 8, 14, SEA + 26);   // their reflections
    // Lamp posts.
    for (int x = 410; x < 640; x += 80) {
        FillRect(r, x, 272, 2, 28, STONE + 2);
        FillCircle(r, x + 1, 271, 3, LIGHT + 15);
    }
}

// The point x, y is the middle of the deck and size is half its length; the other parts scale from
// it. Size 30 at row 318 puts the mast top at row 264.
void Boat(Raster& r, double x, double y, double size, int sail)
{
    std::vector<Point> hull = {{x - size, y}, {x + size, y}, {x + size * 0.7, y + size * 0.35}, {x - size * 0.75, y + size * 0.35}};
    FillPolygon(r, hull, WOOD + 4);
    FillRect(r, (int)(x - size), (int)y, (int)(2 * size), 2, WOOD + 9);
    DrawLine(r, x, y, x, y - size * 1.8, WOOD + 2);
    std::vector<Point> main = {{x + 1, y - size * 1.75}, {x + 1, y - 3}, {x + size * 0.9, y - 3}};
    FillPolygon(r, main, (unsigned char)sail);
    std::vector<Point> jib = {{x - 1, y - size * 1.5}, {x - 1, y - 3}, {x - size * 0.7, y - 3}};
    FillPolygon(r, jib, PAPER + 12);
    // Its wavering reflection.
    for (int i = 0; i < (int)(size * 1.2); i += 2)
        FillRect(r, (int)(x - size * 0.6 + (i % 4)), (int)(y + size * 0.4 + i), (int)(size * 1.2), 1, SEA + 24);
}

void Title(Raster& r)
{
    const char* name = "STARFALL HARBOR";
    int scale = 5;
    int x = (r.width - TextWidth(name, scale)) / 2;
    // The shadow goes first, three pixels right and down. It uses a sky colour, so drawn before
    // the beam it would be lightened in places.
    DrawText(r, name, x + 3, 27, scale, SKY + 0);
    DrawText(r, name, x, 24, scale, LIGHT + 13);
    const char* maker = "LANTERNFISH GAMES";
    DrawText(r, maker, (r.width - TextWidth(maker, 2)) / 2, 70, 2, PAPER + 13);
}

}  // namespace

Raster DrawHarbour()
{
    Raster r = MakeRaster(PICTURE_WIDTH, PICTURE_HEIGHT, BLACK);
    Random random{20250101u};
    FillGradient(r, 0, 0, r.width, HORIZON, SKY, SKY + SKY_SIZE - 1);
    Stars(r, random);
    FallingStar(r, 300, 150, 2.2, 1.1, 70);
    FallingStar(r, 560, 176, 2.0, 1.3, 56);
    FallingStar(r, 400, 118, 1.8, 1.0, 40);
    // The sun must come before the sea, which hides its part below the horizon, and the sea before
    // the rock, quay and boats standing in it.
    Sun(r);
    Hills(r);
    Sea(r, random);
    Lighthouse(r);
    Quay(r);
    Boat(r, 250, 318, 30, RED + 8);
    Boat(r, 330, 286, 16, PAPER + 10);
    Boat(r, 190, 272, 10, TEAL + 8);
    Title(r);
    return r;
}

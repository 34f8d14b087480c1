/*
 * Builds the 256-entry colour table once and hands out a pointer to it. Table's constructor copies
 * 16 fixed colours, then Ramp fills each group by blending between a few stops with Mix.
 */
#include "palette.h"

namespace {

// Adding 0.5 before the cast rounds to the nearest value; t from 0 to 1 keeps each channel within
// 0..255.
Rgb Mix(Rgb a, Rgb b, double t)
{
    return {(unsigned char)(a.r + (b.r - a.r) * t + 0.5), (unsigned char)(a.g + (b.g - a.g) * t + 0.5),
            (unsigned char)(a.b + (b.b - a.b) * t + 0.5)};
}

// Entries first..first+count-1 run through the given colours at even steps.
void Ramp(Rgb* table, int first, int count, const Rgb* stops, int stopCount)
{
    for (int i = 0; i < count; ++i) {
        // The position along the stops; count must be at least 2. With 32 entries and 6 stops,
        // entry 10 lies at 10 / 31 * 5 = 1.61, so 61 % of the way from stop 1 to stop 2.
        double at = (double)i / (count - 1) * (stopCount - 1);
        int s = (int)at;
        // The last entry lands on the last stop, which has no successor, so it uses the pair
        // before with t = 1.
        if (s >= stopCount - 1) s = stopCount - 2;
        table[first + i] = Mix(stops[s], stops[s + 1], at - s);
    }
}

struct Table {
    Rgb colours[256];
    Table()
    {
        static const Rgb basic[16] = {{0, 0, 0},     {255, 255, 255}, {128, 0, 0},   {0, 128, 0},
                                      {128, 128, 0}, {0, 0, 128},     {128, 0, 128}, {0, 128, 128},
                                      {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},
                                      {255, 255, 0}, {0, 0, 255},     {255, 0, 255}, {0, 255, 255}};
        for (int i = 0; i < 16; ++i) colours[i] = basic[i];
        const Rgb sky[] = {{6, 8, 34}, {22, 24, 78}, {70, 44, 112}, {170, 76, 118}, {238, 128, 96}, {252, 190, 110}};
        Ramp(colours, SKY, SKY_SIZE, sky, 6);
        const Rgb sea[] = {{120, 110, 150}, {46, 74, 124}, {16, 40, 84}, {4, 14, 40}};
        Ramp(colours, SEA, SEA_SIZE, sea, 4);
        const Rgb stone[] = {{24, 24, 30}, {120, 116, 112}, {214, 208, 196}};
        Ramp(colours, STONE, RAMP_SIZE, stone, 3);
        const Rgb wood[] = {{30, 16, 8}, {110, 64, 30}, {206, 150, 90}};
        Ramp(colours, WOOD, RAMP_SIZE, wood, 3);
        const Rgb light[] = {{110, 70, 0}, {240, 180, 40}, {255, 252, 214}};
        Ramp(colours, LIGHT, RAMP_SIZE, light, 3);
        const Rgb red[] = {{50, 6, 8}, {180, 30, 30}, {250, 150, 130}};
        Ramp(colours, RED, RAMP_SIZE, red, 3);
        const Rgb green[] = {{6, 24, 18}, {36, 96, 52}, {150, 200, 110}};
        Ramp(colours, GREEN, RAMP_SIZE, green, 3);
        const Rgb dusk[] = {{14, 16, 36}, {56, 62, 96}, {140, 146, 180}};
        Ramp(colours, DUSK, RAMP_SIZE, dusk, 3);
        const Rgb paper[] = {{120, 96, 60}, {222, 204, 160}, {252, 246, 226}};
        Ramp(colours, PAPER, RAMP_SIZE, paper, 3);
        const Rgb teal[] = {{2, 36, 40}, {20, 120, 124}, {150, 230, 220}};
        Ramp(colours, TEAL, RAMP_SIZE, teal, 3);
        // Grey ends the table: 208 + 48 = 256, so the ramps fill 16..255 without a gap.
        const Rgb grey[] = {{8, 8, 8}, {250, 250, 250}};
        Ramp(colours, GREY, GREY_SIZE, grey, 2);
    }
};

}  // namespace

const Rgb* DemoPalette()
{
    static const Table table;
    return table.colours;
}

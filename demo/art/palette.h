// The one colour table both title pictures share (setup draws the registration picture with
// the title picture's palette). Colours are grouped in ramps from dark to light.
#pragma once

struct Rgb {
    unsigned char r, g, b;
};

enum {
    BLACK = 0,
    WHITE = 1,
    SKY = 16,          // 32 entries: deep night blue to the orange of the horizon
    SKY_SIZE = 32,
    SEA = 48,          // 32 entries: the sea at the horizon (light) down to deep water
    SEA_SIZE = 32,
    RAMP_SIZE = 16,    // every ramp below has 16 entries, dark to light
    STONE = 80,
    WOOD = 96,
    LIGHT = 112,       // lamp light, stars, gold
    RED = 128,
    GREEN = 144,
    DUSK = 160,        // blue-grey of buildings at dusk
    PAPER = 176,
    TEAL = 192,
    GREY = 208,        // 48 entries of grey
    GREY_SIZE = 48,
};

// The 256 colours.
const Rgb* DemoPalette();

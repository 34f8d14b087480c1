/*
 * Picks a font face from a built-in table and computes the dialog base units from its
 * measurements. The lookups return pointers into that table, or null when it has no suitable face,
 * so callers must check before passing one to DialogBaseUnits.
 */
#include "dialog_font.h"

#include <cstddef>

const FontFace* FindFontFace(int codePage, int points)
{
    for (int i = 0; i < g_fontFaceCount; ++i)
        if (g_fontFaces[i].codePage == codePage && g_fontFaces[i].points == points) return &g_fontFaces[i];
    return nullptr;
}

// A positive height is compared with the full cell, a negative one with the cell less its internal
// leading, as in Windows font requests. For -11, a face 13 pixels high with 2 of leading fits
// exactly. The tallest face that fits wins; if none does, the smallest of the code page is used.
const FontFace* FaceForHeight(int codePage, int height)
{
    if (height == 0) return FindFontFace(codePage, 8);
    const FontFace* best = nullptr;
    const FontFace* smallest = nullptr;
    for (int i = 0; i < g_fontFaceCount; ++i) {
        const FontFace& f = g_fontFaces[i];
        if (f.codePage != codePage) continue;
        int size = height > 0 ? f.pixelHeight : f.pixelHeight - f.internalLeading;
        int wanted = height > 0 ? height : -height;
        if (!smallest || f.pixelHeight < smallest->pixelHeight) smallest = &f;
        if (size <= wanted && (!best || f.pixelHeight > best->pixelHeight)) best = &f;
    }
    return best ? best : smallest;
}

void DialogBaseUnits(const FontFace& face, int* baseX, int* baseY)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    int total = 0;
    // The average over 52 letters, rounded to nearest: a total of 338 gives 13, then 14 / 2 = 7
    // for an average of 6.5.
    for (const char* p = letters; *p; ++p) total += face.widths[(unsigned char)*p];
    *baseX = (total / 26 + 1) / 2;
    *baseY = face.pixelHeight;
}

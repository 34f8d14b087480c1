// The dialog font's metrics as Windows draws it: MS Sans Serif, the bitmap font of every
// dialog of setup and the remover, one face per point size and code page. The faces are read
// at build time from the bitmap font files of the fonts-wine package (fonts/), whose widths are
// those of the system's own font.
#pragma once

struct FontFace {
    int codePage;          // the ANSI code page the face's character set serves
    int points;            // 8, 10, 12 (at 96 dots per inch)
    int pixelHeight;       // the character cell: one line of a static text
    int internalLeading;   // the part of the cell above the letters' height
    int averageWidth;
    unsigned char widths[256];   // the advance of each byte; bytes the face lacks are drawn
                                 // as its default character and have its width here
};

// Every face the build found (possibly none, when fonts-wine was not installed).
extern const FontFace g_fontFaces[];
extern const int g_fontFaceCount;

// The face of a code page and point size, or null.
const FontFace* FindFontFace(int codePage, int points);

// The face Windows picks for a font created with this height (as a LOGFONT's: positive for
// the cell, negative for the letters' height, 0 for the default 8 points), or null when the
// code page has no faces. Bitmap faces are not scaled: the largest one not above the request
// is taken, the smallest when all are larger.
const FontFace* FaceForHeight(int codePage, int height);

// Dialog base units of a face: the average width of the 52 letters (rounded as Windows rounds
// it) and the cell height. A dialog unit is a quarter of the first and an eighth of the second.
void DialogBaseUnits(const FontFace& face, int* baseX, int* baseY);

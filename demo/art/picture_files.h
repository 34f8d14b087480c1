// Writing the generated pictures: 8-bit Windows bitmaps (the form setup reads) and the
// game's icon.
#pragma once
#include <string>
#include "palette.h"
#include "raster.h"

// An uncompressed 8-bit bitmap with the 40-byte header, the full 256-entry colour table and
// the rows bottom-up right after it. False when the file cannot be written.
bool WriteBitmap(const std::string& path, const Raster& picture, const Rgb* colours);

// An icon file of 16-colour images (the form Windows 95 and NT 4 show everywhere), each with
// its transparency mask; colour index 0 of a raster is transparent, 1..15 the colours given.
bool WriteIcon(const std::string& path, const Raster* images, int count, const Rgb* colours16);

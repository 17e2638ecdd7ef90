// Pictograms drawn with GDI at any size (toolbars, transport panel, document window buttons), so
// that they stay crisp at 96, 120 and more dots per inch instead of being stretched bitmaps.
#pragma once
#include <windows.h>

#include "ui/Pictogram.h"

namespace tv {

// Draws `which` into `r` (any size) in `ink`, with `accent` for the coloured parts.
void drawPictogram(HDC dc, const RECT& r, Pictogram which, COLORREF ink, COLORREF accent, bool enabled = true);

}  // namespace tv

// Draws a display list (lines, polylines, right- or left-aligned texts) on a device context.
#pragma once
#include <windows.h>

#include "analysis/DisplayList.h"

namespace tv {

void paintDisplayList(HDC dc, const DisplayList& list, int width, int height);

}  // namespace tv

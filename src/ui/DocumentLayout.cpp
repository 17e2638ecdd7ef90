/*
 * Computes each child's rectangle from the client size: negative sizes count as zero, the bottom
 * bar is placed first, and the overview and main view share the height above it.
 */
#include "ui/DocumentLayout.h"

#include <algorithm>

#include "ui/WaveIds.h"

namespace tv {

DocumentLayout layoutDocumentWindow(int32_t w, int32_t h) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  DocumentLayout l;
  // Example: h = 425 gives 400 × 12 / 100 = 48 overview rows; barY is 399, which leaves the main
  // view 351 rows.
  const int32_t overviewHeight = std::max(h - kBottomBarHeight, 0) * 12 / 100;
  const int32_t barY = std::max(h - kBottomBarHeight - 1, 0);
  l.overview = {0, 0, w, overviewHeight};
  l.mainView = {0, overviewHeight, w, std::max(barY - overviewHeight, 0)};
  const int32_t scrollWidth = w * 60 / 100;
  l.scrollBar = {0, barY, scrollWidth, kBottomBarHeight};
  const int32_t buttonWidth = std::max(w - scrollWidth - 4, 0) / 8;
  l.buttonIds = {kIdZoomOutButton, kIdZoomInButton, kIdZoomSelectionButton, kIdZoomAllButton,
                 kIdVerticalZoomButton, kIdLayout0Button, kIdLayout1Button, kIdLayout2Button};
  for (int i = 0; i < 8; ++i) l.buttons[static_cast<size_t>(i)] = {scrollWidth + 2 + i * buttonWidth, barY, buttonWidth, kBottomBarHeight};
  return l;
}

}  // namespace tv

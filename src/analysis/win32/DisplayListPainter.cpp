/*
 * Draws a display list with GDI in a fixed order: the background, then straight lines, then
 * polylines, then texts, so texts end up on top. Each line and curve makes its own one-pixel pen
 * and selects it only for its own draw.
 */
#include "analysis/win32/DisplayListPainter.h"

#include <vector>

#include "core/win32/Handles.h"
#include "core/win32/WideText.h"

namespace tv {

void paintDisplayList(HDC dc, const DisplayList& list, int width, int height) {
  // An area with no size draws nothing, not even the background.
  if (width <= 0 || height <= 0) return;
  if (list.fill) {
    UniqueBrush background(CreateSolidBrush(list.background));
    RECT all = {0, 0, width, height};
    FillRect(dc, &all, background.get());
  }
  for (const DisplayLine& line : list.lines) {
    UniquePen pen(CreatePen(PS_SOLID, 1, line.colour));
    SelectScope selected(dc, pen.get());
    MoveToEx(dc, line.from.x, line.from.y, nullptr);
    LineTo(dc, line.to.x, line.to.y);
  }
  for (const DisplayPolyline& curve : list.polylines) {
    UniquePen pen(CreatePen(PS_SOLID, 1, curve.colour));
    SelectScope selected(dc, pen.get());
    std::vector<POINT> points;
    points.reserve(curve.points.size());
    for (const Point& p : curve.points) points.push_back({p.x, p.y});
    Polyline(dc, points.data(), static_cast<int>(points.size()));
  }
  // The background mode, text colour and alignment set here stay changed on the context after the
  // call returns.
  SetBkMode(dc, TRANSPARENT);
  for (const DisplayText& text : list.texts) {
    SetTextColor(dc, text.colour);
    SetTextAlign(dc, text.align == TextAlign::Right ? TA_RIGHT | TA_TOP : TA_LEFT | TA_TOP);
    const std::wstring w = wide(text.text);
    TextOutW(dc, text.anchor.x, text.anchor.y, w.c_str(), static_cast<int>(w.size()));
  }
}

}  // namespace tv

// The point editors' windows ("LPointGraph" in the envelope dialogs, "LEqGraph" in the equaliser):
// the mouse edits a PointGraph. A press picks or inserts a point and holds the mouse while it is
// dragged, a move drags it and says where the pointer is, a release ends the drag, a right press
// removes the point under it. What differs is a subclass's: the picture, the x axis, the report.
#pragma once
#include <windows.h>

#include "effects/EnvelopePoints.h"

namespace tv {

class PointGraphWindow {
 public:
  virtual ~PointGraphWindow() = default;

  // Registers (once) a window class whose windows are edited through the object attached to them.
  static void registerClass(const wchar_t* className);
  // Makes `window`, of such a class, edit through `graph`; null detaches it (it then paints grey).
  static void attach(HWND window, PointGraphWindow* graph);

 protected:
  virtual PointGraph* model() = 0;
  virtual void paint(HWND window, HDC dc) = 0;
  // The model's x for the mouse's (an axis that is not linear maps it).
  virtual int modelX(HWND window, int x) { return x; }
  virtual void pointerMoved(HWND window, int x, int y) {}
  virtual void dragEnded(HWND window) {}

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

}  // namespace tv

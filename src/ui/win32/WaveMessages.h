// Private messages a waveform view sends its parent, beside WM_COMMAND notifications. They live in
// the WM_APP range so that no system message (WM_SETREDRAW, for one) can be taken for them, and
// none of them can reach DefWindowProc with a system meaning.
#pragma once
#include <windows.h>

namespace tv {

enum : UINT {
  kMsgBookmarkDragging = WM_APP + 40,  // wParam: bookmark index, lParam: pointer column
  kMsgBookmarkMoved = WM_APP + 41,     // wParam: old position, lParam: new position (samples)
  kMsgColumnsReady = WM_APP + 42,      // to the view itself: wParam x0, lParam x1 (its worker)
};

}  // namespace tv

namespace tv {

// What a document window tells the frame (its MDI grandparent). wParam is always the document
// window itself, so the frame acts on that document and never on whichever happens to be active.
enum : UINT {
  kFrameOverviewReleased = WM_USER + 25,  // a gesture ended in the overview (code 2)
  kFrameMainReleased = WM_USER + 26,      // … in the main view
  kFrameOverviewDragging = WM_USER + 27,  // the selection changes during a drag (code 8)
  kFrameMainDragging = WM_USER + 28,
  kFrameViewContextMenu = WM_USER + 31,   // lParam: the screen point
  kFrameScrollTarget = WM_USER + 35,      // lParam: the cursor the scroll bar asks for
};

}  // namespace tv

// "LFrequencyWindow": the spectrum at the cursor, its zoom buttons and scroll bars; the plot is the
// portable display list painted through a memory bitmap.
#include <windows.h>

#include <optional>
#include <string>

#include "analysis/Spectrum.h"
#include "analysis/SpectrumPlot.h"
#include "analysis/win32/AnalysisChild.h"
#include "analysis/win32/AnalysisWindows.h"
#include "analysis/win32/DisplayListPainter.h"
#include "core/win32/Handles.h"

namespace tv {

namespace {

// The same name registers the class with spectrumProc and is passed in the MDI create request.
constexpr wchar_t kClass[] = L"LFrequencyWindow";
constexpr wchar_t kTitle[] = L"Analyse de Fréquence";
// plotRect takes this width off the client, and layoutButtons places the buttons 4 pixels inside
// it. A 400-pixel client gives a 360-pixel plot and 32-pixel buttons at x 364.
constexpr int kColumn = 40;  // the buttons' column on the right
// Each id serves both as the control id for SetDlgItemTextW and GetDlgItem and as the command id
// that onCommand receives. onCommand ignores the two factor labels.
enum ControlId : int {
  kZoomInFrequency = 103, kFrequencyFactor = 104, kZoomOutFrequency = 105,
  kZoomInLevel = 106, kLevelFactor = 107, kZoomOutLevel = 108, kResetZoom = 109,
};

// Only one such window exists, so its data lives here rather than in window memory.
// openSpectrumWindow refills spectrum, the buttons and scroll bars change view, and mouse messages
// set pointer.
struct SpectrumState {
  HWND window = nullptr;
  HWND frame = nullptr;
  Spectrum spectrum;
  SpectrumView view;
  // Empty while the mouse is outside the window or over the button column.
  std::optional<Point> pointer;
};
SpectrumState state;

// When the client is no wider than the column, right becomes 0, and paint then skips the
// zero-width plot.
RECT plotRect(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  r.right = r.right > kColumn ? r.right - kColumn : 0;
  return r;
}

// Every change to view ends here. clampView with the current plot height runs first, so callers
// may step zoom or scroll past their limits and the labels, bars and repaint all see the corrected
// view.
void updateControls() {
  HWND w = state.window;
  const RECT plot = plotRect(w);
  state.view = clampView(state.view, plot.bottom - plot.top);
  SetDlgItemTextW(w, kFrequencyFactor, std::to_wstring(zoomFactorShown(state.view.zoomX)).c_str());
  SetDlgItemTextW(w, kLevelFactor, std::to_wstring(zoomFactorShown(state.view.zoomY)).c_str());
  SCROLLINFO h = {sizeof h, SIF_RANGE | SIF_POS | SIF_PAGE, 0, kSpectrumBins - 1,
                  static_cast<UINT>(visibleBins(state.view.zoomX)), state.view.firstBin, 0};
  SetScrollInfo(w, SB_HORZ, &h, TRUE);
  const int height = plot.bottom - plot.top;
  // The vertical extent doubles with each zoomY step. A 200-pixel plot at zoomY 2 gives range 0 to
  // 799 with a 200-pixel page, and a zero height gives range 0 to 0 with page 0.
  SCROLLINFO v = {sizeof v, SIF_RANGE | SIF_POS | SIF_PAGE, 0, height > 0 ? (height << state.view.zoomY) - 1 : 0,
                  static_cast<UINT>(height > 0 ? height : 0), state.view.scrollY, 0};
  SetScrollInfo(w, SB_VERT, &v, TRUE);
  // No erase is requested, since paint covers the whole client itself with the column fill and the
  // blit.
  InvalidateRect(w, nullptr, FALSE);
}

void paint(HWND w) {
  PaintScope painting(w);
  const RECT plot = plotRect(w);
  const int width = plot.right - plot.left, height = plot.bottom - plot.top;
  RECT column = plot;
  GetClientRect(w, &column);
  column.left = plot.right;
  FillRect(painting.dc(), &column, GetSysColorBrush(COLOR_BTNFACE));
  if (width <= 0 || height <= 0) return;  // minimised: nothing to draw
  MemoryDc memory(CreateCompatibleDC(painting.dc()));
  UniqueBitmap bitmap(CreateCompatibleBitmap(painting.dc(), width, height));
  // If the memory DC or the bitmap cannot be made, the plot stays unpainted for this cycle, though
  // the column is already filled.
  if (!memory || !bitmap) return;
  SelectScope selected(memory.get(), bitmap.get());
  SelectScope font(memory.get(), GetStockObject(DEFAULT_GUI_FONT));
  paintDisplayList(memory.get(), spectrumPlot(state.spectrum, state.view, width, height, state.pointer), width, height);
  BitBlt(painting.dc(), 0, 0, width, height, memory.get(), 0, 0, SRCCOPY);
}

void scroll(int bar, int code) {
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  // SIF_ALL includes SIF_TRACKPOS, which the thumb cases need in order to read nTrackPos.
  info.fMask = SIF_ALL;
  GetScrollInfo(state.window, bar, &info);
  int pos = info.nPos;
  const int page = static_cast<int>(info.nPage);
  switch (code) {
    case SB_LINEUP: pos -= bar == SB_HORZ ? 8 : 4; break;
    case SB_LINEDOWN: pos += bar == SB_HORZ ? 8 : 4; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = info.nTrackPos; break;
    // Other codes, such as SB_ENDSCROLL, leave the view unchanged and skip the refresh.
    default: return;
  }
  (bar == SB_HORZ ? state.view.firstBin : state.view.scrollY) = pos;
  updateControls();
}

// Controls are 22 pixels tall on a 24-pixel pitch, with 10 pixels more after each zoom-out button,
// so their tops fall at 4, 28, 52, 86, 110, 134 and 168.
void layoutButtons(HWND w) {
  RECT r;
  GetClientRect(w, &r);
  const int x = r.right - kColumn + 4, width = kColumn - 8;
  const int ids[] = {kZoomInFrequency, kFrequencyFactor, kZoomOutFrequency, kZoomInLevel, kLevelFactor, kZoomOutLevel,
                     kResetZoom};
  int y = 4;
  for (int id : ids) {
    MoveWindow(GetDlgItem(w, id), x, y, width, 22, TRUE);
    y += id == kZoomOutFrequency || id == kZoomOutLevel ? 34 : 24;
  }
}

// Controls start as 10-by-10 boxes at the origin. Only layoutButtons gives them their place, and
// updateControls overwrites the labels' initial text.
void createButtons(HWND w) {
  struct Item {
    int id;
    const wchar_t* cls;
    const wchar_t* text;
    DWORD style;
  } items[] = {
      {kZoomInFrequency, L"BUTTON", L"+", BS_PUSHBUTTON}, {kFrequencyFactor, L"STATIC", L"101", SS_CENTER},
      {kZoomOutFrequency, L"BUTTON", L"-", BS_PUSHBUTTON}, {kZoomInLevel, L"BUTTON", L"+", BS_PUSHBUTTON},
      {kLevelFactor, L"STATIC", L"101", SS_CENTER},       {kZoomOutLevel, L"BUTTON", L"-", BS_PUSHBUTTON},
      {kResetZoom, L"BUTTON", L"1:1", BS_PUSHBUTTON},
  };
  for (const Item& i : items) {
    HWND c = CreateWindowExW(0, i.cls, i.text, WS_CHILD | WS_VISIBLE | i.style, 0, 0, 10, 10, w,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(i.id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  }
}

// Zoom steps are unbounded increments here, and the clampView pass in updateControls is what
// limits them.
void onCommand(int id) {
  SpectrumView& v = state.view;
  switch (id) {
    case kZoomInFrequency: ++v.zoomX; break;
    case kZoomOutFrequency: --v.zoomX; break;
    case kZoomInLevel: ++v.zoomY; break;
    case kZoomOutLevel: --v.zoomY; break;
    case kResetZoom: v = SpectrumView(); break;
    default: return;
  }
  updateControls();
}

// Layout runs first because the clamp and the scroll ranges in updateControls depend on the new
// plot height.
void resized(HWND w) {
  layoutButtons(w);
  updateControls();
}

// state.window is assigned nowhere in this file, yet openSpectrumWindow reads it back after
// WM_MDICREATE to report success.
const AnalysisChild kChild{state.window, state.frame, kFrameSpectrumClosed, createButtons, resized, paint, onCommand,
                           nullptr};

LRESULT CALLBACK spectrumProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_HSCROLL:
      scroll(SB_HORZ, LOWORD(wParam));
      return 0;
    case WM_VSCROLL:
      scroll(SB_VERT, LOWORD(wParam));
      return 0;
    case WM_MOUSEMOVE: {
      const RECT plot = plotRect(w);
      // Casting through short keeps the sign, so coordinates left of or above the client stay
      // negative.
      const Point p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      // Only x is tested, because the plot spans the full client height.
      state.pointer = p.x < plot.right ? std::optional<Point>(p) : std::nullopt;
      // Leave tracking ends once WM_MOUSELEAVE is sent, so it is renewed on every move to make
      // sure the pointer gets cleared.
      TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, w, HOVER_DEFAULT};
      TrackMouseEvent(&track);
      InvalidateRect(w, &plot, FALSE);
      return 0;
    }
    case WM_MOUSELEAVE:
      state.pointer.reset();
      InvalidateRect(w, nullptr, FALSE);
      return 0;
  }
  return analysisChildProc(kChild, w, message, wParam, lParam);
}

}  // namespace

HWND spectrumWindow() { return state.window; }

// The spectrum at cursor is always recomputed first, so an open window shows the new cursor even
// when create is false. The result is true only when this call created the window.
bool openSpectrumWindow(const AnalysisFrame& frame, SampleSource& source, int32_t cursor, bool create, bool activate) {
  if (!state.window && !create) return false;
  state.spectrum = spectrumAt(source, cursor);
  if (state.window) {
    InvalidateRect(state.window, nullptr, FALSE);
    if (activate) SendMessageW(frame.mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(state.window), 0);
    return false;
  }
  // A registration failure returns false after the spectrum has already been recomputed.
  if (!registerAnalysisChildClass(kClass, spectrumProc)) return false;
  state.frame = frame.frame;
  // A new window starts from the default view, while an existing one keeps its zoom and scroll.
  state.view = SpectrumView();
  MDICREATESTRUCTW mdi = {kClass, kTitle, GetModuleHandleW(nullptr), CW_USEDEFAULT, CW_USEDEFAULT, 480, 320,
                          WS_HSCROLL | WS_VSCROLL, 0};
  SendMessageW(frame.mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mdi));
  return state.window != nullptr;
}

}  // namespace tv

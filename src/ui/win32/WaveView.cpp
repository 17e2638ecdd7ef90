/*
 * Shows a waveform as a child window: a ViewEngine worker computes pixel columns, reports them
 * through columnsChanged, and the window repaints just those columns from a 32-bit pixel buffer
 * filled by paintView. Mouse presses, moves and releases go to a MouseGesture, and send forwards
 * the resulting GestureEvents to the parent window. The parent's setters update the shared
 * gesture_ state and invalidate only the spans that changed. proc links the window to its WaveView
 * through GWLP_USERDATA, stored at WM_NCCREATE. The destructor clears that pointer before
 * destroying the window, so the window's last messages go to DefWindowProc.
 */
#include "ui/win32/WaveView.h"

#include <windowsx.h>

#include <commctrl.h>

#include <algorithm>

#include "core/win32/Handles.h"
#include "document/Time.h"
#include "ui/ColumnPainter.h"
#include "ui/win32/WaveMessages.h"

namespace tv {

namespace {
// The same name is used by registerClass and create, so every view window gets this class's proc.
constexpr wchar_t kClassName[] = L"LTVWaveWindow";
// The message's own flag, or the key state as of this message (input injected for Shift and the
// mouse separately does not always carry the flag).
bool shiftHeld(WPARAM wp) { return (wp & MK_SHIFT) != 0 || GetKeyState(VK_SHIFT) < 0; }
}  // namespace

// The engine gets this view as its ViewSurface, and its worker reports finished columns back
// through columnsChanged.
WaveView::WaveView() : engine_(*this) {}

// The user-data pointer is cleared before DestroyWindow, so the WM_DESTROY and WM_NCDESTROY that
// this call sends find no object in proc and go straight to DefWindowProc.
WaveView::~WaveView() {
  engine_.detach();
  if (hwnd_) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

// CS_DBLCLKS lets WM_LBUTTONDBLCLK arrive, and handle treats it as a press. There is no background
// brush because WM_ERASEBKGND is claimed and paint covers the client area.
void WaveView::registerClass() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &WaveView::proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = nullptr;  // chosen per position (WM_SETCURSOR)
  wc.hbrBackground = nullptr;
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);
}

// The window starts disabled (WS_DISABLED), so it takes no mouse input until Attach enables it.
// The 10×10 size lasts only until the parent resizes it and WM_SIZE resizes the engine. `this`
// travels as the create parameter to WM_NCCREATE.
bool WaveView::create(HWND parent, int id) {
  registerClass();
  id_ = id;
  hwnd_ = CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_DISABLED, 0, 0, 10, 10,
                          parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), this);
  return hwnd_ != nullptr;
}

// Dual lanes are chosen only for the dual-lane layout on a two-channel sound; a mono sound gets
// single lanes even with that layout.
void WaveView::Attach(const Sound& sound, int32_t waveLayout, bool verticalZoom) {
  dualLanes_ = waveLayout == kLayoutDualLanes && sound.channels == 2;
  engine_.attach(sound, ColumnOptions{waveLayout, verticalZoom});
  enabled_ = true;
  if (hwnd_) {
    EnableWindow(hwnd_, TRUE);
    InvalidateRect(hwnd_, nullptr, FALSE);
  }
}

// The window is disabled again and repainted, so paint draws it with enabled false.
void WaveView::Detach() {
  engine_.detach();
  enabled_ = false;
  if (hwnd_) {
    EnableWindow(hwnd_, FALSE);
    InvalidateRect(hwnd_, nullptr, FALSE);
  }
}

void WaveView::ShowRange(int32_t start, int32_t length) { engine_.showRange(start, length); }

ViewScale WaveView::currentScale() { return engine_.scale(); }

// a and b are sample positions that markerSpan turns into columns. Both edges are shifted by one
// column, matching the x − 1 applied to pointer positions. Rows start at 1 and run to height + 1.
// An empty span invalidates nothing.
void WaveView::invalidateSpan(int64_t a, int64_t b) {
  if (!hwnd_) return;
  const ViewScale s = currentScale();
  const ColumnSpan span = markerSpan(s, a, b);
  if (span.x1 <= span.x0) return;
  RECT r = {span.x0 + 1, 1, span.x1 + 1, s.height + 1};
  InvalidateRect(hwnd_, &r, FALSE);
}

// Two spans are repainted: old cursor to new cursor, and then, if either cursor has a highlight,
// the whole stretch both highlights cover. For example, old 100 with highlight 50, new 300 with
// highlight 0: the spans are 100…300 and min(100,300) … max(150,300) = 100…300. oldEnd is clamped
// to INT32_MAX, and a negative highlight counts as 0.
void WaveView::SetCursor(int32_t sample, int32_t highlightLength) {
  const int32_t old = gesture_.cursor, oldEnd = static_cast<int32_t>(std::min<int64_t>(int64_t{old} + highlight_, INT32_MAX));
  gesture_.cursor = sample;
  highlight_ = std::max(highlightLength, 0);
  invalidateSpan(old, sample);
  if (oldEnd != old || highlight_) invalidateSpan(std::min(old, sample), std::max<int64_t>(oldEnd, int64_t{sample} + highlight_));
}

// Repaints only when the value actually changes, and only between the old and new marker
// positions.
void WaveView::SetSelectionStart(int32_t sample) {
  const int32_t old = gesture_.selStart;
  gesture_.selStart = sample;
  if (old != sample) invalidateSpan(old, sample);
}

void WaveView::SetSelectionEnd(int32_t sample) {
  const int32_t old = gesture_.selEnd;
  gesture_.selEnd = sample;
  if (old != sample) invalidateSpan(old, sample);
}

// A changed length repaints only the stretch between the old and new ends.
void WaveView::SetDocumentLength(int32_t samples) {
  const int32_t old = gesture_.documentLength;
  gesture_.documentLength = samples;
  if (old != samples) invalidateSpan(old, samples);
}

// Bookmarks can move anywhere, so the whole window is repainted.
void WaveView::SetBookmarks(const std::vector<int32_t>& positions) {
  gesture_.bookmarks = positions;
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

// The tooltip is made on the first call after the window exists; later calls only replace names
// and rate. It is a single tracking tool keyed by this window. The 300-pixel maximum width is what
// lets a tooltip break its text at "\r\n".
void WaveView::SetBookmarkTips(const std::vector<std::string>& names, int32_t sampleRate) {
  tipNames_ = names;
  tipRate_ = sampleRate;
  if (!tip_ && hwnd_) {
    tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0, 0,
                           hwnd_, nullptr, GetModuleHandleW(nullptr), nullptr);
    TOOLINFOW ti = {};
    ti.cbSize = TTTOOLINFOW_V1_SIZE;
    ti.uFlags = TTF_TRACK | TTF_ABSOLUTE | TTF_IDISHWND;
    ti.hwnd = hwnd_;
    ti.uId = reinterpret_cast<UINT_PTR>(hwnd_);
    ti.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, 300);
  }
}

// "name\r\ntime" of the bookmark under the pointer, 40 pixels above it.
void WaveView::updateTip(int32_t bookmark, POINT clientPoint) {
  // An index outside the bookmarks (−1 included) hides the tip, sending the message only if it is
  // shown. A missing name becomes empty, and a rate of 0 or less shows time 0. The first
  // conversion call measures the text including its terminator. The buffer always has at least one
  // character, so data() is valid even for empty text. The tip is activated only when it goes from
  // hidden to shown, and tipShown_ records which bookmark it shows.
  if (!tip_) return;
  TOOLINFOW ti = {};
  ti.cbSize = TTTOOLINFOW_V1_SIZE;
  ti.hwnd = hwnd_;
  ti.uId = reinterpret_cast<UINT_PTR>(hwnd_);
  if (bookmark < 0 || static_cast<size_t>(bookmark) >= gesture_.bookmarks.size()) {
    if (tipShown_ >= 0) SendMessageW(tip_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
    tipShown_ = -1;
    return;
  }
  const std::string name = static_cast<size_t>(bookmark) < tipNames_.size() ? tipNames_[static_cast<size_t>(bookmark)] : "";
  const std::string text = name + "\r\n" + formatTime(tipRate_ > 0 ? framesToMs(gesture_.bookmarks[static_cast<size_t>(bookmark)], tipRate_) : 0);
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  tipText_.assign(static_cast<size_t>(n > 0 ? n : 1), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, tipText_.data(), n);
  ti.lpszText = tipText_.data();
  SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
  POINT screen = clientPoint;
  ClientToScreen(hwnd_, &screen);
  SendMessageW(tip_, TTM_TRACKPOSITION, 0, MAKELPARAM(screen.x, screen.y - 40));
  if (tipShown_ < 0) SendMessageW(tip_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
  tipShown_ = bookmark;
}

// Runs on the worker thread. Empty or reversed column ranges are dropped.
void WaveView::columnsChanged(int32_t x0, int32_t x1) {
  if (!hwnd_ || x1 <= x0) return;
  // Posted, never sent and no window call from this thread: the interface thread may be waiting
  // for this worker to stop, and Wine's invalidation of another thread's window can wait on it.
  PostMessageW(hwnd_, kMsgColumnsReady, static_cast<WPARAM>(x0), x1);
}

// The buffer is resized to the client area on every paint. Only columns x0…x1 of the update
// rectangle, clipped to the client width, are computed. The other columns keep what earlier paints
// left, and the BeginPaint DC clips the blit to the update region. The state is drawn as enabled
// only while the view is enabled and the engine is still attached.
void WaveView::paint() {
  PaintScope paint(hwnd_);
  HDC dc = paint.dc();
  const PAINTSTRUCT& ps = paint.paint();
  RECT rc;
  GetClientRect(hwnd_, &rc);
  const int32_t w = rc.right, h = rc.bottom;
  if (w > 0 && h > 0) {
    pixels_.resize(static_cast<size_t>(w) * h);
    SystemColours sys;
    sys.buttonFace = GetSysColor(COLOR_BTNFACE);
    sys.grayText = GetSysColor(COLOR_GRAYTEXT);
    const int32_t x0 = std::max<LONG>(ps.rcPaint.left, 0), x1 = std::min<LONG>(ps.rcPaint.right, w);
    engine_.withColumns([&](const ViewScale& scale, const uint8_t* upper, const uint8_t* lower) {
      PaintState st;
      st.scale = &scale;
      st.upper = upper;
      st.lower = lower;
      st.documentLength = gesture_.documentLength;
      st.selStart = gesture_.selStart;
      st.selEnd = gesture_.selEnd;
      st.cursor = gesture_.cursor;
      st.highlight = highlight_;
      st.dualLanes = dualLanes_;
      st.enabled = enabled_ && engine_.attached();
      st.bookmarks = gesture_.bookmarks;
      paintView(st, sys, w, h, x0, x1, pixels_.data());
    });
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    // Nothing is blitted when the clipped range is empty.
    if (x1 > x0)
      SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0, 0, static_cast<UINT>(h),
                        pixels_.data(), &bi, DIB_RGB_COLORS);
  }
}

// hwnd_ is checked before each event because a WM_COMMAND handler runs synchronously and may
// destroy this window, which clears hwnd_ at WM_NCDESTROY. Code events are sent and handled before
// the loop continues, while bookmark events are posted and handled later.
void WaveView::send(const std::vector<GestureEvent>& events) {
  HWND parent = GetParent(hwnd_);
  for (const GestureEvent& e : events) {
    if (!hwnd_) return;
    switch (e.kind) {
      case GestureEvent::Code:
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id_, e.code), reinterpret_cast<LPARAM>(hwnd_));
        break;
      case GestureEvent::BookmarkDragging:
        PostMessageW(parent, kMsgBookmarkDragging, static_cast<WPARAM>(e.bookmark), e.x);
        break;
      case GestureEvent::BookmarkMoved:
        PostMessageW(parent, kMsgBookmarkMoved, static_cast<WPARAM>(e.oldPosition), e.newPosition);
        break;
    }
  }
  InvalidateRect(hwnd_, nullptr, FALSE);
}

// With no mouse message at hand, Shift comes from the key state, and the stored pointer is
// replayed against the current scale.
void WaveView::continueDrag() {
  if (!gesture_.pressed()) return;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  send(gesture_.move(currentScale(), lastPointer_.x - 1, lastPointer_.y, shift));
}

// Messages that come before WM_NCCREATE find no pointer and go to DefWindowProc. hwnd_ is set here
// so that handle can use it from WM_NCCREATE on.
LRESULT CALLBACK WaveView::proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    static_cast<WaveView*>(cs->lpCreateParams)->hwnd_ = h;
  }
  auto* self = reinterpret_cast<WaveView*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (!self) return DefWindowProcW(h, msg, wp, lp);
  return self->handle(msg, wp, lp);
}

// A local copy of the handle, because WM_NCDESTROY clears hwnd_ and DefWindowProc still needs the
// handle afterwards.
LRESULT WaveView::handle(UINT msg, WPARAM wp, LPARAM lp) {
  HWND self = hwnd_;
  switch (msg) {
    case WM_SIZE:
      engine_.resize(LOWORD(lp), HIWORD(lp));
      InvalidateRect(hwnd_, nullptr, FALSE);
      return 0;
    // Returning 1 reports the background as erased; paint overwrites the whole client area, so
    // erasing would only flicker.
    case WM_ERASEBKGND:
      return 1;
    case kMsgColumnsReady: {
      // The same one-column shift as invalidateSpan; a bottom of 0x7FFF covers any window height.
      RECT r = {static_cast<LONG>(wp) + 1, 0, static_cast<LONG>(lp) + 1, 0x7FFF};
      InvalidateRect(self, &r, FALSE);
      return 0;
    }
    case WM_PAINT:
      paint();
      return 0;
    case WM_SETCURSOR:
      // Only the client area picks the shape set by hover; borders keep the default cursor.
      if (LOWORD(lp) == HTCLIENT) {
        const wchar_t* id = shape_ == PointerShape::Hand ? IDC_HAND : shape_ == PointerShape::SizeWE ? IDC_SIZEWE : IDC_ARROW;
        ::SetCursor(LoadCursorW(nullptr, id));
        return TRUE;
      }
      break;
    case WM_MOUSELEAVE:
      updateTip(-1, lastPointer_);
      return 0;
    // A double-click counts as a press. Capture keeps moves and the release coming when the
    // pointer leaves the window. Client x − 1 is the column the gesture works in.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      updateTip(-1, lastPointer_);
      SetCapture(hwnd_);
      lastPointer_ = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      send(gesture_.down(currentScale(), lastPointer_.x - 1, lastPointer_.y, shiftHeld(wp)));
      return 0;
    }
    case WM_MOUSEMOVE: {
      lastPointer_ = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      const ViewScale s = currentScale();
      // While pressed, moves extend the drag. Otherwise they update the hover shape and tooltip.
      // The leave notification fires only once, so it is requested again on every move while a
      // tooltip exists.
      if (gesture_.pressed()) {
        send(gesture_.move(s, lastPointer_.x - 1, lastPointer_.y, shiftHeld(wp)));
      } else {
        shape_ = gesture_.hover(s, lastPointer_.x - 1, lastPointer_.y);
        updateTip(gesture_.bookmarkAt(s, lastPointer_.x - 1, lastPointer_.y), lastPointer_);
        if (tip_) {
          TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, self, 0};
          TrackMouseEvent(&tme);
        }
      }
      return 0;
    }
    // The pointer shape goes back to the arrow before the gesture is closed with the release
    // point.
    case WM_LBUTTONUP: {
      if (GetCapture() == hwnd_) ReleaseCapture();
      shape_ = PointerShape::Arrow;
      lastPointer_ = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      send(gesture_.up(currentScale(), lastPointer_.x - 1, lastPointer_.y, shiftHeld(wp)));
      return 0;
    }
    case WM_CAPTURECHANGED:
      // Capture taken away mid-drag (a dialog, Alt+Tab): end the gesture where the pointer was.
      if (gesture_.pressed() && reinterpret_cast<HWND>(lp) != hwnd_)
        send(gesture_.up(currentScale(), lastPointer_.x - 1, lastPointer_.y, false));
      return 0;
    // Forwarded with this window as wParam, so the parent knows which view asked; lp is the screen
    // point.
    case WM_CONTEXTMENU:
      SendMessageW(GetParent(hwnd_), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd_), lp);
      return 0;
    // Stops the engine and removes the tooltip, then falls through to DefWindowProc.
    case WM_DESTROY:
      engine_.detach();
      if (tip_) DestroyWindow(tip_);
      tip_ = nullptr;
      break;
    // With hwnd_ null, the setters, invalidateSpan, columnsChanged and send become no-ops for a
    // view whose window is gone.
    case WM_NCDESTROY:
      hwnd_ = nullptr;
      break;
  }
  return DefWindowProcW(self, msg, wp, lp);
}

}  // namespace tv

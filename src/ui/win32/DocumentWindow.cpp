/*
 * The MDI child that shows one document. It holds an overview and a main WaveView, a horizontal
 * scroll bar and eight owner-drawn buttons, placed by layoutDocumentWindow. Button and scroll-bar
 * actions go through the pure zoom and scroll arithmetic and end in SetView, which stores the
 * clamped range in the document and shows it in the main view. View notifications become messages
 * posted to the MDI frame, the grandparent window. Edge notifications drive a timer that
 * auto-scrolls the main view during a drag. The object is stored in GWLP_USERDATA at WM_NCCREATE
 * and deletes itself at WM_NCDESTROY.
 */
#include "ui/win32/DocumentWindow.h"

#include "core/win32/ProgressTask.h"

#include <commctrl.h>

#include <algorithm>

#include "document/Selection.h"
#include "document/Time.h"
#include "ui/DocumentLayout.h"
#include "ui/WaveIds.h"
#include "ui/win32/Pictograms.h"
#include "ui/win32/WaveMessages.h"

namespace tv {

namespace {

// The class name that from() checks before reading a window's GWLP_USERDATA.
constexpr wchar_t kClassName[] = L"LDocumentWindow";
// A 50 ms timer means 20 auto-scroll steps a second, each a tenth of the view.
constexpr UINT_PTR kAutoScrollTimer = 1;
constexpr UINT kAutoScrollMs = 50;

struct ButtonInfo {
  int id;
  Pictogram picture;
  const wchar_t* tip;
};
// In layout order (83 … 89, 91).
const ButtonInfo kButtons[8] = {
    {kIdZoomOutButton, Pictogram::ZoomOut, L"Zoom Arrière"},
    {kIdZoomInButton, Pictogram::ZoomIn, L"Zoom Avant"},
    {kIdZoomSelectionButton, Pictogram::ZoomSelection, L"Zoom Vers Sélection"},
    {kIdZoomAllButton, Pictogram::ZoomAll, L"Zoom Maximum"},
    {kIdVerticalZoomButton, Pictogram::VerticalZoom, L"Zoom Vertical"},
    {kIdLayout0Button, Pictogram::LayoutPlusMinus, L"Afficher la Forme d'Onde en +/-"},
    {kIdLayout1Button, Pictogram::LayoutLeftRight, L"Afficher la Forme d'Onde en L /R"},
    {kIdLayout2Button, Pictogram::LayoutDual, L"Afficher la Forme d'Onde en doubles canaux G et D"},
};

}  // namespace

const wchar_t* DocumentWindow::className() {
  // The class is registered on the first call only; later calls just return the name.
  static bool done = false;
  if (!done) {
    done = true;
    WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &DocumentWindow::proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
    // COLOR_BTNFACE + 1 is the Win32 convention for using a system colour as the class background
    // brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClassName;
    RegisterClassExW(&wc);
  }
  return kClassName;
}

DocumentWindow* DocumentWindow::from(HWND child) {
  if (!child) return nullptr;
  wchar_t cls[32] = {};
  GetClassNameW(child, cls, 31);
  // Only windows of this class carry a DocumentWindow in GWLP_USERDATA, so any other handle gives
  // null.
  if (wcscmp(cls, kClassName) != 0) return nullptr;
  return reinterpret_cast<DocumentWindow*>(GetWindowLongPtrW(child, GWLP_USERDATA));
}

DocumentWindow::DocumentWindow(DocumentRef doc) : doc_(std::move(doc)) {}

// For an MDI child the parent is the MDI client, and the client's parent is the frame.
HWND DocumentWindow::frame() const { return hwnd_ ? GetParent(GetParent(hwnd_)) : nullptr; }

int32_t DocumentWindow::length() const { return soundLength(doc_->sound); }

LRESULT CALLBACK DocumentWindow::proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // The object arrives through the MDICREATESTRUCT's lParam. Storing it at WM_NCCREATE lets every
  // later message, WM_CREATE included, reach handle.
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    auto* mdi = static_cast<MDICREATESTRUCTW*>(cs->lpCreateParams);
    auto* self = reinterpret_cast<DocumentWindow*>(mdi->lParam);
    self->hwnd_ = h;
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<DocumentWindow*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  // Messages that arrive before WM_NCCREATE get default handling.
  if (!self) return DefMDIChildProcW(h, msg, wp, lp);
  // USERDATA is cleared before the last default processing, so any message sent meanwhile finds no
  // object. The object is deleted afterwards.
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(h, GWLP_USERDATA, 0);
    const LRESULT r = DefMDIChildProcW(h, msg, wp, lp);
    self->hwnd_ = nullptr;
    delete self;
    return r;
  }
  return self->handle(msg, wp, lp);
}

void DocumentWindow::onCreate() {
  overview_.create(hwnd_, kIdOverview);
  main_.create(hwnd_, kIdMainView);
  HINSTANCE inst = GetModuleHandleW(nullptr);
  // Created with a placeholder size; layout gives it its real place on the first WM_SIZE.
  scroll_ = CreateWindowExW(0, L"SCROLLBAR", L"", WS_CHILD | WS_VISIBLE | SBS_HORZ, 0, 0, 10, 10, hwnd_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdScrollBar)), inst, nullptr);
  // The range 0 … kScrollRangeMax matches what scrollPosition returns.
  SetScrollRange(scroll_, SB_CTL, 0, kScrollRangeMax, FALSE);
  tips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, inst, nullptr);
  for (int i = 0; i < 8; ++i) {
    buttons_[i] = CreateWindowExW(0, L"BUTTON", kButtons[i].tip, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 10, 10, hwnd_,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtons[i].id)), inst, nullptr);
    TOOLINFOW ti = {};
    ti.cbSize = TTTOOLINFOW_V1_SIZE;
    // TTF_IDISHWND makes uId the button's handle, and TTF_SUBCLASS lets the tooltip watch the
    // button's mouse messages itself.
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = hwnd_;
    ti.uId = reinterpret_cast<UINT_PTR>(buttons_[i]);
    ti.lpszText = const_cast<wchar_t*>(kButtons[i].tip);
    SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  // Pushes the document's state into both views and the scroll bar as soon as the children exist.
  Refresh();
}

void DocumentWindow::layout() {
  RECT rc;
  GetClientRect(hwnd_, &rc);
  const DocumentLayout l = layoutDocumentWindow(rc.right, rc.bottom);
  auto place = [](HWND h, const LayoutRect& r) { MoveWindow(h, r.x, r.y, r.width, r.height, TRUE); };
  place(overview_.handle(), l.overview);
  place(main_.handle(), l.mainView);
  place(scroll_, l.scrollBar);
  for (int i = 0; i < 8; ++i) place(buttons_[i], l.buttons[static_cast<size_t>(i)]);
}

void DocumentWindow::Refresh() {
  if (!hwnd_) return;
  AudioDocument& d = *doc_;
  const int32_t len = length();
  // The selection is brought inside the length before the views see it: an end past the length is
  // cut, and a start past it goes back to 0.
  if (d.selectionEnd > len) d.selectionEnd = len;
  if (d.selectionStart > len) d.selectionStart = 0;
  // A missing rate falls back to 44100, which sizes the range shown for an empty document.
  const int32_t rate = d.sound.sampleRate > 0 ? d.sound.sampleRate : 44100;
  for (WaveView* v : {&overview_, &main_}) {
    v->SetDocumentLength(len);
    v->SetSelectionStart(d.selectionStart);
    v->SetSelectionEnd(d.selectionEnd);
    v->SetCursor(d.cursor, 0);
  }
  // The overview always uses the +/− layout without vertical zoom and spans the whole document.
  overview_.Attach(d.sound, kLayoutPlusMinus, false);
  overview_.ShowRange(0, len > 0 ? len : rate);
  main_.Attach(d.sound, d.waveLayout, d.waveOption != 0);
  showBookmarks();
  // A stored view that is empty, inverted or outside the document is reset through setViewRange to
  // span 0 … len.
  if (d.viewEnd <= d.viewStart || d.viewEnd > len || d.viewStart < 0) setViewRange(d, 0, len);
  if (len > 0) main_.ShowRange(d.viewStart, d.viewEnd - d.viewStart);
  else main_.ShowRange(0, rate);
  SetScrollPos(scroll_, SB_CTL, scrollPosition(d.cursor, len), TRUE);
  for (HWND b : buttons_) InvalidateRect(b, nullptr, FALSE);
}

void DocumentWindow::showBookmarks() {
  const AudioDocument& d = *doc_;
  const int32_t rate = d.sound.sampleRate > 0 ? d.sound.sampleRate : 44100;
  std::vector<int32_t> marks;
  std::vector<std::string> names;
  for (const Bookmark& b : d.bookmarks) {
    // Bookmarks are kept in milliseconds and given to the views as sample positions at the current
    // rate.
    marks.push_back(msToFrames(b.positionMs, rate));
    names.push_back(b.name);
  }
  main_.SetBookmarks(marks);
  main_.SetBookmarkTips(names, rate);
  // The overview gets the positions but no names.
  overview_.SetBookmarks(marks);
}

void DocumentWindow::ShowMarks() {
  if (!hwnd_) return;
  const AudioDocument& d = *doc_;
  // Pushes only the selection to both views, without reattaching the sound as Refresh does.
  for (WaveView* v : {&overview_, &main_}) {
    v->SetSelectionStart(d.selectionStart);
    v->SetSelectionEnd(d.selectionEnd);
  }
}

void DocumentWindow::viewSelection(bool mainView, int32_t& start, int32_t& end, int32_t& cursor) const {
  const WaveView& v = mainView ? main_ : overview_;
  start = v.selectionStart();
  end = v.selectionEnd();
  cursor = v.cursor();
}

ZoomState DocumentWindow::zoomState() const {
  const AudioDocument& d = *doc_;
  return ZoomState{d.viewStart, d.viewEnd, d.cursor, length(), d.selectionStart, d.selectionEnd};
}

// The arguments come end first: SetView(3000, 1000) stores 1000–3000.
void DocumentWindow::SetView(int32_t end, int32_t start) {
  const ViewRange r = clampView(start, end, length());
  doc_->viewStart = r.start;
  doc_->viewEnd = r.end;
  // An empty or inverted result is stored but not shown.
  if (r.end > r.start) main_.ShowRange(r.start, r.end - r.start);
}

void DocumentWindow::ZoomIn() {
  const ViewRange r = zoomIn(zoomState());
  SetView(r.end, r.start);
}

void DocumentWindow::ZoomOut() {
  const ViewRange r = zoomOut(zoomState());
  SetView(r.end, r.start);
}

void DocumentWindow::ZoomToSelection() {
  if (auto r = zoomToSelection(zoomState())) SetView(r->end, r->start);
}

void DocumentWindow::ZoomToAll() {
  if (auto r = zoomToAll(zoomState())) SetView(r->end, r->start);
}

void DocumentWindow::ToggleVerticalZoom() {
  // waveOption flips between 0 and 1, and Refresh reattaches the main view with the new setting.
  doc_->waveOption = doc_->waveOption ? 0 : 1;
  Refresh();
}

void DocumentWindow::SetLayout(int32_t layout) {
  doc_->waveLayout = layout;
  Refresh();
}

// Applies a setPosition result. Only the main view gets the highlight, and the view moves only
// when the cursor has left it.
void DocumentWindow::ApplyPosition(const PositionUpdate& u) {
  SetScrollPos(scroll_, SB_CTL, u.scrollPos, TRUE);
  overview_.SetCursor(u.cursor, 0);
  main_.SetCursor(u.cursor, u.mainHighlight);
  if (u.viewMoved) SetView(u.view.end, u.view.start);
}

void DocumentWindow::onViewCommand(int id, int code) {
  const bool mainView = id == kIdMainView;
  switch (code) {
    case kCodeReleased:
      // Posted rather than sent, with this child in wParam, so the frame knows which document the
      // view belongs to.
      PostMessageW(frame(), mainView ? kFrameMainReleased : kFrameOverviewReleased, reinterpret_cast<WPARAM>(hwnd_), 0);
      break;
    case kCodeSelectionChanged:
      PostMessageW(frame(), mainView ? kFrameMainDragging : kFrameOverviewDragging, reinterpret_cast<WPARAM>(hwnd_), 0);
      break;
    case kCodeRightEdgeReached:
    case kCodeLeftEdgeReached:
      if (!mainView) break;  // the overview always shows everything
      // The timer keeps ticking until the view reports that the pointer left the edge; a release
      // at an edge also sends that code.
      autoScrollDirection_ = code == kCodeRightEdgeReached ? 1 : -1;
      SetTimer(hwnd_, kAutoScrollTimer, kAutoScrollMs, nullptr);
      break;
    case kCodeRightEdgeLeft:
    case kCodeLeftEdgeLeft:
      autoScrollDirection_ = 0;
      KillTimer(hwnd_, kAutoScrollTimer);
      break;
  }
}

// While a drag holds the pointer at an edge of the main view, the view moves a tenth of its width
// per tick and the selection follows the pointer into the new range.
void DocumentWindow::autoScroll() {
  // A tick after the direction was cleared just stops the timer.
  if (!autoScrollDirection_) {
    KillTimer(hwnd_, kAutoScrollTimer);
    return;
  }
  const AudioDocument& d = *doc_;
  const int64_t width = int64_t{d.viewEnd} - d.viewStart;
  // At least one sample per tick, so even a very narrow view moves.
  const int64_t step = std::max<int64_t>(width / 10, 1) * autoScrollDirection_;
  // Example: view 1000–2000 moving right gives step 100 and start 1100, kept within 0 … length −
  // width. At the document's end the start stops changing and the tick does nothing.
  int64_t start = std::clamp<int64_t>(d.viewStart + step, 0, std::max<int64_t>(length() - width, 0));
  if (start == d.viewStart) return;
  SetView(static_cast<int32_t>(start + width), static_cast<int32_t>(start));
  main_.engine().waitIdle(40);  // let the scale follow before the pointer is replayed
  main_.continueDrag();
}

void DocumentWindow::onButton(int id) {
  switch (id) {
    case kIdZoomOutButton: ZoomOut(); break;
    case kIdZoomInButton: ZoomIn(); break;
    case kIdZoomSelectionButton: ZoomToSelection(); break;
    case kIdZoomAllButton: ZoomToAll(); break;
    case kIdVerticalZoomButton: ToggleVerticalZoom(); break;
    case kIdLayout0Button: SetLayout(kLayoutPlusMinus); break;
    case kIdLayout1Button: SetLayout(kLayoutLeftRight); break;
    case kIdLayout2Button: SetLayout(kLayoutDualLanes); break;
  }
}

void DocumentWindow::onScroll(int request, int thumb) {
  ScrollAction a = ScrollAction::Other;
  switch (request) {
    case SB_LINELEFT: a = ScrollAction::LineLeft; break;
    case SB_LINERIGHT: a = ScrollAction::LineRight; break;
    case SB_PAGELEFT: a = ScrollAction::PageLeft; break;
    case SB_PAGERIGHT: a = ScrollAction::PageRight; break;
    // Track and final thumb positions both map to Thumb, so the target follows the thumb while it
    // is dragged.
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: a = ScrollAction::Thumb; break;
  }
  const AudioDocument& d = *doc_;
  // The target is posted to the frame rather than applied here; non-scroll actions give none.
  if (auto target = scrollTarget(a, thumb, d.cursor, d.sound.sampleRate, length()))
    PostMessageW(frame(), kFrameScrollTarget, reinterpret_cast<WPARAM>(hwnd_), *target);
}

void DocumentWindow::drawButton(const DRAWITEMSTRUCT& di) {
  const int id = static_cast<int>(di.CtlID);
  const AudioDocument& d = *doc_;
  // A toggle button looks pressed while its option is on: vertical zoom while waveOption is set,
  // and each layout button for its layout 0, 1 or 2.
  const bool on = (id == kIdVerticalZoomButton && d.waveOption) || (id == kIdLayout0Button && d.waveLayout == 0) ||
                  (id == kIdLayout1Button && d.waveLayout == 1) || (id == kIdLayout2Button && d.waveLayout == 2);
  const bool pressed = (di.itemState & ODS_SELECTED) != 0 || on;
  RECT r = di.rcItem;
  FillRect(di.hDC, &r, GetSysColorBrush(on ? COLOR_3DLIGHT : COLOR_BTNFACE));
  DrawEdge(di.hDC, &r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  RECT inner = r;
  // The 3-pixel inset leaves room for the edge, and a pressed button shifts its picture one pixel
  // down and right.
  InflateRect(&inner, -3, -3);
  if (pressed) OffsetRect(&inner, 1, 1);
  // A square picture centred in the button, as large as its height allows.
  const int side = std::min(inner.right - inner.left, inner.bottom - inner.top);
  // Example: an inner rectangle 30 × 18 gives an 18-pixel square starting 6 pixels from the left.
  RECT pic = {(inner.left + inner.right - side) / 2, (inner.top + inner.bottom - side) / 2, 0, 0};
  pic.right = pic.left + side;
  pic.bottom = pic.top + side;
  // The picture is looked up by control id in kButtons.
  for (const ButtonInfo& b : kButtons)
    if (b.id == id) drawPictogram(di.hDC, pic, b.picture, GetSysColor(COLOR_BTNTEXT), RGB(0, 120, 215), IsWindowEnabled(di.hwndItem) != 0);
  if (di.itemState & ODS_FOCUS) {
    RECT f = r;
    InflateRect(&f, -2, -2);
    DrawFocusRect(di.hDC, &f);
  }
}

// The child's own move/size loop and system-menu loop count as busy, like the frame's: commands
// and hand-offs that arrive meanwhile wait.
void DocumentWindow::trackLoop(bool& inside, bool entering) {
  // The flag keeps EnterBusy and LeaveBusy paired even if an enter or exit message repeats.
  // WM_DESTROY calls this with false to end a loop that never got its exit.
  if (inside == entering) return;
  inside = entering;
  if (entering) EnterBusy();
  else LeaveBusy();
}

LRESULT DocumentWindow::handle(UINT msg, WPARAM wp, LPARAM lp) {
  HWND self = hwnd_;
  switch (msg) {
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
      trackLoop(inMenuLoop_, msg == WM_ENTERMENULOOP);
      break;
    case WM_ENTERSIZEMOVE:
    case WM_EXITSIZEMOVE:
      trackLoop(inSizeMove_, msg == WM_ENTERSIZEMOVE);
      break;
    case WM_CREATE:
      onCreate();
      break;
    case WM_SIZE: {
      const LRESULT r = DefMDIChildProcW(self, msg, wp, lp);  // MDI children must pass WM_SIZE on
      layout();
      return r;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wp), code = HIWORD(wp);
      // The two views send notification codes; every other command here is a button click.
      if (id == kIdMainView || id == kIdOverview) onViewCommand(id, code);
      else if (code == BN_CLICKED) onButton(id);
      return 0;
    }
    case WM_DRAWITEM:
      drawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
      // TRUE tells the system the owner-drawn item was handled.
      return TRUE;
    case WM_HSCROLL:
      if (reinterpret_cast<HWND>(lp) == scroll_) {
        // Thumb positions come in 16 bits with the message; the range 0 … 200 fits.
        onScroll(LOWORD(wp), static_cast<short>(HIWORD(wp)));
        // A scroll-bar control does not move its own thumb, so the position is set here.
        if (LOWORD(wp) == SB_THUMBTRACK || LOWORD(wp) == SB_THUMBPOSITION) SetScrollPos(scroll_, SB_CTL, static_cast<short>(HIWORD(wp)), TRUE);
      }
      return 0;
    case WM_TIMER:
      if (wp == kAutoScrollTimer) autoScroll();
      return 0;
    case kMsgBookmarkMoved:
      // A bookmark dragged in a view: the document's bookmark follows.
      for (Bookmark& b : doc_->bookmarks) {
        // The message carries the old sample in wParam and the new one in lParam. Only the first
        // bookmark whose converted position equals the old sample is moved.
        if (msToFrames(b.positionMs, doc_->sound.sampleRate) != static_cast<int32_t>(wp)) continue;
        b.positionMs = framesToMs(static_cast<int32_t>(lp), doc_->sound.sampleRate);
        doc_->modified = 1;
        // The list stays in time order (equal times keep their order) and the views follow it.
        std::stable_sort(doc_->bookmarks.begin(), doc_->bookmarks.end(),
                         [](const Bookmark& x, const Bookmark& y) { return x.positionMs < y.positionMs; });
        showBookmarks();
        // Leaving the loop matters here, because the sort has just reordered the list being
        // walked.
        break;
      }
      return 0;
    case kMsgBookmarkDragging:
      // Positions reported during a drag are ignored; only the final move changes the document.
      return 0;
    case WM_CONTEXTMENU:
      // The menu is left to the frame; lp keeps the screen position of the click.
      PostMessageW(frame(), kFrameViewContextMenu, reinterpret_cast<WPARAM>(self), lp);
      return 0;
    case WM_MDIACTIVATE:
      if (HWND f = frame()) PostMessageW(f, WM_USER + 33, 0, 0);
      break;
    case WM_CLOSE:
      // The frame decides (it may ask to save); the child that asks is named.
      if (HWND f = frame()) PostMessageW(f, WM_USER + 34, reinterpret_cast<WPARAM>(self), 0);
      // Returning 0 keeps DefMDIChildProc from destroying the window itself.
      return 0;
    case WM_DESTROY:
      trackLoop(inMenuLoop_, false);
      trackLoop(inSizeMove_, false);
      // The timer is killed and both views are detached while the window still exists.
      KillTimer(self, kAutoScrollTimer);
      overview_.Detach();
      main_.Detach();
      break;
  }
  return DefMDIChildProcW(self, msg, wp, lp);
}

}  // namespace tv

#include "app/win32/FrameControls.h"

#include <mmsystem.h>

#include <algorithm>
#include <ctime>

#include "core/win32/Handles.h"
#include "core/win32/WideText.h"
#include "document/AudioDocument.h"
#include "document/Selection.h"
#include "settings/RecentFiles.h"
#include "settings/win32/RecentMenuWin32.h"
#include "ui/win32/Pictograms.h"

namespace tv {

HBRUSH frameColourBrush() {
  static const UniqueBrush brush(CreateSolidBrush(kFrameColour));
  return brush.get();
}

namespace {

const ToolButton* findTip(int32_t command) {
  for (const auto* list : {&mainToolbarButtons(), &effectsToolbarButtons()})
    for (const ToolButton& b : *list)
      if (b.command == command) return &b;
  return nullptr;
}

int screenDpi() {
  WindowDc screen;
  const int dpi = GetDeviceCaps(screen.get(), LOGPIXELSX);
  return dpi > 0 ? dpi : 96;
}

// Toolbar images: 20 pixels at 96 dpi, larger with the screen's dots per inch, drawn as vectors.
HIMAGELIST buildImages(const std::vector<ToolButton>& buttons) {
  const int size = MulDiv(20, screenDpi(), 96);
  HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, 0, 32);
  WindowDc screen;
  MemoryDc memory(CreateCompatibleDC(screen.get()));
  HDC dc = memory.get();
  UniqueBrush magenta(CreateSolidBrush(RGB(255, 0, 255)));
  for (const ToolButton& b : buttons) {
    if (!b.command) continue;
    UniqueBitmap bmp(CreateCompatibleBitmap(screen.get(), size, size));
    {
      SelectScope selected(dc, bmp.get());
      RECT r = {0, 0, size, size};
      FillRect(dc, &r, magenta.get());
      const COLORREF accent = b.command >= IDM_EFFECT_FIRST && b.command <= IDM_EFFECT_LAST ? RGB(30, 100, 200)
                              : b.command >= IDM_SPECTRUM ? RGB(20, 140, 70) : RGB(200, 120, 20);
      const int m = size / 10;
      RECT pic = {m, m, size - m, size - m};
      drawPictogram(dc, pic, b.picture, RGB(40, 40, 40), accent);
    }
    ImageList_AddMasked(list, bmp.get(), RGB(255, 0, 255));  // the list keeps a copy
  }
  return list;
}

// Transport pictures, drawn once: play, pause, stop, start, rewind, forward, end, record; they fit
// the 30 × 24 buttons at any dots per inch. A highlighted one (the active state) is drawn green.
UniqueBitmap drawTransportBitmap(int which, bool enabled, bool highlighted = false) {
  const int dpi = screenDpi();
  const int w = std::min(MulDiv(24, dpi, 96), 26), h = std::min(MulDiv(18, dpi, 96), 19);
  WindowDc screen;
  MemoryDc memory(CreateCompatibleDC(screen.get()));
  HDC dc = memory.get();
  UniqueBitmap bmp(CreateCompatibleBitmap(screen.get(), w, h));
  SelectScope selected(dc, bmp.get());
  RECT r = {0, 0, w, h};
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  static const Pictogram pictures[8] = {Pictogram::Play, Pictogram::Pause, Pictogram::Stop, Pictogram::GoStart,
                                        Pictogram::Rewind, Pictogram::Forward, Pictogram::GoEnd, Pictogram::Record};
  const int side = h - 2;
  RECT pic = {(w - side) / 2, 1, (w - side) / 2 + side, 1 + side};
  drawPictogram(dc, pic, pictures[which & 7], highlighted ? RGB(0, 150, 0) : RGB(20, 20, 20), RGB(30, 100, 200), enabled);
  return bmp;
}

const wchar_t* const kBitmapNames[8] = {L"PlayBitmap", L"ScrubBitmap", L"StopBitmap", L"StartBitmap",
                                        L"RewindBitmap", L"ForwardBitmap", L"EndBitmap", L"RecordBitmap"};

// Rewind and forward act while held: press and release reach the frame as notifications 16 and 17.
LRESULT CALLBACK holdButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP) {
    LRESULT r = DefSubclassProc(h, msg, wp, lp);
    const int id = GetDlgCtrlID(h);
    SendMessageW(GetParent(h), WM_COMMAND, MAKEWPARAM(id, msg == WM_LBUTTONDOWN ? 16 : 17), reinterpret_cast<LPARAM>(h));
    return r;
  }
  return DefSubclassProc(h, msg, wp, lp);
}

// A disabled bitmap button is drawn by the system with its picture embossed in one colour: the
// grey pictures of the transport buttons (already pale) then vanish under Wine and the faces look
// empty. Disabled, the button paints its face and its own grey picture as it is.
LRESULT CALLBACK greyPictureButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  if (msg != WM_PAINT || IsWindowEnabled(h)) return DefSubclassProc(h, msg, wp, lp);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT rc;
  GetClientRect(h, &rc);
  DrawFrameControl(dc, &rc, DFC_BUTTON, DFCS_BUTTONPUSH);
  if (auto picture = reinterpret_cast<HBITMAP>(SendMessageW(h, BM_GETIMAGE, IMAGE_BITMAP, 0))) {
    BITMAP info;
    if (GetObjectW(picture, sizeof info, &info)) {
      MemoryDc mem(CreateCompatibleDC(dc));
      HGDIOBJ old = SelectObject(mem.get(), picture);
      const int x = (rc.right - info.bmWidth) / 2, y = (rc.bottom - info.bmHeight) / 2;
      BitBlt(dc, x > 0 ? x : 0, y > 0 ? y : 0, info.bmWidth, info.bmHeight, mem.get(), 0, 0, SRCCOPY);
      SelectObject(mem.get(), old);
    }
  }
  EndPaint(h, &ps);
  return 0;
}

LRESULT CALLBACK mdiClientProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  if (msg == WM_ERASEBKGND) {
    HDC dc = reinterpret_cast<HDC>(wp);
    RECT rc;
    GetClientRect(h, &rc);
    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));  // 128, 128, 128
    // Loaded once: the background is erased on every resize.
    static const UniqueBitmap background(
        static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_BACKGROUND), IMAGE_BITMAP, 0, 0, 0)));
    if (background) {
      BITMAP info;
      GetObjectW(background.get(), sizeof info, &info);
      MemoryDc mem(CreateCompatibleDC(dc));
      SelectScope selected(mem.get(), background.get());
      BitBlt(dc, (rc.right - info.bmWidth) / 2, (rc.bottom - info.bmHeight) / 2, info.bmWidth, info.bmHeight, mem.get(), 0, 0, SRCCOPY);
    }
    return 1;
  }
  if (msg == WM_SIZE) InvalidateRect(h, nullptr, TRUE);
  return DefSubclassProc(h, msg, wp, lp);
}

// ---- command bar ----

constexpr int kTopics = 3;

struct CommandBarState {
  bool expanded[kTopics] = {true, true, true};
  int documents = 0;
  int active = -1;
  std::vector<std::wstring> tips;  // the full name of each document entry
  std::wstring tipText;
};

CommandBarState* barState(HWND bar) { return reinterpret_cast<CommandBarState*>(GetWindowLongPtrW(bar, GWLP_USERDATA)); }

void relayoutBar(HWND bar) {
  CommandBarState* s = barState(bar);
  if (!s) return;
  RECT rc;
  GetClientRect(bar, &rc);
  const int w = rc.right - 8;
  int y = 4;
  auto place = [&](int id, bool visible, int h) {
    HWND c = GetDlgItem(bar, id);
    if (!c) return;
    ShowWindow(c, visible ? SW_SHOW : SW_HIDE);
    if (visible) {
      MoveWindow(c, 4, y, w, h, TRUE);
      y += h + 2;
    }
  };
  place(IDC_BAR_TOPIC_FIRST, true, 20);
  for (int i = 0; i < 3; ++i) place(IDC_BAR_INFO_FIRST + i, s->expanded[0], 16);
  y += 4;
  place(IDC_BAR_TOPIC_FIRST + 1, true, 20);
  for (int id = IDC_DOC_ENTRY_FIRST; id <= IDC_DOC_ENTRY_LAST; ++id) place(id, s->expanded[1] && id - IDC_DOC_ENTRY_FIRST < s->documents, 20);
  y += 4;
  place(IDC_BAR_TOPIC_FIRST + 2, true, 20);
  for (int id = IDC_BAR_TOOL_FIRST; id <= IDC_BAR_TOOL_LAST; ++id) place(id, s->expanded[2], 20);
  RedrawWindow(bar, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

LRESULT CALLBACK commandBarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND: {
      const int id = LOWORD(wp);
      if (id >= IDC_BAR_TOPIC_FIRST && id < IDC_BAR_TOPIC_FIRST + kTopics) {
        if (CommandBarState* s = barState(h)) s->expanded[id - IDC_BAR_TOPIC_FIRST] = !s->expanded[id - IDC_BAR_TOPIC_FIRST];
        relayoutBar(h);
        return 0;
      }
      return SendMessageW(GetParent(h), WM_COMMAND, wp, lp);
    }
    case WM_SIZE:
      relayoutBar(h);
      return 0;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      CommandBarState* s = barState(h);
      if (hdr->code == TTN_GETDISPINFOW && s) {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(lp);
        const int id = GetDlgCtrlID(reinterpret_cast<HWND>(hdr->idFrom));
        const size_t index = static_cast<size_t>(id - IDC_DOC_ENTRY_FIRST);
        s->tipText = id >= IDC_DOC_ENTRY_FIRST && index < s->tips.size() ? s->tips[index] : std::wstring();
        info->lpszText = const_cast<wchar_t*>(s->tipText.c_str());
        return 0;
      }
      break;
    }
    case WM_CTLCOLORSTATIC: {
      SetBkColor(reinterpret_cast<HDC>(wp), kFrameColour);
      return reinterpret_cast<LRESULT>(frameColourBrush());
    }
    case WM_ERASEBKGND: {
      RECT rc;
      GetClientRect(h, &rc);
      FillRect(reinterpret_cast<HDC>(wp), &rc, frameColourBrush());
      return 1;
    }
    case WM_NCDESTROY:
      delete barState(h);
      SetWindowLongPtrW(h, GWLP_USERDATA, 0);
      break;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

HWND child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int id, HFONT font) {
  HWND c = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return c;
}

}  // namespace

void registerFrameControlClasses() {
  WNDCLASSEXW wc = {sizeof(wc)};
  wc.lpfnWndProc = &commandBarProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = L"LCommandBar";
  RegisterClassExW(&wc);
}

HWND createCommandToolbar(HWND frame, int id, const std::vector<ToolButton>& buttons, HIMAGELIST& images) {
  HWND tb = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                            WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NORESIZE |
                                CCS_NOPARENTALIGN | CCS_NODIVIDER,
                            0, 0, 100, 30, frame, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                            GetModuleHandleW(nullptr), nullptr);
  SendMessageW(tb, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  images = buildImages(buttons);
  SendMessageW(tb, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
  std::vector<TBBUTTON> tbb;
  int image = 0;
  for (const ToolButton& b : buttons) {
    TBBUTTON t = {};
    if (!b.command) {
      t.fsStyle = BTNS_SEP;
      t.iBitmap = 6;
    } else {
      t.iBitmap = image++;
      t.idCommand = b.command;
      t.fsState = TBSTATE_ENABLED;
      t.fsStyle = BTNS_BUTTON;
    }
    tbb.push_back(t);
  }
  SendMessageW(tb, TB_ADDBUTTONSW, tbb.size(), reinterpret_cast<LPARAM>(tbb.data()));
  SendMessageW(tb, TB_AUTOSIZE, 0, 0);
  return tb;
}

bool handleToolbarNotify(NMHDR* header, LRESULT& result) {
  if (header->code == TTN_GETDISPINFOW) {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
    if (const ToolButton* b = findTip(static_cast<int32_t>(header->idFrom))) {
      static std::wstring text;
      text = wide(b->tip);
      info->lpszText = const_cast<wchar_t*>(text.c_str());
    }
    result = 0;
    return true;
  }
  return false;
}

int showToolbarContextMenu(HWND frame, int x, int y) {
  HMENU menu = CreatePopupMenu();
  HMENU frameMenu = GetMenu(frame);
  for (int id : {IDM_MAIN_TOOLBAR, IDM_EFFECTS_TOOLBAR, IDM_COMMAND_BAR}) {
    wchar_t text[128] = {};
    GetMenuStringW(frameMenu, id, text, 127, MF_BYCOMMAND);
    AppendMenuW(menu, MF_STRING | (GetMenuState(frameMenu, id, MF_BYCOMMAND) & MF_CHECKED), id, text);
  }
  const int chosen = static_cast<int>(TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, x, y, 0, frame, nullptr));
  DestroyMenu(menu);
  return chosen;
}

void subclassMdiClient(HWND client) { SetWindowSubclass(client, &mdiClientProc, 1, 0); }

// The level meter: one bar per channel (two at most), from -60 dB (empty) to +15 dB (full scale).
LRESULT CALLBACK levelMeterProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  switch (msg) {
    case WM_CREATE:
      break;
    case WM_PAINT: {
      auto* levels = reinterpret_cast<uint8_t*>(GetPropW(h, L"TvLevels"));
      PaintScope paint(h);
      HDC dc = paint.dc();
      RECT r;
      GetClientRect(h, &r);
      FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      const int n = levels && levels[0] ? levels[0] : 1;
      const int rowHeight = (r.bottom - r.top) / n;
      UniqueBrush bar(CreateSolidBrush(RGB(0, 200, 0)));
      for (int i = 0; i < n; ++i) {
        const int level = levels ? static_cast<int8_t>(levels[1 + i]) : -127;
        const int clamped = level < -60 ? -60 : level > 15 ? 15 : level;
        RECT b = {r.left, r.top + i * rowHeight + 1, r.left + (r.right - r.left) * (clamped + 60) / 75,
                  r.top + (i + 1) * rowHeight - 1};
        if (b.right > b.left) FillRect(dc, &b, bar.get());
      }
      return 0;
    }
    case WM_NCDESTROY:
      delete[] reinterpret_cast<uint8_t*>(RemovePropW(h, L"TvLevels"));
      RemoveWindowSubclass(h, &levelMeterProc, 3);
      break;
  }
  return DefSubclassProc(h, msg, wp, lp);
}

HWND createTransportPanel(HWND frame, HFONT font, HFONT bold, UniqueBitmap* bitmaps) {
  HWND panel = child(frame, L"STATIC", L"", WS_CLIPSIBLINGS, IDC_TRANSPORT_PANEL, font);
  for (int i = 0; i < 8; ++i) {
    bitmaps[i].reset(static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), kBitmapNames[i], IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS)));
    if (!bitmaps[i]) bitmaps[i] = drawTransportBitmap(i, true);
    bitmaps[8 + i].reset(static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDB_TRANSPORT_GREY_FIRST + i), IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS)));
    if (!bitmaps[8 + i]) bitmaps[8 + i] = drawTransportBitmap(i, false);
    HWND b = child(frame, L"BUTTON", L"", BS_PUSHBUTTON | BS_BITMAP | WS_CLIPSIBLINGS, IDC_TRANSPORT_PLAY + i, font);
    SendMessageW(b, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmaps[i].get()));
    if (IDC_TRANSPORT_PLAY + i == IDC_TRANSPORT_REWIND || IDC_TRANSPORT_PLAY + i == IDC_TRANSPORT_FORWARD) SetWindowSubclass(b, &holdButtonProc, 2, 0);
    SetWindowSubclass(b, &greyPictureButtonProc, 4, 0);
  }
  HWND vol = CreateWindowExW(0, TRACKBAR_CLASSW, L"", WS_CHILD | WS_VISIBLE | TBS_HORZ | TBS_NOTICKS | WS_CLIPSIBLINGS,
                             0, 0, 10, 10, frame, reinterpret_cast<HMENU>(IDC_VOLUME), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(vol, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
  DWORD volume = 0;
  SendMessageW(vol, TBM_SETPOS, TRUE, waveOutGetVolume(nullptr, &volume) == 0 ? (LOWORD(volume) * 100 / 0xFFFF) : 100);
  HWND meter = child(frame, L"STATIC", L"", SS_SUNKEN | WS_CLIPSIBLINGS, IDC_LEVEL_METER, font);
  auto* levels = new uint8_t[3]{1, static_cast<uint8_t>(-127), static_cast<uint8_t>(-127)};
  SetPropW(meter, L"TvLevels", levels);
  SetWindowSubclass(meter, &levelMeterProc, 3, 0);
  const wchar_t* labels[4] = {L"Début", L"Fin", L"Longueur", L"Position"};
  for (int i = 0; i < 4; ++i) child(frame, L"STATIC", labels[i], SS_CENTER | WS_CLIPSIBLINGS, IDC_TIME_LABEL_FIRST + i, font);
  for (int id : {IDC_TIME_SEL_START, IDC_TIME_SEL_END, IDC_TIME_SEL_LENGTH, IDC_TIME_CURSOR, IDC_TIME_SOUND_LENGTH})
    child(frame, L"STATIC", L"0:00:00.00", SS_CENTER | SS_SUNKEN | SS_NOTIFY | WS_CLIPSIBLINGS, id, bold);
  SetWindowPos(panel, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // Tooltips of the transport buttons.
  HWND tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, frame, nullptr, GetModuleHandleW(nullptr), nullptr);
  const wchar_t* names[8] = {L"Jouer", L"Pause", L"Stop", L"Aller au Début", L"Retour Rapide", L"Avance Rapide",
                             L"Aller à la Fin", L"Enregistrer"};
  for (int i = 0; i < 8; ++i) {
    TOOLINFOW ti = {};
    ti.cbSize = TTTOOLINFOW_V1_SIZE;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = frame;
    ti.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(frame, IDC_TRANSPORT_PLAY + i));
    ti.lpszText = const_cast<wchar_t*>(names[i]);
    SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  return panel;
}

void layoutTransport(HWND frame, int x, int y, int width) {
  MoveWindow(GetDlgItem(frame, IDC_TRANSPORT_PANEL), x, y, width, kTransportHeight, TRUE);
  int bx = x + 6;
  for (int i = 0; i < 8; ++i) {
    MoveWindow(GetDlgItem(frame, IDC_TRANSPORT_PLAY + i), bx, y + 8, 30, 24, TRUE);
    bx += 32;
  }
  MoveWindow(GetDlgItem(frame, IDC_VOLUME), x + 6, y + 36, 150, 22, TRUE);
  MoveWindow(GetDlgItem(frame, IDC_LEVEL_METER), x + 162, y + 40, 90, 14, TRUE);
  int tx = x + 272;
  for (int i = 0; i < 4; ++i) {
    MoveWindow(GetDlgItem(frame, IDC_TIME_LABEL_FIRST + i), tx + i * 92, y + 6, 88, 16, TRUE);
    MoveWindow(GetDlgItem(frame, IDC_TIME_SEL_START + i), tx + i * 92, y + 24, 88, 20, TRUE);
  }
  MoveWindow(GetDlgItem(frame, IDC_TIME_SOUND_LENGTH), tx + 4 * 92, y + 24, 88, 20, TRUE);
}

UniqueBitmap createTransportActiveBitmap(int which) {
  const wchar_t* name = which == 0 ? L"PlayActiveBitmap" : L"StopActiveBitmap";
  UniqueBitmap b(static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), name, IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS)));
  return b ? std::move(b) : drawTransportBitmap(which, true, true);
}

void setLevelMeter(HWND meter, const uint8_t* levels) {
  if (!meter || !levels) return;
  auto* shown = reinterpret_cast<uint8_t*>(GetPropW(meter, L"TvLevels"));
  if (!shown) return;
  const int n = levels[0] > 2 ? 2 : levels[0];
  shown[0] = static_cast<uint8_t>(n);
  for (int i = 0; i < n; ++i) shown[1 + i] = levels[1 + i];
  InvalidateRect(meter, nullptr, FALSE);
}

void setTransportEnabled(HWND frame, bool enabled, const UniqueBitmap* bitmaps) {
  for (int i = 0; i < 7; ++i) {
    HWND b = GetDlgItem(frame, IDC_TRANSPORT_PLAY + i);
    EnableWindow(b, enabled);
    SendMessageW(b, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmaps[enabled ? i : 8 + i].get()));
  }
}

HWND createCommandBarWindow(HWND frame, HFONT font, HFONT bold) {
  HWND bar = CreateWindowExW(WS_EX_CLIENTEDGE, L"LCommandBar", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 10, 10,
                             frame, reinterpret_cast<HMENU>(IDC_COMMAND_BAR), GetModuleHandleW(nullptr), nullptr);
  auto* s = new CommandBarState;
  for (int i = 0; i < kTopics; ++i) {
    char key[16];
    wsprintfA(key, "topic%d", i);
    s->expanded[i] = ReadUserBool("EBar", key, true);
  }
  SetWindowLongPtrW(bar, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(s));
  const wchar_t* topics[kTopics] = {L"Informations", L"Fichiers Ouverts", L"Outils"};
  for (int i = 0; i < kTopics; ++i) child(bar, L"BUTTON", topics[i], BS_PUSHBUTTON | BS_LEFT, IDC_BAR_TOPIC_FIRST + i, bold);
  for (int i = 0; i < 3; ++i) child(bar, L"STATIC", L"", SS_LEFTNOWORDWRAP | SS_NOPREFIX, IDC_BAR_INFO_FIRST + i, font);
  HWND tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, bar, nullptr, GetModuleHandleW(nullptr), nullptr);
  for (int id = IDC_DOC_ENTRY_FIRST; id <= IDC_DOC_ENTRY_LAST; ++id) {
    HWND entry = child(bar, L"BUTTON", L"", BS_PUSHBUTTON | BS_LEFT, id, font);
    TOOLINFOW ti = {};
    ti.cbSize = TTTOOLINFOW_V1_SIZE;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = bar;
    ti.uId = reinterpret_cast<UINT_PTR>(entry);
    ti.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
  const wchar_t* tools[4] = {L"Liste de Signets", L"Liste des Zones", L"Analyse de Fréquence", L"Convertisseur de Lot"};
  for (int i = 0; i < 4; ++i) child(bar, L"BUTTON", tools[i], BS_PUSHBUTTON | BS_LEFT, IDC_BAR_TOOL_FIRST + i, font);
  relayoutBar(bar);
  return bar;
}

void setCommandBarInfo(HWND bar, const std::string& name, const std::string& format, const std::string& space) {
  SetDlgItemTextW(bar, IDC_BAR_INFO_FIRST, wide(name).c_str());
  SetDlgItemTextW(bar, IDC_BAR_INFO_FIRST + 1, wide(format).c_str());
  SetDlgItemTextW(bar, IDC_BAR_INFO_FIRST + 2, wide(space).c_str());
}

void setCommandBarDocuments(HWND bar, const std::vector<std::string>& names, const std::vector<std::string>& tips,
                            int activeIndex) {
  CommandBarState* s = barState(bar);
  if (!s) return;
  s->tips.clear();
  for (const std::string& t : tips) s->tips.push_back(wide(t));
  const int n = static_cast<int>(names.size());
  s->documents = n < IDC_DOC_ENTRY_LAST - IDC_DOC_ENTRY_FIRST + 1 ? n : IDC_DOC_ENTRY_LAST - IDC_DOC_ENTRY_FIRST + 1;
  s->active = activeIndex;
  for (int i = 0; i < s->documents; ++i) {
    HWND b = GetDlgItem(bar, IDC_DOC_ENTRY_FIRST + i);
    SetWindowTextW(b, wide(names[static_cast<size_t>(i)]).c_str());
    SendMessageW(b, BM_SETSTATE, i == activeIndex, 0);
  }
  relayoutBar(bar);
}

void saveCommandBarTopics(HWND bar) {
  CommandBarState* s = bar ? barState(bar) : nullptr;
  if (!s) return;
  for (int i = 0; i < kTopics; ++i) {
    char key[16];
    wsprintfA(key, "topic%d", i);
    WriteUserBool("EBar", key, s->expanded[i]);
  }
}

void clampSelectionToLength(AudioDocument& doc) { clampSelection(doc); }

void AddRecentFileFor(const AudioDocument& doc, HWND frame) {
  if (!hasFileName(doc)) return;
  addRecentPath(settingsStore(), doc.name, static_cast<int64_t>(std::time(nullptr)));
  if (frame) RebuildRecentMenu(GetSubMenu(GetMenu(frame), 0), settingsStore());
}


}  // namespace tv

// "LTFFTWindow": the spectrogram of the selection, computed once as a progress task, shown as a
// 32-bit bitmap built from the magnitudes (rebuilt, never recomputed, on a gain, range or size
// change), with the grid, the moving position line and the status line for the pointer.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "analysis/Spectrogram.h"
#include "analysis/SpectrogramPicture.h"
#include "analysis/win32/AnalysisChild.h"
#include "analysis/win32/AnalysisWindows.h"
#include "analysis/win32/DisplayListPainter.h"
#include "core/win32/Handles.h"
#include "core/win32/TaskProgress.h"
#include "core/win32/WideText.h"

namespace tv {

namespace {

constexpr wchar_t kClass[] = L"LTFFTWindow";
constexpr wchar_t kTitle[] = L"Analyse de Fréquence Temporelle";
constexpr char kSection[] = "Settings";
// The image area is the client area less this column on the right and the status line at the
// bottom.
constexpr int kColumn = 40;      // the controls' column on the right
constexpr int kButtonHeight = 26;
constexpr int kStatusHeight = 20;
enum ControlId : int {
  kImage = 101, kExtraToggle = 102, kFourKHzButton = 103, kFullButton = 104, kGainSlider = 105, kStatusLine = 106,
  kGridButton = 107,
};

// The one spectrogram window's state, kept at file scope. analysisChildProc sets and clears window
// and frame through kChild's references.
struct SpectrogramState {
  HWND window = nullptr;
  HWND frame = nullptr;
  ISettings* settings = nullptr;
  Spectrogram data;
  int64_t position = -1;
  int slider = kDefaultGainSlider;
  bool fourKHz = false;
  bool grid = true;
  // This bitmap is built at the image size and is never recomputed from the sound.
  UniqueBitmap bitmap;  // the picture at the image's size
  // The size the bitmap was built at, 0 when there is none. paint copies only that much of it.
  int bitmapWidth = 0, bitmapHeight = 0;
};
SpectrogramState state;

// Each dimension drops to 0 when the client area is smaller than the column or the status line.
// For example, a 520 × 340 client area gives a 480 × 320 image.
RECT imageRect(HWND w) {
  RECT r;
  GetClientRect(w, &r);
  r.right = r.right > kColumn ? r.right - kColumn : 0;
  r.bottom = r.bottom > kStatusHeight ? r.bottom - kStatusHeight : 0;
  return r;
}

// Measured from the window on each call, so the bitmap, the overlays and the status text all use
// the image size of that moment.
PictureOptions pictureOptions() {
  const RECT r = imageRect(state.window);
  return {r.right - r.left, r.bottom - r.top, state.slider, state.fourKHz};
}

// The magnitudes through the gain and palette into the bitmap, set in one call.
void rebuildBitmap() {
  const PictureOptions options = pictureOptions();
  // The old picture goes first, so an empty or failed rebuild leaves no stale bitmap, and paint
  // then shows black under the overlays.
  state.bitmap.reset();
  state.bitmapWidth = state.bitmapHeight = 0;
  const std::vector<uint32_t> pixels = spectrogramPixels(state.data, options);
  if (pixels.empty()) return;  // no area (minimised) or no data
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = options.width;
  // A negative height makes a top-down DIB, so row 0 of the pixel vector is the top row.
  info.bmiHeader.biHeight = -options.height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  WindowDc screen(state.window);
  state.bitmap.reset(CreateDIBitmap(screen.get(), &info.bmiHeader, CBM_INIT, pixels.data(), &info, DIB_RGB_COLORS));
  if (state.bitmap) {
    state.bitmapWidth = options.width;
    state.bitmapHeight = options.height;
  }
  // This is skipped when the pixels come back empty, so no repaint is requested then.
  InvalidateRect(state.window, nullptr, FALSE);
}

// The image is composed off screen and copied in one BitBlt. Together with WM_ERASEBKGND returning
// 1, the image area is never cleared on screen between frames.
void paint(HWND w) {
  PaintScope painting(w);
  RECT client;
  GetClientRect(w, &client);
  const RECT image = imageRect(w);
  RECT column = client;
  column.left = image.right;
  // The control column is filled directly on the window, and the controls paint themselves over
  // it.
  FillRect(painting.dc(), &column, GetSysColorBrush(COLOR_BTNFACE));
  const int width = image.right - image.left, height = image.bottom - image.top;
  if (width <= 0 || height <= 0) return;
  MemoryDc memory(CreateCompatibleDC(painting.dc()));
  UniqueBitmap back(CreateCompatibleBitmap(painting.dc(), width, height));
  if (!memory || !back) return;
  SelectScope selected(memory.get(), back.get());
  RECT all = {0, 0, width, height};
  FillRect(memory.get(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  if (state.bitmap) {
    MemoryDc source(CreateCompatibleDC(painting.dc()));
    SelectScope picture(source.get(), state.bitmap.get());
    BitBlt(memory.get(), 0, 0, state.bitmapWidth, state.bitmapHeight, source.get(), 0, 0, SRCCOPY);
  }
  // The grid, the position line and the other overlays go over the bitmap on each paint, so
  // changing them needs no rebuild.
  paintDisplayList(memory.get(), spectrogramOverlays(state.data, pictureOptions(), state.grid, state.position), width,
                   height);
  BitBlt(painting.dc(), 0, 0, width, height, memory.get(), 0, 0, SRCCOPY);
}

// 4k and Max are push-like checkboxes kept opposite by hand: exactly one is checked, according to
// fourKHz.
void showRange() {
  CheckDlgButton(state.window, kFourKHzButton, state.fourKHz ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(state.window, kFullButton, state.fourKHz ? BST_UNCHECKED : BST_CHECKED);
  CheckDlgButton(state.window, kGridButton, state.grid ? BST_CHECKED : BST_UNCHECKED);
}

// The column stacks 4k and Max at the top and two buttons above the status line, with the slider
// between them. For example, a client height of 340 gives a slider from 58 to 264. Too short a
// window gives the slider zero height.
void layout(HWND w) {
  RECT r;
  GetClientRect(w, &r);
  const int x = r.right - kColumn + 2, width = kColumn - 4;
  MoveWindow(GetDlgItem(w, kFourKHzButton), x, 2, width, kButtonHeight, TRUE);
  MoveWindow(GetDlgItem(w, kFullButton), x, 2 + kButtonHeight, width, kButtonHeight, TRUE);
  const int bottom = r.bottom - kStatusHeight;
  const int sliderTop = 6 + 2 * kButtonHeight, sliderBottom = bottom - 2 * kButtonHeight - 4;
  MoveWindow(GetDlgItem(w, kGainSlider), x, sliderTop, width, sliderBottom > sliderTop ? sliderBottom - sliderTop : 0, TRUE);
  MoveWindow(GetDlgItem(w, kExtraToggle), x, bottom - 2 * kButtonHeight - 2, width, kButtonHeight, TRUE);
  MoveWindow(GetDlgItem(w, kGridButton), x, bottom - kButtonHeight - 2, width, kButtonHeight, TRUE);
  MoveWindow(GetDlgItem(w, kStatusLine), 0, bottom, r.right, kStatusHeight, TRUE);
}

HWND child(HWND w, const wchar_t* cls, const wchar_t* text, DWORD style, int id) {
  // Each control is created at a placeholder 10 × 10 size, and layout sets its real place.
  HWND c = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, w,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  return c;
}

void createControls(HWND w) {
  child(w, L"BUTTON", L"4k", BS_AUTOCHECKBOX | BS_PUSHLIKE, kFourKHzButton);
  child(w, L"BUTTON", L"Max", BS_AUTOCHECKBOX | BS_PUSHLIKE, kFullButton);
  HWND slider = child(w, TRACKBAR_CLASSW, L"", TBS_VERT | TBS_NOTICKS, kGainSlider);
  SendMessageW(slider, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
  SendMessageW(slider, TBM_SETLINESIZE, 0, 1);
  SendMessageW(slider, TBM_SETPAGESIZE, 0, 15);
  // The slider starts from the value readSettings stored, since reading the settings comes before
  // WM_MDICREATE for a new window.
  SendMessageW(slider, TBM_SETPOS, TRUE, state.slider);
  child(w, L"BUTTON", L"•", BS_AUTOCHECKBOX | BS_PUSHLIKE, kExtraToggle);
  child(w, L"BUTTON", L"#", BS_AUTOCHECKBOX | BS_PUSHLIKE, kGridButton);
  child(w, L"STATIC", L"", SS_LEFTNOWORDWRAP, kStatusLine);
  showRange();
}

// All three settings are written whichever one changed. Without a settings store, nothing is
// written.
void storeSettings() {
  if (!state.settings) return;
  state.settings->writeUserBool(kSection, kFourKHzSetting, state.fourKHz);
  state.settings->writeUserInt(kSection, kGainSetting, state.slider);
  state.settings->writeUserBool(kSection, kGridSetting, state.grid);
}

void onCommand(int id) {
  switch (id) {
    case kFourKHzButton:
    case kFullButton:
      // Both buttons set the range outright, so clicking the already-checked one checks it again
      // through showRange after its auto-toggle cleared it.
      state.fourKHz = id == kFourKHzButton;
      showRange();
      storeSettings();
      // A range change rebuilds the bitmap, whereas the grid below is an overlay and only needs a
      // repaint.
      rebuildBitmap();
      break;
    case kGridButton:
      // The grid flag is taken from the button's own auto-toggled state.
      state.grid = IsDlgButtonChecked(state.window, kGridButton) == BST_CHECKED;
      storeSettings();
      InvalidateRect(state.window, nullptr, FALSE);
      break;
    default:
      break;
  }
}

// The picture is built at the image's pixel size, so every size change rebuilds it from the stored
// magnitudes.
void resized(HWND w) {
  layout(w);
  rebuildBitmap();
}

// The bitmap and the magnitudes go with the window. The frame, the settings pointer and the
// toggles stay in state for the next opening.
void destroyed() {
  state.bitmap.reset();
  state.data = Spectrogram();
}

// state.window and state.frame are bound by reference, so analysisChildProc's writes land in
// state.
const AnalysisChild kChild{state.window, state.frame, kFrameSpectrogramClosed, createControls, resized, paint, onCommand,
                           destroyed};

LRESULT CALLBACK spectrogramProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_VSCROLL:
      // Only the gain slider's scrolls are acted on, and every WM_VSCROLL returns 0 without the
      // MDI default.
      if (reinterpret_cast<HWND>(lParam) == GetDlgItem(w, kGainSlider)) {
        state.slider = clampGainSlider(static_cast<int>(SendMessageW(GetDlgItem(w, kGainSlider), TBM_GETPOS, 0, 0)));
        // While the thumb is dragged, the picture follows each position, but the settings are
        // written only on other notifications, such as the end of the drag.
        if (LOWORD(wParam) != TB_THUMBTRACK) storeSettings();
        rebuildBitmap();
      }
      return 0;
    case WM_MOUSEMOVE: {
      // Casting through short makes pointer positions left of or above the client area come out
      // negative.
      const Point p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      SetDlgItemTextW(w, kStatusLine, wide(spectrogramStatus(state.data, pictureOptions(), p)).c_str());
      return 0;
    }
  }
  return analysisChildProc(kChild, w, message, wParam, lParam);
}

bool registerClass() {
  // The trackbar class has to be initialised before the gain slider can be created.
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_BAR_CLASSES};  // the gain slider
  InitCommonControlsEx(&controls);
  return registerAnalysisChildClass(kClass, spectrogramProc);
}

void readSettings(ISettings* settings) {
  if (!settings) return;
  // The defaults are full range, the default gain and the grid on.
  state.fourKHz = settings->readUserBool(kSection, kFourKHzSetting, false);
  // A stored value outside the slider's range counts as its nearest end.
  state.slider = clampGainSlider(settings->readUserInt(kSection, kGainSetting, kDefaultGainSlider));
  state.grid = settings->readUserBool(kSection, kGridSetting, true);
}

}  // namespace

HWND spectrogramWindow() { return state.window; }

void moveSpectrogramPosition(int64_t position) {
  // Only a repaint is needed, since the position line is an overlay. The value is kept even while
  // no window is open.
  state.position = position;
  if (state.window) InvalidateRect(state.window, nullptr, FALSE);
}

bool openSpectrogramWindow(const AnalysisFrame& frame, SampleSource& source, int32_t start, int32_t length,
                           int64_t position) {
  // Any answer but Yes, including Cancel or closing the box, returns false before anything is
  // registered or opened.
  if (isLongSelection(length, source.sampleRate)) {
    const std::wstring question = wide(kLongSelectionQuestion);
    if (MessageBoxW(frame.frame, question.c_str(), L"Trelvox", MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES) return false;
  }
  if (!registerClass()) return false;
  state.frame = frame.frame;
  state.settings = frame.settings;
  state.position = position;
  // An open window is reused. The settings are read only for a new one, so a reused window keeps
  // its current toggles.
  if (!state.window) {
    readSettings(frame.settings);
    MDICREATESTRUCTW mdi = {kClass, kTitle, GetModuleHandleW(nullptr), CW_USEDEFAULT, CW_USEDEFAULT, 560, 360, 0, 0};
    SendMessageW(frame.mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mdi));
    // The handle is set by WM_CREATE through kChild, so a null handle here means the window was
    // not created.
    if (!state.window) return false;
  }
  // The plan uses the default memory cap, so a long selection may get fewer frames than
  // fullFrames.
  const SpectrogramPlan plan = planSpectrogram(source.sampleRate, start, length);
  Spectrogram data;
  // The computation fills a local Spectrogram while the progress task runs, and the window's
  // current data stays untouched meanwhile.
  const TaskResult result = RunProgressJob(kSpectrogramTaskTitle, frame.frame, [&](IProgress& progress) {
    return computeSpectrogram(source, plan, progress, data);
  });
  // On any result but Done, the window, whether new or reused, is destroyed. Through destroyed()
  // that also drops any data it showed.
  if (result != TaskResult::Done) {
    if (state.window) SendMessageW(frame.mdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(state.window), 0);
    return false;
  }
  // Only a finished computation replaces the data. The bitmap is built from it before the window
  // is brought to the front.
  state.data = std::move(data);
  rebuildBitmap();
  SendMessageW(frame.mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(state.window), 0);
  return true;
}

}  // namespace tv

// "LWaveWindow", the recording dialog's view of the take: column peaks of the whole take on
// black with a cursor line; and "LRecordLevels", the dialog's level display.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "audio/LivePeaks.h"
#include "audio/win32/RecordWindows.h"
#include "core/win32/Handles.h"
#include "store/BlockStreams.h"

namespace tv {

namespace {

// Upper limit on peak columns, however wide the window is.
constexpr int kMaxColumns = 2048;
constexpr COLORREF kBody = 0x66FF66;
constexpr COLORREF kCursor = 0x00FF00;

// Per-window state kept in GWLP_USERDATA; it is created on WM_NCCREATE and deleted on
// WM_NCDESTROY.
struct WaveData {
  std::vector<int32_t> high, low;  // per column, on the internal scale
  int32_t length = 0;
  int32_t cursor = 0;
};

// Peaks of `columns` equal parts of the sound, all channels together.
void computeColumns(const Sound& sound, int columns, WaveData& d) {
  // Frame f goes to column f × columns / length. With 1000 frames and 400 columns, frames 0–2 fall
  // in column 0 and frame 3 in column 1. Both arrays start at 0, so every column spans at least
  // the zero line.
  d.length = soundLength(sound);
  d.high.assign(static_cast<size_t>(columns), 0);
  d.low.assign(static_cast<size_t>(columns), 0);
  if (d.length <= 0 || columns <= 0) return;
  SourceRef r = openBlockReader(sound);
  const int ch = sound.channels < 1 ? 1 : sound.channels;
  std::vector<int32_t> buffer(static_cast<size_t>(kFramesPerChunk) * ch);
  int32_t done = 0;
  while (done < d.length) {
    // Reads at most kFramesPerChunk frames at a time, with ch interleaved samples per frame.
    const int32_t n = std::min(kFramesPerChunk, d.length - done);
    r->read(buffer.data(), n);
    for (int32_t f = 0; f < n; ++f) {
      const int c = static_cast<int>(int64_t{done + f} * columns / d.length);
      for (int k = 0; k < ch; ++k) {
        const int32_t v = buffer[static_cast<size_t>(f) * ch + k];
        d.high[c] = std::max(d.high[c], v);
        d.low[c] = std::min(d.low[c], v);
      }
    }
    done += n;
  }
}

LRESULT CALLBACK waveProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* d = reinterpret_cast<WaveData*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  switch (msg) {
    case WM_NCCREATE:
      SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new WaveData));
      break;
    case WM_NCDESTROY:
      delete d;
      SetWindowLongPtrW(h, GWLP_USERDATA, 0);
      break;
    case kMsgWaveSetSound:
      if (d) {
        RECT rc;
        GetClientRect(h, &rc);
        // The number of columns is the client width capped at kMaxColumns.
        computeColumns(*reinterpret_cast<const Sound*>(lp), std::min<int>(rc.right, kMaxColumns), *d);
        InvalidateRect(h, nullptr, FALSE);
      }
      return 0;
    case kMsgWaveSetLive:
      if (d && lp) {
        // The take while it is recorded: all of it so far, the cursor at its end.
        RECT rc;
        GetClientRect(h, &rc);
        const auto* live = reinterpret_cast<const LivePeaks*>(lp);
        // The live peaks give the columns and the length; the cursor is put at the end of what has
        // been recorded.
        d->length = live->columns(std::clamp<int>(rc.right, 1, kMaxColumns), d->high, d->low);
        d->cursor = d->length;
        InvalidateRect(h, nullptr, FALSE);
      }
      return 0;
    case kMsgWaveSetCursor:
      // Repaints only when the cursor actually moves.
      if (d && d->cursor != static_cast<int32_t>(wp)) {
        d->cursor = static_cast<int32_t>(wp);
        InvalidateRect(h, nullptr, FALSE);
      }
      return 0;
    // The background is left to WM_PAINT, which fills the client area black itself; skipping the
    // erase avoids flicker.
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PaintScope paint(h);
      HDC dc = paint.dc();
      RECT rc;
      GetClientRect(h, &rc);
      FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      if (d && d->length > 0) {
        const int mid = rc.bottom / 2;
        UniquePen body(CreatePen(PS_SOLID, 1, kBody)), cursor(CreatePen(PS_SOLID, 1, kCursor));
        SelectScope selected(dc, body.get());
        const int columns = static_cast<int>(d->high.size());
        for (int x = 0; x < columns && x < rc.right; ++x) {
          // Samples scale to half the height, with kFullScale reaching the top edge. y grows
          // downward, so high gives top and low gives bottom.
          const int top = mid - static_cast<int>(int64_t{d->high[x]} * mid / kFullScale);
          const int bottom = mid - static_cast<int>(int64_t{d->low[x]} * mid / kFullScale);
          MoveToEx(dc, x, top, nullptr);
          LineTo(dc, x, bottom + 1);
        }
        SelectObject(dc, cursor.get());
        // The cursor x is cursor × columns / length. For example, cursor 500 with length 1000 and
        // 400 columns gives x = 200.
        const int cx = static_cast<int>(int64_t{d->cursor} * std::max(1, columns) / d->length);
        MoveToEx(dc, cx, 0, nullptr);
        LineTo(dc, cx, rc.bottom);
      }
      return 0;
    }
  }
  return DefWindowProcW(h, msg, wp, lp);
}

LRESULT CALLBACK levelsProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* levels = reinterpret_cast<uint8_t*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  switch (msg) {
    case WM_NCCREATE: {
      // Three bytes: the channel count (1 or 2), then one signed dB byte per channel. The meter
      // starts as one channel at -127.
      auto* l = new uint8_t[3]{1, static_cast<uint8_t>(-127), static_cast<uint8_t>(-127)};
      SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(l));
      break;
    }
    case WM_NCDESTROY:
      delete[] levels;
      SetWindowLongPtrW(h, GWLP_USERDATA, 0);
      break;
    case kMsgLevelsSet:
      if (levels && lp) {
        const auto* in = reinterpret_cast<const uint8_t*>(lp);
        // The count is clamped to 1…2 so the copy stays within the three-byte buffer.
        levels[0] = in[0] > 2 ? 2 : in[0] < 1 ? 1 : in[0];
        for (int i = 0; i < levels[0]; ++i) levels[1 + i] = in[1 + i];
        InvalidateRect(h, nullptr, FALSE);
      }
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PaintScope paint(h);
      HDC dc = paint.dc();
      RECT rc;
      GetClientRect(h, &rc);
      FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      if (levels) {
        const int n = levels[0];
        // Each channel gets an equal share of the height, with a 1-pixel gap above and below its
        // bar.
        const int rowHeight = rc.bottom / n;
        UniqueBrush green(CreateSolidBrush(kCursor)), red(CreateSolidBrush(RGB(255, 0, 0)));
        for (int i = 0; i < n; ++i) {
          // -60 dB … +12 dB (the full scale of the peak level) across the width.
          const int db = static_cast<int8_t>(levels[1 + i]);
          // -60 dB maps to 0 and +12 dB to the full width. For example, a width of 720 at -24 dB
          // gives 36 × 720 / 72 = 360. From 12 dB up the bar is drawn red.
          const int w = std::clamp(static_cast<int>((db + 60) * rc.right / 72), 0, static_cast<int>(rc.right));
          RECT bar = {0, i * rowHeight + 1, w, (i + 1) * rowHeight - 1};
          FillRect(dc, &bar, db >= 12 ? red.get() : green.get());
        }
      }
      return 0;
    }
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace

// Registers both classes once per process, and later calls return at once. The same WNDCLASSEXW is
// reused, with only the procedure and name changed.
void registerRecordWindowClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSEXW wc = {sizeof(wc)};
  wc.lpfnWndProc = &waveProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = L"LWaveWindow";
  RegisterClassExW(&wc);
  wc.lpfnWndProc = &levelsProc;
  wc.lpszClassName = L"LRecordLevels";
  RegisterClassExW(&wc);
}

}  // namespace tv

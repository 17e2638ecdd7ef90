// A waveform view (window class "LTVWaveWindow"): paints the columns its drawing worker computes,
// the cursor, selection, highlight and bookmark markers, and turns mouse gestures into selections
// that it reports to its parent (WM_COMMAND with its control id and the gesture codes).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "store/Sound.h"
#include "ui/ColumnComputer.h"
#include "ui/MouseGesture.h"
#include "ui/ViewEngine.h"

namespace tv {

class WaveView : public ViewSurface {
 public:
  WaveView();
  ~WaveView() override;
  WaveView(const WaveView&) = delete;
  WaveView& operator=(const WaveView&) = delete;

  // Creates the window as child `id` of `parent`.
  bool create(HWND parent, int id);
  HWND handle() const { return hwnd_; }

  // Starts drawing `sound` (the worker takes its own copy of the chain).
  void Attach(const Sound& sound, int32_t waveLayout, bool verticalZoom);
  void Detach();
  void ShowRange(int32_t start, int32_t length);
  void SetCursor(int32_t sample, int32_t highlightLength);
  void SetSelectionStart(int32_t sample);
  void SetSelectionEnd(int32_t sample);
  void SetDocumentLength(int32_t samples);
  void SetBookmarks(const std::vector<int32_t>& positions);
  // Names and the sample rate for the tooltip of the bookmark under the pointer (main view).
  void SetBookmarkTips(const std::vector<std::string>& names, int32_t sampleRate);

  // What the last gesture made of the selection and the cursor.
  int32_t selectionStart() const { return gesture_.selStart; }
  int32_t selectionEnd() const { return gesture_.selEnd; }
  int32_t cursor() const { return gesture_.cursor; }
  // Replays the last pointer position of a running drag (after the parent scrolled the view).
  void continueDrag();
  ViewEngine& engine() { return engine_; }

  // ViewSurface (worker thread): repaint these columns.
  void columnsChanged(int32_t x0, int32_t x1) override;

  static void registerClass();

 private:
  static LRESULT CALLBACK proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
  void paint();
  void invalidateSpan(int64_t a, int64_t b);
  void updateTip(int32_t bookmark, POINT clientPoint);
  void send(const std::vector<GestureEvent>& events);
  ViewScale currentScale();

  HWND hwnd_ = nullptr;
  int id_ = 0;
  ViewEngine engine_;
  MouseGesture gesture_;
  int32_t highlight_ = 0;
  bool dualLanes_ = false;
  bool enabled_ = false;
  PointerShape shape_ = PointerShape::Arrow;
  POINT lastPointer_ = {0, 0};
  std::vector<uint32_t> pixels_;
  HWND tip_ = nullptr;  // the bookmark tooltip (main view only)
  std::vector<std::string> tipNames_;
  int32_t tipRate_ = 0;
  int32_t tipShown_ = -1;
  std::wstring tipText_;
};

}  // namespace tv

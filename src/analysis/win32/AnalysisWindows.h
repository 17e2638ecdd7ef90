// The two analysis MDI children: "LFrequencyWindow" (the spectrum at the cursor, command 7001) and
// "LTFFTWindow" (the spectrogram of the selection, command 7005). They draw the portable pictures
// of analysis/ and tell the frame when they are activated and closed.
#pragma once
#include <windows.h>

#include <cstdint>

#include "settings/Settings.h"
#include "store/SampleStream.h"

namespace tv {

// Messages to the frame: a window was activated; the spectrum or the spectrogram window closed.
constexpr UINT kFrameAnalysisActivated = WM_USER + 33;
constexpr UINT kFrameSpectrogramClosed = WM_USER + 50;
constexpr UINT kFrameSpectrumClosed = WM_USER + 70;

struct AnalysisFrame {
  HWND frame = nullptr;
  HWND mdiClient = nullptr;
  ISettings* settings = nullptr;  // "Settings": TFFTFullZoomOn, TFFTVScroll, GridToggle
};

// The spectrum at `cursor` of `source`. An open window takes the new data and repaints (and, with
// `activate`, comes to the front); otherwise, with `create`, the window opens. True when a window
// was opened by this call (the frame then re-tiles and refreshes its interface).
bool openSpectrumWindow(const AnalysisFrame& frame, SampleSource& source, int32_t cursor, bool create, bool activate);
HWND spectrumWindow();

// The spectrogram of [start, start + length) of `source`: the question for a selection longer than
// ten seconds ("Yes" goes on), the computation as a progress task (cancel closes the window), then
// the picture. `position` is the document's position for the moving line. False when nothing is
// shown (refused, cancelled, failed).
bool openSpectrogramWindow(const AnalysisFrame& frame, SampleSource& source, int32_t start, int32_t length,
                           int64_t position);
// The document's position moved: the spectrogram's line follows.
void moveSpectrogramPosition(int64_t position);
HWND spectrogramWindow();

}  // namespace tv

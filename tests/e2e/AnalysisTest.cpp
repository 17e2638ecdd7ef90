// The analysis windows from the menu: "Analyse de Fréquence (TFR)" opens the spectrum at the cursor
// beside the document and follows the cursor; "Analyse de Fréquence Temporelle (TFRT)" computes the
// spectrogram of the selection. Neither touches the document. Screenshots: analysis-*.png.
#include <cmath>
#include <numbers>
#include <vector>

#include "EditorFixture.h"
#include "WavFiles.h"

using namespace e2e;

namespace {

constexpr int32_t kRate = 44100, kFrames = 2 * 44100;

// A 1 kHz tone for the first second, 3 kHz for the second, on both channels.
std::wstring writeTwoTones(const std::wstring& name) {
  std::vector<int16_t> samples;
  for (int32_t i = 0; i < kFrames; ++i) {
    const double hz = i < kRate ? 1000 : 3000;
    const auto s = static_cast<int16_t>(std::lround(12000 * std::sin(2 * std::numbers::pi * hz * i / kRate)));
    samples.push_back(s);
    samples.push_back(s);
  }
  return writePcm16Wav(name, kRate, 2, samples);
}

// The analysis windows are MDI children beside the documents: the document comes back to the front
// for commands that act on it.
void activateDocument(HWND frame) {
  HWND doc = FindWindowExW(mdiClient(frame), nullptr, L"LDocumentWindow", nullptr);
  SendMessageW(mdiClient(frame), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(doc), 0);
  settle();
}

HWND waitChild(HWND frame, const wchar_t* cls, DWORD ms = 30000) {
  for (DWORD waited = 0; waited < ms; waited += 100) {
    if (HWND w = FindWindowExW(mdiClient(frame), nullptr, cls, nullptr)) return w;
    Sleep(100);
  }
  return nullptr;
}

}  // namespace

TEST_F(EditorTest, SpectrumAndSpectrogramWindowsOpenFromTheMenuAndLeaveTheDocumentAlone) {
  const std::wstring file = writeTwoTones(L"tones.wav");
  HWND frame = startEditor(L"\"" + file + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryLength, kFrames), kFrames);
  sendCommand(frame, IDM_STOP);

  command(frame, IDM_SPECTRUM);
  HWND spectrum = waitChild(frame, L"LFrequencyWindow");
  ASSERT_NE(spectrum, nullptr) << "the spectrum window opens";
  ASSERT_EQ(waitQuery(frame, kQueryBusy, 0, 30000), 0);
  settle(500);
  screenshot(L"analysis-spectrum");

  // The spectrum follows the cursor: the second tone, and the window stays the same one.
  activateDocument(frame);
  selectTimes(frame, L"1.5", L"1.5");
  settle(500);
  EXPECT_EQ(FindWindowExW(mdiClient(frame), nullptr, L"LFrequencyWindow", nullptr), spectrum);
  screenshot(L"analysis-spectrum-moved");

  activateDocument(frame);
  selectTimes(frame, L"0", L"2");
  command(frame, IDM_SPECTROGRAM);
  HWND spectrogram = waitChild(frame, L"LTFFTWindow");
  ASSERT_NE(spectrogram, nullptr) << "the spectrogram window opens";
  ASSERT_EQ(waitQuery(frame, kQueryBusy, 0, 60000), 0) << "the computation ends";
  settle(500);
  EXPECT_TRUE(IsWindow(spectrogram)) << "a finished computation keeps its window";
  screenshot(L"analysis-spectrogram");

  activateDocument(frame);
  EXPECT_EQ(query(frame, kQueryModified), 0);
  EXPECT_EQ(query(frame, kQueryLength), kFrames);
}

// Echo with a preset, speed and pitch, and conversion of rate and channels from the menus: each
// result measured in the saved file, then undone.
#include <cmath>
#include <cstdlib>

#include "EditorFixture.h"
#include "WavFiles.h"

using namespace e2e;

namespace {

// Stereo 16-bit noise at ±8000 (room for the echo without reaching the limiter).
std::wstring writeQuietNoise(const std::wstring& name, int32_t frames, std::vector<int16_t>* samples) {
  uint32_t seed = 777;
  samples->clear();
  for (int32_t i = 0; i < frames * 2; ++i) {
    seed = seed * 1103515245u + 12345u;
    samples->push_back(static_cast<int16_t>(static_cast<int32_t>((seed >> 16) % 16001) - 8000));
  }
  return writePcm16Wav(name, 44100, 2, *samples);
}

void undoAndCheck(HWND frame, const std::wstring& file, const std::vector<int16_t>& original) {
  command(frame, IDM_UNDO);
  settle();
  saveInPlace(frame);
  const Pcm16Wav back = readPcm16Wav(file);
  EXPECT_EQ(back.rate, 44100);
  EXPECT_EQ(back.channels, 2);
  EXPECT_TRUE(back.samples == original) << "undo did not give the original back";
}

}  // namespace

TEST_F(EditorTest, EchoWithAPresetFromTheMenuThenUndo) {
  std::vector<int16_t> original;
  const std::wstring file = writeQuietNoise(L"echo.wav", 30000, &original);
  HWND frame = startEditor(L"\"" + file + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryLength, 30000), 30000);

  command(frame, IDM_ECHO);
  HWND dialog = waitDialog(L"Echo");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(text(GetDlgItem(dialog, 101)), "800");
  EXPECT_EQ(text(GetDlgItem(dialog, 102)), "50");
  EXPECT_EQ(SendMessageW(GetDlgItem(dialog, 150), CB_GETCOUNT, 0, 0), 4);
  chooseRow(dialog, 150, 2);  // "Cave": 400 ms, 40 %
  EXPECT_EQ(text(GetDlgItem(dialog, 101)), "400");
  EXPECT_EQ(text(GetDlgItem(dialog, 102)), "40");
  // A gain of 100 is refused with the dialog's message and the dialog stays.
  setField(dialog, 102, L"100");
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  HWND box = waitDialog(L"Valeur Invalide");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(messageBoxText(box), "L'Amplification de l'Echo doit être inférieur à 100%. Veuillez réessayer.");
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(box));
  settle();
  ASSERT_TRUE(IsWindow(dialog));
  setField(dialog, 102, L"40");
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(dialog));
  ASSERT_EQ(waitQuery(frame, kQueryModified, 1), 1);
  EXPECT_EQ(query(frame, kQueryLength), 30000);
  EXPECT_EQ(readSetting(L"StoredValues", L"EchoTime"), "400");
  EXPECT_EQ(readSetting(L"StoredValues", L"EchoGain"), "40");

  saveInPlace(frame);
  const Pcm16Wav echoed = readPcm16Wav(file);
  ASSERT_EQ(echoed.samples.size(), original.size());
  // 400 ms = 17640 frames; the repeat comes back at 204/512 of the output.
  const size_t D = 2 * 17640;
  for (size_t i = 0; i < original.size(); ++i) {
    const double want = i < D ? original[i] : original[i] + echoed.samples[i - D] * 204.0 / 512.0;
    ASSERT_NEAR(echoed.samples[i], want, 1.5) << i;
  }
  undoAndCheck(frame, file, original);
}

TEST_F(EditorTest, SpeedFromItsDialogThenUndo) {
  std::vector<int16_t> original;
  const std::wstring file = writeQuietNoise(L"speed.wav", 30000, &original);
  HWND frame = startEditor(L"\"" + file + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryLength, 30000), 30000);

  command(frame, IDM_SPEED_AND_PITCH);
  HWND dialog = waitDialog(L"Modification de Vitesse et de Hauteur Tonale");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(text(GetDlgItem(dialog, 160)), "Ajustement de Vitesse/Hauteur Tonale (%)");
  EXPECT_EQ(text(GetDlgItem(dialog, 101)), "100");
  setField(dialog, 101, L"301");
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  HWND box = waitDialog(L"Valeur Invalide");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(messageBoxText(box), "Le Taux de Variation de la Vitesse doit être inférieur à 300.");
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(box));
  settle();
  setField(dialog, 101, L"150");
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(dialog));
  // 1.5 times faster: 30000 frames become 20000.
  EXPECT_EQ(waitQuery(frame, kQueryLength, 20000), 20000);
  EXPECT_EQ(readSetting(L"StoredValues", L"SpSpeedPitch"), "150");
  saveInPlace(frame);
  const Pcm16Wav faster = readPcm16Wav(file);
  EXPECT_EQ(faster.rate, 44100);
  EXPECT_EQ(faster.samples.size(), 2u * 20000);
  undoAndCheck(frame, file, original);

  // The other two commands share the dialog with their own title and label.
  command(frame, IDM_PITCH);
  dialog = waitDialog(L"Modification de Hauteur Tonale");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(text(GetDlgItem(dialog, 160)), "Ajustement de Hauteur Tonale (%)");
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(waitGone(dialog));
}

TEST_F(EditorTest, ConversionTo22050HzMonoThroughTheFileMenuThenUndo) {
  std::vector<int16_t> original;
  const std::wstring file = writeQuietNoise(L"convert.wav", 30000, &original);
  HWND frame = startEditor(L"\"" + file + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryLength, 30000), 30000);

  command(frame, IDM_CONVERT_RATE);
  HWND dialog = waitDialog(L"Convertir le Taux d'Echantillonnage");
  ASSERT_NE(dialog, nullptr);
  HWND combo = GetDlgItem(dialog, 170);
  const LRESULT row = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"22050"));
  ASSERT_GE(row, 0);
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(dialog));
  EXPECT_EQ(waitQuery(frame, kQueryLength, 15000), 15000);
  EXPECT_EQ(readSetting(L"StoredValues", L"ConvertSampleRate"), "22050");
  sendCommand(frame, IDM_MONO);  // Convertir les Canaux -> Mono
  settle();
  saveInPlace(frame);
  const Pcm16Wav converted = readPcm16Wav(file);
  EXPECT_EQ(converted.rate, 22050);
  EXPECT_EQ(converted.channels, 1);
  ASSERT_EQ(converted.samples.size(), 15000u);
  // Halving the rate of noise keeps its lower half: the level drops by about 3 dB, never more than 4.
  double in = 0, out = 0;
  for (size_t i = 0; i < original.size(); i += 2) in += double(original[i]) * original[i];
  for (int16_t s : converted.samples) out += double(s) * s;
  EXPECT_NEAR(10 * std::log10((out / 15000) / (in / 30000)), -3.0, 1.0);

  command(frame, IDM_UNDO);  // back to stereo
  settle();
  undoAndCheck(frame, file, original);  // back to 44.1 kHz
}

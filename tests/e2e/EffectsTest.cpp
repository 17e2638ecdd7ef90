// Effects from the menu: the Amplify dialog with its presets, a refused value, OK, undo, and the
// value remembered in the registry for the next time.
#include <cmath>
#include <cstdlib>

#include "EditorFixture.h"
#include "WavFiles.h"

using namespace e2e;

namespace {

// Stereo 16-bit noise up to the 16-bit ceiling on both sides (the most negative sample is left to
// the unit tests: saving limits it, which would hide what undo restored).
std::wstring writeNoiseWav(const std::wstring& name, int32_t frames, std::vector<int16_t>* samples) {
  uint32_t seed = 12345;
  samples->clear();
  for (int32_t i = 0; i < frames * 2; ++i) {
    seed = seed * 1103515245u + 12345u;
    int16_t v = static_cast<int16_t>(seed >> 16);
    if (v == -32768 || i == 10) v = -32767;
    if (i == 11) v = 32767;
    samples->push_back(v);
  }
  return writePcm16Wav(name, 44100, 2, *samples);
}

// The list of presets, as the user picks one.
void choosePreset(HWND dialog, int row) { chooseRow(dialog, 150, row); }

}  // namespace

TEST_F(EditorTest, AmplifyFromTheMenuWithPresetRefusalUndoAndMemory) {
  std::vector<int16_t> original;
  const std::wstring file = writeNoiseWav(L"amplify.wav", 30000, &original);
  HWND frame = startEditor(L"\"" + file + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryLength, 30000), 30000);

  command(frame, IDM_AMPLIFY);
  HWND dialog = waitDialog(L"Amplifier");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(text(GetDlgItem(dialog, 101)), "100");  // nothing remembered yet: the default
  HWND combo = GetDlgItem(dialog, 150);
  EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 5);
  EXPECT_EQ(text(GetDlgItem(dialog, 140)), "Précédent");
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 140)));  // the whole document is there to preview
  choosePreset(dialog, 3);  // "Doubler le Volume"
  EXPECT_EQ(text(GetDlgItem(dialog, 101)), "200");
  choosePreset(dialog, 0);  // the header row does nothing
  EXPECT_EQ(text(GetDlgItem(dialog, 101)), "200");

  // A refused value: the box, then the dialog is still there.
  setField(dialog, 101, L"401");
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  HWND box = waitDialog(L"Valeur Invalide");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(messageBoxText(box), "L'amplification doit être inférieure à 400%. Veuillez réessayer.");
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(box));
  settle();
  ASSERT_TRUE(IsWindow(dialog));
  EXPECT_EQ(query(frame, kQueryModified), 0) << "nothing applied yet";

  choosePreset(dialog, 2);  // "Réduire de Moitié"
  EXPECT_EQ(text(GetDlgItem(dialog, 101)), "50");
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(dialog));
  ASSERT_EQ(waitQuery(frame, kQueryModified, 1), 1) << "the document is modified";
  EXPECT_EQ(query(frame, kQueryLength), 30000);
  EXPECT_EQ(readSetting(L"StoredValues", L"AmplifyGain"), "50");

  saveInPlace(frame);
  const auto halved = wavSamples(file);
  ASSERT_EQ(halved.size(), original.size());
  size_t changed = 0;
  for (size_t i = 0; i < original.size(); ++i) {
    const double want = original[i] * 0.5;  // within the reader's 9-bit gain (255/512)
    ASSERT_LE(std::abs(halved[i] - want), std::abs(original[i]) / 256.0 + 1.0) << i;
    changed += halved[i] != original[i];
  }
  EXPECT_GT(changed, original.size() * 9 / 10);

  // Annuler gives back every sample.
  command(frame, IDM_UNDO);
  settle();
  saveInPlace(frame);
  EXPECT_EQ(wavSamples(file), original);

  // Next time the dialog shows the remembered value; Annuler changes nothing.
  command(frame, IDM_AMPLIFY);
  dialog = waitDialog(L"Amplifier");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(text(GetDlgItem(dialog, 101)), "50");
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(waitGone(dialog));
  settle();
  EXPECT_EQ(readSetting(L"StoredValues", L"AmplifyGain"), "50");
}

TEST_F(EditorTest, EnvelopeDialogEditsPointsAndKeepsThemInEnvelopeDat) {
  const std::wstring dat = appDataFolder() + L"\\envelope.dat";
  DeleteFileW(dat.c_str());
  std::vector<int16_t> original;
  const std::wstring file = writeNoiseWav(L"envelope.wav", 25600, &original);
  HWND frame = startEditor(L"\"" + file + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryLength, 25600), 25600);

  command(frame, IDM_ENVELOPE);
  HWND dialog = waitDialog(L"Enveloppe");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(readFile(dat), std::string("\x02\x00\x80\xff\x80", 5)) << "the default list is written at once";
  HWND graph = GetDlgItem(dialog, 120);
  ASSERT_NE(graph, nullptr);
  RECT rc;
  GetClientRect(graph, &rc);
  // A click in the middle, a quarter up from the bottom: a new point (128, 63) between the two.
  const LPARAM at = MAKELPARAM(rc.right / 2, rc.bottom * 3 / 4);
  PostMessageW(graph, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(graph, WM_LBUTTONUP, 0, at);
  settle();
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(dialog));
  ASSERT_EQ(waitQuery(frame, kQueryModified, 1), 1);
  const std::string stored = readFile(dat);
  ASSERT_EQ(stored.size(), 7u);
  EXPECT_EQ(stored[0], 3);
  EXPECT_EQ(static_cast<uint8_t>(stored[3]), 128);
  EXPECT_EQ(static_cast<uint8_t>(stored[4]), 63);

  saveInPlace(frame);
  const auto shaped = wavSamples(file);
  ASSERT_EQ(shaped.size(), original.size());
  // Every frame: the gain runs linearly from unity at frame 0 to 63/128 at the new point (frame
  // t = (total div 255) × 128 + (total mod 255) × 128 div 255) and back to unity at the end.
  const int64_t total = 25600, t = (total / 255) * 128 + (total % 255) * 128 / 255;
  size_t off = 0;
  for (int64_t f = 0; f < total; ++f) {
    const double g = f < t ? 1.0 + (63.0 / 128.0 - 1.0) * static_cast<double>(f) / static_cast<double>(t)
                           : 63.0 / 128.0 + (1.0 - 63.0 / 128.0) * static_cast<double>(f - t) / static_cast<double>(total - t);
    for (size_t c = 0; c < 2; ++c) {
      const size_t i = static_cast<size_t>(f) * 2 + c;
      off += std::abs(shaped[i] - original[i] * g) > 2.0 + std::abs(original[i]) / 200.0;
    }
  }
  EXPECT_EQ(off, 0u) << "samples off the envelope's line";
  EXPECT_NEAR(shaped[static_cast<size_t>(t) * 2], original[static_cast<size_t>(t) * 2] * 63.0 / 128.0,
              2.0 + std::abs(original[static_cast<size_t>(t) * 2]) / 200.0);
}

TEST_F(EditorTest, CrossFadeDialogShowsItsThreeTimesAndRemembersThem) {
  std::vector<int16_t> original;
  const std::wstring file = writeNoiseWav(L"crossfade.wav", 30000, &original);
  HWND frame = startEditor(L"\"" + file + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryLength, 30000), 30000);
  command(frame, IDM_CROSS_FADE);
  HWND dialog = waitDialog(L"Fondu Enchaîné");
  ASSERT_NE(dialog, nullptr);
  for (int item : {101, 102, 103}) EXPECT_EQ(text(GetDlgItem(dialog, item)), "300") << item;
  setField(dialog, 102, L"100");
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(dialog));
  // No selection: the whole sound. 300 ms of gap and fade-in at 44.1 kHz leave 13230 frames.
  EXPECT_EQ(waitQuery(frame, kQueryLength, 13230), 13230);
  EXPECT_EQ(readSetting(L"CrossFade", L"FadeOutTimeMS"), "100");
  EXPECT_EQ(readSetting(L"CrossFade", L"GapTimeMS"), "300");
  // Every output frame L mixes the start (fading out over fo = 4410 frames) with the sound from
  // frame 30000 − 13230 on (fading in over fi = 13230 frames): A × (4410 − L) / 4410 while L < 4410,
  // plus B × L / 13230.
  ASSERT_EQ(waitQuery(frame, kQueryBusy, 0, 60000), 0);
  saveInPlace(frame);
  const auto joined = wavSamples(file);
  ASSERT_EQ(joined.size(), 2u * 13230);
  size_t off = 0;
  for (int64_t L = 0; L < 13230; ++L) {
    const double ga = L < 4410 ? static_cast<double>(4410 - L) / 4410.0 : 0.0;
    const double gb = static_cast<double>(L) / 13230.0;
    for (size_t c = 0; c < 2; ++c) {
      const double a = original[static_cast<size_t>(L) * 2 + c], b = original[static_cast<size_t>(16770 + L) * 2 + c];
      const double want = a * ga + b * gb;
      off += std::abs(joined[static_cast<size_t>(L) * 2 + c] - want) > 2.0 + (std::abs(a) + std::abs(b)) / 200.0;
    }
  }
  EXPECT_EQ(off, 0u) << "samples off the two fades";
}

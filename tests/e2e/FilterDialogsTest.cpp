// The Distortion, Compressor and High-pass dialogs from the menus: presets fill the fields, a
// degree outside 0 … 1 is refused with the dialog's message, OK applies and remembers the values.
#include "EditorFixture.h"
#include "WavFiles.h"

using namespace e2e;

namespace {

// OK on the dialog; the document is modified and the render done.
void accept(HWND frame, HWND dialog) {
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(dialog));
  ASSERT_EQ(waitQuery(frame, kQueryModified, 1, 30000), 1) << "the document is modified";
  ASSERT_EQ(waitQuery(frame, kQueryBusy, 0, 60000), 0) << "the render did not finish";
}

// The document's samples as Save writes them over its file.
std::vector<int16_t> savedSamples(HWND frame, const std::wstring& file) {
  saveInPlace(frame);
  return wavSamples(file);
}

// How many samples differ between two equally long sounds.
size_t changed(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  size_t n = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
  return n;
}

// Energy below about 100 Hz at 44.1 kHz: the sum of squares of 256-sample means.
double lowBandEnergy(const std::vector<int16_t>& v) {
  double e = 0;
  for (size_t i = 0; i + 256 <= v.size(); i += 256) {
    double m = 0;
    for (size_t k = 0; k < 256; ++k) m += v[i + k];
    m /= 256;
    e += m * m;
  }
  return e;
}

}  // namespace

TEST_F(EditorTest, FilterDialogsWithPresetsRefusalsAndMemory) {
  const std::wstring file = writeWav(L"filters.wav", 44100, 44100);
  HWND frame = startEditor(L"\"" + file + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryLength, 44100), 44100);

  command(frame, IDM_DISTORTION);
  HWND dialog = waitDialog(L"Distorsion");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(text(GetDlgItem(dialog, 101)), "0.5");
  EXPECT_EQ(text(GetDlgItem(dialog, 102)), "-3");
  EXPECT_EQ(SendMessageW(GetDlgItem(dialog, 150), CB_GETCOUNT, 0, 0), 5);
  for (const wchar_t* bad : {L"1.5", L"-0.1", L"abc"}) {
    setField(dialog, 101, bad);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    HWND box = waitDialog(L"Valeur Invalide");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(messageBoxText(box), "Le Délai doit être compris entre 0.0 et 1.0 millisecondes");
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(waitGone(box));
    settle();
    ASSERT_TRUE(IsWindow(dialog));
  }
  chooseRow(dialog, 150, 2);  // "Lourd"
  EXPECT_EQ(text(GetDlgItem(dialog, 101)), "0.6");
  const std::vector<int16_t> original = wavSamples(file);
  ASSERT_EQ(original.size(), 44100u);
  accept(frame, dialog);
  // Each effect changes most of the (noise) samples, not only the modified flag.
  const std::vector<int16_t> distorted = savedSamples(frame, file);
  ASSERT_EQ(distorted.size(), original.size());
  EXPECT_GT(changed(original, distorted), original.size() / 2) << "Distortion left the samples";
  EXPECT_EQ(readSetting(L"Distortion", L"Degree"), "0.6");
  EXPECT_EQ(readSetting(L"Distortion", L"Level"), "-3");

  command(frame, IDM_COMPRESSOR);
  dialog = waitDialog(L"Compresseur de Gamme d'Amplification");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(SendMessageW(GetDlgItem(dialog, 103), CB_GETCOUNT, 0, 0), 7);
  chooseRow(dialog, 150, 2);  // "Publicité TV / Radio": −6 dB, "2:1", 3 dB
  EXPECT_EQ(text(GetDlgItem(dialog, 101)), "-6");
  EXPECT_EQ(SendMessageW(GetDlgItem(dialog, 103), CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(text(GetDlgItem(dialog, 102)), "3");
  accept(frame, dialog);
  const std::vector<int16_t> compressed = savedSamples(frame, file);
  ASSERT_EQ(compressed.size(), original.size());
  EXPECT_EQ(readSetting(L"StoredValues", L"CompressorThreshold"), "-6");
  EXPECT_EQ(readSetting(L"StoredValues", L"CompressorRatio"), "2");
  EXPECT_EQ(readSetting(L"StoredValues", L"CompressorLimit"), "3");

  command(frame, IDM_HIGH_PASS);
  dialog = waitDialog(L"Filtre Passe-Haut");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(text(GetDlgItem(dialog, 101)), "250");
  chooseRow(dialog, 150, 1);  // "Nettoyage Sonore Général"
  EXPECT_EQ(text(GetDlgItem(dialog, 101)), "200");
  accept(frame, dialog);
  // The high-pass at 200 Hz takes most of what lies below 100 Hz.
  const std::vector<int16_t> filtered = savedSamples(frame, file);
  ASSERT_EQ(filtered.size(), original.size());
  EXPECT_LT(lowBandEnergy(filtered), lowBandEnergy(compressed) / 3) << "High-pass left the low band";
  EXPECT_EQ(readSetting(L"StoredValues", L"LowCutFreq"), "200");
}

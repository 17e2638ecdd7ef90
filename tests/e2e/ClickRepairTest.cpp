// Manual click repair from the menu: a selection longer than 1 ms is refused with the message; a
// click under a 1 ms selection is bridged, leaving less than −60 dB of residual against the sine.
#include <cmath>
#include <numbers>

#include "EditorFixture.h"

using namespace e2e;

namespace {

constexpr int32_t kRate = 44100, kFrames = 44100, kClick = 20042;

int16_t sineAt(int32_t i) { return static_cast<int16_t>(std::lround(16000 * std::sin(2 * std::numbers::pi * 440 * i / kRate))); }

std::wstring writeClickedSine(const std::wstring& name) {
  std::string b;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    b.push_back(static_cast<char>(v));
    b.push_back(static_cast<char>(v >> 8));
  };
  const uint32_t data = static_cast<uint32_t>(kFrames) * 2;
  b += "RIFF";
  u32(36 + data);
  b += "WAVEfmt ";
  u32(16), u16(1), u16(1), u32(kRate), u32(kRate * 2), u16(2), u16(16);
  b += "data";
  u32(data);
  // A three-sample click near a zero crossing of the 440 Hz sine.
  for (int32_t i = 0; i < kFrames; ++i) u16(static_cast<uint16_t>(static_cast<int16_t>(sineAt(i) + (i >= kClick && i < kClick + 3 ? 25000 : 0))));
  const std::wstring path = scratchFolder() + L"\\" + name;
  writeFile(path, b);
  return path;
}

std::vector<int16_t> wavSamples(const std::wstring& path) {
  const std::string b = readFile(path);
  std::vector<int16_t> out;
  const size_t data = b.find("data");
  if (data == std::string::npos) return out;
  for (size_t i = data + 8; i + 1 < b.size(); i += 2)
    out.push_back(static_cast<int16_t>(static_cast<uint8_t>(b[i]) | (static_cast<uint8_t>(b[i + 1]) << 8)));
  return out;
}

double residualDb(const std::vector<int16_t>& s) {
  double e = 0, p = 0;
  for (int32_t i = 0; i < kFrames; ++i) {
    const double d = static_cast<double>(s[static_cast<size_t>(i)]) - sineAt(i);
    e += d * d, p += static_cast<double>(sineAt(i)) * sineAt(i);
  }
  return 10 * std::log10(e / p + 1e-300);
}

void selectTimes(HWND frame, const wchar_t* from, const wchar_t* to) {
  command(frame, 2027);
  HWND range = waitDialog(L"Sélectionner le Délai Spécifié");
  ASSERT_NE(range, nullptr);
  SendMessageW(GetDlgItem(range, 101), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(from));
  SendMessageW(GetDlgItem(range, 102), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(to));
  PostMessageW(range, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(range));
  settle();
}

}  // namespace

TEST_F(EditorTest, ManualClickRepairRefusesLongSelectionsAndBridgesTheClick) {
  const std::wstring file = writeClickedSine(L"click.wav");
  EXPECT_GT(residualDb(wavSamples(file)), -40) << "the click is there";
  HWND frame = startEditor(L"\"" + file + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, 9, kFrames), kFrames);

  selectTimes(frame, L"0.4", L"0.5");
  command(frame, 7010);
  HWND box = waitDialog(L"Trelvox");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(messageBoxText(box),
            "Trelvox ne peut effectuer de réduction manuelle sur une zone de cette taille. Veuillez sélectionner une zone de "
            "moins grande taille.");
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(box));
  settle();
  EXPECT_EQ(query(frame, 7), 0);

  selectTimes(frame, L"0.454", L"0.455");  // frames 20021 … 20065, 1 ms
  ASSERT_EQ(query(frame, 3), 20021);
  ASSERT_EQ(query(frame, 4), 20065);
  command(frame, 7010);
  ASSERT_EQ(waitQuery(frame, 7, 1, 30000), 1) << "the document is modified";
  ASSERT_EQ(waitQuery(frame, 10, 0, 60000), 0);
  sendCommand(frame, 1004);
  EXPECT_EQ(waitQuery(frame, 7, 0, 30000), 0) << "the save did not finish";
  settle(300);
  const auto after = wavSamples(file);
  ASSERT_EQ(after.size(), static_cast<size_t>(kFrames));
  EXPECT_LT(residualDb(after), -60);
}

// The glue to the DSS decoder library, VoiceIt's SrPump.dll and the RealAudio engine, run against
// stand-in libraries (tests/win32/libraries) that produce known samples and report the calls they
// received: rates, header sizes, frame sizes, the option word, Cancel, missing exports and
// libraries, and the messages.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "StandinReports.h"
#include "core/File.h"
#include "formats/ByteOrder.h"
#include "formats/SystemDecoders.h"
#include "formats/win32/SystemDecoderLibraries.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::readFileBytes;
using tvtest::ScratchDir;
using tvtest::writeFileBytes;

namespace {

// A loaded stand-in with its report export; holding it keeps the library's state across the
// glue's own load and unload.
class Standin {
 public:
  // LoadLibraryA gives null when the load fails, and the destructor then skips FreeLibrary.
  explicit Standin(const char* path) : module_(LoadLibraryA(path)) {}
  ~Standin() {
    if (module_) FreeLibrary(module_);
  }
  HMODULE get() const { return module_; }
  // Calls the named export with a value-initialised Report for it to fill. When the export is not
  // found, the zeroed Report is returned, so every counter reads 0.
  template <typename Report>
  Report report(const char* name) const {
    Report r{};
    // The export is taken to have a single Report pointer parameter under WINAPI. The cast goes
    // through void* to turn the FARPROC into that type.
    auto fn = reinterpret_cast<void(WINAPI*)(Report*)>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    if (fn) fn(&r);
    return r;
  }
  // Passes an int to a named export to switch the library's behaviour between calls; the refusal
  // test sets 1, then puts back 0.
  void control(const char* name, int value) const {
    auto fn = reinterpret_cast<void(WINAPI*)(int)>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    if (fn) fn(value);
  }

 private:
  HMODULE module_;
};

// Little-endian writers: put32(v, 0x01020304) appends 04 03 02 01, and put16 keeps only the low
// two bytes of x.
void put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
void put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
// Writes the sample's bit pattern, so -2 goes out as FE FF.
void putSample16(std::vector<uint8_t>& v, int16_t s) { put16(v, static_cast<uint16_t>(s)); }

// Checks the program's 46-byte PCM header against the format and the data that follows it.
void expectPcmWav(const std::vector<uint8_t>& wav, uint32_t rate, uint16_t channels, uint16_t bits, uint16_t align,
                  const std::vector<uint8_t>& data) {
  // An 18-byte fmt chunk that includes cbSize gives 12 + 8 + 18 + 8 = 46 header bytes. The RIFF
  // size is therefore 46 − 8 + data = data + 38.
  ASSERT_EQ(wav.size(), 46 + data.size());
  EXPECT_EQ(0, std::memcmp(wav.data(), "RIFF", 4));
  EXPECT_EQ(le32(&wav[4]), data.size() + 38);
  EXPECT_EQ(0, std::memcmp(&wav[8], "WAVEfmt ", 8));
  EXPECT_EQ(le32(&wav[16]), 18u);
  // Tag 1 is PCM, and the cbSize word at offset 36 has to be 0.
  EXPECT_EQ(le16(&wav[20]), 1);
  EXPECT_EQ(le16(&wav[22]), channels);
  EXPECT_EQ(le32(&wav[24]), rate);
  // Average bytes per second is rate × block align, for example 22050 × 4 = 88200 for 16-bit
  // stereo.
  EXPECT_EQ(le32(&wav[28]), rate * align);
  EXPECT_EQ(le16(&wav[32]), align);
  EXPECT_EQ(le16(&wav[34]), bits);
  EXPECT_EQ(le16(&wav[36]), 0);
  EXPECT_EQ(0, std::memcmp(&wav[38], "data", 4));
  EXPECT_EQ(le32(&wav[42]), data.size());
  EXPECT_TRUE(std::equal(data.begin(), data.end(), wav.begin() + 46)) << "audio differs";
}

// --- DSS -------------------------------------------------------------------------------------

std::vector<uint8_t> dssFile(int mode, uint32_t lengthMs, const std::vector<uint8_t>& frames, bool startFails = false) {
  // The layout is magic, mode byte, declared length in ms, frame count, a byte that is 1 to make
  // the start step refuse, then one kind byte per frame.
  std::vector<uint8_t> f = {'S', 'D', 'S', 'S', static_cast<uint8_t>(mode)};
  put32(f, lengthMs);
  put32(f, static_cast<uint32_t>(frames.size()));
  f.push_back(startFails ? 1 : 0);
  f.insert(f.end(), frames.begin(), frames.end());
  return f;
}

// What the glue must write: the first 660, 480 or 528 bytes of each buffer handed out.
std::vector<uint8_t> dssAudio(int mode, const std::vector<uint8_t>& frames, size_t count) {
  // Only the first count frames contribute. Kind 2 adds nothing, kind 1 adds 660 bytes in mode 3
  // and 480 otherwise, and any other kind adds 528. Each 16-bit slot i of frame k holds
  // standinSample(k, i).
  std::vector<uint8_t> out;
  for (size_t k = 0; k < count; ++k) {
    if (frames[k] == 2) continue;
    const int bytes = frames[k] == 1 ? (mode == 3 ? 660 : 480) : 528;
    for (int i = 0; i < bytes / 2; ++i) putSample16(out, standinSample(static_cast<int>(k), i));
  }
  return out;
}

// Every test gets its own scratch folder and its own handle on the DSS library. tmp is where the
// glue writes its WAV.
class DssGlue : public ::testing::Test {
 protected:
  Standin dll{TV_STANDIN_DSS};
  ScratchDir dir;
  std::string src = dir.file("dictation.dss");
  std::string tmp = dir.file("Temp1.wav");
  HeadlessProgress progress;
  std::string error;
};

// decodeCalls must equal each case's own frame count: 4, then 5, then 4. So the report only
// describes the latest decode, not a running total.
TEST_F(DssGlue, ModesGiveTheirRateFrameSizesAndOptionWord) {
  struct Case {
    int mode;
    std::vector<uint8_t> frames;
    uint32_t rate;
    unsigned long options;  // as the library reads it while decoding
  } cases[] = {
      {1, {0, 1, 0, 0}, 11025, 0xA0065},
      {2, {1, 1, 0, 2, 1}, 8000, 0xA0025},
      {3, {1, 0, 1, 1}, 11025, 0xA0065},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    writeFileBytes(src, dssFile(c.mode, 100000, c.frames));
    ASSERT_EQ(TaskResult::Done, DecodeDssWithLibrary(TV_STANDIN_DSS, src, tmp, progress, &error)) << error;
    // Mode 2's kinds {1,1,0,2,1} give 480 + 480 + 528 + 0 + 480 = 1968 bytes of 8000 Hz audio.
    expectPcmWav(readFileBytes(tmp), c.rate, 1, 16, 2, dssAudio(c.mode, c.frames, c.frames.size()));
    const auto r = dll.report<DssReport>("StandinDssReport");
    EXPECT_EQ(r.initArg, 0);
    // optionsAtInit is the same in every mode. Only mode 2 expects a different word at the start
    // and first-frame calls.
    EXPECT_EQ(r.optionsAtInit, 0xA0065u);
    EXPECT_EQ(r.optionsAtStart, c.options);
    EXPECT_EQ(r.optionsAtFirstFrame, c.options);
    // The library receives the source's folder and its full path separately, and each is compared
    // with the scratch paths.
    EXPECT_EQ(std::string(r.folder), dir.path());
    EXPECT_EQ(r.folderArg, 0);
    EXPECT_EQ(std::string(r.file), src);
    EXPECT_EQ(r.startArg, 0);
    EXPECT_EQ(r.decodeCalls, static_cast<int>(c.frames.size()));
    // The first progress line names the task and the second names the source.
    EXPECT_EQ(progress.lines[0], "Decoding DSS File");
    EXPECT_EQ(progress.lines[1], src);
  }
}

TEST_F(DssGlue, DecodingStopsAtTheDeclaredLength) {
  // 30 ms per long frame: the fourth frame reaches 120 ms ≥ 100 ms.
  const std::vector<uint8_t> frames(10, 1);
  writeFileBytes(src, dssFile(3, 100, frames));
  ASSERT_EQ(TaskResult::Done, DecodeDssWithLibrary(TV_STANDIN_DSS, src, tmp, progress, &error)) << error;
  // Only 4 of the 10 frames are expected in the output, even though the file holds more.
  expectPcmWav(readFileBytes(tmp), 11025, 1, 16, 2, dssAudio(3, frames, 4));
  // After stopping at the declared length, the last reported fraction is exactly 0.9.
  EXPECT_DOUBLE_EQ(progress.fraction, 0.9);
}

TEST_F(DssGlue, CancelEndsWithOneAndAFinishedHeader) {
  const std::vector<uint8_t> frames(50, 0);
  writeFileBytes(src, dssFile(1, 100000, frames));
  // cancelWhen receives the count of progress pumps so far and cancels from the third. The WAV
  // must still be complete, holding 3 × 528 = 1584 bytes with matching header sizes.
  progress.cancelWhen = [](int pumps) { return pumps >= 3; };
  EXPECT_EQ(TaskResult::Cancelled, DecodeDssWithLibrary(TV_STANDIN_DSS, src, tmp, progress, &error));
  expectPcmWav(readFileBytes(tmp), 11025, 1, 16, 2, dssAudio(1, frames, 3));
}

TEST_F(DssGlue, RefusalsFailWithTheirMessages) {
  // Bytes without the DSS magic must fail with the exact open message.
  writeFileBytes(src, {'n', 'o', 't', ' ', 'D', 'S', 'S'});
  EXPECT_EQ(TaskResult::Failed, DecodeDssWithLibrary(TV_STANDIN_DSS, src, tmp, progress, &error));
  EXPECT_EQ(error, "Unable to open DSS file.\r\nThis means the file might not be a true DSS file or the file is corrupt.");

  // The flag byte lets the open succeed but makes the start step refuse.
  writeFileBytes(src, dssFile(1, 1000, {0, 0}, /*startFails=*/true));
  EXPECT_EQ(TaskResult::Failed, DecodeDssWithLibrary(TV_STANDIN_DSS, src, tmp, progress, &error));
  EXPECT_EQ(error, "Unable to start decoding DSS file.");

  writeFileBytes(src, dssFile(1, 1000, {0, 0}));
  // With control value 1 the library fails some other way, and only a non-empty message is
  // required. Value 0 is restored afterwards.
  dll.control("StandinDssControl", 1);
  // error is cleared so that the check below sees only this call's message.
  error.clear();
  EXPECT_EQ(TaskResult::Failed, DecodeDssWithLibrary(TV_STANDIN_DSS, src, tmp, progress, &error));
  EXPECT_FALSE(error.empty());
  dll.control("StandinDssControl", 0);
}

TEST_F(DssGlue, LibraryWithoutTheExportsOrMissingFails) {
  writeFileBytes(src, dssFile(1, 1000, {0}));
  // The SRI library lacks the DSS exports, so the message names the first one looked for.
  EXPECT_EQ(TaskResult::Failed, DecodeDssWithLibrary(TV_STANDIN_SRI, src, tmp, progress, &error));
  EXPECT_NE(error.find("DSSInitDecoder"), std::string::npos) << error;
  EXPECT_EQ(TaskResult::Failed, DecodeDssWithLibrary(dir.file("absent.dll"), src, tmp, progress, &error));
  EXPECT_NE(error.find("absent.dll"), std::string::npos) << error;
  // Neither failure leaves a WAV at tmp.
  EXPECT_FALSE(fileExists(tmp));
}

// --- SRI -------------------------------------------------------------------------------------

const char* const kNoSrPump = "Unable to load the VoiceIt file SrPump.dll.";

// Same layout as DssGlue, holding the SRI library instead.
class SriGlue : public ::testing::Test {
 protected:
  Standin dll{TV_STANDIN_SRI};
  ScratchDir dir;
  std::string src = dir.file("memo.sri");
  std::string tmp = dir.file("Temp1.wav");
  HeadlessProgress progress;
  std::string error;
};

TEST_F(SriGlue, ConvertsThroughTheExportWithBothPaths) {
  // Magic SRI! followed by a 32-bit count. With 2500 the output is 44 + 5000 bytes, that is 2500
  // 16-bit samples at 8000 Hz.
  std::vector<uint8_t> in = {'S', 'R', 'I', '!'};
  put32(in, 2500);
  writeFileBytes(src, in);
  ASSERT_EQ(TaskResult::Done, DecodeSriWithLibrary(TV_STANDIN_SRI, src, tmp, progress, &error)) << error;
  const auto r = dll.report<SriReport>("StandinSriReport");
  // The export is called once, with the source path and the WAV path chosen by the glue.
  EXPECT_EQ(r.calls, 1);
  EXPECT_EQ(std::string(r.src), src);
  EXPECT_EQ(std::string(r.wav), tmp);
  const auto wav = readFileBytes(tmp);
  // The size checked is 44 + data, not the 46-byte header that expectPcmWav expects.
  ASSERT_EQ(wav.size(), 44u + 5000);
  EXPECT_EQ(le32(&wav[24]), 8000u);
  // Sample 1234 is slot 234 of buffer 1, so each buffer index covers 1000 samples.
  EXPECT_EQ(static_cast<int16_t>(le16(&wav[44 + 2 * 1234])), standinSample(1, 234));
  EXPECT_EQ(progress.lines[0], "Decoding VoiceIt File");
  EXPECT_EQ(progress.lines[1], src);
}

TEST_F(SriGlue, FailuresAndCancel) {
  // A wrong magic must fail with some message.
  writeFileBytes(src, {'b', 'a', 'd', '!'});
  EXPECT_EQ(TaskResult::Failed, DecodeSriWithLibrary(TV_STANDIN_SRI, src, tmp, progress, &error));
  EXPECT_FALSE(error.empty());
  // Success without a file written is a failure.
  writeFileBytes(src, {'S', 'R', 'I', '0'});
  error.clear();
  EXPECT_EQ(TaskResult::Failed, DecodeSriWithLibrary(TV_STANDIN_SRI, src, tmp, progress, &error));
  EXPECT_FALSE(error.empty());
  // Cancel before the call: the library is never asked.
  const int before = dll.report<SriReport>("StandinSriReport").calls;
  progress.cancelWhen = [](int) { return true; };
  EXPECT_EQ(TaskResult::Cancelled, DecodeSriWithLibrary(TV_STANDIN_SRI, src, tmp, progress, &error));
  EXPECT_EQ(dll.report<SriReport>("StandinSriReport").calls, before);
}

TEST_F(SriGlue, MissingLibraryOrExportFails) {
  writeFileBytes(src, {'S', 'R', 'I', '0'});
  // A path with no file behind it: the message must begin with kNoSrPump and carry the text
  // checked next.
  EXPECT_EQ(TaskResult::Failed, DecodeSriWithLibrary(dir.file("SrPump.dll"), src, tmp, progress, &error));
  EXPECT_EQ(error.rfind(kNoSrPump, 0), 0u) << error;
  EXPECT_NE(error.find("http"), std::string::npos) << error;
  // No SrPump.dll beside the tests or on the system's path.
  error.clear();
  // DecodeSri searches for the library itself and finds none here.
  EXPECT_EQ(TaskResult::Failed, DecodeSri(src, tmp, progress, &error));
  EXPECT_EQ(error.rfind(kNoSrPump, 0), 0u) << error;
  // The DSS library loads but lacks the SRI export, and the message names the decorated export it
  // looked for.
  EXPECT_EQ(TaskResult::Failed, DecodeSriWithLibrary(TV_STANDIN_DSS, src, tmp, progress, &error));
  EXPECT_NE(error.find("_Sr_CvtSri2WaveFile@8"), std::string::npos) << error;
}

// --- RealAudio -------------------------------------------------------------------------------

std::vector<uint8_t> raFile(uint32_t rate, uint16_t channels, uint16_t bits, uint32_t frames, uint32_t perBuffer,
                            uint32_t msPerBuffer) {
  // The header is magic, rate, channels, bits, total frames, frames per buffer, milliseconds per
  // buffer, and a trailing zero word.
  std::vector<uint8_t> f = {'R', 'A', 'S', '1'};
  put32(f, rate);
  put16(f, channels);
  put16(f, bits);
  put32(f, frames);
  put32(f, perBuffer);
  put32(f, msPerBuffer);
  put32(f, 0);
  return f;
}

// Buffers hold perBuffer frames and the last one is shorter: 4321 at 1000 gives 1000, 1000, 1000,
// 1000, 321. In 8-bit output the high byte is kept with its sign bit flipped, so 0 becomes 0x80
// and -32768 becomes 0x00.
std::vector<uint8_t> raAudio(uint16_t channels, uint16_t bits, uint32_t frames, uint32_t perBuffer) {
  std::vector<uint8_t> out;
  for (uint32_t k = 0, sent = 0; sent < frames; ++k) {
    const uint32_t n = std::min(perBuffer, frames - sent);
    // i counts interleaved samples, so a stereo buffer of n frames uses slots 0 to 2n − 1.
    for (uint32_t i = 0; i < n * channels; ++i) {
      const int16_t s = standinSample(static_cast<int>(k), static_cast<int>(i));
      if (bits <= 8)
        out.push_back(static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) ^ 0x80));
      else
        putSample16(out, s);
    }
    // sent reaches frames exactly, because n is capped by what remains.
    sent += n;
  }
  return out;
}

const char* const kRealEngineMissing =
    "Unable to load Real Audio Core DLL.\r\n\r\nThis software required that the Real Audio Player be installed on "
    "your computer to load these files. Please download and install an uptodate version of Real Player.";

// Same layout as DssGlue, holding the RealAudio engine library.
class RealAudioGlue : public ::testing::Test {
 protected:
  Standin dll{TV_STANDIN_REALAUDIO};
  ScratchDir dir;
  std::string src = dir.file("song.ra");
  std::string tmp = dir.file("Temp1.wav");
  HeadlessProgress progress;
  std::string error;
};

TEST_F(RealAudioGlue, PlaysIntoTheWavAndClosesInOrder) {
  struct Case {
    uint32_t rate;
    uint16_t channels, bits, align;
    uint32_t frames, perBuffer;
  } cases[] = {{22050, 2, 16, 4, 10000, 1000}, {8000, 1, 8, 1, 4321, 1000}, {44100, 2, 8, 2, 2048, 512}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    writeFileBytes(src, raFile(c.rate, c.channels, c.bits, c.frames, c.perBuffer, 1));
    // dll.get() passes the module that is already loaded, so no library lookup takes place.
    ASSERT_EQ(TaskResult::Done, DecodeRealAudioWithEngine(dll.get(), src, tmp, progress, &error)) << error;
    expectPcmWav(readFileBytes(tmp), c.rate, c.channels, c.bits, c.align,
                 raAudio(c.channels, c.bits, c.frames, c.perBuffer));
    const auto r = dll.report<RealAudioReport>("StandinRealAudioReport");
    // The engine receives the source as a file: URL.
    EXPECT_EQ(std::string(r.url), "file:" + src);
    EXPECT_EQ(r.comReady, 1);
    EXPECT_EQ(r.createEngine, 1);
    EXPECT_EQ(r.createPlayer, 1);
    EXPECT_EQ(r.addSink, 1);
    EXPECT_EQ(r.begin, 1);
    EXPECT_EQ(r.stop, 1);
    EXPECT_EQ(r.removeSink, 1);
    // stopBeforeRemove records that stop came before the sink was removed. Every other lifecycle
    // call must happen exactly once.
    EXPECT_EQ(r.stopBeforeRemove, 1);
    EXPECT_EQ(r.closePlayer, 1);
    EXPECT_EQ(r.closeEngine, 1);
    EXPECT_EQ(progress.lines[0], "Decoding Real Audio");
    EXPECT_EQ(progress.lines[1], src);
  }
}

TEST_F(RealAudioGlue, OpenFailureAndCancel) {
  writeFileBytes(src, {'n', 'o', 'p', 'e'});
  // The exact open-failure text is required, and the engine must still be closed once afterwards.
  EXPECT_EQ(TaskResult::Failed, DecodeRealAudioWithEngine(dll.get(), src, tmp, progress, &error));
  EXPECT_EQ(error,
            "Unable to open file with Real Player.\r\n\r\nThis might mean you do not have the codec installed.\r\n\r\n"
            "To resolve this, attempt to load the file using Real Player manually.");
  EXPECT_EQ(dll.report<RealAudioReport>("StandinRealAudioReport").closeEngine, 1);

  // A stream without a usable format writes no audio: a failure, not an empty success.
  writeFileBytes(src, raFile(0, 0, 16, 1000, 100, 0));
  error.clear();
  EXPECT_EQ(TaskResult::Failed, DecodeRealAudioWithEngine(dll.get(), src, tmp, progress, &error));
  EXPECT_NE(error.find(src), std::string::npos) << error;

  // 1000 buffers of 20 ms: Cancel at the fifth round stops the player long before its end.
  writeFileBytes(src, raFile(11025, 1, 16, 1000000, 1000, 20));
  // Cancel starts at the fifth pump. Fewer than 100 buffers may arrive, and stop and the engine
  // close must each still happen once.
  progress.cancelWhen = [](int pumps) { return pumps >= 5; };
  EXPECT_EQ(TaskResult::Cancelled, DecodeRealAudioWithEngine(dll.get(), src, tmp, progress, &error));
  const auto r = dll.report<RealAudioReport>("StandinRealAudioReport");
  EXPECT_EQ(r.stop, 1);
  EXPECT_EQ(r.closeEngine, 1);
  EXPECT_LT(r.buffersDelivered, 100);
  const auto wav = readFileBytes(tmp);
  // Even after cancelling, at least the 46-byte header is on disk.
  ASSERT_GE(wav.size(), 46u);
  EXPECT_EQ(le32(&wav[42]), wav.size() - 46);  // sizes patched after the stop
}

// The engine library is found through the classes root and stays loaded once found, so the
// missing case comes first.
TEST_F(RealAudioGlue, EngineFoundThroughTheClassesRoot) {
  HKEY key = nullptr;
  // The key's default value names the engine's folder. It and its parents are removed at the end.
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CLASSES_ROOT, L"Software\\RealNetworks\\Preferences\\DT_Common", 0,
                                           nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
  // Writes the folder as the key's unnamed REG_SZ value. The byte size includes the terminating
  // null.
  auto setFolder = [&](const std::string& folder) {
    const std::wstring w(folder.begin(), folder.end());
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(w.c_str()),
                   static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t)));
  };
  ScratchDir engineDir;
  setFolder(engineDir.path() + "\\");
  // With a trailing separator, the path is the folder plus pnen3260.dll with a single separator
  // between them.
  EXPECT_EQ(RealAudioEngineLibraryPath(), engineDir.path() + "\\pnen3260.dll");
  writeFileBytes(src, raFile(16000, 1, 16, 3000, 1000, 0));
  // No library is at that path yet, so the exact kRealEngineMissing text comes back.
  EXPECT_EQ(TaskResult::Failed, DecodeRealAudio(src, tmp, progress, &error));
  EXPECT_EQ(error, kRealEngineMissing);

  ASSERT_TRUE(CopyFileA(TV_STANDIN_REALAUDIO, engineDir.file("pnen3260.dll").c_str(), FALSE));
  // Without the separator the glue must add one itself, or the copied library would not be found.
  setFolder(engineDir.path());  // without the trailing separator
  error.clear();
  EXPECT_EQ(TaskResult::Done, DecodeRealAudio(src, tmp, progress, &error)) << error;
  expectPcmWav(readFileBytes(tmp), 16000, 1, 16, 2, raAudio(1, 16, 3000, 1000));
  // The value is deleted and the handle closed, then keys are removed deepest first, because
  // RegDeleteKeyW does not remove a key that still has subkeys.
  RegDeleteValueW(key, nullptr);
  RegCloseKey(key);
  RegDeleteKeyW(HKEY_CLASSES_ROOT, L"Software\\RealNetworks\\Preferences\\DT_Common");
  RegDeleteKeyW(HKEY_CLASSES_ROOT, L"Software\\RealNetworks\\Preferences");
  RegDeleteKeyW(HKEY_CLASSES_ROOT, L"Software\\RealNetworks");
}

}  // namespace

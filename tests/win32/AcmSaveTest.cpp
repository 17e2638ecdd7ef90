// Saving WAV files in formats of the system's codecs (Wine's ACM drivers): the format comes from
// the ACM itself, is stored as the chosen save format, and the save goes through the dispatcher.
// The files read back through the codecs; with TV_ACM_FIXTURE_DIR set (ctest sets it) they are also
// copied there, and the ctest entry acm_written_decoded_by_ffmpeg decodes what this run wrote.
#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <msacm.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/File.h"
#include "core/win32/WideText.h"
#include "formats/SaveDispatch.h"
#include "formats/WavFormatStore.h"
#include "formats/WavReader.h"
#include "formats/WavWriter.h"
#include "support/SaveSignal.h"
#include "support/TestSupport.h"

using namespace tv;

namespace {

struct Found {
  WavFormat* out;
  bool found;
};

BOOL CALLBACK takeFirstFormat(HACMDRIVERID, LPACMFORMATDETAILSW d, DWORD_PTR param, DWORD) {
  auto* f = reinterpret_cast<Found*>(param);
  if (d->pwfx->nSamplesPerSec != 8000 || d->pwfx->nChannels != 1) return TRUE;
  std::memcpy(f->out->bytes.data(), d->pwfx, std::min<size_t>(d->cbwfx, f->out->bytes.size()));
  f->found = true;
  return FALSE;
}

// The ACM's own record for a format tag at 8 kHz mono.
bool suggestedFormat(WORD tag, WavFormat* out) {
  WAVEFORMATEX pcm = {};
  pcm.wFormatTag = WAVE_FORMAT_PCM;
  pcm.nChannels = 1;
  pcm.nSamplesPerSec = 8000;
  pcm.wBitsPerSample = 16;
  pcm.nBlockAlign = 2;
  pcm.nAvgBytesPerSec = 16000;
  WavFormat f;
  f.setTag(tag);
  if (acmFormatSuggest(nullptr, &pcm, reinterpret_cast<WAVEFORMATEX*>(f.bytes.data()), static_cast<DWORD>(f.bytes.size()),
                       ACM_FORMATSUGGESTF_WFORMATTAG) == MMSYSERR_NOERROR) {
    *out = f;
    return true;
  }
  // Some drivers suggest nothing: the first of the formats they list for the tag at 8 kHz mono.
  WavFormat listed;
  listed.setTag(tag);
  listed.setRate(8000);
  listed.setChannels(1);
  ACMFORMATDETAILSW details = {};
  details.cbStruct = sizeof details;
  details.dwFormatTag = tag;
  details.pwfx = reinterpret_cast<WAVEFORMATEX*>(listed.bytes.data());
  details.cbwfx = static_cast<DWORD>(listed.bytes.size());
  Found found{out, false};
  acmFormatEnumW(nullptr, &details, takeFirstFormat, reinterpret_cast<DWORD_PTR>(&found),
                 ACM_FORMATENUMF_WFORMATTAG | ACM_FORMATENUMF_NSAMPLESPERSEC | ACM_FORMATENUMF_NCHANNELS);
  return found.found;
}

}  // namespace

TEST(AcmSave, ImaAdpcmMuLawAndGsmThroughTheDispatcher) {
  tvtest::ScratchDir dir, user;
  setUserDataFolder(user.path());
  const std::vector<int16_t> signal = tvtest::acmTestSignal();
  std::vector<int32_t> internal(signal.begin(), signal.end());
  for (auto& v : internal) v *= 16;
  struct Case {
    WORD tag;
    const char* name;
    double minSnr;
  } cases[] = {{WAVE_FORMAT_IMA_ADPCM, "acm_written_ima.wav", 17}, {WAVE_FORMAT_MULAW, "acm_written_mulaw.wav", 30},
               {WAVE_FORMAT_GSM610, "acm_written_gsm.wav", 8}};
  const char* fixtures = std::getenv("TV_ACM_FIXTURE_DIR");
  if (fixtures) CreateDirectoryW(wide(fixtures).c_str(), nullptr);
  for (const Case& c : cases) {
    WavFormat format;
    ASSERT_TRUE(suggestedFormat(c.tag, &format)) << c.name;
    ASSERT_TRUE(CanEncodeFromPcm16(format)) << c.name;
    ASSERT_TRUE(StoreWavFormat(format));
    const std::string path = dir.file(c.name);
    SaveRequest r;
    r.source = makeSource<tvtest::VectorSource>(8000, 1, internal, kPeakCeiling);
    r.target = path;
    HeadlessProgress progress;
    std::string error;
    ASSERT_EQ(SaveAudioFile(r, progress, &error), TaskResult::Done) << c.name << " " << error;
    SourceRef back = OpenWavSource(path);
    ASSERT_EQ(back->status, kSourceReady) << c.name;
    EXPECT_EQ(back->sampleRate, 8000);
    EXPECT_EQ(back->channels, 1);
    File f;
    ASSERT_TRUE(f.open(path, File::Mode::Read));
    EXPECT_EQ(parseWavLayout(f).format.tag(), c.tag) << c.name;
    const std::vector<int32_t> got = tvtest::readFrames(*back, 8000);
    const double snr = tvtest::snrDb(internal, got);
    EXPECT_GE(snr, c.minSnr) << c.name;
    std::printf("%s: %.1f dB\n", c.name, snr);
    if (fixtures)
      EXPECT_TRUE(CopyFileW(wide(path).c_str(), wide(std::string(fixtures) + "\\" + c.name).c_str(), FALSE)) << c.name;
  }
  setUserDataFolder("");
}

// The save dispatcher: the writer each extension gets, the copy into a temporary that replaces the
// target only on success, the AMR sequence and the playlists, with fake encoder programs.
#include <gtest/gtest.h>

#include <map>

#include "core/File.h"
#include "formats/EncoderSettings.h"
#include "formats/ExternalPrograms.h"
#include "formats/Playlist.h"
#include "formats/RawFormat.h"
#include "formats/SaveDispatch.h"
#include "formats/WavFormatStore.h"
#include "formats/WavReader.h"
#include "settings/Settings.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::ScratchDir;

namespace {

// Stands in for an encoder fed through its pipe: keeps the 16-bit PCM it is given in its output
// file, and fails at the end when told to.
class FakePipeSink final : public SampleSink {
 public:
  FakePipeSink(int32_t rate, int channels, const std::string& output, bool failAtEnd)
      : SampleSink(rate, channels), failAtEnd_(failAtEnd) {
    if (!file_.open(output, File::Mode::CreateAlways)) status |= 1;
  }
  ~FakePipeSink() override { finish(); }
  void write(const int32_t* in, int32_t count) override {
    for (int32_t i = 0; i < count * channels; ++i) {
      const int16_t v = static_cast<int16_t>((in[i] + 8) >> 4);
      file_.write(&v, 2);
    }
    framesWritten += count;
  }
  bool finish() override {
    if (file_.isOpen()) file_.close();
    return !failAtEnd_;
  }
  bool failed() const override { return false; }

 private:
  File file_;
  bool failAtEnd_;
};

struct FakePrograms {
  std::map<std::string, std::string> installed = {{"mp3el", "/opt/lame"},  {"oggenc", "/opt/oggenc"},
                                                  {"flacenc", "/opt/flac"}, {"aacenc", "/opt/aacenc"},
                                                  {"amrenc", "/opt/amrenc"}};
  TaskResult missingResult = TaskResult::Failed;  // what EnsureComponent says for a missing program
  bool failAtEnd = false;
  struct Run {
    std::string line, output;
    int32_t rate = 0;
    int channels = 0;
  };
  std::vector<Run> runs;
  // The AMR encoder's stand-in: what it checks and writes.
  std::function<TaskResult(const std::string& line, const std::string& output)> codec;

  SaveTools tools() {
    SaveTools t;
    t.findComponent = [this](const std::string& name) -> std::optional<std::string> {
      auto it = installed.find(name);
      if (it == installed.end()) return std::nullopt;
      return it->second;
    };
    t.ensureComponent = [this](const std::string& name, std::string* path, std::string* error) {
      auto it = installed.find(name);
      if (it != installed.end()) {
        *path = it->second;
        return TaskResult::Done;
      }
      *error = "Le programme \"" + name + "\" est introuvable.";
      return missingResult;
    };
    t.runCodecProgram = [this](const std::string& line, const std::string& output, IProgress&, std::string*) {
      runs.push_back({line, output});
      return codec ? codec(line, output) : TaskResult::Failed;
    };
    t.createEncoderPipeSink = [this](int32_t rate, int channels, const std::string& line, const std::string& output,
                                     IProgress*) {
      runs.push_back({line, output, rate, channels});
      return makeSink<FakePipeSink>(rate, channels, output, failAtEnd);
    };
    return t;
  }
};

std::vector<int32_t> noise(size_t samples, uint32_t seed = 1) {
  std::vector<int32_t> v(samples);
  for (auto& s : v) {
    seed = seed * 1664525u + 1013904223u;
    s = (static_cast<int32_t>(seed >> 16) - 32768) * 16;  // every 16-bit value, the most negative included
  }
  return v;
}

class SaveDispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setSettingsStore(&settings);
    setUserDataFolder(userDir.path());
  }
  void TearDown() override {
    setUserDataFolder("");
    setSettingsStore(nullptr);
    setPlaylistTextWriter(nullptr);
  }
  SourceRef document(int32_t rate, int channels, size_t frames) {
    return makeSource<tvtest::VectorSource>(rate, channels, noise(frames * channels), kPeakCeiling);
  }
  TaskResult save(SourceRef source, const std::string& target, std::string* error, IProgress* progress = nullptr) {
    SaveRequest r;
    r.source = source;
    r.target = target;
    r.tools = &toolsStore;
    HeadlessProgress none;
    return SaveAudioFile(r, progress ? *progress : none, error);
  }

  MemorySettings settings;
  ScratchDir dir, userDir;
  FakePrograms programs;
  SaveTools toolsStore = programs.tools();
};

}  // namespace

TEST_F(SaveDispatchTest, EachExtensionGetsItsWriter) {
  struct Case {
    const char* name;
    bool usable;
    int32_t rate;
    int channels;
    const char* component;  // the encoder started, if any
  } cases[] = {
      {"a.wav", true, 44100, 2, nullptr},   {"B.WAV", true, 44100, 2, nullptr},  {"c.au", true, 44100, 2, nullptr},
      {"d.aif", true, 44100, 2, nullptr},   {"e.aiff", true, 44100, 2, nullptr}, {"f.gsm", true, 8000, 1, nullptr},
      {"g.vox", true, 8000, 1, nullptr},    {"h.raw", true, 44100, 1, nullptr},  {"i.mp3", true, 44100, 2, "/opt/lame"},
      {"j.ogg", true, 44100, 2, "/opt/oggenc"}, {"k.flac", true, 44100, 1, "/opt/flac"},
      {"l.m4a", true, 44100, 2, "/opt/aacenc"}, {"m.aac", true, 44100, 2, "/opt/aacenc"},
      {"n.amr", false, 0, 0, nullptr},      {"o.xyz", false, 0, 0, nullptr},     {"noextension", false, 0, 0, nullptr},
      // Read by the editor but never saved by it.
      {"q.snd", false, 0, 0, nullptr},      {"r.aifc", false, 0, 0, nullptr},    {"s.wma", false, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    programs.runs.clear();
    SinkRef sink = CreateSinkForExtension(dir.file(c.name), 44100, 2, nullptr, toolsStore);
    EXPECT_EQ(sink->usable(), c.usable) << c.name;
    if (c.usable) {
      EXPECT_EQ(sink->sampleRate, c.rate) << c.name;
      EXPECT_EQ(sink->channels, c.channels) << c.name;
    }
    if (c.component) {
      ASSERT_EQ(programs.runs.size(), 1u) << c.name;
      EXPECT_EQ(programs.runs[0].line.rfind(std::string("\"") + c.component + "\" ", 0), 0u) << programs.runs[0].line;
      EXPECT_NE(programs.runs[0].line.find("\"" + dir.file(c.name) + "\""), std::string::npos) << programs.runs[0].line;
    } else {
      EXPECT_TRUE(programs.runs.empty()) << c.name;
    }
  }
  // An encoder that cannot be found gives nothing to write into.
  programs.installed.erase("oggenc");
  EXPECT_FALSE(CreateSinkForExtension(dir.file("p.ogg"), 44100, 2, nullptr, toolsStore)->usable());
}

TEST_F(SaveDispatchTest, EncodersAreFedTheRateAndChannelsTheirSettingsChoose) {
  settings.writeUserBool("MP3Encoder", "ConstantBitRate", true);
  settings.writeUserInt("MP3Encoder", "CBRBitRate", 16);
  settings.writeUserInt("FlacEncoder", "SampleRate", 48000);
  settings.writeUserInt("FlacEncoder", "Channels", 2);
  std::string error;
  ASSERT_EQ(save(document(44100, 2, 44100), dir.file("low.mp3"), &error), TaskResult::Done) << error;
  ASSERT_EQ(save(document(44100, 2, 44100), dir.file("hi.flac"), &error), TaskResult::Done) << error;
  ASSERT_EQ(programs.runs.size(), 2u);
  EXPECT_EQ(programs.runs[0].rate, 22050);
  EXPECT_EQ(programs.runs[0].channels, 1);
  EXPECT_NE(programs.runs[0].line.find(" -m m -b 16 "), std::string::npos) << programs.runs[0].line;
  EXPECT_EQ(programs.runs[1].rate, 48000);
  EXPECT_EQ(programs.runs[1].channels, 2);
  // What reached the encoders is the document converted: half a second's worth at 22050 Hz mono,
  // one second at 48 kHz stereo (the resampler's length rounding aside).
  EXPECT_NEAR(static_cast<double>(tvtest::readFileBytes(dir.file("low.mp3")).size()), 22050 * 2, 4);
  EXPECT_NEAR(static_cast<double>(tvtest::readFileBytes(dir.file("hi.flac")).size()), 48000 * 4, 8);
  // The encoder wrote a temporary beside the target, which became the target.
  EXPECT_EQ(programs.runs[0].output.find(dir.path()), 0u);
  EXPECT_NE(programs.runs[0].output, dir.file("low.mp3"));
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"hi.flac", "low.mp3"}));
}

TEST_F(SaveDispatchTest, WavSavesUseTheStoredFormatAndRoundTrip) {
  const std::vector<int32_t> samples = noise(3000 * 2);
  std::string error;
  ASSERT_EQ(save(makeSource<tvtest::VectorSource>(22050, 2, samples, kPeakCeiling), dir.file("x.wav"), &error), TaskResult::Done)
      << error;
  SourceRef back = OpenWavSource(dir.file("x.wav"));
  ASSERT_EQ(back->status, kSourceReady);
  EXPECT_EQ(back->sampleRate, 22050);
  EXPECT_EQ(back->channels, 2);
  EXPECT_EQ(tvtest::readAll(*back), samples);

  // An 8-bit PCM format chosen earlier (for an 11025 Hz mono file) gives later saves 8 bits, at
  // their own rate and channels.
  ASSERT_TRUE(StoreWavFormat(WavFormat::pcm(11025, 1, 8)));
  ASSERT_EQ(save(document(44100, 2, 4410), dir.file("y.wav"), &error), TaskResult::Done) << error;
  File f;
  ASSERT_TRUE(f.open(dir.file("y.wav"), File::Mode::Read));
  WavLayout layout = parseWavLayout(f);
  EXPECT_EQ(layout.format.rate(), 44100u);
  EXPECT_EQ(layout.format.channels(), 2);
  EXPECT_EQ(layout.format.bitsPerSample(), 8);
  EXPECT_EQ(layout.dataSize, 4410 * 2);
  // A codec format is written as chosen: the document is converted to its rate and channels (here
  // natively there is no codec, so nothing can be written and the save says so).
  WavFormat ima = WavFormat::pcm(8000, 1, 4, 0x11);
  ASSERT_TRUE(StoreWavFormat(ima));
  SinkRef sink = CreateSinkForExtension(dir.file("z.wav"), 44100, 2, nullptr, toolsStore);
  EXPECT_EQ(sink->sampleRate, 8000);
  EXPECT_EQ(sink->channels, 1);
}

TEST_F(SaveDispatchTest, TheTargetSurvivesEveryFailureAndCancel) {
  const std::string target = dir.file("keep.mp3");
  tvtest::writeFileBytes(target, {'o', 'l', 'd'});
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  std::string error;

  HeadlessProgress cancelling;
  cancelling.cancelWhen = [](int pumps) { return pumps >= 2; };
  EXPECT_EQ(save(document(44100, 2, 100000), target, &error, &cancelling), TaskResult::Cancelled);
  EXPECT_EQ(tvtest::readFileBytes(target), old);

  programs.failAtEnd = true;  // the encoder exits with an error
  EXPECT_EQ(save(document(44100, 2, 1000), target, &error), TaskResult::Failed);
  EXPECT_EQ(error, "Incapable de créer le fichier \"" + target + "\"pour l'enregistrement.");
  EXPECT_EQ(tvtest::readFileBytes(target), old);

  programs.installed.erase("mp3el");  // no encoder: nothing is written
  EXPECT_EQ(save(document(44100, 2, 1000), target, &error), TaskResult::Failed);
  EXPECT_EQ(error, "Incapable de créer le fichier \"" + target +
                       "\"pour l'enregistrement.\n\nLe programme \"mp3el\" est introuvable.");
  programs.missingResult = TaskResult::Cancelled;  // the user declined to locate it
  EXPECT_EQ(save(document(44100, 2, 1000), target, &error), TaskResult::Cancelled);
  EXPECT_EQ(tvtest::readFileBytes(target), old);
  EXPECT_EQ(dir.list(), std::vector<std::string>{"keep.mp3"});  // no temporary left behind
}

// With a real encoder process that stops reading, the pipe fills and the sink pumps the
// progress: Cancel there ends the encoder and is a cancel (no message), not a failure,
// and an encoder that ends badly is named in the message.
TEST_F(SaveDispatchTest, CancelWhileTheEncoderStallsIsACancel) {
  const std::string target = dir.file("stalled.ogg");
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  tvtest::writeFileBytes(target, old);
  std::string childLine;
  toolsStore.createEncoderPipeSink = [&](int32_t rate, int channels, const std::string&, const std::string& output,
                                         IProgress* progress) {
    return CreateEncoderPipeSink(rate, channels, childLine, output, progress);
  };
  childLine = tvtest::testChildCommand("sleep 60000");
  HeadlessProgress cancelling;
  bool stalled = false;
  cancelling.cancelWhen = [&](int pumps) { return stalled = pumps > 40; };
  std::string error = "unchanged";
  EXPECT_EQ(save(document(44100, 2, 30 * 44100), target, &error, &cancelling), TaskResult::Cancelled);
  EXPECT_TRUE(stalled);
  EXPECT_TRUE(error.empty()) << error;
  EXPECT_EQ(tvtest::readFileBytes(target), old);

  childLine = tvtest::testChildCommand("exit 3");
  EXPECT_EQ(save(document(44100, 2, 1000), target, &error), TaskResult::Failed);
  EXPECT_EQ(error.rfind("Incapable de créer le fichier \"" + target + "\"pour l'enregistrement.\n\n", 0), 0u) << error;
  EXPECT_GT(error.size(), cannotCreateMessage(target).size() + 2) << "the encoder's failure is not named";
  EXPECT_EQ(tvtest::readFileBytes(target), old);
  EXPECT_EQ(dir.list(), std::vector<std::string>{"stalled.ogg"});
}

TEST_F(SaveDispatchTest, UnknownExtensionsAndCancelledOptionsWriteNothing) {
  std::string error;
  EXPECT_EQ(save(document(44100, 1, 100), dir.file("x.xyz"), &error), TaskResult::Failed);
  EXPECT_EQ(error.rfind("Incapable de créer le fichier \"" + dir.file("x.xyz") + "\"pour l'enregistrement.", 0), 0u)
      << error;
  SaveRequest r;
  r.source = document(44100, 1, 100);
  r.target = dir.file("opt.wav");
  r.tools = &toolsStore;
  int asked = 0;
  r.showOptions = [&] {
    ++asked;
    return false;
  };
  HeadlessProgress progress;
  EXPECT_EQ(SaveAudioFile(r, progress, &error), TaskResult::Failed);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(error.empty());
  EXPECT_TRUE(dir.list().empty());
  EXPECT_FALSE(CanSaveFormat(".xyz", &error, nullptr, toolsStore));
  for (const char* own : {".wav", ".AU", ".aif", ".aiff", ".gsm", ".vox", ".raw", ".rss", ".m3u", ".pls", ".wpl"})
    EXPECT_TRUE(isWrittenByProgram(own)) << own;
}

TEST_F(SaveDispatchTest, AmrGoesThroughAnEightKilohertzMonoWav) {
  const std::string target = dir.file("voice.amr");
  std::string seenWav;
  programs.codec = [&](const std::string& line, const std::string& output) {
    // "<amrenc>" MR74 "<wav>" "<output>"
    const std::string head = "\"/opt/amrenc\" MR74 \"";
    EXPECT_EQ(line.rfind(head, 0), 0u) << line;
    seenWav = line.substr(head.size(), line.find('"', head.size()) - head.size());
    EXPECT_EQ(line, head + seenWav + "\" \"" + output + "\"");
    SourceRef wav = OpenWavSource(seenWav);
    EXPECT_EQ(wav->status, kSourceReady);
    EXPECT_EQ(wav->sampleRate, 8000);
    EXPECT_EQ(wav->channels, 1);
    EXPECT_NEAR(wav->length(), 8000, 2);  // one second of a 44.1 kHz stereo document
    tvtest::writeFileBytes(output, {'#', '!', 'A', 'M', 'R', '\n'});
    return TaskResult::Done;
  };
  std::string error;
  ASSERT_EQ(save(document(44100, 2, 44100), target, &error), TaskResult::Done) << error;
  EXPECT_EQ(tvtest::readFileBytes(target), (std::vector<uint8_t>{'#', '!', 'A', 'M', 'R', '\n'}));
  // Named after the target, in the temporary folder.
  EXPECT_EQ(seenWav.rfind(systemTempFolder(), 0), 0u) << seenWav;
  EXPECT_EQ(seenWav.substr(seenWav.size() - 9), "voice.wav");
  EXPECT_FALSE(fileExists(seenWav));  // the temporary WAV is removed
  EXPECT_EQ(dir.list(), std::vector<std::string>{"voice.amr"});
}

TEST_F(SaveDispatchTest, AmrTemporaryWavNeverTakesAnotherFileAndIsRemovedOnFailure) {
  ScratchDir temp;
  // Another save's WAV (or any file) of the same name is left alone.
  tvtest::writeFileBytes(temp.file("voice.wav"), {'m', 'i', 'n', 'e'});
  std::string seenWav;
  programs.codec = [&](const std::string& line, const std::string& output) {
    seenWav = line.substr(line.find(" \"") + 2);
    seenWav = seenWav.substr(0, seenWav.find('"'));
    tvtest::writeFileBytes(output, {'x'});  // a partial file
    return TaskResult::Failed;               // and a failure
  };
  const std::string output = dir.file("voice.amr");
  std::string error;
  HeadlessProgress progress;
  EXPECT_EQ(saveAmr(document(8000, 1, 800), output, progress, &error, toolsStore, temp.path()), TaskResult::Failed);
  EXPECT_NE(seenWav, temp.file("voice.wav"));
  EXPECT_EQ(error.rfind("Incapable de créer le fichier \"" + seenWav + "\"pour l'enregistrement.", 0), 0u) << error;
  EXPECT_FALSE(fileExists(output));  // the encoder's partial output is removed
  EXPECT_EQ(temp.list(), std::vector<std::string>{"voice.wav"});
  EXPECT_EQ(tvtest::readFileBytes(temp.file("voice.wav")), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));

  // Without the encoder nothing runs, and the temporary WAV goes too.
  programs.installed.erase("amrenc");
  programs.runs.clear();
  EXPECT_EQ(saveAmr(document(8000, 1, 800), output, progress, &error, toolsStore, temp.path()), TaskResult::Failed);
  EXPECT_TRUE(programs.runs.empty());
  EXPECT_EQ(temp.list(), std::vector<std::string>{"voice.wav"});
}

TEST_F(SaveDispatchTest, PlaylistsWriteAnMp3BesideThemAndThenTheirText) {
  std::vector<PlaylistEntry> entries;
  setPlaylistTextWriter([&](const PlaylistEntry& e) {
    entries.push_back(e);
    tvtest::writeFileBytes(e.textPath, {'#', 'E', 'X', 'T', 'M', '3', 'U'});
    return true;
  });
  std::string error;
  ASSERT_EQ(save(document(44100, 2, 44100 * 3), dir.file("list.m3u"), &error), TaskResult::Done) << error;
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].extension, ".m3u");
  EXPECT_EQ(entries[0].target, dir.file("list.m3u"));
  EXPECT_EQ(entries[0].mp3Path, dir.file("list.mp3"));
  EXPECT_EQ(entries[0].seconds, 3);
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"list.m3u", "list.mp3"}));
  EXPECT_EQ(tvtest::readFileBytes(dir.file("list.m3u")).size(), 7u);
  EXPECT_NEAR(static_cast<double>(tvtest::readFileBytes(dir.file("list.mp3")).size()), 44100 * 3 * 4, 8);
  // The playlists need the MP3 encoder.
  programs.installed.erase("mp3el");
  EXPECT_FALSE(CanSaveFormat(".pls", &error, nullptr, toolsStore));
}

TEST_F(SaveDispatchTest, WithoutADialogTheEncodersKeepTheDocumentsFormat) {
  presetSaveOptions(".FLAC", 22050, 2, settings);
  presetSaveOptions(".ogg", 48000, 2, settings);
  presetSaveOptions(".mp3", 8000, 1, settings);  // nothing to preset
  EXPECT_EQ(LoadFlacSettings(settings).sampleRate, 22050);
  EXPECT_EQ(LoadFlacSettings(settings).channels, 2);
  EXPECT_EQ(LoadOggSettings(settings).channels, 2);
  EXPECT_FALSE(settings.getValue(SettingsRoot::User, settingsKeyPath("MP3Encoder"), "CBRBitRate"));
  // Raw files take the document's rate and channels; ".snd", which the editor does not save, and
  // ".vox", whose options are its own, leave the raw settings alone.
  presetSaveOptions(".snd", 8000, 2, settings);
  presetSaveOptions(".vox", 8000, 2, settings);
  EXPECT_EQ(LoadRawAudioSettings(settings).sampleRate, 44100);
  presetSaveOptions(".RAW", 11025, 2, settings);
  EXPECT_EQ(LoadRawAudioSettings(settings).sampleRate, 11025);
  EXPECT_EQ(LoadRawAudioSettings(settings).channels, 2);
  SinkRef flac = CreateSinkForExtension(dir.file("x.flac"), 22050, 2, nullptr, toolsStore);
  EXPECT_EQ(flac->sampleRate, 22050);
  EXPECT_EQ(flac->channels, 2);
}

// A file's bytes through File, which takes UTF-8 names on every system.
std::vector<uint8_t> bytesOf(const std::string& path) {
  File f;
  if (!f.open(path, File::Mode::Read)) return {};
  std::vector<uint8_t> b(static_cast<size_t>(f.size()));
  b.resize(f.read(b.data(), b.size()));
  return b;
}

TEST_F(SaveDispatchTest, PlaylistTextsFollowTheirFormatsWithNamesEscaped) {
  struct Case {
    const char* target;
    const char* root;
    std::string expected;
  } cases[] = {
      {"Mon émission.m3u", "", "#EXTM3U\r\n#EXTINF:2,Mon émission\r\nMon émission.mp3\r\n"},
      {"list.pls", "http://h/a", "[playlist]\r\nFile1=http://h/a/list.mp3\r\nTitle1=list\r\nLength1=2\r\n"
                                 "NumberOfEntries=1\r\nVersion=2\r\n"},
      // Names hold what a Windows file name may; the root URL the rest of what XML escapes.
      {"R&B 'live'.wpl", "http://h/?a=<1>&b=\"2\"/",
       "<?wpl version=\"1.0\"?>\r\n<smil>\r\n    <head>\r\n        <title>R&amp;B &apos;live&apos;</title>\r\n"
       "    </head>\r\n    <body>\r\n        <seq>\r\n            <media src=\"http://h/?a=&lt;1&gt;&amp;b=&quot;2&quot;/"
       "R&amp;B &apos;live&apos;.mp3\"/>\r\n        </seq>\r\n    </body>\r\n</smil>\r\n"},
      {"Tom & Jo's.rss", "http://h/pod",
       "<?xml version=\"1.0\" ?>\r\n<rss version=\"2.0\">\r\n  <channel>\r\n      <title>Tom &amp; Jo&apos;s</title>\r\n"
       "      <description>Tom &amp; Jo&apos;s</description>\r\n      <link>http://h/pod</link>\r\n      <item>\r\n"
       "         <title>Tom &amp; Jo&apos;s</title>\r\n         <description>Tom &amp; Jo&apos;s</description>\r\n"
       "         <enclosure url=\"http://h/pod/Tom%20%26%20Jo%27s.mp3\" length=\"LEN\" type=\"audio/mpeg\" />\r\n"
       "      </item>\r\n  </channel>\r\n</rss>\r\n"},
  };
  for (const Case& c : cases) {
    storeRootUrl(settings, c.root);
    const std::string target = dir.path() + "/" + c.target;  // UTF-8 as it is (no system code page)
    std::string error;
    ASSERT_EQ(save(document(8000, 1, 8000 * 2 + 7999), target, &error), TaskResult::Done) << error;
    const auto mp3 = bytesOf(playlistMp3Path(target));
    ASSERT_FALSE(mp3.empty()) << c.target;
    std::string expected = c.expected;
    if (const size_t len = expected.find("LEN"); len != std::string::npos) expected.replace(len, 3, std::to_string(mp3.size()));
    const auto text = bytesOf(target);
    EXPECT_EQ(std::string(text.begin(), text.end()), expected) << c.target;
  }
}

TEST_F(SaveDispatchTest, APlaylistWhoseTextCannotBeWrittenFailsAndSaysTheMp3Stays) {
  setPlaylistTextWriter([](const PlaylistEntry&) { return false; });
  std::string error;
  EXPECT_EQ(save(document(8000, 1, 800), dir.file("show.rss"), &error), TaskResult::Failed);
  EXPECT_NE(error.find("Le fichier MP3 \"" + dir.file("show.mp3") + "\" a été enregistré"), std::string::npos) << error;
  EXPECT_EQ(dir.list(), std::vector<std::string>{"show.mp3"});
}

// The load dispatcher: its table of extensions, the decoder programs' command lines, the messages
// of each reader, the raw-format question, and the decoder steps run through fakes.
#include <gtest/gtest.h>

#include "core/File.h"
#include "core/Path.h"
#include "formats/LoadDispatch.h"
#include "formats/RawFormat.h"
#include "settings/Settings.h"
#include "LoadTestFiles.h"
#include "support/TestSupport.h"

using namespace tv;
using namespace loadtest;
using tvtest::ScratchDir;

namespace {

// Starts with the closing quote, so it follows the quoted path in "Cannot open the file \"path".
const std::string kCheckExists = "\". Check it exists and you have read access.";

// Each path must map to a row. Only the last extension counts ("a.wav.ogg" is Ogg), and case is
// ignored. Built-in readers have an empty caption and component, and only Program and Amr rows
// name a component.
TEST(LoadDispatch, ExtensionTable) {
  struct Case {
    const char* path;
    LoadWay way;
    const char* caption;
    const char* component;
  };
  const Case cases[] = {
      {"C:\\Music\\SONG.OGG", LoadWay::Program, "Loading OGG file", "oggdec"},
      {"/home/a/take.Flac", LoadWay::Program, "Loading FLAC file", "flacdec"},
      {"a.aac", LoadWay::Program, "Loading AAC file", "aacdec"},
      {"a.M4A", LoadWay::Program, "Loading AAC file", "aacdec"},
      {"a.act", LoadWay::Program, "Loading Record file", "actdec"},
      {"a.rec", LoadWay::Program, "Loading Record file", "actdec"},
      {"a.RCD", LoadWay::Program, "Loading Record file", "actdec"},
      {"a.shn", LoadWay::Program, "Loading Shorten file", "shndec"},
      {"a.amr", LoadWay::Amr, "Télécharger le fichier AMR", "amrdec"},
      {"a.dct", LoadWay::Dct, "Loading DCT file", ""},
      {"a.wma", LoadWay::DirectShow, "Loading WMA file", ""},
      {"a.dss", LoadWay::Dss, "Loading DSS file", ""},
      {"a.sri", LoadWay::Sri, "Loading SRI file", ""},
      {"a.ra", LoadWay::RealAudio, "Loading RealAudio file", ""},
      {"a.ram", LoadWay::RealAudio, "Loading RealAudio file", ""},
      {"a.rm", LoadWay::RealAudio, "Loading RealAudio file", ""},
      {"a.RMJ", LoadWay::RealAudio, "Loading RealAudio file", ""},
      {"a.wav", LoadWay::Wav, "", ""},
      {"a.MP3", LoadWay::Mp3, "", ""},
      {"a.aif", LoadWay::Aiff, "", ""},
      {"a.aiff", LoadWay::Aiff, "", ""},
      {"a.au", LoadWay::Au, "", ""},
      {"a.gsm", LoadWay::Gsm, "", ""},
      {"a.vox", LoadWay::Vox, "", ""},
      {"a.raw", LoadWay::Raw, "", ""},
      {"a.snd", LoadWay::Raw, "", ""},
      {"a.wav.ogg", LoadWay::Program, "Loading OGG file", "oggdec"},
      // No extension, an unknown one, a dot only in a folder name, a name that starts with its
      // only dot: DirectShow.
      {"/home/a/recording", LoadWay::DirectShow, "Loading with DirectX", ""},
      {"clip.mkv", LoadWay::DirectShow, "Loading with DirectX", ""},
      {"C:\\dir.ogg\\recording", LoadWay::DirectShow, "Loading with DirectX", ""},
      {"/home/a/.ogg", LoadWay::DirectShow, "Loading with DirectX", ""},
      {"trailing.", LoadWay::DirectShow, "Loading with DirectX", ""},
  };
  // loadRowFor returns a reference even for unknown names; those all share the DirectShow row and
  // its "Loading with DirectX" caption.
  for (const Case& c : cases) {
    const LoadRow& row = loadRowFor(c.path);
    EXPECT_EQ(row.way, c.way) << c.path;
    EXPECT_STREQ(row.caption, c.caption) << c.path;
    EXPECT_STREQ(row.component, c.component) << c.path;
  }
}

// The program and both paths are always quoted, since each contains spaces. The order differs by
// decoder: oggdec, flacdec and aacdec put -o and the output before the source, while shndec,
// actdec and amrdec put the source first. aacdec's double space is part of the expected text.
TEST(LoadDispatch, DecoderCommandLines) {
  const std::string prog = "C:\\Program Files\\Codecs\\dec.exe", src = "C:\\My Music\\a b.x", out = "C:\\Temp\\Temp1.wav";
  struct Case {
    const char* component;
    std::string line;
  };
  const Case cases[] = {
      {"oggdec", "\"C:\\Program Files\\Codecs\\dec.exe\" -o \"C:\\Temp\\Temp1.wav\" \"C:\\My Music\\a b.x\""},
      {"flacdec", "\"C:\\Program Files\\Codecs\\dec.exe\" -d -f -o \"C:\\Temp\\Temp1.wav\" \"C:\\My Music\\a b.x\""},
      {"aacdec", "\"C:\\Program Files\\Codecs\\dec.exe\" -d  -o \"C:\\Temp\\Temp1.wav\" \"C:\\My Music\\a b.x\""},
      {"shndec", "\"C:\\Program Files\\Codecs\\dec.exe\" -x \"C:\\My Music\\a b.x\" \"C:\\Temp\\Temp1.wav\""},
      {"actdec", "\"C:\\Program Files\\Codecs\\dec.exe\" \"C:\\My Music\\a b.x\" \"C:\\Temp\\Temp1.wav\""},
      {"amrdec", "\"C:\\Program Files\\Codecs\\dec.exe\" \"C:\\My Music\\a b.x\" \"C:\\Temp\\Temp1.wav\""},
  };
  for (const Case& c : cases) EXPECT_EQ(decoderCommandLine(c.component, prog, src, out), c.line) << c.component;
  // "lame" is not a decoder component, so there is no command line for it.
  EXPECT_EQ(decoderCommandLine("lame", prog, src, out), std::nullopt);
  // A double quote cannot be passed inside a quoted argument.
  EXPECT_EQ(decoderCommandLine("oggdec", prog, "/music/say \"hi\".ogg", out), std::nullopt);
}

// Runs one request with the given settings store installed.
struct Loaded {
  TaskResult result;
  LoadRequest request;
};

// The settings store and the raw-format asker are process-wide. TearDown clears both, so one
// test's store or asker never reaches the next test.
class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override { setSettingsStore(&settings); }
  void TearDown() override {
    setSettingsStore(nullptr);
    setRawFormatAsker(nullptr);
  }
  // Fills in the fixture's temp folder, services and progress only where the request left them
  // unset. A test that assigns `services` before calling load gets its fakes used.
  TaskResult load(LoadRequest& r) {
    if (r.tempFolder.empty()) r.tempFolder = temp.path();
    if (!r.services) r.services = &services;
    if (!r.progress) r.progress = &progress;
    return openFileSource(r);
  }
  // Requests start non-interactive. A test passes true to allow questions, and the flag is cleared
  // once a question or message has been given.
  LoadRequest request(const std::string& path, bool interactive = false) {
    LoadRequest r;
    r.path = path;
    r.interactive = interactive;
    return r;
  }

  MemorySettings settings;
  // Inputs go in `dir` and decoder outputs in `temp`, so temp.list() sees only the files the
  // loader made.
  ScratchDir dir, temp;
  HeadlessProgress progress;
  LoadServices services;
};

TEST_F(DispatchTest, BuiltInReadersAndTheirMessages) {
  // 22050 Hz stereo with two frames: the one file that must load.
  tvtest::writeFileBytes(dir.file("ok.wav"), wavBytes(22050, 2, {1, 2, 3, 4}));
  // Twenty bytes starting with "junk": no reader accepts them as a header. The same bytes under
  // four extensions show each reader's own corrupt-file message; MP3's wording differs.
  const Bytes junk = {'j', 'u', 'n', 'k', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  for (const char* name : {"junk.wav", "junk.mp3", "junk.aif", "junk.au"}) tvtest::writeFileBytes(dir.file(name), junk);
  struct Case {
    const char* name;
    std::string message;  // empty: loads
  };
  const Case cases[] = {
      {"ok.wav", ""},
      {"missing.wav", kCheckExists},
      {"junk.wav", "\" because it is corrupt."},
      {"missing.mp3", kCheckExists},
      {"junk.mp3", "\". It is possibly either corrupt or not a true layer-3 MPEG file."},
      {"missing.aiff", kCheckExists},
      {"junk.aif", "\" because it is corrupt."},
      {"missing.au", kCheckExists},
      {"junk.au", "\" because it is corrupt."},
      {"missing.gsm", kCheckExists},
      {"missing.raw", kCheckExists},
      {"missing.vox", kCheckExists},
  };
  for (const Case& c : cases) {
    // Both flag values must give the same result and message; interactive only decides whether the
    // flag is cleared.
    for (bool interactive : {false, true}) {
      LoadRequest r = request(dir.file(c.name), interactive);
      const TaskResult result = load(r);
      if (c.message.empty()) {
        EXPECT_EQ(result, TaskResult::Done) << c.name << r.error;
        EXPECT_EQ(r.source->status, kSourceReady);
        EXPECT_EQ(r.source->sampleRate, 22050);
        continue;
      }
      EXPECT_EQ(result, TaskResult::Failed) << c.name;
      // The message names the whole path; whether it is shown is the caller's choice, and an
      // interactive request has given its one message.
      EXPECT_EQ(r.error, "Cannot open the file \"" + dir.file(c.name) + c.message) << c.name;
      // After a failure the flag is false whatever it was before, because the message counts as
      // the one interaction.
      EXPECT_FALSE(r.interactive) << c.name;
      EXPECT_EQ(r.source->status, kSourcePlaceholder) << c.name;
    }
  }
}

// Records every section asked about and the settings shown. It then either cancels (answer false)
// or replaces the settings with `choice`.
class RecordingAsker : public IRawFormatAsker {
 public:
  bool answer = true;
  RawSettings choice;
  std::vector<std::string> sections;
  std::vector<RawSettings> shown;
  bool ask(RawSettings& raw, const std::string& section) override {
    sections.push_back(section);
    shown.push_back(raw);
    if (!answer) return false;
    raw = choice;
    return true;
  }
};

TEST_F(DispatchTest, RawLoadsAskOnlyWhenInteractive) {
  // Four 16-bit little-endian samples.
  tvtest::writeFileBytes(dir.file("a.raw"), {1, 0, 2, 0, 3, 0, 4, 0});
  // Stored under the raw section before loading, so the non-interactive load picks these up.
  StoreRawSettings(settings, RawSettings{22050, 2, 3}, kRawAudioSection);
  RecordingAsker asker;
  asker.choice = RawSettings{8000, 1, 3};
  setRawFormatAsker(&asker);

  // Flag clear: the stored settings, no question.
  LoadRequest quiet = request(dir.file("a.raw"));
  ASSERT_EQ(load(quiet), TaskResult::Done);
  EXPECT_TRUE(asker.sections.empty());
  EXPECT_EQ(quiet.source->sampleRate, 22050);
  EXPECT_EQ(quiet.source->channels, 2);
  // Eight bytes are four 16-bit samples; at 2 channels that makes 2 frames.
  EXPECT_EQ(quiet.source->length(), 2);

  // Flag set: asked once, with the stored settings; the answer is used and the flag cleared.
  LoadRequest asked = request(dir.file("a.raw"), true);
  ASSERT_EQ(load(asked), TaskResult::Done);
  ASSERT_EQ(asker.sections, std::vector<std::string>{"RawAudio"});
  EXPECT_EQ(asker.shown[0].sampleRate, 22050);
  EXPECT_FALSE(asked.interactive);
  EXPECT_EQ(asked.source->sampleRate, 8000);
  EXPECT_EQ(asked.source->channels, 1);
  // Mono at the asked settings: 4 frames, each 16-bit value scaled by 16 (1 → 16, 4 → 64).
  EXPECT_EQ(tvtest::readAll(*asked.source), (std::vector<int32_t>{16, 32, 48, 64}));

  // Cancel: Cancelled and the placeholder stays.
  asker.answer = false;
  LoadRequest cancelled = request(dir.file("a.raw"), true);
  EXPECT_EQ(load(cancelled), TaskResult::Cancelled);
  EXPECT_FALSE(cancelled.interactive);
  EXPECT_EQ(cancelled.source->status, kSourcePlaceholder);
  // 11025 matches neither the stored rate (22050) nor the chosen one (8000), so the source is not
  // a half-loaded result.
  EXPECT_EQ(cancelled.source->sampleRate, 11025);

  // ".vox" asks about its own section, with its defaults (8000 Hz, Dialogic ADPCM).
  tvtest::writeFileBytes(dir.file("b.VOX"), {0x12, 0x34});
  LoadRequest vox = request(dir.file("b.VOX"), true);
  // The asker still answers false here, so the VOX load is cancelled after the question is
  // recorded.
  EXPECT_EQ(load(vox), TaskResult::Cancelled);
  EXPECT_EQ(asker.sections.back(), "VoxAudio");
  EXPECT_EQ(asker.shown.back().sampleRate, 8000);
  EXPECT_EQ(asker.shown.back().codec, 0);

  // The command line's input options go over the stored settings.
  LoadRequest cli = request(dir.file("a.raw"));
  // With the flag clear nothing is asked. 11025 Hz mono overrides the stored 22050 Hz stereo, so
  // the four samples become 4 frames.
  cli.rawOptions.rawRate = 11025;
  cli.rawOptions.rawChannels = 1;
  ASSERT_EQ(load(cli), TaskResult::Done);
  EXPECT_EQ(cli.source->sampleRate, 11025);
  EXPECT_EQ(cli.source->length(), 4);
}

// Fakes of the programs: each call is recorded, and the decoder writes what `write` says.
struct FakePrograms {
  std::vector<std::string> ensured, lines, outputs;
  TaskResult ensureResult = TaskResult::Done;
  TaskResult runResult = TaskResult::Done;
  std::string runError;
  std::function<void(const std::string& output)> write;

  LoadServices services() {
    LoadServices s;
    // On success the component's path is "/opt/codecs/<name>", which the expected command lines
    // below rely on. Otherwise the call writes an error and returns the chosen result.
    s.ensureComponent = [this](const std::string& name, std::string* path, std::string* error) {
      ensured.push_back(name);
      if (ensureResult == TaskResult::Done) *path = "/opt/codecs/" + name;
      else *error = "Le programme \"" + name + "\" est introuvable.";
      return ensureResult;
    };
    // One lambda serves both runDecoder and runCodec. It records the command line and output path,
    // writes the file if `write` is set, and sets the error text only on Failed.
    auto run = [this](const std::string& line, const std::string& output, IProgress&, std::string* error) {
      lines.push_back(line);
      outputs.push_back(output);
      if (write) write(output);
      if (runResult == TaskResult::Failed) *error = runError;
      return runResult;
    };
    s.runDecoder = run;
    s.runCodec = run;
    return s;
  }
};

TEST_F(DispatchTest, DecoderProgramWritesTheTemporaryWav) {
  FakePrograms fake;
  // 16-bit samples; the source reads them scaled by 16, so 32767 → 524272 and -32768 → -524288.
  const Bytes wav = wavBytes(44100, 2, {1000, -1000, 32767, -32768, 5, 6});
  fake.write = [&](const std::string& output) { tvtest::writeFileBytes(output, wav); };
  services = fake.services();
  tvtest::writeFileBytes(dir.file("SONG.OGG"), {'O', 'g', 'g', 'S'});

  LoadRequest r = request(dir.file("SONG.OGG"), true);
  ASSERT_EQ(load(r), TaskResult::Done) << r.error;
  EXPECT_EQ(fake.ensured, std::vector<std::string>{"oggdec"});
  const std::string tmp = temp.file("Temp1.wav");
  ASSERT_EQ(fake.lines.size(), 1u);
  // The decoder writes into the fixture's temp folder under the name Temp1.wav, and the source
  // path is passed unchanged.
  EXPECT_EQ(fake.lines[0], "\"/opt/codecs/oggdec\" -o \"" + tmp + "\" \"" + dir.file("SONG.OGG") + "\"");
  EXPECT_EQ(fake.outputs[0], tmp);
  EXPECT_EQ(progress.title, "Loading OGG file");
  // The progress title comes from the row's caption. The first line names the step, and the second
  // gives only the file name, not its folder.
  EXPECT_EQ(progress.lines[0], "Decoding Ogg file");
  EXPECT_EQ(progress.lines[1], "SONG.OGG");
  EXPECT_TRUE(r.interactive);  // nothing was asked or shown
  EXPECT_EQ(r.source->sampleRate, 44100);
  EXPECT_EQ(tvtest::readAll(*r.source), (std::vector<int32_t>{16000, -16000, 524272, -524288, 80, 96}));
  // The lock went with the request; the WAV stays while the source reads it.
  EXPECT_EQ(temp.list(), std::vector<std::string>{"Temp1.wav"});

  // Temp1.wav is held open by the first document: the next load uses number 2.
  LoadRequest second = request(dir.file("SONG.OGG"));
  ASSERT_EQ(load(second), TaskResult::Done);
  EXPECT_EQ(fake.outputs[1], temp.file("Temp2.wav"));
  // Once the first document lets go, number 1 is deleted and reused.
  r.source.reset();
  LoadRequest third = request(dir.file("SONG.OGG"));
  ASSERT_EQ(load(third), TaskResult::Done);
  EXPECT_EQ(fake.outputs[2], tmp);
}

// However the decoder ends, the load never reports Done. An output with no frames, no output or
// garbage gives "Cannot open the file" plus the path. A failed run keeps the program's own
// message, and a cancel gives Cancelled with no message.
TEST_F(DispatchTest, DecoderFailuresAreNeverSuccess) {
  tvtest::writeFileBytes(dir.file("a.flac"), {'f', 'L', 'a', 'C'});
  const std::string cannotOpen = "Cannot open the file \"" + dir.file("a.flac") + "\".";
  struct Case {
    const char* what;
    std::function<void(const std::string&)> write;
    TaskResult runResult;
    TaskResult expected;
    std::string message;
  };
  const Case cases[] = {
      {"ran and wrote nothing", nullptr, TaskResult::Done, TaskResult::Failed, cannotOpen},
      {"wrote a WAV without frames", [](const std::string& o) { tvtest::writeFileBytes(o, wavBytes(44100, 1, {})); }, TaskResult::Done, TaskResult::Failed,
       cannotOpen},
      {"wrote garbage", [](const std::string& o) { tvtest::writeFileBytes(o, {1, 2, 3, 4, 5}); }, TaskResult::Done, TaskResult::Failed, cannotOpen},
      {"failed with its message", nullptr, TaskResult::Failed, TaskResult::Failed, "Le programme a échoué (code 3)."},
      {"cancelled", nullptr, TaskResult::Cancelled, TaskResult::Cancelled, ""},
  };
  for (const Case& c : cases) {
    FakePrograms fake;
    // Each case builds a new fake and reassigns `services`, so recorded calls never mix between
    // cases.
    fake.write = c.write;
    fake.runResult = c.runResult;
    fake.runError = "Le programme a échoué (code 3).";
    services = fake.services();
    LoadRequest r = request(dir.file("a.flac"), true);
    EXPECT_EQ(load(r), c.expected) << c.what;
    EXPECT_EQ(r.error, c.message) << c.what;
    EXPECT_EQ(r.source->status, kSourcePlaceholder) << c.what;
    ASSERT_EQ(fake.lines.size(), 1u) << c.what;
    // The expected line is built from the output path the fake received, so it does not depend on
    // which Temp number was free.
    EXPECT_EQ(fake.lines[0], "\"/opt/codecs/flacdec\" -d -f -o \"" + fake.outputs[0] + "\" \"" + dir.file("a.flac") + "\"")
        << c.what;
  }
  // A component that cannot be had ends the load with its result.
  for (TaskResult ensureResult : {TaskResult::Cancelled, TaskResult::Failed}) {
    FakePrograms fake;
    fake.ensureResult = ensureResult;
    services = fake.services();
    LoadRequest r = request(dir.file("a.flac"), true);
    EXPECT_EQ(load(r), ensureResult);
    EXPECT_TRUE(fake.lines.empty());
    if (ensureResult == TaskResult::Failed) {
      EXPECT_EQ(r.error, "Le programme \"flacdec\" est introuvable.");
    }
  }
  // No lock is left behind.
  for (const std::string& name : temp.list()) EXPECT_EQ(name.find(".lck"), std::string::npos) << name;
}

TEST_F(DispatchTest, AmrDecodesToRawAndStoresTheRawSettings) {
  // These stored values must be replaced by the AMR decoder's format after the load.
  StoreRawSettings(settings, RawSettings{44100, 2, 5}, kRawAudioSection);
  FakePrograms fake;
  // Three little-endian 16-bit samples: 0x0010 = 16, 0xFFF0 = -16 and 0x7FFF = 32767. Each is
  // scaled by 16 when read.
  fake.write = [](const std::string& output) { tvtest::writeFileBytes(output, {0x10, 0x00, 0xF0, 0xFF, 0xFF, 0x7F}); };
  services = fake.services();
  tvtest::writeFileBytes(dir.file("voice.AMR"), {'#', '!', 'A', 'M', 'R'});

  LoadRequest r = request(dir.file("voice.AMR"), true);
  ASSERT_EQ(load(r), TaskResult::Done) << r.error;
  EXPECT_EQ(fake.ensured, std::vector<std::string>{"amrdec"});
  // AMR output is a raw file in the temp folder named after the source (voice.raw), not a numbered
  // WAV.
  const std::string raw = temp.file("voice.raw");
  EXPECT_EQ(fake.lines.at(0), "\"/opt/codecs/amrdec\" \"" + dir.file("voice.AMR") + "\" \"" + raw + "\"");
  EXPECT_EQ(progress.title, "Télécharger le fichier AMR");
  EXPECT_EQ(r.source->sampleRate, 8000);
  EXPECT_EQ(r.source->channels, 1);
  EXPECT_EQ(tvtest::readAll(*r.source), (std::vector<int32_t>{16 * 16, -16 * 16, 32767 * 16}));
  const RawSettings stored = LoadRawAudioSettings(settings);
  EXPECT_EQ(stored.sampleRate, 8000);
  EXPECT_EQ(stored.channels, 1);
  EXPECT_EQ(stored.codec, 3);

  // A failed run leaves no output behind, and the output of an earlier run never passes for its own.
  r.source.reset();
  EXPECT_TRUE(fileExists(raw));
  fake.write = nullptr;
  LoadRequest stale = request(dir.file("voice.AMR"));
  EXPECT_EQ(load(stale), TaskResult::Failed);
  EXPECT_EQ(stale.error, "Cannot open the file \"" + dir.file("voice.AMR") + kCheckExists);
  fake.runResult = TaskResult::Failed;
  fake.runError = "amrdec a échoué.";
  LoadRequest failed = request(dir.file("voice.AMR"));
  EXPECT_EQ(load(failed), TaskResult::Failed);
  EXPECT_EQ(failed.error, "amrdec a échoué.");
  // After a failed run, no voice.raw remains.
  EXPECT_FALSE(fileExists(raw));
}

TEST_F(DispatchTest, SystemDecodersAndDirectShowMessages) {
  std::vector<std::string> called;
  std::string stepError;
  auto step = [&](const char* name) {
    return [&, name](const std::string& src, const std::string& tmp, IProgress&, std::string* error) {
      called.push_back(std::string(name) + " " + fileNameOf(src) + " " + fileNameOf(tmp));
      *error = stepError;
      return TaskResult::Failed;
    };
  };
  // Every system step fails. With an empty step error, the message must come from the dispatcher's
  // text for the file's extension.
  services.directShow = step("directshow");
  services.dss = step("dss");
  services.sri = step("sri");
  services.realAudio = step("real");
  for (const char* name : {"a.wma", "b.xyz", "c.msv", "d.DVF", "e.dss", "f.sri", "g.rm", "noext"})
    tvtest::writeFileBytes(dir.file(name), {1, 2, 3});

  struct Case {
    const char* name;
    const char* call;
    std::string message;  // after "Cannot open …"path""
  };
  const Case cases[] = {
      {"a.wma", "directshow a.wma Temp1.wav",
       ". It is possible that the file does not exist, it is corrupt or the file is protected with Digital Rights "
       "Management (DRM) which limits the recording to limited players."},
      {"b.xyz", "directshow b.xyz Temp1.wav",
       ". This means that either the file format is not supported by this program or that a required codec or plugin "
       "is not installed."},
      {"noext", "directshow noext Temp1.wav", ". This means that either the file format is not supported"},
      {"c.msv", "directshow c.msv Temp1.wav", " because the codec is not installed."},
      {"d.DVF", "directshow d.DVF Temp1.wav", " because the codec is not installed."},
      {"missing.xyz", "directshow missing.xyz Temp1.wav", kCheckExists.substr(1)},
      {"e.dss", "dss e.dss Temp1.wav", ""},
      {"f.sri", "sri f.sri Temp1.wav", ""},
      {"g.rm", "real g.rm Temp1.wav", ""},
  };
  for (const Case& c : cases) {
    called.clear();
    LoadRequest r = request(dir.file(c.name), true);
    EXPECT_EQ(load(r), TaskResult::Failed) << c.name;
    EXPECT_EQ(called, std::vector<std::string>{c.call});
    // Only "a.wma" uses the wording without "the"; the first letter of the name picks which start
    // to expect.
    const std::string start = std::string(c.name[0] == 'a' ? "Cannot open file \"" : "Cannot open the file \"") +
                              dir.file(c.name) + "\"" + c.message;
    // Only the start is compared, because several messages go on past what each case lists (the
    // "noext" case is cut short on purpose).
    EXPECT_EQ(r.error.substr(0, start.size()), start) << c.name;
  }
  // A step's own message is shown as it is.
  stepError = "Unable to open DSS file.\r\nThis means the file might not be a true DSS file or the file is corrupt.";
  for (const char* name : {"e.dss", "b.xyz"}) {
    LoadRequest r = request(dir.file(name));
    EXPECT_EQ(load(r), TaskResult::Failed);
    EXPECT_EQ(r.error, stepError);
  }
}

}  // namespace

// The edit commands' saved results against sox doing the same edit on the same input (trim, pad,
// repeat, splicing files), sample for sample, and a paste-mix at volume 100 and centre pan
// against the sum of the two inputs.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/Ci.h"
#include "document/DocumentCreate.h"
#include "document/EditAlgorithms.h"
#include "document/EditCommands.h"
#include "document/Selection.h"
#include "formats/AudioFile.h"
#include "interop/InteropTools.h"
#include "settings/Settings.h"
#include "support/EditFakes.h"
#include "support/TestSupport.h"

using namespace tv;

namespace {

// Each test starts with two sox-made files and a fresh document loaded from in.wav. The test then
// runs an edit command through EditCommands, which is wired to fake host and clipboard objects and
// to in-memory settings.
class EditInterop : public tvtest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // Under CI a missing sox is a failure; elsewhere the test is skipped.
    if (!tvtest::haveTool("sox")) {
      if (tvtest::underCi()) FAIL() << "sox is not installed";
      GTEST_SKIP() << "sox is not installed";
    }
    settings.writeUserBool("Settings", "AutoPlaybackAfterEffects", false);
    // Broadband noise clipped at (nearly) full scale on the left, a quieter noise on the right. The
    // last step keeps the most negative value out: saving limits what goes beyond +32767 × 16, and a
    // -32768 would bring the limiter in.
    in = dir.file("in.wav");
    other = dir.file("other.wav");
    // Three seconds at 22050 Hz gives 66150 frames. remix takes the left channel from channel 1
    // and the right from channel 2 at 0.3.
    sox("-r 22050 -c 2 -n -b 16 " + in + " synth 3 whitenoise vol 1.2 remix 1 2v0.3 vol 0.99995");
    sox("-r 22050 -c 2 -n -b 16 " + other + " synth 0.7 pinknoise");
    doc = DocumentRef::create();
    HeadlessProgress p;
    // readFileIntoSound replaces the document's sound, which is why each case below can reload
    // in.wav into the same document.
    ASSERT_EQ(readFileIntoSound(in, doc->sound, p, nullptr), TaskResult::Done);
    doc->name = in;
  }
  // -q keeps sox quiet and -D keeps dither off, so references are exact sample for sample.
  void sox(const std::string& args) { ASSERT_EQ(tvtest::runCommand("sox -q -D " + args), 0) << args; }
  std::vector<int16_t> samples(const std::string& path) {
    // Decoded by sox to signed 16-bit, interleaved, so both sides are compared on the same
    // decoder.
    return tvtest::s16FromBytes(tvtest::captureOutput("sox " + path + " -t s16 -"));
  }
  // Saves the document's sound, then reopens the file to check it is still 22050 Hz stereo before
  // samples are compared.
  std::string save(const std::string& name) {
    const std::string path = dir.file(name);
    HeadlessProgress p;
    EXPECT_EQ(saveSoundToFile(path, doc->sound, "", p), TaskResult::Done);
    SourceRef check = openAudioSource(path);
    EXPECT_EQ(check->sampleRate, 22050);
    EXPECT_EQ(check->channels, 2);
    return path;
  }
  // The selection is [s, e) with the cursor placed separately; commands that act at the cursor use
  // cursor, not s or e.
  void run(int32_t id, int32_t s, int32_t e, int32_t cursor) {
    setSelection(*doc, s, e, cursor);
    commands.run(id, doc);
  }

  MemorySettings settings;
  tvtest::FakeEditHost host{dir.path()};
  tvtest::FakeSystemClipboard system;
  AppClipboard clipboard;
  // Members are built in declaration order, so commands must stay after the four members it is
  // constructed from.
  EditCommands commands{host, clipboard, system, settings};
  DocumentRef doc;
  std::string in, other;
};

// A frame count in sox's sample syntax: f(12345) gives "12345s".
std::string f(int32_t frames) { return std::to_string(frames) + "s"; }

}  // namespace

TEST_F(EditInterop, CutDeleteAndTrimsMatchSoxTrim) {
  struct Case { int32_t id; int32_t s, e; const char* name; };
  const int32_t s = 12345, e = 40001;
  for (const Case& c : {Case{IDM_CUT, s, e, "cut"}, Case{IDM_DELETE, s, e, "delete"}, Case{IDM_CROP, s, e, "crop"},
                        Case{IDM_TRIM_START, s, e, "head"}, Case{IDM_TRIM_END, s, e, "tail"}}) {
    SCOPED_TRACE(c.name);
    HeadlessProgress p;
    ASSERT_EQ(readFileIntoSound(in, doc->sound, p, nullptr), TaskResult::Done);
    run(c.id, c.s, c.e, c.s);
    const std::string ours = save(std::string(c.name) + ".wav");
    const std::string ref = dir.file(std::string(c.name) + "-sox.wav");
    switch (c.id) {
      case IDM_CUT:
      case IDM_DELETE:
        // Cut and delete both leave [0, s) followed by [e, end), built here by splicing two sox
        // trims.
        sox(in + " " + dir.file("a.wav") + " trim 0 " + f(s));
        sox(in + " " + dir.file("b.wav") + " trim " + f(e));
        sox(dir.file("a.wav") + " " + dir.file("b.wav") + " " + ref);
        break;
      // Crop keeps [s, e): start at s, length e − s = 27656 frames.
      case IDM_CROP: sox(in + " " + ref + " trim " + f(s) + " " + f(e - s)); break;
      case IDM_TRIM_START: sox(in + " " + ref + " trim " + f(s)); break;
      // The only case left is trim end, which keeps [0, e).
      default: sox(in + " " + ref + " trim 0 " + f(e)); break;
    }
    const auto expected = samples(ref);
    // Makes sure the reference is not empty or trivially short, so an equal but empty pair cannot
    // pass.
    ASSERT_GT(expected.size(), 1000u);
    EXPECT_EQ(samples(ours), expected);
  }
  // Cut put the range on the clipboard: pasting it back at the same place gives the input again.
  HeadlessProgress p;
  ASSERT_EQ(readFileIntoSound(in, doc->sound, p, nullptr), TaskResult::Done);
  run(IDM_CUT, s, e, s);
  // An empty selection at s, so the paste inserts the clipboard there without replacing anything.
  run(IDM_PASTE, s, s, s);
  EXPECT_EQ(samples(save("back.wav")), samples(in));
}

TEST_F(EditInterop, SilenceAndRepeatMatchSoxPadAndRepeat) {
  const int32_t s = 5000, e = 9410;
  settings.writeUserInt("StoredValues", "SilenceTimes", 250);  // 5512 frames at 22050 Hz
  const int32_t n = msToFrames(250, 22050);
  struct Case { int32_t id; const char* name; std::string soxEffect; };
  const std::vector<Case> cases = {
      {IDM_INSERT_SILENCE_START, "pad-start", "pad " + f(n)},
      {IDM_INSERT_SILENCE_CURSOR, "pad-cursor", "pad " + f(n) + "@" + f(7000)},
      {IDM_INSERT_SILENCE_END, "pad-end", "pad 0 " + f(n)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessProgress p;
    ASSERT_EQ(readFileIntoSound(in, doc->sound, p, nullptr), TaskResult::Done);
    // The cursor at 7000 sits inside [5000, 9410). The cursor case expects the silence at 7000,
    // not at either selection edge.
    run(c.id, s, e, 7000);
    const std::string ref = dir.file(std::string(c.name) + "-sox.wav");
    sox(in + " " + ref + " " + c.soxEffect);
    EXPECT_EQ(samples(save(std::string(c.name) + ".wav")), samples(ref));
  }
  // Silencing the selection: the input's two ends around a silence of the same length.
  HeadlessProgress p;
  ASSERT_EQ(readFileIntoSound(in, doc->sound, p, nullptr), TaskResult::Done);
  run(IDM_SILENCE_SELECTION, s, e, s);
  sox(in + " " + dir.file("a.wav") + " trim 0 " + f(s));
  // The null input trimmed to e − s = 4410 frames is digital silence at the document's rate and
  // channel count.
  sox("-r 22050 -c 2 -n -b 16 " + dir.file("z.wav") + " trim 0 " + f(e - s));
  sox(in + " " + dir.file("b.wav") + " trim " + f(e));
  sox(dir.file("a.wav") + " " + dir.file("z.wav") + " " + dir.file("b.wav") + " " + dir.file("silence-sox.wav"));
  EXPECT_EQ(samples(save("silence.wav")), samples(dir.file("silence-sox.wav")));

  // Repeat three more times: [0, s) + 4 × [s, e) + [e, L).
  ASSERT_EQ(readFileIntoSound(in, doc->sound, p, nullptr), TaskResult::Done);
  // The fake repeat dialog is answered with "3".
  host.repeatDialog = [](RepeatDialogModel& m) { return !m.accept("3"); };
  run(IDM_REPEAT, s, e, s);
  sox(in + " " + dir.file("r.wav") + " trim " + f(s) + " " + f(e - s) + " repeat 3");
  sox(dir.file("a.wav") + " " + dir.file("r.wav") + " " + dir.file("b.wav") + " " + dir.file("repeat-sox.wav"));
  EXPECT_EQ(samples(save("repeat.wav")), samples(dir.file("repeat-sox.wav")));
}

TEST_F(EditInterop, InsertFileMatchesSoxSplicing) {
  for (int32_t id : {int32_t{IDM_INSERT_FILE_START}, int32_t{IDM_INSERT_FILE_END}}) {
    HeadlessProgress p;
    ASSERT_EQ(readFileIntoSound(in, doc->sound, p, nullptr), TaskResult::Done);
    // The fake host is given other.wav as the file to insert, on each pass.
    host.files.push_back(other);
    run(id, 0, 0, 0);
    const std::string ref = dir.file("insert-sox.wav");
    // The reference is the two files spliced, with other first for insert at start and last for
    // insert at end.
    sox(id == IDM_INSERT_FILE_START ? other + " " + in + " " + ref : in + " " + other + " " + ref);
    EXPECT_EQ(samples(save("insert.wav")), samples(ref)) << id;
  }
}

TEST_F(EditInterop, PasteMixAtFullVolumeCentreIsTheSum) {
  // Quieter inputs, so that the sum stays within 16 bits and nothing is limited.
  const std::string a = dir.file("qa.wav"), b = dir.file("qb.wav");
  sox("-r 22050 -c 2 -n -b 16 " + a + " synth 2 whitenoise vol 0.45");
  sox("-r 22050 -c 2 -n -b 16 " + b + " synth 1.5 pinknoise vol 0.4 remix 1 1v-0.5");
  HeadlessProgress p;
  ASSERT_EQ(readFileIntoSound(a, doc->sound, p, nullptr), TaskResult::Done);
  // The clipboard's sound is loaded straight from b, so the paste-mix reads it without a copy.
  ASSERT_EQ(readFileIntoSound(b, clipboard.sound, p, nullptr), TaskResult::Done);
  host.mixDialog = [](MixDialogModel& m) { return !m.accept("100", 0, "250", 50); };
  const int32_t at = 3000;
  // The cursor is at frame 3000. The clipboard holds 1.5 s = 33075 frames, so the mix ends at
  // frame 36075, inside a's 44100. That is why the length must not change.
  run(IDM_PASTE_MIX, at, at + 40000, at);
  const auto out = samples(save("mix.wav"));
  const auto sa = samples(a), sb = samples(b);
  ASSERT_EQ(out.size(), sa.size());
  for (size_t i = 0; i < out.size(); ++i) {
    // Frame 3000 of interleaved stereo begins at sample 6000, so k = i − 6000. For i below 6000, k
    // wraps around as an unsigned value, but the check on i comes first, so it is never used
    // there. Example: at i = 6000, k = 0 and the clipboard's first sample is added.
    const size_t k = i - size_t{at} * 2;
    // The expected value is the plain integer sum, because the quieter inputs keep every sum
    // inside 16 bits.
    const int32_t expected = sa[i] + (i >= size_t{at} * 2 && k < sb.size() ? sb[k] : 0);
    ASSERT_EQ(out[i], expected) << i;
  }
}

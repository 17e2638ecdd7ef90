// The VST 2 host over plug-ins made in this file: records laid out as the interface defines them,
// whose calls are logged, so the order of the host's calls, the buffers, the float conversion and
// the failures are checked natively. The same checks against real modules run under Wine in
// tests/win32.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "effects/PluginGuard.h"
#include "effects/VstFilter.h"
#include "effects/VstLibrary.h"
#include "pipeline/Pump.h"
#include "store/BlockStreams.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::noise;
using tvtest::samplesOf;
using tvtest::soundFrom;

namespace {

enum class Kind { Gain, Delay, TwoInTwoOut, NoReplacing, Nan, Infinite, NoMagic, NoName, Specials };

struct Fake {
  VstEffectRecord rec{};  // first: the record's address is the object's
  Kind kind;
  std::vector<std::pair<int32_t, intptr_t>> calls;  // dispatcher (opcode, value), process as (-1, frames)
  float rate = 0, gain = 0.5f;
  std::vector<float> line;  // the delay's memory
  size_t at = 0;
  int32_t maxFrames = 0;
};

std::vector<std::unique_ptr<Fake>> gLive;  // every instance made, for the checks

Fake& of(VstEffectRecord* e) { return *reinterpret_cast<Fake*>(e); }

intptr_t fakeDispatch(VstEffectRecord* e, int32_t op, int32_t index, intptr_t value, void* ptr, float opt) {
  Fake& f = of(e);
  f.calls.emplace_back(op, value);
  if (op == kVstSetSampleRate) f.rate = opt;
  if (op == kVstGetEffectName && f.kind != Kind::NoName) {
    const char* names[] = {"Half Gain", "Delay 100", "Wide", "Old Style", "Not A Number", "Too Loud", "", "", "Odd"};
    std::strcpy(static_cast<char*>(ptr), names[int(f.kind)]);
  }
  if (op == kVstGetParameterName) std::strcpy(static_cast<char*>(ptr), "Gain");
  return 0;
}

// What the "Specials" plug-in writes, lane after lane and frame after frame: every kind of float the
// conversion back to samples must take.
const float kSpecials[] = {std::nanf(""), INFINITY, -INFINITY, 1e30f, -1e30f, 2048.0f, -2048.0f, 2047.99f,
                           -2047.99f, 1.0f, -1.0f, 0.5f, -0.0f, 1e-40f, -1e-40f, 0.99999994f, -1.0000001f};
constexpr size_t kSpecialCount = sizeof kSpecials / sizeof kSpecials[0];

void fakeProcess(VstEffectRecord* e, float** in, float** out, int32_t n) {
  Fake& f = of(e);
  f.calls.emplace_back(-1, n);
  f.maxFrames = std::max(f.maxFrames, n);
  const int lanes = std::max(e->inputCount, e->outputCount);
  for (int32_t i = 0; i < n; ++i) {
    switch (f.kind) {
      case Kind::Gain:
        for (int c = 0; c < lanes; ++c) out[c][i] = in[c][i] * f.gain;
        break;
      case Kind::Delay:  // y = x[t − 100] on channel 0, continuous across calls
        out[0][i] = f.line[f.at];
        f.line[f.at] = in[0][i];
        f.at = (f.at + 1) % f.line.size();
        out[1][i] = in[1][i];
        break;
      case Kind::TwoInTwoOut:  // reads and writes both lanes whatever the host has
        out[0][i] = in[0][i] + in[1][i];
        out[1][i] = in[0][i] - in[1][i];
        break;
      case Kind::Nan: out[0][i] = out[1][i] = std::nanf(""); break;
      case Kind::Infinite: out[0][i] = out[1][i] = (i & 1) ? INFINITY : -1e30f; break;
      case Kind::Specials:
        for (int c = 0; c < 2; ++c) out[c][i] = kSpecials[(size_t(i) * 2 + c) % kSpecialCount];
        break;
      default: break;
    }
  }
}

void fakeSet(VstEffectRecord* e, int32_t, float v) { of(e).gain = v; }
float fakeGet(VstEffectRecord* e, int32_t) { return of(e).gain; }

VstEffectRecord* make(Kind kind) {
  auto f = std::make_unique<Fake>();
  f->kind = kind;
  f->rec.magic = kind == Kind::NoMagic ? 0x12345678 : kVstMagic;
  f->rec.dispatcher = fakeDispatch;
  f->rec.setParameter = fakeSet;
  f->rec.getParameter = fakeGet;
  f->rec.parameterCount = kind == Kind::Gain ? 1 : 0;
  f->rec.inputCount = f->rec.outputCount = 2;
  f->rec.flags = kind == Kind::NoReplacing ? 0 : kVstCanReplace;
  f->rec.processReplacing = kind == Kind::NoReplacing ? nullptr : fakeProcess;
  f->line.assign(100, 0.0f);
  gLive.push_back(std::move(f));
  return &gLive.back()->rec;
}

template <Kind K>
VstEffectRecord* mainOf(VstHostCallback host) {
  EXPECT_EQ(host(nullptr, kVstHostVersionRequest, 0, 0, nullptr, 0), 2);
  return make(K);
}
VstEffectRecord* mainWithoutRecord(VstHostCallback) { return nullptr; }

// A folder of fake modules: file name → entry point (null: no "main"; absent from `loadable`: the
// file does not load).
class FakeLibrary final : public IVstLibrary {
 public:
  struct Module {
    std::string file;
    bool loads;
    VstMain entry;
  };
  std::vector<Module> modules;
  int loaded = 0, freed = 0;

  Handle load(const std::string& path) override {
    for (Module& m : modules)
      if (vstModuleKey(path).ends_with(vstModuleKey(m.file)) && m.loads) {
        ++loaded;
        return &m;
      }
    return nullptr;
  }
  VstMain entryPoint(Handle h) override { return static_cast<Module*>(h)->entry; }
  void unload(Handle) override { ++freed; }
  std::vector<std::string> moduleFiles(const std::string&) override {
    std::vector<std::string> names;
    for (const Module& m : modules) names.push_back(m.file);
    return names;
  }
};

class VstHostTest : public tvtest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    gLive.clear();
    PluginQuarantine::session().clear();
    lib.modules = {{"gain.dll", true, mainOf<Kind::Gain>},         {"delay.dll", true, mainOf<Kind::Delay>},
                   {"wide.dll", true, mainOf<Kind::TwoInTwoOut>},  {"old.dll", true, mainOf<Kind::NoReplacing>},
                   {"nan.dll", true, mainOf<Kind::Nan>},           {"loud.dll", true, mainOf<Kind::Infinite>},
                   {"magic.dll", true, mainOf<Kind::NoMagic>},     {"nomain.dll", true, nullptr},
                   {"broken.dll", false, nullptr},                 {"empty.dll", true, mainWithoutRecord},
                   {"Unnamed.DLL", true, mainOf<Kind::NoName>},    {"odd.dll", true, mainOf<Kind::Specials>}};
  }
  // Pumps a sound through the plug-in of `file` as the command does; the result in `out`.
  TaskResult run(const std::string& file, const Sound& in, Sound& out, std::vector<VstParameterValue> values = {}) {
    tv::HeadlessProgress progress;
    SourceRef stage = makeVstStage(openBlockReader(in), cache.instantiate("/plugins/" + file), values);
    limitPeak(stage, kPeakCeiling);  // as the command does
    return pumpIntoSound("VST", out, stage, progress);
  }
  FakeLibrary lib;
  VstModuleCache cache{lib};
};

}  // namespace

TEST_F(VstHostTest, ThePluginIsStartedOnceAndStoppedOnceAroundUnbrokenBlocks) {
  const auto in = noise(20000, 2, 3, 300000);
  Sound out;
  ASSERT_EQ(run("gain.dll", soundFrom(32000, 2, in), out), TaskResult::Done);
  ASSERT_EQ(gLive.size(), 1u);
  const Fake& f = *gLive[0];
  EXPECT_EQ(f.rate, 32000.0f);
  std::vector<std::pair<int32_t, intptr_t>> want = {{kVstOpen, 0}, {kVstSetSampleRate, 0}, {kVstSetBlockSize, 8192},
                                                    {kVstMainsChanged, 1}};
  int32_t frames = 0;
  size_t i = want.size();
  for (; i < f.calls.size() && f.calls[i].first == -1; ++i) frames += int32_t(f.calls[i].second);
  EXPECT_GE(frames, 20000);  // the limiter behind it reads a little ahead
  EXPECT_LE(f.maxFrames, 8192);
  want.insert(want.end(), f.calls.begin() + want.size(), f.calls.begin() + i);
  want.push_back({kVstMainsChanged, 0});
  want.push_back({kVstClose, 0});
  EXPECT_EQ(f.calls, want);
}

TEST_F(VstHostTest, GainHalvesWithinOneStepAndAParameterChangesIt) {
  const auto in = noise(30000, 2, 9, 524272);
  for (float gain : {0.5f, 0.25f}) {
    Sound out;
    std::vector<VstParameterValue> values;
    if (gain != 0.5f) values.push_back({0, gain});
    ASSERT_EQ(run("gain.dll", soundFrom(44100, 2, in), out, values), TaskResult::Done);
    const auto got = samplesOf(out);
    ASSERT_EQ(got.size(), in.size());
    for (size_t k = 0; k < in.size(); ++k) ASSERT_NEAR(got[k], in[k] * gain, 16.0) << k;  // one 16-bit step
  }
}

TEST_F(VstHostTest, StatefulDelayIsContinuousAcrossBlocks) {
  const auto in = noise(30000, 2, 11, 400000);
  Sound out;
  ASSERT_EQ(run("delay.dll", soundFrom(44100, 2, in), out), TaskResult::Done);
  const auto got = samplesOf(out);
  for (size_t frame = 0; frame < 30000; ++frame) {
    const double x = frame >= 100 ? in[(frame - 100) * 2] : 0.0;
    ASSERT_NEAR(got[frame * 2], x * 1.9074068e-6 * 524272, 1.0) << frame;
  }
}

TEST_F(VstHostTest, OutcomeOfEachKindOfPlugin) {
  const auto in = noise(10000, 1, 5, 200000);
  struct Case {
    const char* file;
    TaskResult result;
    int32_t value;  // every output sample, when checked (INT32_MIN: not checked)
  } cases[] = {
      {"old.dll", TaskResult::Failed, INT32_MIN},    // no processReplacing: the run fails, not a no-op
      {"magic.dll", TaskResult::Failed, INT32_MIN},  {"empty.dll", TaskResult::Failed, INT32_MIN},
      {"nomain.dll", TaskResult::Failed, INT32_MIN}, {"broken.dll", TaskResult::Failed, INT32_MIN},
      {"nan.dll", TaskResult::Done, 0},              {"wide.dll", TaskResult::Done, INT32_MIN},
  };
  for (const Case& c : cases) {
    Sound out;
    EXPECT_EQ(run(c.file, soundFrom(8000, 1, in), out), c.result) << c.file;
    if (c.value != INT32_MIN)
      for (int32_t v : samplesOf(out)) ASSERT_EQ(v, c.value) << c.file;
  }
  // Two lanes for a mono document: the second input is silence, so "wide" gives its input back.
  Sound out;
  ASSERT_EQ(run("wide.dll", soundFrom(8000, 1, in), out), TaskResult::Done);
  const auto got = samplesOf(out);
  for (size_t k = 0; k < in.size(); ++k) ASSERT_NEAR(got[k], in[k], 1.0) << k;
}

TEST_F(VstHostTest, OutOfRangeFloatsAreClampedAndLimited) {
  const struct {
    float in;
    int32_t out;
  } cases[] = {{std::nanf(""), 0},     {INFINITY, 1 << 30},  {-INFINITY, -(1 << 30)}, {1e30f, 1 << 30},
               {0.5f, 262136},         {-1.0f, -524272},     {1.0f, 524272},         {-0.0f, 0}};
  for (const auto& c : cases) EXPECT_EQ(vstSampleFromFloat(c.in), c.out) << c.in;
  Sound out;
  ASSERT_EQ(run("loud.dll", soundFrom(8000, 2, noise(9000, 2, 1)), out), TaskResult::Done);
  for (int32_t v : samplesOf(out)) ASSERT_LE(sampleReach(v), kPeakCeiling);
}

// The stage's conversions, straight from the stage (no limiter): stereo runs four frames at a time
// with a scalar tail, other layouts one sample at a time; both must give exactly the one-sample
// rule, for full-scale input with the most negative sample and for every special float coming back.
TEST_F(VstHostTest, ConversionsFollowTheOneSampleRuleOnEveryLayoutAndLength) {
  for (int ch : {2, 1}) {
    for (int32_t frames : {3, 8192 + 7}) {
      auto in = noise(frames, ch, 17, 524272);
      in[0] = -524288;
      in.back() = 524272;
      auto through = [&](const char* file, std::vector<VstParameterValue> values) {
        SourceRef stage = makeVstStage(openBlockReader(soundFrom(44100, ch, in)), cache.instantiate(file), values);
        std::vector<int32_t> got(in.size());
        stage->read(got.data(), frames);
        EXPECT_EQ(stage->status, kSourceReady);
        return got;
      };
      const auto unity = through("/plugins/gain.dll", {{0, 1.0f}});
      for (size_t k = 0; k < in.size(); ++k)
        ASSERT_EQ(unity[k], vstSampleFromFloat(static_cast<float>(in[k]) * kVstToFloat)) << ch << " " << frames << " " << k;
      const auto odd = through("/plugins/odd.dll", {});
      for (size_t k = 0; k < odd.size(); ++k) {
        // Mono hears the first output lane only; the plug-in counts frames from each block's start.
        const size_t lane = ch == 2 ? k % 2 : 0, frame = k / size_t(ch) % 8192;
        ASSERT_EQ(odd[k], vstSampleFromFloat(kSpecials[(frame * 2 + lane) % kSpecialCount])) << ch << " " << k;
      }
    }
  }
}

TEST_F(VstHostTest, ListingKeepsExactlyTheGoodModulesAndTheCacheLoadsOnce) {
  const auto list = listVstPlugins(lib, "/plugins");
  std::vector<std::string> names, paths;
  for (const VstListing& l : list) names.push_back(l.name), paths.push_back(l.path);
  EXPECT_EQ(names, (std::vector<std::string>{"Half Gain", "Delay 100", "Wide", "Old Style", "Not A Number", "Too Loud",
                                             "Unnamed.DLL", "Odd"}));
  EXPECT_EQ(paths.front(), "/plugins/gain.dll");
  EXPECT_EQ(lib.freed, lib.loaded);  // each listed module was freed again
  // Each listed instance got program 0, its name, then close, and nothing else.
  for (const auto& f : gLive)
    if (f->rec.magic == kVstMagic)
      EXPECT_EQ(f->calls, (std::vector<std::pair<int32_t, intptr_t>>{{kVstSetProgram, 0}, {kVstGetEffectName, 0},
                                                                     {kVstClose, 0}}));
  const int before = lib.loaded;
  Sound a, b;
  const auto in = soundFrom(8000, 1, noise(100, 1, 2));
  ASSERT_EQ(run("gain.dll", in, a), TaskResult::Done);
  ASSERT_EQ(run("GAIN.DLL", in, b), TaskResult::Done);
  EXPECT_EQ(lib.loaded, before + 1);
  EXPECT_EQ(cache.loadCount(), 1);
}

TEST_F(VstHostTest, AQuarantinedModuleIsNeitherListedNorRun) {
  PluginQuarantine::session().mark(vstModuleKey("/plugins/gain.dll"));
  for (const VstListing& l : listVstPlugins(lib, "/plugins")) EXPECT_NE(l.name, "Half Gain");
  Sound out;
  EXPECT_EQ(run("gain.dll", soundFrom(8000, 1, noise(100, 1, 2)), out), TaskResult::Failed);
}

TEST(VstHostCallback, AnswersVersionAndIdOnly) {
  const std::pair<int32_t, intptr_t> cases[] = {{0, 0}, {1, 2}, {2, 1}, {3, 0}, {6, 0}, {43, 0}, {-1, 0}};
  for (auto [request, answer] : cases) EXPECT_EQ(vstHostCallback(nullptr, request, 0, 0, nullptr, 0), answer) << request;
}

TEST(VstParameterText, ShownWithPercentFAndReadBack) {
  EXPECT_EQ(vstValueText(0.5f), "0.500000");
  EXPECT_EQ(vstValueText(1.0f), "1.000000");
  EXPECT_EQ(vstValueText(0.0f), "0.000000");
  const struct {
    const char* text;
    std::optional<float> value;
  } cases[] = {{"0.25", 0.25f}, {"1", 1.0f},        {" 0.750000", 0.75f}, {"0.5 ", 0.5f}, {"", std::nullopt},
               {"abc", std::nullopt}, {"0.5x", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt},
               {"1e39", std::nullopt}, {"-0.5", -0.5f}};
  for (const auto& c : cases) EXPECT_EQ(parseVstValueText(c.text), c.value) << c.text;
}

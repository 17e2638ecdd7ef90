// The DirectX host against real media objects under COM: the test objects of tvtestdmo.dll,
// registered in the test prefix by the test script (regsvr32, DMORegister in the audio-effect
// category). Pink noise that clips, read from a file sox made, halves through each path.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "DialogDriver.h"

#include "effects/PluginGuard.h"
#include "formats/WavReader.h"
#include "pipeline/Pump.h"
#include "plugins/DmoFilter.h"
#include "plugins/win32/DirectXDialog.h"
#include "plugins/win32/DmoObjects.h"
#include "plugins/win32/PluginDialogIds.h"
#include "plugins/win32/PropertyFrame.h"
#include "support/TestSupport.h"

using namespace tv;

namespace {

const std::string kMedia = TV_DSHOW_MEDIA;
constexpr const char* kInPlaceName = "Trelvox Test Halving (in place)";
constexpr const char* kStreamedName = "Trelvox Test Halving (input/output)";
constexpr const char* kFailingName = "Trelvox Test Failing";
constexpr const char* kFaultingName = "Trelvox Test Faulting";

const DmoClass* findClass(const std::vector<DmoClass>& list, const std::string& name) {
  for (const DmoClass& c : list)
    if (c.name == name) return &c;
  return nullptr;
}

struct Outcome {
  TaskResult result;
  std::vector<int32_t> in, out;
};

Outcome runThrough(IDmo& dmo, const std::string& file) {
  Outcome r;
  r.in = tvtest::readAll(*OpenWavSource(file));
  SourceRef source = OpenWavSource(file);
  const int ch = source->channels;
  auto* sink = new tvtest::VectorSink(source->sampleRate, ch);
  SinkRef sinkRef(sink);
  HeadlessProgress progress;
  r.result = pumpStream("DirectX", makeSource<DmoFilter>(source, dmo), sinkRef, progress);
  r.out = sink->samples;
  return r;
}

}  // namespace

TEST(DirectXHost, TheTestObjectsAreListedInTheAudioEffectCategory) {
  const std::vector<DmoClass> list = listAudioEffectObjects();
  for (const char* name : {kInPlaceName, kStreamedName, kFailingName, kFaultingName}) EXPECT_TRUE(findClass(list, name)) << name;
}

// Both paths over a whole clipping pink-noise file, then the same cached objects on a mono file at
// another rate: each run sets the types again (the test objects refuse an input type that does not
// match a still-set output type, so a run without the clearing would fail).
TEST(DirectXHost, PinkNoiseHalvesWithinOneStepThroughEachPathAndEachRun) {
  const std::vector<DmoClass> list = listAudioEffectObjects();
  DmoInstances instances;
  for (const char* name : {kInPlaceName, kStreamedName}) {
    const DmoClass* c = findClass(list, name);
    ASSERT_TRUE(c) << name;
    IDmo& dmo = instances.object(c->clsid);
    EXPECT_EQ(dmo.hasInPlace(), std::string(name) == kInPlaceName);
    for (const char* file : {"pink.wav", "mono22.wav"}) {
      const Outcome r = runThrough(dmo, kMedia + "/" + file);
      ASSERT_EQ(r.result, TaskResult::Done) << name << " " << file;
      ASSERT_EQ(r.out.size(), r.in.size()) << name << " " << file;
      ASSERT_GT(r.in.size(), 40000u);
      const auto [lo, hi] = std::minmax_element(r.in.begin(), r.in.end());
      if (std::string(file) == "pink.wav") {
        EXPECT_EQ(*hi, 32767 * 16);  // the material reaches both ends
        EXPECT_EQ(*lo, -32768 * 16);
      }
      for (size_t i = 0; i < r.in.size(); ++i) {
        ASSERT_EQ(r.out[i], (r.in[i] / 16 >> 1) * 16) << name << " " << file << " " << i;
        ASSERT_LE(std::abs(r.out[i] - r.in[i] / 2), 16) << name << " " << file << " " << i;
      }
    }
    EXPECT_EQ(&instances.object(c->clsid), &dmo);  // created once
  }
  EXPECT_EQ(instances.size(), 2u);
}

TEST(DirectXHost, AFailingOrMissingObjectFailsTheRun) {
  const std::vector<DmoClass> list = listAudioEffectObjects();
  DmoInstances instances;
  const DmoClass* failing = findClass(list, kFailingName);
  ASSERT_TRUE(failing);
  EXPECT_EQ(runThrough(instances.object(failing->clsid), kMedia + "/pink.wav").result, TaskResult::Failed);
  // A class nobody registered: the run fails at its start, and the cache keeps nothing for it.
  const CLSID unknown = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
  EXPECT_EQ(runThrough(instances.object(unknown), kMedia + "/mono22.wav").result, TaskResult::Failed);
  EXPECT_EQ(instances.size(), 1u);
}

// An access violation inside the object: the run fails, the program goes on, and the class is
// not called again this session (a later run fails at once, before reaching its code).
TEST(DirectXHost, AFaultingObjectFailsTheRunAndIsNotCalledAgain) {
  const std::vector<DmoClass> list = listAudioEffectObjects();
  const DmoClass* faulting = findClass(list, kFaultingName);
  ASSERT_TRUE(faulting);
  DmoInstances instances;
  IDmo& dmo = instances.object(faulting->clsid);
  EXPECT_EQ(runThrough(dmo, kMedia + "/mono22.wav").result, TaskResult::Failed);
  EXPECT_TRUE(PluginQuarantine::session().contains("{C6F1B3E2-5A7D-4C11-9E0B-2D8F4A6B7C93}"));
  EXPECT_NE(&instances.object(faulting->clsid), &dmo);
  EXPECT_EQ(runThrough(instances.object(faulting->clsid), kMedia + "/mono22.wav").result, TaskResult::Failed);
  // The other classes still work.
  const DmoClass* halving = findClass(list, kInPlaceName);
  ASSERT_TRUE(halving);
  EXPECT_EQ(runThrough(instances.object(halving->clsid), kMedia + "/mono22.wav").result, TaskResult::Done);
  PluginQuarantine::session().clear();
}

// The chooser: with nothing installed OK and the properties button are disabled (the user can only
// cancel); with objects the first is selected and OK returns the row chosen.
TEST(DirectXHost, TheChooserDisablesOkWithoutObjectsAndReturnsTheRowChosen) {
  DmoInstances instances;
  bool okEnabled = true, propertiesEnabled = true;
  std::thread emptyUser([&] {
    HWND dialog = tvtest::waitForDialog(L"Effets DirectX");
    if (!dialog) return;
    okEnabled = IsWindowEnabled(GetDlgItem(dialog, IDOK));
    propertiesEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_DMO_PROPERTIES));
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_FALSE(runDirectXDialog(nullptr, {}, instances));
  emptyUser.join();
  EXPECT_FALSE(okEnabled);
  EXPECT_FALSE(propertiesEnabled);

  const std::vector<DmoClass> list = listAudioEffectObjects();
  ASSERT_GE(list.size(), 2u);
  LRESULT firstShown = -1, rows = 0;
  std::thread user([&] {
    HWND dialog = tvtest::waitForDialog(L"Effets DirectX");
    if (!dialog) return;
    firstShown = SendDlgItemMessageW(dialog, IDC_DMO_LIST, CB_GETCURSEL, 0, 0);
    rows = SendDlgItemMessageW(dialog, IDC_DMO_LIST, CB_GETCOUNT, 0, 0);
    SendDlgItemMessageW(dialog, IDC_DMO_LIST, CB_SETCURSEL, 1, 0);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  const std::optional<size_t> chosen = runDirectXDialog(nullptr, list, instances);
  user.join();
  EXPECT_EQ(firstShown, 0);
  EXPECT_EQ(rows, static_cast<LRESULT>(list.size()));
  ASSERT_TRUE(chosen);
  EXPECT_EQ(*chosen, 1u);
}

TEST(DirectXHost, PropertiesShowOnlyPagesThatCanBeCreated) {
  const std::vector<DmoClass> list = listAudioEffectObjects();
  const DmoClass* halving = findClass(list, kInPlaceName);
  const DmoClass* gain = findClass(list, "Trelvox Test Gain (property page)");
  ASSERT_TRUE(halving && gain);
  DmoInstances instances;
  // An object without pages, and page classes nobody registered: no frame, nothing shown.
  EXPECT_EQ(instances.showProperties(nullptr, halving->clsid), DmoInstances::Properties::NoPages);
  ComPtr<IUnknown> object;
  ASSERT_TRUE(SUCCEEDED(CoCreateInstance(gain->clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.outVoid())));
  EXPECT_EQ(runPropertyFrame(nullptr, object.get(), {}), PropertyFrameEnd::NoPages);
  EXPECT_EQ(runPropertyFrame(nullptr, object.get(), {halving->clsid}), PropertyFrameEnd::NoPages);

  // The object with a page: the frame holds the page's window, and closes on Annuler.
  bool pageShown = false;
  std::thread user([&] {
    HWND frame = tvtest::waitForDialog(L"property Sheet");
    if (!frame) return;
    HWND page = FindWindowExW(frame, nullptr, L"TvTestDmoGainPage", nullptr);
    pageShown = page && IsWindowVisible(page);
    PostMessageW(frame, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(instances.showProperties(nullptr, gain->clsid), DmoInstances::Properties::Shown);
  user.join();
  EXPECT_TRUE(pageShown);
}

// A page that faults when the frame shows it: the program goes on, no frame is left open, and the
// object's class is treated like one that faulted itself (its runs fail for the session).
TEST(DirectXHost, AFaultingPropertyPageQuarantinesItsClass) {
  const std::vector<DmoClass> list = listAudioEffectObjects();
  const DmoClass* faultingPage = findClass(list, "Trelvox Test Faulting Page");
  ASSERT_TRUE(faultingPage);
  DmoInstances instances;
  EXPECT_EQ(runThrough(instances.object(faultingPage->clsid), kMedia + "/mono22.wav").result, TaskResult::Done);
  EXPECT_EQ(instances.showProperties(nullptr, faultingPage->clsid), DmoInstances::Properties::Unusable);
  EXPECT_EQ(FindWindowW(L"#32770", L"property Sheet"), nullptr);
  EXPECT_TRUE(PluginQuarantine::session().contains("{3E9F6A27-C4B8-4D15-A2E0-7B1C9D3F5E64}"));
  EXPECT_EQ(runThrough(instances.object(faultingPage->clsid), kMedia + "/mono22.wav").result, TaskResult::Failed);
  EXPECT_EQ(instances.showProperties(nullptr, faultingPage->clsid), DmoInstances::Properties::Unusable);
  PluginQuarantine::session().clear();
}

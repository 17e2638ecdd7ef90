// The effect commands of the frame: the portable command sequence over the frame's services
// (active document, registry, message boxes, progress dialog, effect dialogs).
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "app/CommandTable.h"
#include "app/win32/MainFrame.h"
#include "audio/Player.h"
#include "document/Undo.h"
#include "effects/ClickRepairEffect.h"
#include "effects/EffectCommand.h"
#include "effects/NoiseReduction.h"
#include "effects/FormatConversion.h"
#include "effects/win32/EffectDialogs.h"
#include "settings/Settings.h"
#include "store/FreeSpace.h"

namespace tv {

namespace {

// The dialogs' preview over the frame's player. While a preview plays, the player reports to this
// adapter instead of the transport: its positions belong to the effect's stream, not to a document,
// and must not move any document's cursor. The transport gets the player back when the preview stops.
class FramePreviewPlayer final : public IPreviewPlayer, public PlayerListener {
 public:
  explicit FramePreviewPlayer(Transport& transport) : transport_(transport) {}
  ~FramePreviewPlayer() override { stop(); }

  bool play(SourceRef stream, int32_t device) override {
    stop();
    // The document's playback stops first, and the transport forgets it.
    if (const DocumentRef& doc = transport_.playingDocument()) transport_.ForgetDocument(doc.get());
    else transport_.Stop();
    Player& player = transport_.player();
    player.setListener(this, nullptr);
    playing_ = true;
    if (player.Start(std::move(stream), device)) return true;
    release();
    return false;
  }
  void stop() override {
    if (!playing_) return;
    playing_ = false;  // an explicit stop is no end
    transport_.player().Stop();
    release();
  }
  void onFinished(std::function<void()> handler) override { finished_ = std::move(handler); }

  void OnStarted(void*) override {}
  void OnStopped(void*) override {
    if (!playing_) return;
    release();  // the stream reached its end
    if (finished_) finished_();
  }
  void OnPaused(void*) override {}
  void OnPosition(int32_t, void*) override {}
  void OnLevels(const uint8_t*, void*) override {}

 private:
  void release() {
    playing_ = false;
    transport_.player().setListener(&transport_, nullptr);
  }

  Transport& transport_;
  bool playing_ = false;
  std::function<void()> finished_;
};

class FrameEffectHost : public IEffectHost {
 public:
  FrameEffectHost(MainFrame& f, DocumentRef doc, HWND child) : f_(f), doc_(std::move(doc)), child_(child), prompts_(f.prompts()) {}
  AudioDocument* activeDocument() override { return doc_.get(); }
  void stopPlayback() override {
    if (Transport* t = f_.transport()) t->Stop();
  }
  ISettings& settings() override { return settingsStore(); }
  IPrompts& prompts() override { return prompts_; }
  std::string userFolder() override { return f_.defaultFolder(); }
  bool runDialog(const EffectEntry& entry, EffectArgs& args, const Sound& preview) override {
    MainFrame::BusyScope busy(f_);
    Transport* t = f_.transport();
    if (!t) return runEffectDialog(f_.hwnd, entry, args, preview, nullptr);
    FramePreviewPlayer player(*t);
    return runEffectDialog(f_.hwnd, entry, args, preview, &player);
  }
  int runWithProgress(const std::string& title, const std::function<int(IProgress&)>& job) override {
    return f_.RunTask(title, job);
  }
  void beginEdit(AudioDocument& doc, const std::string& label) override {
    tv::beginEdit(doc, label);
    f_.UpdateUserInterface(false);
  }
  // The same after-edit step as the edit commands: free space, cursor, redraw, automatic playback.
  void finishEdit(AudioDocument& doc, int32_t position, int32_t preroll) override {
    f_.FinishEdit(doc, position, preroll);
  }

 private:
  MainFrame& f_;
  DocumentRef doc_;  // held while dialogs and the render run
  HWND child_;
  MessageBoxPrompts prompts_;
};

}  // namespace

bool MainFrame::RunEffectCommand(int id) {
  if (id == IDM_NOISE_SAMPLE) return RunNoiseSampleReduction();
  if (id == IDM_MANUAL_CLICK_REPAIR) return RunManualClickRepair();
  if (id == IDM_CONVERT_RATE || id == IDM_MONO || id == IDM_STEREO) {
    DocEntry* e = active();
    if (!e) return true;
    const HWND child = e->child;
    FrameEffectHost host(*this, e->doc, child);
    int32_t rate = e->doc->sound.sampleRate;
    int channels = e->doc->sound.channels;
    if (id == IDM_CONVERT_RATE) {
      rate = ReadUserInt("StoredValues", "ConvertSampleRate", rate);
      {
        BusyScope busy(*this);
        if (!runConvertRateDialog(hwnd, rate)) return true;
      }
      WriteUserInt("StoredValues", "ConvertSampleRate", rate);
    } else {
      channels = id == IDM_MONO ? 1 : 2;
    }
    runConvertCommand(host, rate, channels);
    if (findByChild(child)) showChild(child, true);
    UpdateUserInterface(true);
    return true;
  }
  const EffectEntry* entry = findEffectByCommand(id);
  if (!entry) return false;
  DocEntry* e = active();
  if (!e) return true;
  const HWND child = e->child;
  FrameEffectHost host(*this, e->doc, child);
  runEffectCommand(host, *entry);
  if (findByChild(child)) showChild(child, true);
  UpdateUserInterface(true);
  return true;
}

// "Échantillon de Bruit": noise reduction with the stored sample, which must suit the document.
bool MainFrame::RunNoiseSampleReduction() {
  const EffectEntry* base = findEffect("noisereduction");
  DocEntry* e = active();
  if (!base || !e || !sharedNoiseProfile().valid()) return true;
  if (!profileFits(sharedNoiseProfile(), e->doc->sound.sampleRate, e->doc->sound.channels)) {
    MessageBoxUtf8(kNoiseProfileMismatch, "Réduction du Bruit", MB_OK | MB_ICONERROR);
    return true;
  }
  EffectEntry entry = *base;
  entry.commandId = IDM_NOISE_SAMPLE;
  entry.make = entry.makeWithFile;  // the shared sample's profile
  entry.hasDialog = false;
  const HWND child = e->child;
  FrameEffectHost host(*this, e->doc, child);
  runEffectCommand(host, entry);
  if (findByChild(child)) showChild(child, true);
  UpdateUserInterface(true);
  return true;
}

// "Clic Manuel/Réparation de Claquement": the click under a selection of at most 1 ms.
bool MainFrame::RunManualClickRepair() {
  const EffectEntry* base = findEffect("clickrepair");
  DocEntry* e = active();
  if (!base || !e) return true;
  const AudioDocument& d = *e->doc;
  const int64_t length = std::abs(int64_t{d.selectionEnd} - d.selectionStart);
  if (length == 0) return true;  // nothing selected: nothing to repair
  if (!ClickRepairEffect::selectionFits(static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX)), d.sound.sampleRate)) {
    MessageBoxUtf8(kClickSelectionTooLong, "Trelvox", MB_OK | MB_ICONERROR);
    return true;
  }
  EffectEntry entry = *base;
  entry.commandId = IDM_MANUAL_CLICK_REPAIR;
  entry.params.clear();  // the manual repair's own sensitivity and longest click
  entry.hasDialog = false;
  entry.make = [](const EffectArgs&) -> std::unique_ptr<RangeEffect> {
    return std::make_unique<ClickRepairEffect>(35, 450, ClickRepairMode::Manual);
  };
  const HWND child = e->child;
  FrameEffectHost host(*this, e->doc, child);
  runEffectCommand(host, entry);
  if (findByChild(child)) showChild(child, true);
  UpdateUserInterface(true);
  return true;
}

}  // namespace tv

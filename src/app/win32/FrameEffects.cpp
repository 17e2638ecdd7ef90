// The effect commands of the frame: the portable command sequence over the frame's services
// (active document, registry, message boxes, progress dialog, effect dialogs).
#include "app/win32/FrameEffects.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "app/CommandTable.h"
#include "app/win32/BusyScope.h"
#include "audio/Player.h"
#include "audio/Transport.h"
#include "document/Undo.h"
#include "commands/ConvertCommand.h"
#include "commands/DirectXCommand.h"
#include "commands/EffectCommand.h"
#include "commands/NoiseSampleCommand.h"
#include "core/CommandIds.h"
#include "effects/ClickRepairEffect.h"
#include "effects/EffectCatalog.h"
#include "effects/NoiseReduction.h"
#include "effects/win32/EffectDialogs.h"
#include "plugins/win32/DirectXDialog.h"
#include "plugins/win32/DmoObjects.h"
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
  FrameEffectHost(FrameEffectsHost& f, DocumentRef doc, HWND child) : f_(f), doc_(std::move(doc)), child_(child), prompts_(f.prompts()) {}
  AudioDocument* activeDocument() override { return doc_.get(); }
  void stopPlayback() override {
    if (Transport* t = f_.transport()) t->Stop();
  }
  ISettings& settings() override { return settingsStore(); }
  IPrompts& prompts() override { return prompts_; }
  std::string userFolder() override { return f_.defaultFolder(); }
  bool runDialog(const EffectEntry& entry, EffectArgs& args, const Sound& preview) override {
    BusyScope busy;
    Transport* t = f_.transport();
    if (!t) return runEffectDialog(f_.frameWindow(), entry, args, preview, nullptr);
    FramePreviewPlayer player(*t);
    return runEffectDialog(f_.frameWindow(), entry, args, preview, &player);
  }
  TaskResult runWithProgress(const std::string& title, const std::function<TaskResult(IProgress&)>& job) override {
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
  FrameEffectsHost& f_;
  DocumentRef doc_;  // held while dialogs and the render run
  HWND child_;
  MessageBoxPrompts prompts_;
};

// The commands that work on what the document already holds refuse a document that does not suit
// them before anything else happens: "Échantillon de Bruit" needs a stored noise sample of the
// document's rate and channels, "Clic Manuel/Réparation de Claquement" a selection of at most 1 ms.
// True when the command must not run (after telling why where there is something to tell).
bool refusedByDocument(FrameEffectsHost& f, int id, const AudioDocument& d) {
  if (id == IDM_NOISE_SAMPLE) {
    if (!sharedNoiseProfile().valid()) return true;
    if (!profileFits(sharedNoiseProfile(), d.sound.sampleRate, d.sound.channels)) {
      f.MessageBoxUtf8(kNoiseProfileMismatch, "Réduction du Bruit", MB_OK | MB_ICONERROR);
      return true;
    }
  } else if (id == IDM_MANUAL_CLICK_REPAIR) {
    const int64_t length = std::abs(int64_t{d.selectionEnd} - d.selectionStart);
    if (length == 0) return true;  // nothing selected: nothing to repair
    if (!ClickRepairEffect::selectionFits(static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX)), d.sound.sampleRate)) {
      f.MessageBoxUtf8(kClickSelectionTooLong, "Trelvox", MB_OK | MB_ICONERROR);
      return true;
    }
  }
  return false;
}

}  // namespace

// The effect catalog's commands, one per row with a command id (the ids of the effect range that
// no row carries stay free: the dispatch tells the user they are not available), the conversions
// that run like them, and the DirectX host.
void FrameEffects::registerCommands(CommandDispatch& commands) {
  auto run = [this](int32_t id) { this->run(id); };
  for (int32_t id : {IDM_CONVERT_RATE, IDM_MONO, IDM_STEREO}) commands.add(id, run);
  for (const EffectEntry& e : effectCatalog())
    if (e.commandId) commands.add(e.commandId, run);
  commands.add(IDM_TAKE_NOISE_SAMPLE, [this](int32_t) { takeNoiseSample(); });
  commands.add(IDM_DIRECTX, [this](int32_t) { runDirectX(); });
  commands.add(IDM_VST, [this](int32_t) { runVst(); });
  commands.add(IDM_TONE_GENERATOR, [this](int32_t) { runToneGenerator(); });
}

// "DirectX": the chooser lists the installed objects afresh each time; the object chosen comes
// from the editor's cache (each class created once per run of the program).
void FrameEffects::runDirectX() {
  DocEntry* e = documents_.active();
  if (!e) return;
  const HWND child = e->child;
  FrameEffectHost host(frame_, e->doc, child);
  DmoInstances& instances = editorDmoInstances();
  runDirectXCommand(host, [&]() -> IDmo* {
    const std::vector<DmoClass> classes = listAudioEffectObjects();
    BusyScope busy;
    const std::optional<size_t> chosen = runDirectXDialog(frame_.frameWindow(), classes, instances);
    return chosen ? &instances.object(classes[*chosen].clsid) : nullptr;
  });
  if (documents_.findByChild(child)) view_.showChild(child, true);
  frame_.UpdateUserInterface(true);
}

void FrameEffects::runPlugin(const PluginCommandTexts& texts, const PluginChooser& choose) {
  DocEntry* e = documents_.active();
  if (!e) return;
  FrameEffectHost host(frame_, e->doc, e->child);
  runPluginCommand(host, texts, choose);
  frame_.UpdateUserInterface(false);
}

// "Échantillon de Bruit": the sample that "Appliquer l'Échantillon de Bruit" then applies (its
// item is enabled once there is one).
void FrameEffects::takeNoiseSample() {
  DocEntry* e = documents_.active();
  if (!e) return;
  FrameEffectHost host(frame_, e->doc, e->child);
  runTakeNoiseSampleCommand(host);
  frame_.UpdateUserInterface(false);
}

bool FrameEffects::run(int id) {
  if (id == IDM_CONVERT_RATE || id == IDM_MONO || id == IDM_STEREO) {
    DocEntry* e = documents_.active();
    if (!e) return true;
    const HWND child = e->child;
    FrameEffectHost host(frame_, e->doc, child);
    int32_t rate = e->doc->sound.sampleRate;
    int channels = e->doc->sound.channels;
    if (id == IDM_CONVERT_RATE) {
      rate = ReadUserInt("StoredValues", "ConvertSampleRate", rate);
      {
        BusyScope busy;
        if (!runConvertRateDialog(frame_.frameWindow(), rate)) return true;
      }
      WriteUserInt("StoredValues", "ConvertSampleRate", rate);
    } else {
      channels = id == IDM_MONO ? 1 : 2;
    }
    runConvertCommand(host, rate, channels);
    if (documents_.findByChild(child)) view_.showChild(child, true);
    frame_.UpdateUserInterface(true);
    return true;
  }
  const EffectEntry* entry = findEffectByCommand(id);
  if (!entry) return false;
  DocEntry* e = documents_.active();
  if (!e) return true;
  if (refusedByDocument(frame_, id, *e->doc)) return true;
  const HWND child = e->child;
  FrameEffectHost host(frame_, e->doc, child);
  runEffectCommand(host, *entry);
  if (documents_.findByChild(child)) view_.showChild(child, true);
  frame_.UpdateUserInterface(true);
  return true;
}

}  // namespace tv

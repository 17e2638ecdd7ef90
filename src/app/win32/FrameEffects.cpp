// The effect commands of the frame: the portable command sequence over the frame's services
// (active document, registry, message boxes, progress dialog, effect dialogs).
#include <windows.h>

#include "app/CommandTable.h"
#include "app/win32/MainFrame.h"
#include "document/Undo.h"
#include "effects/EffectCommand.h"
#include "effects/FormatConversion.h"
#include "effects/win32/EffectDialogs.h"
#include "settings/Settings.h"
#include "store/FreeSpace.h"

namespace tv {

namespace {

class FramePrompts : public IPrompts {
 public:
  explicit FramePrompts(MainFrame& f) : f_(f) {}
  BoxAnswer show(const std::string& caption, const std::string& text, BoxKind kind) override {
    UINT type = MB_OK | MB_ICONINFORMATION;
    if (caption == kStereoRequiredTitle) type = MB_OKCANCEL | MB_ICONQUESTION;  // the stereo notice
    else if (kind == BoxKind::Warning) type = MB_OK | MB_ICONWARNING;
    else if (kind == BoxKind::Error) type = MB_OK | MB_ICONERROR;
    const int r = f_.MessageBoxUtf8(text, caption, type);
    return r == IDCANCEL ? BoxAnswer::Cancel : BoxAnswer::Ok;
  }

 private:
  MainFrame& f_;
};

class FrameEffectHost : public IEffectHost {
 public:
  FrameEffectHost(MainFrame& f, DocumentRef doc, HWND child) : f_(f), doc_(std::move(doc)), child_(child), prompts_(f) {}
  AudioDocument* activeDocument() override { return doc_.get(); }
  void stopPlayback() override {}  // no player in this build
  ISettings& settings() override { return settingsStore(); }
  IPrompts& prompts() override { return prompts_; }
  std::string userFolder() override { return f_.defaultFolder(); }
  bool runDialog(const EffectEntry& entry, EffectArgs& args, const Sound& preview) override {
    MainFrame::BusyScope busy(f_);
    return runEffectDialog(f_.hwnd, entry, args, preview, nullptr);  // no player in this build yet
  }
  int runWithProgress(const std::string& title, const std::function<int(IProgress&)>& job) override {
    return f_.RunTask(title, job);
  }
  void beginEdit(AudioDocument& doc, const std::string& label) override {
    tv::beginEdit(doc, label);
    f_.UpdateUserInterface(false);
  }
  // The after-edit step as far as this build has it: free space, cursor, redraw. Automatic
  // playback joins when the player does.
  void finishEdit(AudioDocument& doc, int32_t position, int32_t) override {
    const std::string message = "La dernière action que vous avez appliquée au fichier \"" + displayName(doc) +
                                "\" peut ne pas avoir été enregistrée du fait du peu d'espace libre sur votre disque. "
                                "Veuillez essayer d'enregistrer le fichier à un autre endroit ou de créer de l'espace en "
                                "supprimant des fichiers inutiles puis réessayez.";
    if (!checkWorkingSpace(prompts_, message)) return;
    doc.cursor = position;
    InvalidateRect(child_, nullptr, TRUE);
  }

 private:
  MainFrame& f_;
  DocumentRef doc_;  // held while dialogs and the render run
  HWND child_;
  FramePrompts prompts_;
};

}  // namespace

bool MainFrame::RunEffectCommand(int id) {
  if (id == kCmdConvertRate || id == kCmdMono || id == kCmdStereo) {
    DocEntry* e = active();
    if (!e) return true;
    const HWND child = e->child;
    FrameEffectHost host(*this, e->doc, child);
    int32_t rate = e->doc->sound.sampleRate;
    int channels = e->doc->sound.channels;
    if (id == kCmdConvertRate) {
      rate = ReadUserInt("StoredValues", "ConvertSampleRate", rate);
      {
        BusyScope busy(*this);
        if (!runConvertRateDialog(hwnd, rate)) return true;
      }
      WriteUserInt("StoredValues", "ConvertSampleRate", rate);
    } else {
      channels = id == kCmdMono ? 1 : 2;
    }
    runConvertCommand(host, rate, channels);
    if (findByChild(child)) InvalidateRect(child, nullptr, TRUE);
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
  if (findByChild(child)) InvalidateRect(child, nullptr, TRUE);
  UpdateUserInterface(true);
  return true;
}

}  // namespace tv

// The command sequence every effect command follows, over the few services it needs from the
// editor, so that the same sequence runs in the frame and, headless, in the tests:
//   1. no active document: nothing; an effect for stereo only refuses anything else with a notice;
//   2. no selection: the whole document is selected;
//   3. playback stops;
//   4. effects with a dialog get a copy of the selection to preview;
//   5. the remembered values (sanitised) go to the dialog; Cancel ends with no change;
//   6. the accepted values are remembered;
//   7. beginEdit with the effect's undo label;
//   8. the render runs inside the progress dialog titled with the effect's name;
//   9. on success, finishEdit(selection start, preroll) (automatic gain control: 0, 0).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "core/Progress.h"
#include "core/Prompts.h"
#include "core/TaskResult.h"
#include "document/AudioDocument.h"
#include "effects/EffectCatalog.h"
#include "settings/Settings.h"

namespace tv {

class IEffectHost {
 public:
  virtual ~IEffectHost() = default;
  virtual AudioDocument* activeDocument() = 0;
  virtual void stopPlayback() = 0;
  virtual ISettings& settings() = 0;
  virtual IPrompts& prompts() = 0;
  // The folder of "envelope.dat" and the other per-user files.
  virtual std::string userFolder() = 0;
  // The effect's modal dialog over `args` (sanitised remembered values; the dialog refuses values
  // with validate()); `preview` is the selection's copy. False when cancelled.
  virtual bool runDialog(const EffectEntry& entry, EffectArgs& args, const Sound& preview) = 0;
  // Runs `job` inside the progress dialog titled `title`; returns the job's result.
  virtual TaskResult runWithProgress(const std::string& title, const std::function<TaskResult(IProgress&)>& job) = 0;
  // Saves the undo state and marks the document modified (the window title and menus follow).
  virtual void beginEdit(AudioDocument& doc, const std::string& label) = 0;
  // Disk-space check, cursor at `position`, redraw, automatic playback from position − preroll.
  virtual void finishEdit(AudioDocument& doc, int32_t position, int32_t preroll) = 0;
};

enum class EffectCommandResult { NoDocument, Refused, Cancelled, Done, RenderCancelled, Failed };

EffectCommandResult runEffectCommand(IEffectHost& host, const EffectEntry& entry);

}  // namespace tv

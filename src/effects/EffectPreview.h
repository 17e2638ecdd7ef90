// The preview button of the effect dialogs (control 140): "Précédent" plays the dialog's current
// values over the selection's copy, "Stop" stops; a value changed while it plays restarts it. The
// button is disabled without a player or with an empty selection copy.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "effects/EffectCatalog.h"
#include "settings/Settings.h"
#include "store/Sound.h"

namespace tv {

// What the preview needs from the player.
class IPreviewPlayer {
 public:
  virtual ~IPreviewPlayer() = default;
  // Plays `stream` on the output device `device` (the "SoundOutDevice" setting); false if it cannot.
  virtual bool play(SourceRef stream, int32_t device) = 0;
  virtual void stop() = 0;
  // `handler` runs on the interface thread when a stream ends by itself (not after stop()); an
  // empty handler stops the calls.
  virtual void onFinished(std::function<void()> handler) { (void)handler; }
};

class EffectPreview {
 public:
  // `player` may be null (no playback in this build); `copy` is the cropped selection.
  EffectPreview(const EffectEntry& entry, const Sound& copy, IPreviewPlayer* player, ISettings& settings);
  ~EffectPreview();
  bool enabled() const;
  bool playing() const { return playing_; }
  std::string label() const { return playing_ ? "Stop" : "Précédent"; }
  // The button: starts with the values in the dialog's controls, or stops.
  void press(const EffectArgs& current);
  // A control changed: a running preview restarts with the new values.
  void valuesChanged(const EffectArgs& current);
  // The player reached the end by itself.
  void finished() { playing_ = false; }

 private:
  bool start(const EffectArgs& current);

  const EffectEntry& entry_;
  const Sound& copy_;
  IPreviewPlayer* player_;
  ISettings& settings_;
  bool playing_ = false;
};

}  // namespace tv

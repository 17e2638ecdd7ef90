/*
 * Plays an effect over the selection copy for its dialog. Each start sanitises the dialog's
 * values, makes the effect over a fresh block reader of the whole copy, analyses it quietly and
 * hands the built stream to the player. press and valuesChanged toggle or restart that stream
 * through playing_.
 */
#include "effects/EffectPreview.h"

#include "core/Progress.h"
#include "store/BlockStreams.h"

namespace tv {

EffectPreview::EffectPreview(const EffectEntry& entry, const Sound& copy, IPreviewPlayer* player, ISettings& settings)
    : entry_(entry), copy_(copy), player_(player), settings_(settings) {}

EffectPreview::~EffectPreview() {
  // Only a preview this object started is stopped when the dialog goes.
  if (playing_ && player_) player_->stop();
}

bool EffectPreview::enabled() const { return player_ && entry_.make && soundLength(copy_) > 0; }

bool EffectPreview::start(const EffectArgs& current) {
  if (!enabled()) return false;
  EffectArgs args = current;
  sanitize(entry_, args);  // the controls may hold anything while the user types
  auto effect = entry_.make(args);
  const int32_t length = soundLength(copy_);
  effect->setRange(0, length);
  SourceRef reader = openBlockReader(copy_);
  HeadlessProgress quiet;
  // Any result but Done leaves the preview stopped, with no progress shown.
  if (effect->analyse(reader, quiet) != TaskResult::Done) return false;
  SourceRef stream = effect->build(reader);
  if (stream->status != kSourceReady) return false;
  stream->seek(0);
  return player_->play(stream, settings_.readUserInt("Settings", "SoundOutDevice", 0));
}

void EffectPreview::press(const EffectArgs& current) {
  if (playing_) {
    player_->stop();
    playing_ = false;
    return;
  }
  // playing_ follows whether the player accepted the stream, so a failed start keeps the
  // "Précédent" label.
  playing_ = start(current);
}

void EffectPreview::valuesChanged(const EffectArgs& current) {
  if (!playing_) return;
  player_->stop();
  playing_ = start(current);
}

}  // namespace tv

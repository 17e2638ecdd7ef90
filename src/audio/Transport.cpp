/*
 * Turns user commands into Player calls for the active document and keeps the document's cursor
 * and selection in step with what is heard. Normal playback maps player frames to document frames
 * through mapping_. Winding instead runs a SkipPlayer, reached through skip_ only while the player
 * owns it, and reads the heard spot back from its grain history. wind_ and windReturn_ tie
 * WindPress to WindRelease, which restores the volume and returns to stopped, playing or
 * scrub-paused. The listener callbacks feed position and levels back to the host.
 */
#include "audio/Transport.h"

#include "audio/SkipPlayer.h"
#include "settings/Settings.h"
#include "settings/ShellSettings.h"
#include "store/BlockStreams.h"

namespace tv {

namespace {

// The number of volume steps taken off the output while winding, when reduced volume is chosen.
constexpr int32_t kWindVolumeSteps = 8;

int32_t clampTo(int64_t v, int32_t lo, int32_t hi) {
  // Compares in 64 bits, so an offset position beyond the int32 range is clamped rather than
  // wrapped.
  return static_cast<int32_t>(v < lo ? lo : v > hi ? hi : v);
}

}  // namespace

WindSpeeds windSpeeds(bool fine, WindDirection direction) {
  const double sign = direction == WindDirection::Rewind ? -1.0 : 1.0;
  // Rewind negates both speeds, so a fine rewind ramps from -0.1 to -3.0.
  return fine ? WindSpeeds{0.1 * sign, 3.0 * sign} : WindSpeeds{0.5 * sign, 7.0 * sign};
}

Transport::Transport(TransportHost& host, std::unique_ptr<WaveOutDevice> device)
    : host_(host), player_(new Player(std::move(device), this, nullptr)) {}

Transport::~Transport() {
  // Detaches itself before stopping, so the stop cannot call back into a Transport that is being
  // destroyed.
  player_->setListener(nullptr, nullptr);
  player_->Stop();
}

int32_t Transport::documentPosition() {
  if (wind_ != WindDirection::None) {
    // The device plays behind the source, so the heard place comes from the grain holding the
    // device's output frame; once the player stops, the last value stays.
    if (skip_ && player_->IsActive()) windPosition_ = skip_->headAt(player_->Position());
    return windPosition_;
  }
  return mapping_.documentPosition(player_->Position());
}

void Transport::setDocumentPosition(int32_t sample) {
  if (!playing_) return;
  AudioDocument& d = *playing_;
  const int32_t length = soundLength(d.sound);
  sample = clampTo(sample, 0, length);
  d.cursor = sample;
  const std::optional<int32_t> pivot = wind_ != WindDirection::None ? host_.selectionPivot() : std::nullopt;
  if (pivot) {
    // Shift with a winding key: the selection runs from the pivot to where the wind has got to.
    const int32_t p = clampTo(*pivot, 0, length);
    d.selectionStart = p < sample ? p : sample;
    d.selectionEnd = p < sample ? sample : p;
  } else if (wind_ != WindDirection::None || !(d.selectionStart < d.selectionEnd)) {
    // A wind without Shift moves the position, which collapses the selection; playback leaves a
    // selection alone (the cursor runs through it).
    d.selectionStart = d.selectionEnd = sample;
  }
  host_.positionChanged(playing_, sample);
}

void Transport::Play(PlayCause cause) {
  DocumentRef doc = host_.activeDocument();
  if (!doc) return;
  if (cause == PlayCause::User) automaticFailureTold_ = false;
  // Resume only continues the same document's paused playback; anything else starts afresh.
  if (player_->IsScrubPaused() && playing_.get() == doc.get() && wind_ == WindDirection::None) {
    player_->Resume();
    return;
  }
  player_->Stop();
  PlaySource ps = buildPlaySource(*doc, ReadUserInt(kSettingsSection, kPlaySpeed.key, kPlaySpeed.fallback),
                                  ReadUserBool(kSettingsSection, kPlayRepeat.key, kPlayRepeat.fallback));
  SourceRef source = std::move(ps.source);  // the player holds the only handle
  mapping_ = ps.map;
  playing_ = doc;
  skip_ = nullptr;
  if (!player_->Start(std::move(source), ReadInt(kSettingsSection, kSoundOutDevice.key, kSoundOutDevice.fallback))) {
    playing_.reset();
    // Without a working output every open and every edit would otherwise bring the same box up.
    if (cause == PlayCause::Automatic) {
      if (automaticFailureTold_) return;
      automaticFailureTold_ = true;
    }
    host_.playFailed();
  }
}

bool Transport::SeekTo(const AudioDocument* doc, int32_t documentFrame) {
  // Winding has no mapping to player frames, so seeking is refused while it runs.
  if (!player_->IsActive() || wind_ != WindDirection::None || !doc || playing_.get() != doc) return false;
  const int32_t length = soundLength(doc->sound);
  player_->Seek(mapping_.playerPosition(clampTo(documentFrame, 0, length)));
  return true;
}

void Transport::PlayAtSpeed(int32_t playSpeed) {
  WriteUserInt(kSettingsSection, kPlaySpeed.key, playSpeed);
  Play();
}

bool Transport::ToggleLoop() {
  const bool on = !ReadUserBool(kSettingsSection, kPlayRepeat.key, kPlayRepeat.fallback);
  WriteUserBool(kSettingsSection, kPlayRepeat.key, on);
  return on;
}

void Transport::Stop() { player_->Stop(); }

void Transport::Space() {
  if (!host_.activeDocument()) return;
  if (player_->IsScrubPaused()) {
    Play();
  } else if (!player_->IsActive()) {
    Play();
    player_->PauseScrub();
  } else {
    player_->PauseScrub();
  }
}

void Transport::GoStart() {
  if (player_->IsActive()) {
    player_->Seek(mapping_.playerPosition(0));
  } else {
    host_.moveTo(0);
  }
}

void Transport::GoEnd() {
  DocumentRef doc = player_->IsActive() ? playing_ : host_.activeDocument();
  if (!doc) return;
  const int32_t length = soundLength(doc->sound);
  if (!player_->IsActive()) {
    host_.moveTo(length);
  } else if (player_->IsScrubPaused()) {
    player_->Seek(mapping_.playerPosition(length));
  } else {
    // While playing, End lands one second before the end so that the end is still heard. For
    // example 100000 frames at 44100 Hz seek to 55900, and a sound shorter than one second seeks
    // to 0.
    const int64_t lastSecond = int64_t{length} - doc->sound.sampleRate;
    player_->Seek(mapping_.playerPosition(lastSecond < 0 ? 0 : static_cast<int32_t>(lastSecond)));
  }
}

void Transport::WindPress(WindDirection direction) {
  if (direction == WindDirection::None || direction == wind_) return;
  if (wind_ != WindDirection::None) WindRelease(wind_);
  DocumentRef doc = host_.activeDocument();
  if (!doc) return;
  const bool active = player_->IsActive() && playing_.get() == doc.get();
  // Remembers what to return to on release; only the scrub pause gives the fine speeds.
  windReturn_ = !active ? 0 : player_->IsScrubPaused() ? 1 : 2;
  const bool fine = windReturn_ == 1;
  const int32_t from = active ? documentPosition() : doc->cursor;
  player_->Stop();
  const int32_t rate = doc->sound.sampleRate;
  // The wind starts one step away from the current place: 0.2 s coarse or 0.1 s fine, for example
  // 8820 frames at 44100 Hz coarse.
  const int32_t step = fine ? rate / 10 : rate / 5;
  const int32_t length = soundLength(doc->sound);
  const int32_t start = clampTo(int64_t{from} + (direction == WindDirection::Rewind ? -int64_t{step} : step), 0, length);
  playing_ = doc;
  wind_ = direction;  // from here on a position change is the wind's (a held Shift selects)
  setDocumentPosition(start);

  SourceRef reader = openBlockReader(doc->sound);
  reader->seek(start);
  const WindSpeeds speeds = windSpeeds(fine, direction);
  auto* skip = new SkipPlayer(reader, speeds.start, speeds.end);
  SourceRef source(skip);
  if (ReadUserBool(kSettingsSection, kReduceVolWhenRewind.key, kReduceVolWhenRewind.fallback)) {
    // The exact volume comes back on release, whatever the clamped steps would read back as.
    savedVolume_ = player_->DeviceVolume();
    volumeLowered_ = true;
    player_->SetVolumeStep(player_->VolumeStep() - kWindVolumeSteps);
  }
  windPosition_ = start;
  // The mapping is emptied, since documentPosition reads the skip player's history while winding.
  mapping_ = PlayMapping{};
  skip_ = skip;
  if (!player_->Start(std::move(source), ReadInt(kSettingsSection, kSoundOutDevice.key, kSoundOutDevice.fallback))) {
    skip_ = nullptr;
    // Releasing restores the lowered volume and clears the winding state.
    WindRelease(direction);
    host_.playFailed();
  }
}

void Transport::WindRelease(WindDirection direction) {
  if (direction == WindDirection::None || direction != wind_) return;
  // Read before Stop, while the player still reports where the wind has got to.
  const int32_t at = documentPosition();
  if (volumeLowered_) {
    player_->SetDeviceVolume(savedVolume_);
    volumeLowered_ = false;
  }
  player_->Stop();
  setDocumentPosition(at);  // still winding: a held Shift selects up to here
  // Cleared only after setDocumentPosition, which must still see a wind in order to apply a held
  // Shift.
  wind_ = WindDirection::None;
  skip_ = nullptr;
  const int back = windReturn_;
  windReturn_ = 0;
  // A value of 2 plays again, 1 plays and pauses at once, and 0 stays stopped.
  if (back == 2) {
    Play();
  } else if (back == 1) {
    Play();
    player_->PauseScrub();
  }
}

void Transport::ForgetDocument(const AudioDocument* doc) {
  if (playing_.get() != doc) return;
  // A wind in progress is undone without a release, so no replay follows for a closing document.
  if (wind_ != WindDirection::None) {
    if (volumeLowered_) player_->SetDeviceVolume(savedVolume_);
    volumeLowered_ = false;
    wind_ = WindDirection::None;
    windReturn_ = 0;
    skip_ = nullptr;
  }
  player_->Stop();
  playing_.reset();
}

void Transport::PlayAfterEffect() {
  if (ReadUserBool(kSettingsSection, kAutoPlaybackAfterEffects.key, kAutoPlaybackAfterEffects.fallback)) Play(PlayCause::Automatic);
}

void Transport::PlayAfterOpen() {
  if (ReadUserBool(kSettingsSection, kPlayWhenOpen.key, kPlayWhenOpen.fallback)) Play(PlayCause::Automatic);
}

void Transport::OnStarted(void*) { host_.playerStateChanged(true); }

void Transport::OnStopped(void*) {
  host_.playerStateChanged(false);
  // A one-channel level of -127, which clears the meter.
  static const uint8_t silence[2] = {1, static_cast<uint8_t>(-127)};
  host_.showLevels(silence);
  // Shows the cursor where playback left it.
  if (playing_) host_.positionChanged(playing_, playing_->cursor);
}

void Transport::OnPaused(void*) { host_.playerStateChanged(true); }

// The milliseconds are not used; the frame is read from the player instead.
void Transport::OnPosition(int32_t, void*) { setDocumentPosition(documentPosition()); }

// Levels that arrive after the player has stopped are dropped, so they cannot replace the silence
// shown on stop.
void Transport::OnLevels(const uint8_t* levels, void*) {
  if (player_->IsActive()) host_.showLevels(levels);
}

}  // namespace tv

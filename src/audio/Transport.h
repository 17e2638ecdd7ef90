// The transport: what Play, Stop, Pause, the go-to commands and the winding keys do with the
// active document and the player. The frame carries out what is visible (position display, views,
// buttons, level meter, the failure message) through a TransportHost.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "audio/PlayStages.h"
#include "audio/Player.h"
#include "document/AudioDocument.h"

namespace tv {

class SkipPlayer;

class TransportHost {
 public:
  virtual ~TransportHost() = default;
  virtual DocumentRef activeDocument() = 0;
  // The document's cursor (and a selection that follows it) changed: show it.
  virtual void positionChanged(const DocumentRef& doc, int32_t sample) = 0;
  // Go to start or end while stopped: the frame's own position move (which a held Shift extends).
  virtual void moveTo(int32_t sample) = 0;
  // The device could not play: tell the user.
  virtual void playFailed() = 0;
  // Started, stopped or paused: buttons and menus.
  virtual void playerStateChanged(bool active) = 0;
  // `levels`: the channel count, then one level byte per channel.
  virtual void showLevels(const uint8_t* levels) = 0;
  // While Shift extends the selection by key: the selection's pivot, from which the winding keys
  // select up to the position they reach. Nothing otherwise.
  virtual std::optional<int32_t> selectionPivot() { return std::nullopt; }
};

// Who asked for playback: the user (Play, its keys and buttons), or the editor on its own (after
// opening a file, after an edit or an effect, after recording). A device that cannot play is
// reported on every Play of the user, but only once for automatic playback, until the user plays.
enum class PlayCause : int { User, Automatic };

enum class WindDirection : int { None = 0, Rewind = -1, Forward = 1 };

// Wind speeds: coarse from stopped or playing, fine from the scrub pause.
struct WindSpeeds {
  double start, end;
};
WindSpeeds windSpeeds(bool fine, WindDirection direction);

class Transport final : public PlayerListener {
 public:
  Transport(TransportHost& host, std::unique_ptr<WaveOutDevice> device);
  ~Transport() override;

  Player& player() { return *player_; }

  void Play(PlayCause cause = PlayCause::User);
  // Moves the playing (or scrub-paused) player to `documentFrame` of the document it plays; false
  // when it plays nothing of `doc` or is winding.
  bool SeekTo(const AudioDocument* doc, int32_t documentFrame);
  // "PlaySpeed" 0, 1 or 2, then Play.
  void PlayAtSpeed(int32_t playSpeed);
  // Flips "PlayRepeat"; returns the new value.
  bool ToggleLoop();
  void Stop();
  // Space: resume when scrub-paused, pause when playing, play then pause when stopped.
  void Space();
  void GoStart();
  void GoEnd();
  void WindPress(WindDirection direction);
  void WindRelease(WindDirection direction);
  WindDirection winding() const { return wind_; }
  // Volume slider: the output volume step.
  void SetVolumeStep(int32_t step) { player_->SetVolumeStep(step); }
  // The document the player plays (empty when stopped).
  const DocumentRef& playingDocument() const { return playing_; }
  // Stops the player if it plays `doc` (the document is about to close).
  void ForgetDocument(const AudioDocument* doc);
  // Plays after an effect when "AutoPlaybackAfterEffects" is set; after opening with "PlayWhenOpen".
  void PlayAfterEffect();
  void PlayAfterOpen();
  // The document frame the player is at.
  int32_t documentPosition();

  void OnStarted(void* cookie) override;
  void OnStopped(void* cookie) override;
  void OnPaused(void* cookie) override;
  void OnPosition(int32_t milliseconds, void* cookie) override;
  void OnLevels(const uint8_t* levels, void* cookie) override;

 private:
  void setDocumentPosition(int32_t sample);

  TransportHost& host_;
  std::unique_ptr<Player> player_;
  DocumentRef playing_;
  PlayMapping mapping_;
  WindDirection wind_ = WindDirection::None;
  int windReturn_ = 0;  // 0 stopped, 1 scrub-paused, 2 playing
  SkipPlayer* skip_ = nullptr;  // the winding source while the player holds it
  int32_t windPosition_ = 0;
  bool volumeLowered_ = false;
  bool automaticFailureTold_ = false;  // the device failure was reported for automatic playback
  uint32_t savedVolume_ = 0;
};

}  // namespace tv

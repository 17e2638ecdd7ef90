// The frame's side of playback: the Transport and its player, the transport panel's buttons and
// their pictures, the play speed, and the transport commands of the menus and keys. The player's
// news come back through TransportHost and reach the frame through FrameTransportHost.
#pragma once
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "audio/Transport.h"
#include "core/win32/Handles.h"
#include "document/AudioDocument.h"

namespace tv {

// What the transport needs of the frame: its window, its active document and cursor, the interface
// refresh, a message box and the recording command (the Record button belongs to the panel).
class FrameTransportHost {
 public:
  virtual HWND frameWindow() const = 0;
  virtual DocumentRef activeDocument() = 0;
  // Shows `sample` as the cursor of `doc`'s window (its scroll and scrub highlight too).
  virtual void showPosition(const DocumentRef& doc, int32_t sample) = 0;
  // Go to start or end while stopped: the frame's own position move (which a held Shift extends).
  virtual void moveTo(int32_t sample) = 0;
  virtual void UpdateUserInterface(bool reloadInfo) = 0;
  virtual int MessageBoxUtf8(const std::string& text, const std::string& caption, UINT type) = 0;
  virtual void RecordCommand(bool playAfter) = 0;
  // The pivot a held Shift selects from with the winding keys (see TransportHost).
  virtual std::optional<int32_t> selectionPivot() = 0;

 protected:
  ~FrameTransportHost() = default;
};

class FrameTransport final : public TransportHost {
 public:
  explicit FrameTransport(FrameTransportHost& frame) : frame_(frame) {}

  // The panel (IDC_TRANSPORT_PANEL) with its buttons, slider, meter and time fields.
  void createPanel(HFONT font, HFONT bold);
  // The player, its volume on the slider and the stored play speed.
  void createPlayer();
  // Stops playback and lets the player go (the frame window is going).
  void destroyPlayer() { transport_.reset(); }
  // Null before the frame window exists and after it is gone.
  Transport* transport() { return transport_.get(); }

  // A transport button or command (rewind and forward act on press and release, the others on a
  // click); false when `id` is none of them or there is no player.
  bool command(int id, int notifyCode);
  // The buttons enabled with a document, the Play and Stop glyphs, the speed and loop menu checks.
  void refresh(bool haveDocument);
  // The volume slider moved to `step`.
  void volumeChanged(int32_t step);

  // TransportHost
  DocumentRef activeDocument() override { return frame_.activeDocument(); }
  void positionChanged(const DocumentRef& doc, int32_t sample) override { frame_.showPosition(doc, sample); }
  void moveTo(int32_t sample) override { frame_.moveTo(sample); }
  void playFailed() override;
  void playerStateChanged(bool active) override;
  void showLevels(const uint8_t* levels) override;
  std::optional<int32_t> selectionPivot() override { return frame_.selectionPivot(); }

 private:
  void applyPlayerState();

  FrameTransportHost& frame_;
  UniqueBitmap bitmaps_[16];       // 8 enabled, 8 disabled
  UniqueBitmap activeBitmaps_[2];  // Play while playing, Stop while stopped
  int32_t playSpeed_ = 1;
  std::unique_ptr<Transport> transport_;
};

}  // namespace tv

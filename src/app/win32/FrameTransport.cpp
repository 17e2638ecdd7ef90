// The frame's side of playback: transport buttons, commands and keys reach the Transport; the
// player's news come back as the position display, the views' cursor, the buttons and the meter.
#include "app/win32/FrameTransport.h"

#include <commctrl.h>

#include "app/CommandTable.h"
#include "app/win32/FrameControls.h"
#include "document/Time.h"
#include "settings/Settings.h"
#include "settings/ShellSettings.h"

namespace tv {

namespace {

// The notifications of the hold buttons (rewind and forward): pressed and released.
enum : int { kButtonPressed = 16, kButtonReleased = 17 };

}  // namespace

void FrameTransport::createPanel(HFONT font, HFONT bold) {
  createTransportPanel(frame_.frameWindow(), font, bold, bitmaps_);
}

void FrameTransport::createPlayer() {
  transport_.reset(new Transport(*this, createSystemWaveOut()));
  activeBitmaps_[0] = createTransportActiveBitmap(0);
  activeBitmaps_[1] = createTransportActiveBitmap(2);
  HWND slider = GetDlgItem(frame_.frameWindow(), IDC_VOLUME);
  SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(-36, 10));
  int32_t step = transport_->player().VolumeStep();
  SendMessageW(slider, TBM_SETPOS, TRUE, step < -36 ? -36 : step > 10 ? 10 : step);
  applyPlayerState();
  playSpeed_ = ReadUserInt(kSettingsSection, kPlaySpeed.key, kPlaySpeed.fallback);
}

void FrameTransport::volumeChanged(int32_t step) {
  if (transport_) transport_->SetVolumeStep(step);
}

bool FrameTransport::command(int id, int code) {
  if (!transport_) return false;
  Transport& t = *transport_;
  const bool haveDoc = static_cast<bool>(frame_.activeDocument());
  const bool click = code == 0 || code == BN_CLICKED;
  switch (id) {
    case IDC_TRANSPORT_PLAY: if (click && haveDoc) t.Play(); return true;
    case IDC_TRANSPORT_PAUSE: if (click && haveDoc) t.Space(); return true;
    case IDC_TRANSPORT_STOP: if (click) t.Stop(); return true;
    case IDC_TRANSPORT_START: if (click && haveDoc) t.GoStart(); return true;
    case IDC_TRANSPORT_END: if (click && haveDoc) t.GoEnd(); return true;
    case IDC_TRANSPORT_REWIND:
    case IDC_TRANSPORT_FORWARD: {
      const WindDirection d = id == IDC_TRANSPORT_REWIND ? WindDirection::Rewind : WindDirection::Forward;
      if (code == kButtonPressed && haveDoc) t.WindPress(d);
      if (code == kButtonReleased) t.WindRelease(d);
      return true;
    }
    case IDC_TRANSPORT_RECORD:
      if (click) frame_.RecordCommand(false);
      return true;
    case IDM_RECORD: frame_.RecordCommand(GetKeyState(VK_F5) < 0); return true;  // F5 is the key that plays afterwards
    case IDM_PLAY: if (haveDoc) t.Play(); return true;
    case IDM_PLAY_SLOW:
    case IDM_PLAY_NORMAL:
    case IDM_PLAY_FAST:
      if (!haveDoc) return true;
      playSpeed_ = id - IDM_PLAY_SLOW;
      t.PlayAtSpeed(playSpeed_);
      frame_.UpdateUserInterface(false);
      return true;
    case IDM_LOOP_PLAY:
      t.ToggleLoop();
      frame_.UpdateUserInterface(false);
      return true;
    case IDM_STOP: t.Stop(); return true;
    case IDM_GO_START: if (haveDoc) t.GoStart(); return true;
    case IDM_GO_END: if (haveDoc) t.GoEnd(); return true;
    case IDM_REWIND:
    case IDM_FORWARD: {
      // From the menu: one step of winding, back to what was going on.
      const WindDirection d = id == IDM_REWIND ? WindDirection::Rewind : WindDirection::Forward;
      if (haveDoc) {
        t.WindPress(d);
        t.WindRelease(d);
      }
      return true;
    }
    default:
      return false;
  }
}

void FrameTransport::playFailed() {
  frame_.MessageBoxUtf8("Veuillez vérifier que vous ayez sélectionné le lecteur audio adéquat dans le menu Options. "
                 "Ouvrez le menu Options en cliquant sur Outils -> Options",
                 "Trelvox", MB_OK | MB_ICONWARNING);
}

void FrameTransport::refresh(bool haveDocument) {
  HWND frame = frame_.frameWindow();
  HMENU menu = GetMenu(frame);
  setTransportEnabled(frame, haveDocument, bitmaps_);
  applyPlayerState();
  const int32_t speed = playSpeed_ < 0 || playSpeed_ > 2 ? 1 : playSpeed_;
  CheckMenuRadioItem(menu, IDM_PLAY_SLOW, IDM_PLAY_FAST, static_cast<UINT>(IDM_PLAY_SLOW + speed), MF_BYCOMMAND);
  CheckMenuItem(menu, IDM_LOOP_PLAY,
                MF_BYCOMMAND | (ReadUserBool(kSettingsSection, kPlayRepeat.key, kPlayRepeat.fallback) ? MF_CHECKED : MF_UNCHECKED));
}

void FrameTransport::applyPlayerState() {
  const bool playing = transport_ && transport_->player().IsActive();
  HWND frame = frame_.frameWindow();
  HWND play = GetDlgItem(frame, IDC_TRANSPORT_PLAY), stop = GetDlgItem(frame, IDC_TRANSPORT_STOP);
  if (!IsWindowEnabled(play)) return;  // no document: the disabled glyphs stay
  SendMessageW(play, BM_SETIMAGE, IMAGE_BITMAP,
               reinterpret_cast<LPARAM>(playing && activeBitmaps_[0] ? activeBitmaps_[0].get() : bitmaps_[0].get()));
  SendMessageW(stop, BM_SETIMAGE, IMAGE_BITMAP,
               reinterpret_cast<LPARAM>(!playing && activeBitmaps_[1] ? activeBitmaps_[1].get() : bitmaps_[2].get()));
}

void FrameTransport::playerStateChanged(bool) {
  frame_.UpdateUserInterface(false);  // refreshes the buttons through refresh
}

void FrameTransport::showLevels(const uint8_t* levels) {
  setLevelMeter(GetDlgItem(frame_.frameWindow(), IDC_LEVEL_METER), levels);
}

}  // namespace tv

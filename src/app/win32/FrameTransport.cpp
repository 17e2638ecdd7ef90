// The frame's side of playback: transport buttons, commands and keys reach the Transport; the
// player's news come back as the position display, the views' cursor, the buttons and the meter.
#include <windows.h>
#include <commctrl.h>

#include "app/CommandTable.h"
#include "app/win32/FrameControls.h"
#include "app/win32/MainFrame.h"
#include "document/Time.h"
#include "settings/Settings.h"
#include "settings/ShellSettings.h"

namespace tv {

namespace {

// Transport buttons (static 70's children) and their notifications.
enum : int {
  kButtonPlay = 111, kButtonPause = 112, kButtonStop = 113, kButtonStart = 114, kButtonRewind = 115,
  kButtonForward = 116, kButtonEnd = 117, kButtonRecord = 118,
  kButtonPressed = 16, kButtonReleased = 17,
  kVolumeSlider = 102, kLevelMeter = 101,
};

}  // namespace

void MainFrame::createPlayer() {
  transport_.reset(new Transport(*this, createSystemWaveOut()));
  activeBitmaps_[0] = createTransportActiveBitmap(0);
  activeBitmaps_[1] = createTransportActiveBitmap(2);
  HWND slider = GetDlgItem(hwnd, kVolumeSlider);
  SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(-36, 10));
  int32_t step = transport_->player().VolumeStep();
  SendMessageW(slider, TBM_SETPOS, TRUE, step < -36 ? -36 : step > 10 ? 10 : step);
  applyPlayerState();
}

bool MainFrame::transportCommand(int id, int code) {
  if (!transport_) return false;
  Transport& t = *transport_;
  const bool haveDoc = active() != nullptr;
  const bool click = code == 0 || code == BN_CLICKED;
  switch (id) {
    case kButtonPlay: if (click && haveDoc) t.Play(); return true;
    case kButtonPause: if (click && haveDoc) t.Space(); return true;
    case kButtonStop: if (click) t.Stop(); return true;
    case kButtonStart: if (click && haveDoc) t.GoStart(); return true;
    case kButtonEnd: if (click && haveDoc) t.GoEnd(); return true;
    case kButtonRewind:
    case kButtonForward: {
      const WindDirection d = id == kButtonRewind ? WindDirection::Rewind : WindDirection::Forward;
      if (code == kButtonPressed && haveDoc) t.WindPress(d);
      if (code == kButtonReleased) t.WindRelease(d);
      return true;
    }
    case kButtonRecord:
      if (click) RecordCommand();
      return true;
    case kCmdRecord: RecordCommand(GetKeyState(VK_F5) < 0); return true;  // F5 is the key that plays afterwards
    case kCmdPlay: if (haveDoc) t.Play(); return true;
    case kCmdPlaySlow:
    case kCmdPlayNormal:
    case kCmdPlayFast:
      if (!haveDoc) return true;
      playSpeed_ = id - kCmdPlaySlow;
      t.PlayAtSpeed(playSpeed_);
      UpdateUserInterface(false);
      return true;
    case kCmdLoopPlay:
      t.ToggleLoop();
      UpdateUserInterface(false);
      return true;
    case kCmdStop: t.Stop(); return true;
    case kCmdGoStart: if (haveDoc) t.GoStart(); return true;
    case kCmdGoEnd: if (haveDoc) t.GoEnd(); return true;
    case kCmdRewind:
    case kCmdForward: {
      // From the menu: one step of winding, back to what was going on.
      const WindDirection d = id == kCmdRewind ? WindDirection::Rewind : WindDirection::Forward;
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

void MainFrame::AutoPlaybackAfterEffect() {
  if (transport_) transport_->PlayAfterEffect();
}

DocumentRef MainFrame::activeDocument() {
  DocEntry* e = active();
  return e ? e->doc : DocumentRef();
}

void MainFrame::positionChanged(const DocumentRef& doc, int32_t sample) {
  for (DocEntry& e : docs_) {
    if (e.doc.get() != doc.get()) continue;
    SetPosition(e.child, sample);  // the wave window's cursor, scroll and scrub highlight
    return;
  }
}

void MainFrame::playFailed() {
  MessageBoxUtf8("Veuillez vérifier que vous ayez sélectionné le lecteur audio adéquat dans le menu Options. "
                 "Ouvrez le menu Options en cliquant sur Outils -> Options",
                 "Trelvox", MB_OK | MB_ICONWARNING);
}

void MainFrame::applyPlayerState() {
  const bool playing = transport_ && transport_->player().IsActive();
  HWND play = GetDlgItem(hwnd, kButtonPlay), stop = GetDlgItem(hwnd, kButtonStop);
  if (!IsWindowEnabled(play)) return;  // no document: the disabled glyphs stay
  SendMessageW(play, BM_SETIMAGE, IMAGE_BITMAP,
               reinterpret_cast<LPARAM>(playing && activeBitmaps_[0] ? activeBitmaps_[0].get() : transportBitmaps_[0].get()));
  SendMessageW(stop, BM_SETIMAGE, IMAGE_BITMAP,
               reinterpret_cast<LPARAM>(!playing && activeBitmaps_[1] ? activeBitmaps_[1].get() : transportBitmaps_[2].get()));
}

void MainFrame::playerStateChanged(bool) {
  UpdateUserInterface(false);  // refreshes the buttons through applyPlayerState
}

void MainFrame::showLevels(const uint8_t* levels) { setLevelMeter(GetDlgItem(hwnd, kLevelMeter), levels); }

}  // namespace tv

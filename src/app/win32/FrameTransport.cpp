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

// The notifications of the hold buttons (rewind and forward): pressed and released.
enum : int { kButtonPressed = 16, kButtonReleased = 17 };

}  // namespace

void MainFrame::createPlayer() {
  transport_.reset(new Transport(*this, createSystemWaveOut()));
  activeBitmaps_[0] = createTransportActiveBitmap(0);
  activeBitmaps_[1] = createTransportActiveBitmap(2);
  HWND slider = GetDlgItem(hwnd, IDC_VOLUME);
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
      if (click) RecordCommand();
      return true;
    case IDM_RECORD: RecordCommand(GetKeyState(VK_F5) < 0); return true;  // F5 is the key that plays afterwards
    case IDM_PLAY: if (haveDoc) t.Play(); return true;
    case IDM_PLAY_SLOW:
    case IDM_PLAY_NORMAL:
    case IDM_PLAY_FAST:
      if (!haveDoc) return true;
      playSpeed_ = id - IDM_PLAY_SLOW;
      t.PlayAtSpeed(playSpeed_);
      UpdateUserInterface(false);
      return true;
    case IDM_LOOP_PLAY:
      t.ToggleLoop();
      UpdateUserInterface(false);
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
  HWND play = GetDlgItem(hwnd, IDC_TRANSPORT_PLAY), stop = GetDlgItem(hwnd, IDC_TRANSPORT_STOP);
  if (!IsWindowEnabled(play)) return;  // no document: the disabled glyphs stay
  SendMessageW(play, BM_SETIMAGE, IMAGE_BITMAP,
               reinterpret_cast<LPARAM>(playing && activeBitmaps_[0] ? activeBitmaps_[0].get() : transportBitmaps_[0].get()));
  SendMessageW(stop, BM_SETIMAGE, IMAGE_BITMAP,
               reinterpret_cast<LPARAM>(!playing && activeBitmaps_[1] ? activeBitmaps_[1].get() : transportBitmaps_[2].get()));
}

void MainFrame::playerStateChanged(bool) {
  UpdateUserInterface(false);  // refreshes the buttons through applyPlayerState
}

void MainFrame::showLevels(const uint8_t* levels) { setLevelMeter(GetDlgItem(hwnd, IDC_LEVEL_METER), levels); }

}  // namespace tv

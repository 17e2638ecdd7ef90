/*
 * Runs a modal recording dialog that records takes into RecordTakes through a Recorder, plays them
 * back through a Player, and keeps the wave view, level meter, position text and scroll bar in
 * step with one frame position. runRecordDialog installs a thread message-filter hook and
 * publishes the dialog in g_active, so keyHook can hand the dialog's keys to RecordDialog::key
 * before the focused control sees them. Both globals are saved and restored around each call.
 * dialogProc stores the RecordDialog in DWLP_USER at WM_INITDIALOG and forwards later messages to
 * handle. Recorder and Player callbacks arrive through the listener overrides and refresh the
 * controls, and finish saves the device and volume choices before ending the dialog.
 */
#include "audio/win32/RecordDialog.h"

#include <commctrl.h>
#include <mmsystem.h>

#include <memory>
#include <vector>

#include "audio/LivePeaks.h"
#include "audio/Player.h"
#include "audio/RecordTakes.h"
#include "audio/Recorder.h"
#include "audio/RecorderSettings.h"
#include "audio/SkipPlayer.h"
#include "audio/Transport.h"
#include "audio/win32/RecordIds.h"
#include "audio/win32/RecordMixer.h"
#include "audio/win32/RecordWindows.h"
#include "core/win32/DialogValues.h"
#include "core/win32/FormDialog.h"
#include "core/win32/WideText.h"
#include "document/Time.h"
#include "settings/Settings.h"
#include "store/BlockStreams.h"

namespace tv {

const char* const kNoRecordDeviceMessage =
    "Aucun périphérique d'enregistrement n'est installé. Branchez ou activez une entrée audio, puis réessayez.";
// Shown by startTake when Recorder::Start fails; it is converted with wide before MessageBoxW.
const char* const kRecordStartFailedMessage =
    "Impossible d'ouvrir le périphérique d'enregistrement. Veuillez vérifier le périphérique et le format choisis "
    "dans le dialogue d'enregistrement.";

namespace {

// Posted by init when autostart is set, so the first take starts after WM_INITDIALOG has returned
// rather than inside initialisation; handle starts it at frame 0.
constexpr UINT kMsgAutostart = WM_APP + 1;
// Settings section that holds the playback device index and volume; init reads them and finish
// writes them.
constexpr const char* kPlayerSection = "Player";

// Dialog state and logic, and also the listener of its own Recorder and Player, whose callbacks
// update the controls. It lives on runRecordDialog's stack, so it outlasts the dialog window.
class RecordDialog final : public RecorderListener, public PlayerListener {
 public:
  // Recorder settings are read once here. The Recorder and Player are created only in init,
  // because their callbacks write to dialog_.
  RecordDialog(const std::string& name, int32_t rate, int channels)
      : name_(name), takes_(rate, channels), settings_(readRecorderSettings()) {}

  INT_PTR handle(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  // Returns true when the key was consumed, which makes keyHook keep it from the focused control.
  bool key(UINT message, WPARAM vk, LPARAM flags);
  RecordTakes& takes() { return takes_; }
  HWND window() const { return dialog_; }

  // RecorderListener
  void OnRecordStarted(int32_t) override { showState(); }
  void OnRecordStopped() override;
  // position counts frames from the start of the current take, so takeStart is added to place the
  // cursor in the whole sound. The live peaks are sent on each report so the view redraws the
  // growing take.
  void OnRecordPosition(int32_t position, int) override {
    setPosition(takes_.takeStart() + position, false);
    SendDlgItemMessageW(dialog_, IDC_REC_WAVE, kMsgWaveSetLive, 0, reinterpret_cast<LPARAM>(&live_));
  }
  // levels[0] is the channel count, followed by one signed dB byte per channel (see levelsProc).
  // Playback levels go through here too.
  void OnRecordLevels(const uint8_t* levels) override { SendDlgItemMessageW(dialog_, IDC_REC_LEVELS, kMsgLevelsSet, 0, reinterpret_cast<LPARAM>(levels)); }
  // PlayerListener
  void OnStarted(void*) override { showState(); }
  void OnStopped(void*) override;
  void OnPaused(void*) override {}
  void OnPosition(int32_t, void*) override {
    // While winding, the player's position counts the SkipPlayer's output, so headAt maps it back
    // to a frame of the take.
    setPosition(skip_ ? skip_->headAt(player_->Position()) : player_->Position(), false);
  }
  void OnLevels(const uint8_t* levels, void*) override { OnRecordLevels(levels); }

 private:
  void init();
  void finish(int result);
  bool startTake(int32_t at);
  void stopAll();
  void play();
  void pause();
  void goTo(int32_t frame);
  void wind(int direction);
  // Left or Right held: the take is heard winding (the skip-player) until the key is released,
  // then what was going on goes on from there.
  void windPress(int direction);
  void windRelease(int direction);
  void setPosition(int32_t frame, bool seekPlayer);
  void showState();
  void showTake();
  void fillInputLines();
  void showLineControls();
  void runAdvanced();
  void addTip(int id, const wchar_t* text);
  void setTip(int id, const wchar_t* text);
  int32_t rate() const { return takes_.sampleRate(); }
  bool recording() const { return recorder_ && recorder_->active(); }

  HWND dialog_ = nullptr;
  HWND tips_ = nullptr;
  std::string name_;
  RecordTakes takes_;
  LivePeaks live_;  // the take being recorded, for the view; declared before the recorder that feeds it
  RecorderSettings settings_;
  std::unique_ptr<Recorder> recorder_;
  std::unique_ptr<Player> player_;
  RecordMixer mixer_;
  // Current frame of the take, never below 0 (setPosition clamps it). Recording, playback and
  // winding start from here.
  int32_t position_ = 0;
  // Combo index of the playback device, 0 being the preferred one, as in the recording device
  // list.
  int32_t playDevice_ = 0;
  // Position of the playback volume trackbar (range -36…10), passed to Player::SetVolumeStep.
  int32_t playVolume_ = 0;
  int windDirection_ = 0;       // -1 or 1 while a winding key is held
  int windReturn_ = 0;          // 0 stopped, 1 scrub-paused, 2 playing before the wind
  SkipPlayer* skip_ = nullptr;  // the winding source while the player holds it
};

// Dialog whose keys keyHook routes; saved and restored around each runRecordDialog.
RecordDialog* g_active = nullptr;
HHOOK g_hook = nullptr;

// TTF_IDISHWND makes uId the control's window handle, and TTF_SUBCLASS lets the tooltip watch that
// control's mouse messages itself, so nothing has to be relayed.
void RecordDialog::addTip(int id, const wchar_t* text) {
  TOOLINFOW ti = {};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  ti.hwnd = dialog_;
  ti.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dialog_, id));
  ti.lpszText = const_cast<wchar_t*>(text);
  SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

// Finds the tool by the same dialog/control handle pair that addTip used, so the control must have
// been added first; init adds the transport buttons with empty text for this.
void RecordDialog::setTip(int id, const wchar_t* text) {
  TOOLINFOW ti = {};
  ti.cbSize = sizeof ti;
  ti.hwnd = dialog_;
  ti.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dialog_, id));
  ti.lpszText = const_cast<wchar_t*>(text);
  SendMessageW(tips_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
}

void RecordDialog::init() {
  SetDlgItemTextW(dialog_, IDC_REC_NAME, wide(name_).c_str());
  recorder_.reset(new Recorder(createSystemWaveIn(), this));
  player_.reset(new Player(createSystemWaveOut(), this, nullptr));
  // Devices: item 0 is the system's preferred one, item n device n - 1.
  HWND in = GetDlgItem(dialog_, IDC_REC_DEVICE);
  SendMessageW(in, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Périphérique préféré"));
  for (const std::string& n : waveInDeviceNames()) addComboRow(in, n);
  // settings_.device is used directly as the combo index, which matches the layout with the
  // preferred device at item 0.
  SendMessageW(in, CB_SETCURSEL, static_cast<WPARAM>(settings_.device), 0);
  HWND out = GetDlgItem(dialog_, IDC_PLAY_DEVICE);
  SendMessageW(out, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Périphérique préféré"));
  const UINT outs = waveOutGetNumDevs();
  for (UINT i = 0; i < outs; ++i) {
    WAVEOUTCAPSW caps = {};
    waveOutGetDevCapsW(i, &caps, sizeof caps);
    SendMessageW(out, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(caps.szPname));
  }
  playDevice_ = ReadInt(kPlayerSection, "Device", 0);
  playVolume_ = ReadInt(kPlayerSection, "VolumeDB", 0);
  SendMessageW(out, CB_SETCURSEL, static_cast<WPARAM>(playDevice_), 0);
  // The playback volume trackbar spans -36 to 10; the stored value is applied unchecked.
  SendDlgItemMessageW(dialog_, IDC_PLAY_VOLUME, TBM_SETRANGE, TRUE, MAKELPARAM(-36, 10));
  SendDlgItemMessageW(dialog_, IDC_PLAY_VOLUME, TBM_SETPOS, TRUE, playVolume_);
  SendDlgItemMessageW(dialog_, IDC_REC_VOLUME, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
  SendDlgItemMessageW(dialog_, IDC_REC_VOLUME, TBM_SETPOS, TRUE, settings_.volume);
  fillInputLines();
  // The position scroll bar works in percent of the take, range 0…100; setPosition keeps its thumb
  // there.
  SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_POS, 0, 100, 0, 0, 0};
  SetScrollInfo(GetDlgItem(dialog_, IDC_REC_SCROLL), SB_CTL, &si, TRUE);

  tips_ = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, dialog_, nullptr,
                          GetModuleHandleW(nullptr), nullptr);
  addTip(IDC_REC_DEVICE, L"Périphérique d’enregistrement");
  addTip(IDC_REC_LINE, L"Canal d’Entrée d’Enregistrement");
  addTip(IDC_REC_VOLUME, L"Volume d’Enregistrement");
  addTip(IDC_REC_RECORD, L"Enregistrer (F8)");
  // IDC_REC_START…IDC_REC_END get empty tips now, so that showState can retitle them with
  // TTM_UPDATETIPTEXTW.
  for (int id = IDC_REC_START; id <= IDC_REC_END; ++id) addTip(id, L"");
  showState();
  showTake();
  if (settings_.autostart) PostMessageW(dialog_, kMsgAutostart, 0, 0);
}

// Rebuilds the line combo for the current device. Item 0 is the Windows recording mixer and item n
// is mixer line n - 1, so settings_.channel is index - 1 and -1 means no line. A stored channel
// past the lines found falls back to item 0: channel 3 with 2 lines gives index 4 > 2, so channel
// becomes -1.
void RecordDialog::fillInputLines() {
  HWND lines = GetDlgItem(dialog_, IDC_REC_LINE);
  SendMessageW(lines, CB_RESETCONTENT, 0, 0);
  SendMessageW(lines, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Mixeur d’Enregistrement Windows"));
  // Reopening drops the lines of the previously opened device.
  mixer_.open(settings_.device);
  for (const std::string& n : mixer_.lineNames()) addComboRow(lines, n);
  int index = settings_.channel + 1;
  if (index < 0 || index > static_cast<int>(mixer_.lineNames().size())) index = 0;
  SendMessageW(lines, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  settings_.channel = index - 1;
  if (settings_.channel >= 0) {
    mixer_.selectLine(settings_.channel);
    mixer_.setVolume(settings_.channel, settings_.volume);
  }
  showLineControls();
}

// With a line chosen, the volume trackbar drives it. With none, the mixer button is offered in its
// place.
void RecordDialog::showLineControls() {
  const bool line = settings_.channel >= 0;
  ShowWindow(GetDlgItem(dialog_, IDC_REC_VOLUME), line ? SW_SHOW : SW_HIDE);
  ShowWindow(GetDlgItem(dialog_, IDC_REC_MIXER), line ? SW_HIDE : SW_SHOW);
}

// Titles the transport buttons and tips for recording or for playback. Listener callbacks call it
// whenever recording or playback starts or stops.
void RecordDialog::showState() {
  const bool rec = recording();
  SetDlgItemTextW(dialog_, IDC_REC_FORWARD, rec ? L"Reprendre" : L">>");
  if (rec) {
    setTip(IDC_REC_START, L"Recommencer (F6)");
    setTip(IDC_REC_REWIND, L"Rembobiner (<-)");
    setTip(IDC_REC_FORWARD, L"Ré-Enregistrer (F7)");
    setTip(IDC_REC_END, L"Enregistrer Suivant (F5)");
  } else {
    setTip(IDC_REC_START, L"Aller au Début (Home)");
    setTip(IDC_REC_REWIND, L"Rembobiner (<-)");
    setTip(IDC_REC_FORWARD, L"Défiler (->)");
    setTip(IDC_REC_END, L"Aller à la Fin (End)");
  }
}

// Recomputes the whole-take view from takes_.sound(), then reapplies position_ so the cursor and
// scroll bar fit the new length.
void RecordDialog::showTake() {
  SendDlgItemMessageW(dialog_, IDC_REC_WAVE, kMsgWaveSetSound, 0, reinterpret_cast<LPARAM>(&takes_.sound()));
  setPosition(position_, false);
}

// The one place where the position changes: it updates the time text, the view cursor and the
// scroll thumb. Example: rate 44100 and frame 22050 give 500 ms; with a length of 88200 the thumb
// is at 25. The int64 keeps position × 100 within range on long takes. The player is sought only
// on request and only while it is active.
void RecordDialog::setPosition(int32_t frame, bool seekPlayer) {
  position_ = frame < 0 ? 0 : frame;
  SetDlgItemTextW(dialog_, IDC_REC_POSITION, wide(formatTime(framesToMs(position_, rate()))).c_str());
  SendDlgItemMessageW(dialog_, IDC_REC_WAVE, kMsgWaveSetCursor, static_cast<WPARAM>(position_), 0);
  const int32_t length = takes_.length();
  SCROLLINFO si = {sizeof si, SIF_POS, 0, 0, 0, length > 0 ? static_cast<int>(int64_t{position_} * 100 / length) : 0, 0};
  SetScrollInfo(GetDlgItem(dialog_, IDC_REC_SCROLL), SB_CTL, &si, TRUE);
  if (seekPlayer && player_->IsActive()) player_->Seek(position_);
}

// Begins a take at frame at. It stops recording and playback, clears the live peaks, and records
// into takes_.begin(at) through a peaks tap. The local sink reference is released once Start
// returns. On failure takes_.end() closes the begun take and a warning is shown. Returns whether
// recording started.
bool RecordDialog::startTake(int32_t at) {
  if (recording()) recorder_->Stop();
  player_->Stop();
  live_.reset();
  SinkRef sink = tapPeaks(takes_.begin(at), live_);  // the view draws the take as it comes
  recorder_->setDevice(settings_.device);
  const bool ok = recorder_->Start(sink, recordThreshold(settings_), recordPauseLimitMs(settings_));
  sink.reset();
  if (!ok) {
    takes_.end();
    MessageBoxW(dialog_, wide(kRecordStartFailedMessage).c_str(), L"Trelvox", MB_OK | MB_ICONWARNING);
    showState();
    return false;
  }
  setPosition(at, false);
  return true;
}

// end is taken first as takeStart plus the recorded frames: 1000 + 500 gives 1500. After
// takes_.end() it is clamped to the stored length, and the cursor lands there.
void RecordDialog::OnRecordStopped() {
  const int32_t end = takes_.takeStart() + recorder_->position();
  if (!takes_.end())
    MessageBoxW(dialog_, L"Le fichier temporaire de l'enregistrement n'a pu être écrit.", L"Erreur", MB_OK | MB_ICONWARNING);
  // One channel at -127, which levelsProc draws as an empty bar (-127 + 60 is below 0, so the
  // width is clamped to 0). This clears the meter.
  const uint8_t silent[2] = {1, static_cast<uint8_t>(-127)};
  OnRecordLevels(silent);
  showTake();
  setPosition(end > takes_.length() ? takes_.length() : end, false);
  showState();
}

void RecordDialog::OnStopped(void*) {
  skip_ = nullptr;  // the player let its source go (a wind that reached an end, or any stop)
  const uint8_t silent[2] = {1, static_cast<uint8_t>(-127)};
  OnRecordLevels(silent);
  showState();
}

void RecordDialog::stopAll() {
  if (recording()) recorder_->Stop();
  player_->Stop();
}

// Does nothing while recording. A scrub-paused player resumes where it stands. Otherwise a new
// reader over the take starts at position_, or at 0 when the cursor is at or past the end, so
// playing again after the end restarts the take.
void RecordDialog::play() {
  if (recording()) return;
  if (player_->IsScrubPaused()) {
    player_->Resume();
    return;
  }
  if (takes_.length() == 0) return;
  SourceRef source = openBlockReader(takes_.sound());
  source->seek(position_ >= takes_.length() ? 0 : position_);
  player_->SetVolumeStep(playVolume_);
  if (!player_->Start(source, playDevice_))
    MessageBoxW(dialog_,
                L"Veuillez vérifier que vous ayez sélectionné le lecteur audio adéquat dans le menu Options. "
                L"Ouvrez le menu Options en cliquant sur Outils -> Options",
                L"Trelvox", MB_OK | MB_ICONWARNING);
}

// Toggles scrub pause. From stopped it starts playback and scrub-pauses it at once, leaving the
// player ready for Resume.
void RecordDialog::pause() {
  if (recording()) return;
  if (player_->IsScrubPaused()) player_->Resume();
  else if (player_->IsActive()) player_->PauseScrub();
  else {
    play();
    player_->PauseScrub();
  }
}

// Clamps the frame to the take length (setPosition clamps below 0) and seeks an active player.
void RecordDialog::goTo(int32_t frame) {
  const int32_t length = takes_.length();
  setPosition(frame > length ? length : frame, true);
}

// A rewind or forward click moves 1/5 s; at rate 44100 that is 8820 frames.
void RecordDialog::wind(int direction) {
  if (recording()) return;
  goTo(position_ + direction * (rate() / 5));
}

// Ignored while recording, on a press of the key already winding, or with an empty take. Pressing
// the opposite key while one is held ends that wind first. The cursor first jumps one step,
// clamped to the take: 1/10 s from scrub-pause, 1/5 s otherwise. Then a SkipPlayer over a reader
// from that point is started; skip_ keeps a raw pointer to it while it is handed to the player in
// source.
void RecordDialog::windPress(int direction) {
  if (recording() || direction == windDirection_ || takes_.length() == 0) return;
  if (windDirection_ != 0) windRelease(windDirection_);
  // 0 when stopped, 1 when scrub-paused, 2 when playing; windRelease restores this state. Only
  // state 1 uses the fine step and speeds.
  windReturn_ = !player_->IsActive() ? 0 : player_->IsScrubPaused() ? 1 : 2;
  const bool fine = windReturn_ == 1;
  player_->Stop();
  const int32_t step = fine ? rate() / 10 : rate() / 5;
  const int32_t length = takes_.length();
  int64_t start = int64_t{position_} + direction * step;
  // Computed in int64, so a step past either end clamps instead of overflowing.
  start = start < 0 ? 0 : start > length ? length : start;
  setPosition(static_cast<int32_t>(start), false);
  SourceRef reader = openBlockReader(takes_.sound());
  reader->seek(position_);
  const WindSpeeds speeds = windSpeeds(fine, direction < 0 ? WindDirection::Rewind : WindDirection::Forward);
  auto* skip = new SkipPlayer(reader, speeds.start, speeds.end);
  SourceRef source(skip);
  windDirection_ = direction;
  skip_ = skip;
  player_->SetVolumeStep(playVolume_);
  // If the start fails, no wind is marked as held, so the key's release is ignored.
  if (!player_->Start(std::move(source), playDevice_)) {
    skip_ = nullptr;
    windDirection_ = 0;
  }
}

// Acts only for the key that started the wind. The stop frame is read from the SkipPlayer while
// the player still runs, then clamped to the take. Return state 2 plays from there, 1 plays and
// scrub-pauses, and 0 stays stopped.
void RecordDialog::windRelease(int direction) {
  if (direction != windDirection_ || direction == 0) return;
  const int32_t at = skip_ && player_->IsActive() ? skip_->headAt(player_->Position()) : position_;
  windDirection_ = 0;
  skip_ = nullptr;
  player_->Stop();
  setPosition(at > takes_.length() ? takes_.length() : at, false);
  const int back = windReturn_;
  windReturn_ = 0;
  if (back >= 1) play();
  if (back == 1 && player_->IsActive()) player_->PauseScrub();
}

// Stops everything, then saves the recording device (a missing selection, CB_ERR = -1, becomes 0),
// the playback device and the playback volume, and ends the dialog with result.
void RecordDialog::finish(int result) {
  stopAll();
  settings_.device = static_cast<int32_t>(SendDlgItemMessageW(dialog_, IDC_REC_DEVICE, CB_GETCURSEL, 0, 0));
  if (settings_.device < 0) settings_.device = 0;
  writeRecorderDevice(settings_);
  WriteInt(kPlayerSection, "Device", playDevice_);
  WriteInt(kPlayerSection, "VolumeDB", playVolume_);
  EndDialog(dialog_, result);
}

// Edits a copy of the settings in the advanced form. Only the four options it shows are copied
// back and saved, and only on OK. If autostart is now on and nothing is recording, a take starts
// at the cursor at once.
void RecordDialog::runAdvanced() {
  RecorderSettings edited = settings_;
  FormDialog form;
  // Writes the threshold value as text, and enables the trackbar only while the VOR box is
  // checked.
  auto showThreshold = [](HWND dialog) {
    const int t = static_cast<int>(SendDlgItemMessageW(dialog, IDC_ADV_THRESHOLD, TBM_GETPOS, 0, 0));
    SetDlgItemTextW(dialog, IDC_ADV_THRESHOLD_TEXT, (std::to_wstring(t) + L" dB").c_str());
    const bool vor = IsDlgButtonChecked(dialog, IDC_ADV_VOR) == BST_CHECKED;
    EnableWindow(GetDlgItem(dialog, IDC_ADV_THRESHOLD), vor);
  };
  form.init = [&](HWND dialog) {
    CheckDlgButton(dialog, IDC_ADV_AUTOSTART, edited.autostart ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_ADV_AUTOTRIM, edited.autotrim ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_ADV_VOR, edited.vor ? BST_CHECKED : BST_UNCHECKED);
    SendDlgItemMessageW(dialog, IDC_ADV_THRESHOLD, TBM_SETRANGE, TRUE, MAKELPARAM(kThresholdMin, kThresholdMax));
    SendDlgItemMessageW(dialog, IDC_ADV_THRESHOLD, TBM_SETPOS, TRUE, edited.threshold);
    showThreshold(dialog);
  };
  // Refreshes the threshold text on each WM_HSCROLL the form receives.
  form.message = [&](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message != WM_HSCROLL) return FALSE;
    showThreshold(dialog);
    return TRUE;
  };
  form.command = [&](HWND dialog, int id, int) {
    if (id == IDC_ADV_VOR) showThreshold(dialog);
    return false;
  };
  // Reads the controls back into edited and never refuses a field.
  form.accept = [&](HWND dialog) -> std::optional<FieldRefusal> {
    edited.autostart = IsDlgButtonChecked(dialog, IDC_ADV_AUTOSTART) == BST_CHECKED;
    edited.autotrim = IsDlgButtonChecked(dialog, IDC_ADV_AUTOTRIM) == BST_CHECKED;
    edited.vor = IsDlgButtonChecked(dialog, IDC_ADV_VOR) == BST_CHECKED;
    edited.threshold = static_cast<int32_t>(SendDlgItemMessageW(dialog, IDC_ADV_THRESHOLD, TBM_GETPOS, 0, 0));
    return std::nullopt;
  };
  if (runFormDialog(dialog_, L"LRecordDlgAdvanced", form) != IDOK) return;
  settings_.autostart = edited.autostart;
  settings_.autotrim = edited.autotrim;
  settings_.vor = edited.vor;
  settings_.threshold = edited.threshold;
  writeRecorderOptions(settings_);
  if (settings_.autostart && !recording()) startTake(position_);
}

// The dialog's keys, seen before the focused control gets them.
bool RecordDialog::key(UINT message, WPARAM vk, LPARAM flags) {
  // Left and Right are consumed on both key-down and key-up, so the focused control never acts on
  // them.
  if (vk == VK_LEFT || vk == VK_RIGHT) {
    const int direction = vk == VK_LEFT ? -1 : 1;
    if (message == WM_KEYUP) {
      windRelease(direction);
    } else if (!(flags & (1 << 30))) {  // the key's repeats: the wind goes on by itself
      windPress(direction);
    }
    return true;
  }
  // Other keys act on key-down only; their key-up goes on to the control.
  if (message == WM_KEYUP) return false;
  const bool rec = recording();
  switch (vk) {
    // F8 records at the cursor when idle. While recording, F6 restarts from frame 0. F7 re-records
    // the current take from its start. F5 and Enter end the dialog with 2 and 1.
    case VK_F8: if (!rec) startTake(position_); return true;
    case VK_F6: if (rec) startTake(0); return true;
    case VK_F7: startTake(takes_.takeStart()); return true;
    case VK_F5: finish(2); return true;
    case VK_F9: play(); return true;
    case VK_F10: pause(); return true;
    case VK_SPACE:
      // Space reaches the name field when that field has focus.
      if (GetFocus() == GetDlgItem(dialog_, IDC_REC_NAME)) return false;
      pause();
      return true;
    case VK_ESCAPE: stopAll(); return true;
    case VK_RETURN: finish(1); return true;
    case VK_HOME: if (!rec) goTo(0); return true;
    case VK_END:
      // While playing (not scrub-paused), End goes to 1.5 s before the end, leaving that much to
      // play. For example, rate 44100 and length 441000 give 441000 - 66150 = 374850. If the take
      // is shorter than 1.5 s, setPosition clamps the negative value to 0.
      if (!rec) goTo(player_->IsActive() && !player_->IsScrubPaused() ? takes_.length() - rate() * 3 / 2 : takes_.length());
      return true;
    default: return false;
  }
}

INT_PTR RecordDialog::handle(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      dialog_ = dialog;
      init();
      return TRUE;
    case kMsgAutostart:
      if (!recording()) startTake(0);
      return TRUE;
    // The handler does not check which control sent this. It re-reads the playback volume, the
    // line volume when a line is chosen, and the position thumb.
    case WM_HSCROLL:
      playVolume_ = static_cast<int32_t>(SendDlgItemMessageW(dialog_, IDC_PLAY_VOLUME, TBM_GETPOS, 0, 0));
      if (player_->IsActive()) player_->SetVolumeStep(playVolume_);
      if (settings_.channel >= 0) {
        settings_.volume = static_cast<int32_t>(SendDlgItemMessageW(dialog_, IDC_REC_VOLUME, TBM_GETPOS, 0, 0));
        mixer_.setVolume(settings_.channel, settings_.volume);
      }
      {  // the position bar: 0 … 100 % of the take
        const int code = LOWORD(wParam);
        int pct = -1;
        // Only thumb drag and release move the cursor; arrow and page clicks leave it. Example: 50
        // % of 88200 frames goes to frame 44100.
        if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) pct = HIWORD(wParam);
        if (pct >= 0 && !recording()) goTo(static_cast<int32_t>(int64_t{takes_.length()} * pct / 100));
      }
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      const bool rec = recording();
      switch (id) {
        case IDOK: finish(1); return TRUE;
        case IDCANCEL: finish(0); return TRUE;
        case IDC_REC_RECORD: if (!rec) startTake(position_); return TRUE;
        case IDC_REC_PLAY: play(); return TRUE;
        case IDC_REC_PAUSE: pause(); return TRUE;
        case IDC_REC_STOP: stopAll(); return TRUE;
        // While recording, restarts the take from frame 0; otherwise moves the cursor to 0.
        case IDC_REC_START: if (rec) startTake(0); else goTo(0); return TRUE;
        case IDC_REC_REWIND: wind(-1); return TRUE;
        case IDC_REC_FORWARD: if (rec) startTake(takes_.takeStart()); else wind(1); return TRUE;
        // When idle, reuses the End key handling, including the 1.5 s lead while playing.
        case IDC_REC_END: if (rec) finish(2); else key(WM_KEYDOWN, VK_END, 0); return TRUE;
        case IDC_REC_MIXER: WinExec("sndvol32.exe /rec", SW_SHOWNORMAL); return TRUE;
        case IDC_REC_ADVANCED: runAdvanced(); return TRUE;
        // Stops playback, so the next play opens the newly chosen device.
        case IDC_PLAY_DEVICE:
          if (code == CBN_SELCHANGE) {
            player_->Stop();
            playDevice_ = static_cast<int32_t>(SendDlgItemMessageW(dialog_, IDC_PLAY_DEVICE, CB_GETCURSEL, 0, 0));
          }
          return TRUE;
        // A new input stops recording and clears the line, because line indexes belong to the old
        // device's mixer; fillInputLines then falls back to item 0.
        case IDC_REC_DEVICE:
          if (code == CBN_SELCHANGE) {
            if (rec) recorder_->Stop();
            settings_.device = static_cast<int32_t>(SendDlgItemMessageW(dialog_, IDC_REC_DEVICE, CB_GETCURSEL, 0, 0));
            settings_.channel = -1;
            fillInputLines();
          }
          return TRUE;
        case IDC_REC_LINE:
          if (code == CBN_SELCHANGE) {
            settings_.channel = static_cast<int32_t>(SendDlgItemMessageW(dialog_, IDC_REC_LINE, CB_GETCURSEL, 0, 0)) - 1;
            if (settings_.channel >= 0) {
              mixer_.selectLine(settings_.channel);
              // The trackbar takes the line's current mixer volume. The old value is kept when the
              // line has no volume control.
              settings_.volume = mixer_.volume(settings_.channel, settings_.volume);
              SendDlgItemMessageW(dialog_, IDC_REC_VOLUME, TBM_SETPOS, TRUE, settings_.volume);
            }
            showLineControls();
          }
          return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

// WM_INITDIALOG brings the RecordDialog pointer from DialogBoxParamW in lParam, and it is kept in
// DWLP_USER for later messages. Messages that arrive before it return FALSE.
INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* d = reinterpret_cast<RecordDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (message == WM_INITDIALOG) {
    d = reinterpret_cast<RecordDialog*>(lParam);
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
  }
  return d ? d->handle(dialog, message, wParam, lParam) : FALSE;
}

// A WH_MSGFILTER hook, which sees messages of the modal dialog loop (MSGF_DIALOGBOX) before the
// dialog manager handles them. A key-down or key-up aimed at the active dialog or one of its
// children is swallowed with 1 when key consumes it. Everything else goes down the hook chain.
LRESULT CALLBACK keyHook(int code, WPARAM wParam, LPARAM lParam) {
  auto* msg = reinterpret_cast<MSG*>(lParam);
  if (code == MSGF_DIALOGBOX && g_active && msg && (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) &&
      (msg->hwnd == g_active->window() || IsChild(g_active->window(), msg->hwnd)) &&
      g_active->key(msg->message, msg->wParam, msg->lParam))
    return 1;
  return CallNextHookEx(g_hook, code, wParam, lParam);
}

}  // namespace

// Registers the window classes, runs the dialog modally with the hook installed, then hands the
// recorded sound to take. Any other result, including 0 and DialogBoxParamW's failure value -1, is
// returned as 0.
int runRecordDialog(HWND parent, const std::string& name, int32_t rate, int channels, Sound& take) {
  registerRecordWindowClasses();
  RecordDialog dialog(name, rate, channels);
  // Keeping the outer values lets a nested call restore them afterwards.
  RecordDialog* outer = g_active;
  g_active = &dialog;
  HHOOK hook = SetWindowsHookExW(WH_MSGFILTER, keyHook, nullptr, GetCurrentThreadId());
  HHOOK outerHook = g_hook;
  g_hook = hook;
  const INT_PTR r = DialogBoxParamW(GetModuleHandleW(nullptr), L"LRecordDlg", parent, dialogProc,
                                    reinterpret_cast<LPARAM>(&dialog));
  if (hook) UnhookWindowsHookEx(hook);
  g_hook = outerHook;
  g_active = outer;
  dialog.takes().takeSound(take);
  return r == 1 || r == 2 ? static_cast<int>(r) : 0;
}

}  // namespace tv

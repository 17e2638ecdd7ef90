// Every command a user can reach, walked with a document open: each menu item of the menu
// resource, each row of the command table, each toolbar button and the Help key either changes
// something the user sees (the sound, the selection or cursor, the view, the bars, playback, the
// documents) or shows a window or message, which the walk then dismisses. The expectation is
// written per command below, so a handler that does nothing fails; a command without an
// expectation fails too, so a new command must say what it does.
#include <windows.h>
#include <shlwapi.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "WavFiles.h"
#include "WaveViewInput.h"
#include "app/CommandTable.h"

using namespace e2e;

namespace {

// What a command must change (with a document open, a selection in its middle and the cursor at
// the selection's end, as a mouse drag leaves them).
enum class Shows {
  Window,      // a dialog, a message box, a file dialog, a tool window (then dismissed)
  Sound,       // the samples (the segment chain), the length or the format
  Channels,    // the channel count
  Position,    // the selection or the cursor
  View,        // the view range, the wave layout or the vertical zoom
  Bars,        // the toolbars' and the command bar's visibility or side
  Arrangement, // the document windows' places
  Playing,     // the player starts
  Stopped,     // the player stops
  LoopMark,    // the loop check mark flips
  Documents,   // a document opens or closes
  Saved,       // the modified document reads as saved
  WaveOnClipboard,  // the system clipboard offers wave data
  SampleTaken, // a noise sample is stored: the command that applies it is enabled
  Help,        // the manual opens (a window of the browser) or a message says why not
  FrameCloses, // the editor ends (or asks first)
};

struct Expectation {
  int id;
  Shows shows;
  std::vector<int> prepare;  // commands run first, so that the command has something to change
  std::vector<int> undo;     // commands run afterwards, back to where the walk was
};

// One row per command; ids not listed are a failure of the walk.
const std::vector<Expectation>& expectations() {
  static const std::vector<Expectation> rows = {
      // Fichier
      {IDM_NEW, Shows::Window},
      {IDM_OPEN, Shows::Window},
      {IDM_LOAD_CD, Shows::Window},
      {IDM_CLOSE, Shows::Documents},
      {IDM_SAVE, Shows::Saved, {IDM_SILENCE_SELECTION}},
      {IDM_SAVE_AS, Shows::Window},
      {IDM_BURN_AUDIO_CD, Shows::Window},
      {IDM_BURN_DATA_CD, Shows::Window},
      {IDM_SEND, Shows::Window},
      {IDM_OPEN_PROJECT, Shows::Window},
      {IDM_CLOSE_PROJECT, Shows::Window},
      {IDM_SAVE_PROJECT, Shows::Window},
      {IDM_SAVE_PROJECT_AS, Shows::Window},
      {IDM_CONVERT_RATE, Shows::Window},
      {IDM_MONO, Shows::Channels},
      {IDM_STEREO, Shows::Channels, {IDM_MONO}},
      {IDM_EDIT_TAGS, Shows::Window},
      {IDM_OPTIONS, Shows::Window},
      // Edition
      {IDM_UNDO, Shows::Sound, {IDM_DELETE}},
      {IDM_REDO, Shows::Sound, {IDM_DELETE, IDM_UNDO}},
      {IDM_CUT, Shows::Sound},
      {IDM_COPY, Shows::WaveOnClipboard},
      {IDM_COPY_TO_NEW, Shows::Documents},
      {IDM_PASTE, Shows::Sound, {IDM_COPY}},
      {IDM_PASTE_SYSTEM, Shows::Sound, {IDM_COPY}},
      {IDM_PASTE_MIX, Shows::Window, {IDM_COPY}},
      {IDM_PASTE_MIX_SYSTEM, Shows::Window, {IDM_COPY}},
      {IDM_DELETE, Shows::Sound},
      {IDM_SELECT_ALL, Shows::Position},
      {IDM_SELECT_FROM_START, Shows::Position},
      {IDM_SELECT_TO_END, Shows::Position},
      {IDM_SELECT_TIME, Shows::Window},
      {IDM_MARK_FIRST, Shows::Position},
      {IDM_MARK_SECOND, Shows::Position},
      {IDM_MARK_RECALL, Shows::Position, {IDM_GO_START, IDM_MARK_FIRST, IDM_GO_END, IDM_MARK_SECOND, IDM_GO_START}},
      {IDM_MIX_FILE, Shows::Window},
      {IDM_REPEAT, Shows::Window},
      {IDM_CROP, Shows::Sound},
      {IDM_TRIM_START, Shows::Sound},
      {IDM_TRIM_END, Shows::Sound},
      {IDM_AUTO_TRIM, Shows::Sound},  // the file starts and ends with silence
      {IDM_AUTO_SPLIT, Shows::Window},
      {IDM_SPLIT_AT_CURSOR, Shows::Documents},
      {IDM_SILENCE_SELECTION, Shows::Sound},
      {IDM_SAVE_SELECTION, Shows::Window},
      {IDM_INSERT_SILENCE_START, Shows::Window},
      {IDM_INSERT_SILENCE_CURSOR, Shows::Window},
      {IDM_INSERT_SILENCE_END, Shows::Window},
      {IDM_INSERT_FILE_START, Shows::Window},
      {IDM_INSERT_FILE_CURSOR, Shows::Window},
      {IDM_INSERT_FILE_END, Shows::Window},
      // Lecture
      {IDM_RECORD, Shows::Window},
      {IDM_PLAY, Shows::Playing},
      {IDM_PLAY_NORMAL, Shows::Playing},
      {IDM_PLAY_SLOW, Shows::Playing},
      {IDM_PLAY_FAST, Shows::Playing},
      {IDM_LOOP_PLAY, Shows::LoopMark, {}, {IDM_LOOP_PLAY}},
      {IDM_STOP, Shows::Stopped, {IDM_GO_START, IDM_PLAY}},
      {IDM_GO_START, Shows::Position},
      {IDM_REWIND, Shows::Position},
      {IDM_FORWARD, Shows::Position, {IDM_GO_START}},
      {IDM_GO_END, Shows::Position},
      // Ambiances: the effects with a dialog, and those without (they render at once)
      {IDM_AMPLIFY, Shows::Window},
      {IDM_NORMALIZE, Shows::Window},
      {IDM_EQUALIZER, Shows::Window},
      {IDM_ECHO, Shows::Window},
      {IDM_REVERB, Shows::Window},
      {IDM_FADE_IN, Shows::Sound},
      {IDM_FADE_OUT, Shows::Sound},
      {IDM_ENVELOPE, Shows::Window},
      {IDM_AUTO_GAIN, Shows::Sound},
      {IDM_NOISE_REDUCTION, Shows::Window},
      {IDM_HIGH_PASS, Shows::Window},
      {IDM_COMPRESSOR, Shows::Window},
      {IDM_SPEED_AND_PITCH, Shows::Window},
      {IDM_SPEED, Shows::Window},
      {IDM_PITCH, Shows::Window},
      {IDM_DC_OFFSET, Shows::Sound},
      {IDM_REVERSE, Shows::Sound},
      {IDM_DIRECTX, Shows::Window},
      {IDM_VST, Shows::Window},
      {IDM_CROSS_FADE, Shows::Window},
      {IDM_CHORUS, Shows::Window},
      {IDM_FLANGER, Shows::Window},
      {IDM_PHASER, Shows::Window},
      {IDM_TAKE_NOISE_SAMPLE, Shows::SampleTaken},
      {IDM_NOISE_SAMPLE, Shows::Sound, {IDM_TAKE_NOISE_SAMPLE}},
      {IDM_DISTORTION, Shows::Window},
      {IDM_STEREO_PAN, Shows::Window},
      {IDM_FADE_OUT_CUT, Shows::Sound},
      {IDM_NOISE_GATE, Shows::Window},
      {IDM_VOCAL_REDUCTION, Shows::Sound},
      {IDM_AM_RADIO, Shows::Sound},
      {IDM_TELEPHONE, Shows::Sound},
      {IDM_LOW_PASS_ONE_POLE, Shows::Window},
      {IDM_HIGH_PASS_ONE_POLE, Shows::Window},
      // Outils
      {IDM_SPECTRUM, Shows::Window},
      {IDM_SPECTROGRAM, Shows::Window},
      {IDM_AUTO_CLICK_REPAIR, Shows::Window},
      {IDM_MANUAL_CLICK_REPAIR, Shows::Window},  // the selection is too long: the message says so
      {IDM_TONE_GENERATOR, Shows::Window},
      {IDM_TEXT_TO_SPEECH, Shows::Window},
      {IDM_BATCH, Shows::Window},
      // Signets
      {IDM_BOOKMARK, Shows::Window},
      {IDM_BOOKMARK_LIST, Shows::Window},
      {IDM_ADD_REGION, Shows::Window},
      {IDM_REGION_LIST, Shows::Window},
      {IDM_JOIN_REGIONS, Shows::Window},
      // The command bar's tool entries
      {IDC_BAR_TOOL_FIRST, Shows::Window},
      {IDC_BAR_TOOL_FIRST + 1, Shows::Window},
      {IDC_BAR_TOOL_FIRST + 2, Shows::Window},
      {IDC_BAR_TOOL_LAST, Shows::Window},
      // Affichage
      {IDM_COMMAND_BAR, Shows::Bars, {}, {IDM_COMMAND_BAR}},
      {IDM_BAR_LEFT, Shows::Bars, {IDM_BAR_RIGHT}},
      {IDM_BAR_RIGHT, Shows::Bars, {IDM_BAR_LEFT}},
      {IDM_MAIN_TOOLBAR, Shows::Bars, {}, {IDM_MAIN_TOOLBAR}},
      {IDM_EFFECTS_TOOLBAR, Shows::Bars, {}, {IDM_EFFECTS_TOOLBAR}},
      {IDM_ZOOM_IN, Shows::View},
      {IDM_ZOOM_OUT, Shows::View, {IDM_ZOOM_IN}},
      {IDM_ZOOM_SELECTION, Shows::View},
      {IDM_ZOOM_ALL, Shows::View, {IDM_ZOOM_IN}},
      {IDM_ZOOM_VERTICAL, Shows::View, {}, {IDM_ZOOM_VERTICAL}},
      {IDM_WAVE_PLUS_MINUS, Shows::View, {IDM_WAVE_LEFT_RIGHT}},
      {IDM_WAVE_LEFT_RIGHT, Shows::View, {IDM_WAVE_PLUS_MINUS}},
      {IDM_WAVE_DUAL_LANES, Shows::View, {IDM_WAVE_PLUS_MINUS}},
      // Fenêtre
      {IDM_CASCADE, Shows::Arrangement},
      {IDM_TILE_HORIZONTAL, Shows::Arrangement},
      {IDM_TILE_VERTICAL, Shows::Arrangement},
      {IDM_ARRANGE_ICONS, Shows::Arrangement},
      {IDM_CLOSE_ALL, Shows::Documents},
      // Aide
      {IDM_HELP_CONTENTS, Shows::Help},
      {IDM_HELP_BUTTON, Shows::Help},
      {IDM_ABOUT, Shows::Window},
      // Last: the editor ends.
      {IDM_EXIT, Shows::FrameCloses},
  };
  return rows;
}

const Expectation* expectationOf(int id) {
  for (const Expectation& e : expectations())
    if (e.id == id) return &e;
  return nullptr;
}

// The commands a user reaches: the menu resource's items (the driver carries the editor's
// resources), the command table's rows with a menu text, the toolbars' buttons and the command
// bar's tool entries. (Every built-in key names a row of the command table: a unit test of the
// table keeps it so.)
std::vector<int> reachableCommands() {
  std::set<int> ids;
  std::function<void(HMENU)> walk = [&](HMENU m) {
    for (int i = 0; i < GetMenuItemCount(m); ++i) {
      if (HMENU sub = GetSubMenu(m, i)) {
        walk(sub);
      } else {
        const UINT id = GetMenuItemID(m, i);
        if (id != 0 && id != 0xFFFFFFFF) ids.insert(static_cast<int>(id));
      }
    }
  };
  HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAIN_MENU));
  if (menu) {
    walk(menu);
    DestroyMenu(menu);
  }
  for (const tv::CommandEntry& c : tv::commandTable())
    if (c.menuText) ids.insert(c.id);
  for (const auto* bar : {&tv::mainToolbarButtons(), &tv::effectsToolbarButtons()})
    for (const tv::ToolButton& b : *bar)
      if (b.command) ids.insert(b.command);
  for (int id = IDC_BAR_TOOL_FIRST; id <= IDC_BAR_TOOL_LAST; ++id) ids.insert(id);
  std::vector<int> out(ids.begin(), ids.end());
  // In the order of the expectations (the frame's end comes last).
  std::stable_sort(out.begin(), out.end(), [](int a, int b) {
    auto rank = [](int id) {
      const auto& rows = expectations();
      for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == id) return i;
      return rows.size();
    };
    return rank(a) < rank(b);
  });
  return out;
}

// ---- what the user sees ----

struct TopWindows {
  std::set<HWND> all;
};

BOOL CALLBACK collectTop(HWND h, LPARAM lp) {
  if (!IsWindowVisible(h)) return TRUE;
  wchar_t cls[64] = {};
  GetClassNameW(h, cls, 63);
  if (wcscmp(cls, L"tooltips_class32") == 0) return TRUE;  // a tooltip under the mouse is no answer
  RECT rc;
  GetWindowRect(h, &rc);
  if (rc.right - rc.left <= 1 || rc.bottom - rc.top <= 1) return TRUE;
  reinterpret_cast<std::set<HWND>*>(lp)->insert(h);
  return TRUE;
}

std::set<HWND> topWindows() {
  std::set<HWND> s;
  EnumWindows(&collectTop, reinterpret_cast<LPARAM>(&s));
  return s;
}

// The top-level windows and the editor's tool windows inside its MDI client (the spectrum).
std::set<HWND> shownWindows(HWND frame) {
  std::set<HWND> s = topWindows();
  if (HWND client = frame && IsWindow(frame) ? mdiClient(frame) : nullptr)
    for (HWND c = GetWindow(client, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      wchar_t cls[64] = {};
      GetClassNameW(c, cls, 63);
      if (IsWindowVisible(c) && wcscmp(cls, L"LDocumentWindow") != 0) s.insert(c);
    }
  return s;
}

struct State {
  LRESULT docs = 0, length = 0, digest = 0, channels = 0;
  LRESULT selStart = 0, selEnd = 0, cursor = 0, modified = 0, playing = 0, playStarts = 0;
  LRESULT viewStart = 0, viewEnd = 0, layout = 0, option = 0, loopMark = 0;
  bool commandBar = false, mainBar = false, effectsBar = false;
  RECT commandBarRect = {}, child = {};
  bool childIconic = false;
  bool waveOnClipboard = false;
  bool noiseSample = false;
};

HWND activeChild(HWND frame) {
  return reinterpret_cast<HWND>(SendMessageW(mdiClient(frame), WM_MDIGETACTIVE, 0, 0));
}

State stateOf(HWND frame) {
  State s;
  s.docs = query(frame, kQueryDocumentCount);
  s.length = query(frame, kQueryLength);
  s.digest = query(frame, kQuerySoundDigest);
  s.channels = query(frame, kQueryChannels);
  s.selStart = query(frame, kQuerySelStart);
  s.selEnd = query(frame, kQuerySelEnd);
  s.cursor = query(frame, kQueryCursor);
  s.modified = query(frame, kQueryModified);
  s.playing = query(frame, kQueryPlaying);
  s.playStarts = query(frame, kQueryPlayStarts);
  s.viewStart = query(frame, kQueryViewStart);
  s.viewEnd = query(frame, kQueryViewEnd);
  s.layout = query(frame, kQueryWaveLayout);
  s.option = query(frame, kQueryWaveOption);
  s.loopMark = query(frame, kQueryMenuState, IDM_LOOP_PLAY) & MF_CHECKED;
  HWND bar = GetDlgItem(frame, IDC_COMMAND_BAR);
  s.commandBar = bar && IsWindowVisible(bar);
  if (bar) GetWindowRect(bar, &s.commandBarRect);
  s.mainBar = IsWindowVisible(GetDlgItem(frame, IDC_MAIN_TOOLBAR)) != 0;
  s.effectsBar = IsWindowVisible(GetDlgItem(frame, IDC_EFFECTS_TOOLBAR)) != 0;
  if (HWND c = activeChild(frame)) {
    GetWindowRect(c, &s.child);
    s.childIconic = IsIconic(c) != 0;
  }
  s.waveOnClipboard = IsClipboardFormatAvailable(CF_WAVE) != 0;
  s.noiseSample = (query(frame, kQueryMenuState, IDM_NOISE_SAMPLE) & MF_GRAYED) == 0;
  return s;
}

bool sameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Did the command change what `shows` names?
bool changed(Shows shows, const State& a, const State& b) {
  switch (shows) {
    case Shows::Sound:
      return a.digest != b.digest || a.length != b.length || a.channels != b.channels;
    case Shows::Channels: return a.channels != b.channels;
    case Shows::Position: return a.selStart != b.selStart || a.selEnd != b.selEnd || a.cursor != b.cursor;
    case Shows::View:
      return a.viewStart != b.viewStart || a.viewEnd != b.viewEnd || a.layout != b.layout || a.option != b.option;
    case Shows::Bars:
      return a.commandBar != b.commandBar || a.mainBar != b.mainBar || a.effectsBar != b.effectsBar ||
             !sameRect(a.commandBarRect, b.commandBarRect);
    case Shows::Arrangement: return !sameRect(a.child, b.child) || a.childIconic != b.childIconic;
    // A playback started: it may already have ended between two looks (the selection lasts less
    // than the walk's wait for windows at the normal and fast speeds).
    case Shows::Playing: return b.playStarts > a.playStarts;
    case Shows::Stopped: return a.playing > 0 && b.playing == 0;
    case Shows::LoopMark: return a.loopMark != b.loopMark;
    case Shows::Documents: return a.docs != b.docs;
    case Shows::Saved: return a.modified == 1 && b.modified == 0;
    case Shows::WaveOnClipboard: return !a.waveOnClipboard && b.waveOnClipboard;
    case Shows::SampleTaken: return !a.noiseSample && b.noiseSample;
    default: return false;
  }
}

std::string describe(HWND h) {
  wchar_t cls[64] = {};
  GetClassNameW(h, cls, 63);
  std::string t = "\"" + text(h) + "\" (" + utf8Of(cls) + ")";
  const std::string m = messageBoxText(h);
  if (!m.empty()) t += ": " + m;
  return t;
}

// Ends the program that shows `w` when it is not the editor (the browser the manual opened): its
// window is closed, and the process ended if it stays (it would hold the test's output open).
void closeForeignWindow(HWND w) {
  const DWORD pid = windowPid(w);
  PostMessageW(w, WM_CLOSE, 0, 0);
  if (waitGone(w, 3000)) return;
  if (HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
    TerminateProcess(p, 1);
    WaitForSingleObject(p, 5000);
    CloseHandle(p);
  }
}

// Closes a window as a user would: Escape to it, then its close box.
void dismiss(HWND w) {
  if (!IsWindow(w)) return;
  HWND frame = findFrame();
  if (!frame || windowPid(w) != windowPid(frame)) {
    closeForeignWindow(w);
    return;
  }
  focus(w);
  tap(VK_ESCAPE);
  if (waitGone(w, 1500)) return;
  PostMessageW(w, WM_COMMAND, IDCANCEL, 0);
  if (waitGone(w, 1500)) return;
  PostMessageW(w, WM_CLOSE, 0, 0);
  waitGone(w, 3000);
}

// Waits until the editor is idle (no task, modal loop or menu) or a new window shows; the new
// windows.
std::vector<HWND> newWindowsAfter(HWND frame, const std::set<HWND>& before, DWORD ms) {
  const DWORD until = GetTickCount() + ms;
  std::vector<HWND> fresh;
  do {
    Sleep(150);
    fresh.clear();
    for (HWND h : shownWindows(frame))
      if (!before.count(h) && h != frame) fresh.push_back(h);
    if (!fresh.empty()) {
      Sleep(300);  // a progress dialog comes and goes: keep only what stays
      std::vector<HWND> kept;
      for (HWND h : fresh)
        if (IsWindow(h) && IsWindowVisible(h)) kept.push_back(h);
      if (!kept.empty()) return kept;
    }
  } while (GetTickCount() < until);
  return fresh;
}

std::wstring writeWalkFixture(int32_t* frames) {
  // Stereo noise that never repeats, with a quarter second of silence at each end (for the
  // automatic trim to find).
  const int32_t rate = 22050, quiet = rate / 4, loud = rate * 2;
  std::vector<int16_t> samples;
  uint32_t seed = 20240601;
  for (int32_t i = 0; i < quiet * 2; ++i) samples.push_back(0);
  for (int32_t i = 0; i < loud * 2; ++i) {
    seed = seed * 1664525u + 1013904223u;
    samples.push_back(static_cast<int16_t>(static_cast<int32_t>(seed >> 16) - 32768));
  }
  for (int32_t i = 0; i < quiet * 2; ++i) samples.push_back(0);
  *frames = quiet * 2 + loud;
  return writePcm16Wav(L"walk.wav", rate, 2, samples);
}

// A default value of the test prefix's file classes (HKCR is HKLM\Software\Classes under Wine),
// put back as it was afterwards: the key removed when it was not there.
class ClassValue {
 public:
  ClassValue(const std::wstring& key, const std::wstring& value) : key_(L"Software\\Classes\\" + key) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key_.c_str(), 0, KEY_QUERY_VALUE, &k) == ERROR_SUCCESS) {
      existed_ = true;
      wchar_t buf[1024] = {};
      DWORD size = sizeof buf - sizeof(wchar_t), type = 0;
      if (RegQueryValueExW(k, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS && type == REG_SZ)
        old_ = buf;
      RegCloseKey(k);
    }
    set(value);
  }
  ~ClassValue() {
    if (existed_) set(old_);
    else SHDeleteKeyW(HKEY_LOCAL_MACHINE, key_.c_str());
  }

 private:
  void set(const std::wstring& value) {
    HKEY k = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr) != ERROR_SUCCESS)
      return;
    RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
  }
  std::wstring key_;
  bool existed_ = false;
  std::wstring old_;
};

BOOL CALLBACK collectManualWindows(HWND h, LPARAM lp) {
  wchar_t title[512] = {};
  GetWindowTextW(h, title, 511);  // the caption, without a message to a window that may not answer
  if (IsWindowVisible(h) && wcsstr(title, L"manual")) reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
  return TRUE;
}

// The browser the walk's prefix opens HTML pages with: Notepad, whose window names the file. None
// stays open afterwards.
// Closes every browser window showing the manual; a browser may still be starting, so it looks
// until none has shown for three seconds.
void closeManualWindows() {
  for (int quiet = 0; quiet < 6;) {
    std::vector<HWND> left;
    EnumWindows(&collectManualWindows, reinterpret_cast<LPARAM>(&left));
    for (HWND w : left) closeForeignWindow(w);
    quiet = left.empty() ? quiet + 1 : 0;
    Sleep(500);
  }
}

struct HtmlOpensInNotepad {
  ClassValue extension{L".html", L"htmlfile"};
  ClassValue command{L"htmlfile\\shell\\open\\command", L"notepad.exe \"%1\""};
  ~HtmlOpensInNotepad() { closeManualWindows(); }
};

class CommandWalk : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    file_ = writeWalkFixture(&frames_);
  }

  // The editor with the fixture open, the document window filling the client area, the whole
  // sound in view and a selection dragged in its middle.
  void restart() {
    closeAllEditors();
    frame_ = startEditor(L"\"" + file_ + L"\"");
    ASSERT_NE(frame_, nullptr);
    ASSERT_EQ(waitQuery(frame_, kQueryLength, frames_), frames_);
    view_ = openDocumentView(frame_);
    ASSERT_NE(view_.main, nullptr);
    RECT rc;
    GetClientRect(view_.main, &rc);
    drag(view_.main, columns(view_.main) * 3 / 10, columns(view_.main) * 6 / 10, rc.bottom / 2);
    base_ = stateOf(frame_);
    ASSERT_LT(0, base_.selStart);
    ASSERT_LT(base_.selStart, base_.selEnd);
    ASSERT_LT(base_.selEnd, frames_);
  }

  // Back to the walk's starting point: what a command left behind is undone, or the editor starts
  // again.
  void backToBase() {
    if (!frame_ || !IsWindow(frame_) || query(frame_, kQueryBusy) != 0) {
      restart();
      return;
    }
    sendCommand(frame_, IDM_STOP);
    // The player may take a moment to wind down: the next command starts from silence, or a play
    // command would find the previous one's playback still running and look inert.
    waitQuery(frame_, kQueryPlaying, 0, 5000);
    State s = stateOf(frame_);
    for (int i = 0; i < 3 && s.docs == 1 && (s.digest != base_.digest || s.channels != base_.channels); ++i) {
      sendCommand(frame_, IDM_UNDO);
      s = stateOf(frame_);
    }
    const bool soundBack = s.docs == 1 && s.digest == base_.digest && s.channels == base_.channels;
    const bool barsBack = s.commandBar == base_.commandBar && s.mainBar == base_.mainBar &&
                          s.effectsBar == base_.effectsBar && sameRect(s.commandBarRect, base_.commandBarRect);
    if (!soundBack || !barsBack || s.loopMark != base_.loopMark || s.modified != base_.modified) {
      restart();
      return;
    }
    if (s.layout != base_.layout)
      sendCommand(frame_, base_.layout == 0 ? IDM_WAVE_PLUS_MINUS : base_.layout == 1 ? IDM_WAVE_LEFT_RIGHT : IDM_WAVE_DUAL_LANES);
    if (s.option != base_.option) sendCommand(frame_, IDM_ZOOM_VERTICAL);
    if (s.childIconic || !sameRect(s.child, base_.child)) {
      if (s.childIconic) SendMessageW(mdiClient(frame_), WM_MDIRESTORE, reinterpret_cast<WPARAM>(view_.child), 0);
      RECT rc;
      GetClientRect(mdiClient(frame_), &rc);
      MoveWindow(view_.child, 0, 0, rc.right, rc.bottom, TRUE);
      settle();
    }
    s = stateOf(frame_);
    if (s.viewStart != base_.viewStart || s.viewEnd != base_.viewEnd) sendCommand(frame_, IDM_ZOOM_ALL);
    if (s.selStart != base_.selStart || s.selEnd != base_.selEnd || s.cursor != base_.cursor) {
      focus(frame_);
      RECT rc;
      GetClientRect(view_.main, &rc);
      drag(view_.main, columns(view_.main) * 3 / 10, columns(view_.main) * 6 / 10, rc.bottom / 2);
    }
    s = stateOf(frame_);
    if (s.selStart != base_.selStart || s.selEnd != base_.selEnd || s.viewEnd != base_.viewEnd) restart();
  }

  // Gets a window arrangement command something to arrange: the document window small, or an icon
  // away from its place.
  void prepareArrangement(int id) {
    RECT rc;
    GetClientRect(mdiClient(frame_), &rc);
    if (id == IDM_ARRANGE_ICONS) {
      SendMessageW(view_.child, WM_SYSCOMMAND, SC_MINIMIZE, 0);
      settle();
      MoveWindow(view_.child, rc.right / 3, rc.bottom / 3, 160, 30, TRUE);
    } else {
      MoveWindow(view_.child, rc.right / 4, rc.bottom / 4, rc.right / 3, rc.bottom / 3, TRUE);
    }
    settle();
  }

  std::wstring file_;
  int32_t frames_ = 0;
  HWND frame_ = nullptr;
  DocumentView view_{};
  State base_;
};

}  // namespace

TEST_F(CommandWalk, EveryEnabledCommandChangesSomethingOrShowsAWindow) {
  HtmlOpensInNotepad browser;
  restart();
  ASSERT_FALSE(HasFatalFailure());
  std::vector<std::string> inert, unexpectedWindows, disabled;
  for (int id : reachableCommands()) {
    const Expectation* e = expectationOf(id);
    if (!e) {
      ADD_FAILURE() << "command " << id << " has no expectation in the walk";
      continue;
    }
    backToBase();
    ASSERT_FALSE(HasFatalFailure()) << "before command " << id;
    if (OpenClipboard(nullptr)) {  // the copy commands must put it there themselves
      EmptyClipboard();
      CloseClipboard();
    }
    for (int p : e->prepare) {
      sendCommand(frame_, p);
      settle(150);
    }
    if (e->shows == Shows::Arrangement) prepareArrangement(id);
    if (e->shows == Shows::Stopped) waitQuery(frame_, kQueryPlaying, 1, 5000);

    // A disabled item cannot be chosen (a greyed toolbar button neither); the walk names it.
    const LRESULT menuState = query(frame_, kQueryMenuState, id);  // -1: no menu item (the help button)
    if (menuState != -1 && (menuState & MF_GRAYED)) {
      disabled.push_back(std::to_string(id));
      continue;
    }
    const State before = stateOf(frame_);
    const std::set<HWND> windowsBefore = shownWindows(frame_);
    command(frame_, id);

    if (e->shows == Shows::FrameCloses) {
      // Nothing was changed since the last restart but the walk's own edits, which were undone:
      // the editor may ask about saving; either way a window goes or shows.
      const std::vector<HWND> asked = newWindowsAfter(frame_, windowsBefore, 3000);
      if (asked.empty()) EXPECT_TRUE(waitGone(frame_, 10000)) << "Quitter left the editor open";
      else for (HWND w : asked) dismiss(w);
      continue;
    }

    const bool wantsWindow = e->shows == Shows::Window || e->shows == Shows::Help;
    std::vector<HWND> fresh = newWindowsAfter(frame_, windowsBefore, wantsWindow ? 6000 : 800);
    bool ok = false;
    if (wantsWindow) {
      ok = !fresh.empty();
      if (e->shows == Shows::Help) {
        // The browser names the manual, or the editor's message says why it did not open.
        bool named = false;
        for (HWND w : fresh) named |= text(w).find("manual") != std::string::npos || !messageBoxText(w).empty();
        ok = ok && named;
      }
    } else {
      // The change may take a task: wait for the editor to be idle, then compare.
      const DWORD until = GetTickCount() + 15000;
      State after = stateOf(frame_);
      while (!changed(e->shows, before, after) && GetTickCount() < until) {
        Sleep(150);
        after = stateOf(frame_);
      }
      ok = changed(e->shows, before, after);
      waitQuery(frame_, kQueryBusy, 0, 15000);
      fresh = newWindowsAfter(frame_, windowsBefore, 300);
      for (HWND w : fresh) unexpectedWindows.push_back(std::to_string(id) + " " + describe(w));
    }
    if (!ok) inert.push_back(std::to_string(id) + (fresh.empty() ? "" : " showed " + describe(fresh[0])));
    for (int round = 0; round < 4 && !fresh.empty(); ++round) {
      for (HWND w : fresh) dismiss(w);
      fresh = newWindowsAfter(frame_, windowsBefore, 600);  // a dialog may lead to another
    }
    if (frame_ && IsWindow(frame_)) waitQuery(frame_, kQueryBusy, 0, 15000);
    for (int u : e->undo)
      if (frame_ && IsWindow(frame_)) sendCommand(frame_, u);
    if (e->shows == Shows::Help) closeManualWindows();
  }
  auto join = [](const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& x : v) s += "\n  " + x;
    return s;
  };
  EXPECT_TRUE(inert.empty()) << "commands that changed nothing and showed nothing:" << join(inert);
  EXPECT_TRUE(unexpectedWindows.empty()) << "commands that showed a window they should not need:" << join(unexpectedWindows);
  // With a document open every command can be chosen once the walk prepared it.
  EXPECT_TRUE(disabled.empty()) << "greyed commands:" << join(disabled);
}

// F1 through the keyboard opens the manual like the menu item; a program folder without the
// manual gets a message that names the missing file.
TEST_F(CommandWalk, HelpKeyOpensTheManualAndAMissingManualIsReported) {
  {
    HtmlOpensInNotepad browser;
    restart();
    ASSERT_FALSE(HasFatalFailure());
    const std::set<HWND> before = shownWindows(frame_);
    focus(frame_);
    tap(VK_F1);
    const std::vector<HWND> fresh = newWindowsAfter(frame_, before, 8000);
    ASSERT_FALSE(fresh.empty()) << "F1 showed nothing";
    bool manual = false;
    for (HWND w : fresh) manual |= text(w).find("manual") != std::string::npos;
    EXPECT_TRUE(manual) << describe(fresh[0]);
    for (HWND w : fresh) dismiss(w);
    closeManualWindows();
    std::vector<HWND> left;
    EnumWindows(&collectManualWindows, reinterpret_cast<LPARAM>(&left));
    EXPECT_TRUE(left.empty()) << "the browser showing the manual stays open";
  }
  closeAllEditors();

  // The test build copied where no manual lies beside it.
  const std::wstring folder = scratchFolder() + L"\\nomanual";
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring exe = folder + L"\\trelvox-test.exe";
  ASSERT_TRUE(CopyFileW(editorPath().c_str(), exe.c_str(), FALSE));
  DeleteFileW((folder + L"\\manual.html").c_str());
  std::wstring line = L"\"" + exe + L"\" \"" + file_ + L"\"";
  std::vector<wchar_t> buf(line.begin(), line.end());
  buf.push_back(0);
  STARTUPINFOW si = {sizeof(si)};
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(CreateProcessW(exe.c_str(), buf.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi));
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  frame_ = waitFrame();
  ASSERT_NE(frame_, nullptr);
  settle();
  command(frame_, IDM_HELP_CONTENTS);
  HWND box = waitDialog(L"Trelvox");
  ASSERT_NE(box, nullptr);
  const std::string expected = "Le manuel de Trelvox est introuvable. Le fichier \"" + utf8Of(folder) +
                               "\\manual.html\" n'existe pas : veuillez réinstaller Trelvox.";
  EXPECT_EQ(messageBoxText(box), expected);
  dismiss(box);
}

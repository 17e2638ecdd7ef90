// The frame's side of the wave window: the cursor position, what the document window's views and
// scroll bar report, and the zoom and display commands.
#include "app/win32/FrameView.h"

#include "app/CommandTable.h"
#include "audio/Transport.h"
#include "settings/Settings.h"
#include "settings/ShellSettings.h"
#include "document/Selection.h"
#include "ui/ViewNavigation.h"
#include "ui/win32/DocumentWindow.h"

namespace tv {

void FrameView::showChild(HWND child, bool contentChanged) {
  DocumentWindow* w = documents_.findByChild(child) ? DocumentWindow::from(child) : nullptr;
  if (!w) return;
  if (contentChanged) w->Refresh();
  else w->ShowMarks();
  setPosition(child, w->document()->cursor);
}

// The player moved `doc`'s cursor.
void FrameView::showPosition(const DocumentRef& doc, int32_t sample) {
  for (const DocEntry& e : documents_.entries()) {
    if (e.doc.get() != doc.get()) continue;
    // A selection that follows the player or a Shift-held wind shows with the cursor.
    if (DocumentWindow* w = DocumentWindow::from(e.child)) w->ShowMarks();
    setPosition(e.child, sample);  // the wave window's cursor, scroll and scrub highlight
    return;
  }
}

void FrameView::setPosition(HWND child, int32_t sample) {
  DocEntry* e = documents_.findByChild(child);
  DocumentWindow* w = e ? DocumentWindow::from(child) : nullptr;
  if (!w) return;
  AudioDocument& d = *e->doc;
  Transport* t = frame_.transport();
  const bool scrubPaused = t && t->player().IsScrubPaused();
  const PositionUpdate u =
      tv::setPosition(sample, ViewRange{d.viewStart, d.viewEnd}, soundLength(d.sound), d.sound.sampleRate, scrubPaused);
  d.cursor = u.cursor;
  w->ApplyPosition(u);
  frame_.refreshTimes();
  frame_.followPositionInAnalysis(d);
}

void FrameView::released(HWND child, bool mainView) {
  DocEntry* e = documents_.findByChild(child);
  DocumentWindow* w = e ? DocumentWindow::from(child) : nullptr;
  if (!w) return;
  AudioDocument& d = *e->doc;
  const int32_t len = soundLength(d.sound);
  int32_t start, end, cursor;
  w->viewSelection(mainView, start, end, cursor);
  auto clampLen = [len](int32_t v) { return v < 0 ? 0 : v > len ? len : v; };
  setSelection(d, clampLen(start), clampLen(end), clampLen(cursor));
  w->ShowMarks();
  frame_.refreshTimes();
  setPosition(child, d.cursor);
  // Playing: play on from the new cursor (or the new selection's start). Paused for scrubbing: the
  // snippet moves to the new cursor and the pause stays.
  Transport* t = frame_.transport();
  if (!t || !t->player().IsActive() || t->winding() != WindDirection::None) return;
  if (t->player().IsScrubPaused()) {
    t->SeekTo(e->doc.get(), d.cursor);
  } else {
    t->Play(PlayCause::Automatic);
  }
}

void FrameView::dragging(HWND child, bool mainView) {
  DocEntry* e = documents_.findByChild(child);
  DocumentWindow* w = e ? DocumentWindow::from(child) : nullptr;
  if (!w) return;
  AudioDocument& d = *e->doc;
  int32_t start, end, cursor;
  w->viewSelection(mainView, start, end, cursor);
  d.selectionStart = start;
  d.selectionEnd = end;
  w->ShowMarks();
  SetTimer(frame_.frameWindow(), IDT_DRAG, 5, nullptr);  // the time fields follow 5 ms after the last change
}

void FrameView::scrollTarget(HWND child, int32_t target) {
  DocEntry* e = documents_.findByChild(child);
  if (!e) return;
  if (e->child != (documents_.active() ? documents_.active()->child : nullptr)) documents_.activateEntry(*e);
  frame_.moveTo(target);
  // Scrubbing with the scroll bar: the player follows the cursor (the selection followed above).
  if (Transport* t = frame_.transport()) t->SeekTo(e->doc.get(), e->doc->cursor);
}

// An edit changed `doc`: its windows show it again.
void FrameView::redraw(const AudioDocument& doc) {
  for (const DocEntry& e : documents_.entries())
    if (e.doc.get() == &doc) showChild(e.child, true);
  frame_.UpdateUserInterface(false);
}

// The wave window's zoom and layout, the arrangement of the document windows, and the bars.
void FrameView::registerCommands(CommandDispatch& commands) {
  for (int32_t id : {IDM_ZOOM_IN, IDM_ZOOM_OUT, IDM_ZOOM_SELECTION, IDM_ZOOM_ALL, IDM_ZOOM_VERTICAL, IDM_WAVE_PLUS_MINUS,
                     IDM_WAVE_LEFT_RIGHT, IDM_WAVE_DUAL_LANES})
    commands.add(id, [this](int32_t command) { runCommand(command); });
  commands.add(IDM_CASCADE, [this](int32_t) { SendMessageW(frame_.mdiClient(), WM_MDICASCADE, 0, 0); });
  commands.add(IDM_TILE_HORIZONTAL, [this](int32_t) { tileHorizontally(); });
  commands.add(IDM_TILE_VERTICAL, [this](int32_t) { SendMessageW(frame_.mdiClient(), WM_MDITILE, MDITILE_VERTICAL, 0); });
  commands.add(IDM_ARRANGE_ICONS, [this](int32_t) { SendMessageW(frame_.mdiClient(), WM_MDIICONARRANGE, 0, 0); });
  auto toggleBar = [this](int32_t id) {
    const char* key = id == IDM_COMMAND_BAR ? kShowCommandBar.key : id == IDM_MAIN_TOOLBAR ? kShowMainToolbar.key : kShowEffectsToolbar.key;
    WriteUserBool(kSettingsSection, key, !ReadUserBool(kSettingsSection, key, true));
    frame_.applyToolbarSettings();
  };
  for (int32_t id : {IDM_COMMAND_BAR, IDM_MAIN_TOOLBAR, IDM_EFFECTS_TOOLBAR}) commands.add(id, toggleBar);
  auto barSide = [this](int32_t id) {
    WriteUserBool(kSettingsSection, kShowCommandBarLeft.key, id == IDM_BAR_LEFT);
    frame_.applyToolbarSettings();
  };
  for (int32_t id : {IDM_BAR_LEFT, IDM_BAR_RIGHT}) commands.add(id, barSide);
}

bool FrameView::runCommand(int id) {
  DocEntry* e = documents_.active();
  DocumentWindow* w = e ? DocumentWindow::from(e->child) : nullptr;
  switch (id) {
    case IDM_ZOOM_IN:
    case IDM_ZOOM_OUT:
    case IDM_ZOOM_SELECTION:
    case IDM_ZOOM_ALL:
    case IDM_ZOOM_VERTICAL:
    case IDM_WAVE_PLUS_MINUS:
    case IDM_WAVE_LEFT_RIGHT:
    case IDM_WAVE_DUAL_LANES:
      break;
    default:
      return false;
  }
  if (!w) return true;
  switch (id) {
    case IDM_ZOOM_IN: w->ZoomIn(); break;
    case IDM_ZOOM_OUT: w->ZoomOut(); break;
    case IDM_ZOOM_SELECTION: w->ZoomToSelection(); break;
    case IDM_ZOOM_ALL: w->ZoomToAll(); break;
    case IDM_ZOOM_VERTICAL: w->ToggleVerticalZoom(); break;
    case IDM_WAVE_PLUS_MINUS: w->SetLayout(0); break;
    case IDM_WAVE_LEFT_RIGHT: w->SetLayout(1); break;
    case IDM_WAVE_DUAL_LANES: w->SetLayout(2); break;
  }
  return true;
}

void FrameView::tileHorizontally() {
  frame_.layout();
  SendMessageW(frame_.mdiClient(), WM_MDITILE, MDITILE_HORIZONTAL, 0);
}

}  // namespace tv

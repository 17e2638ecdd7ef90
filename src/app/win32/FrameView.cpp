// The frame's side of the wave window: the cursor position (SetPosition), what the document
// window's views and scroll bar report, and the zoom and display commands.
#include <windows.h>

#include "app/CommandTable.h"
#include "app/win32/MainFrame.h"
#include "settings/Settings.h"
#include "settings/ShellSettings.h"
#include "document/Selection.h"
#include "ui/ViewNavigation.h"
#include "ui/win32/DocumentWindow.h"
#include "ui/win32/WaveMessages.h"

namespace tv {

static_assert(kMsgViewReleased == kFrameOverviewReleased && kMsgViewReleased + 1 == kFrameMainReleased);
static_assert(kMsgViewDragging == kFrameOverviewDragging && kMsgViewDragging + 1 == kFrameMainDragging);
static_assert(kMsgViewContextMenu == kFrameViewContextMenu && kMsgScrollTarget == kFrameScrollTarget);

void MainFrame::showChild(HWND child, bool contentChanged) {
  DocumentWindow* w = findByChild(child) ? DocumentWindow::from(child) : nullptr;
  if (!w) return;
  if (contentChanged) w->Refresh();
  else w->ShowMarks();
  SetPosition(child, w->document()->cursor);
}

void MainFrame::SetPosition(int32_t sample) {
  if (DocEntry* e = active()) SetPosition(e->child, sample);
}

// The player moved `doc`'s cursor.
void MainFrame::showPosition(const DocumentRef& doc, int32_t sample) {
  for (const DocEntry& e : documents_.entries()) {
    if (e.doc.get() != doc.get()) continue;
    SetPosition(e.child, sample);  // the wave window's cursor, scroll and scrub highlight
    return;
  }
}

void MainFrame::SetPosition(HWND child, int32_t sample) {
  DocEntry* e = findByChild(child);
  DocumentWindow* w = e ? DocumentWindow::from(child) : nullptr;
  if (!w) return;
  AudioDocument& d = *e->doc;
  Transport* t = transport();
  const bool scrubPaused = t && t->player().IsScrubPaused();
  const PositionUpdate u =
      setPosition(sample, ViewRange{d.viewStart, d.viewEnd}, soundLength(d.sound), d.sound.sampleRate, scrubPaused);
  d.cursor = u.cursor;
  w->ApplyPosition(u);
  refreshTimes();
  followPositionInAnalysis(d);
}

void MainFrame::onViewReleased(HWND child, bool mainView) {
  DocEntry* e = findByChild(child);
  DocumentWindow* w = e ? DocumentWindow::from(child) : nullptr;
  if (!w) return;
  AudioDocument& d = *e->doc;
  const int32_t len = soundLength(d.sound);
  int32_t start, end, cursor;
  w->viewSelection(mainView, start, end, cursor);
  auto clampLen = [len](int32_t v) { return v < 0 ? 0 : v > len ? len : v; };
  setSelection(d, clampLen(start), clampLen(end), clampLen(cursor));
  w->ShowMarks();
  refreshTimes();
  SetPosition(child, d.cursor);
  // Playing: play on from the new cursor.
  if (Transport* t = transport(); t && t->player().IsActive() && !t->player().IsScrubPaused()) t->Play();
}

void MainFrame::onViewDragging(HWND child, bool mainView) {
  DocEntry* e = findByChild(child);
  DocumentWindow* w = e ? DocumentWindow::from(child) : nullptr;
  if (!w) return;
  AudioDocument& d = *e->doc;
  int32_t start, end, cursor;
  w->viewSelection(mainView, start, end, cursor);
  d.selectionStart = start;
  d.selectionEnd = end;
  w->ShowMarks();
  startDragRefresh();
}

void MainFrame::onScrollTarget(HWND child, int32_t target) {
  DocEntry* e = findByChild(child);
  if (!e) return;
  if (e->child != (active() ? active()->child : nullptr)) activateEntry(*e);
  moveTo(target);
}

// An edit changed `doc`: its windows show it again.
void MainFrame::redrawDocument(const AudioDocument& doc) {
  for (const DocEntry& e : documents_.entries())
    if (e.doc.get() == &doc) showChild(e.child, true);
  UpdateUserInterface(false);
}

// The wave window's zoom and layout, the arrangement of the document windows, and the bars.
void MainFrame::registerViewCommands() {
  for (int32_t id : {IDM_ZOOM_IN, IDM_ZOOM_OUT, IDM_ZOOM_SELECTION, IDM_ZOOM_ALL, IDM_ZOOM_VERTICAL, IDM_WAVE_PLUS_MINUS,
                     IDM_WAVE_LEFT_RIGHT, IDM_WAVE_DUAL_LANES})
    commands_.add(id, [this](int32_t command) { runViewCommand(command); });
  commands_.add(IDM_CASCADE, [this](int32_t) { SendMessageW(mdiClient_, WM_MDICASCADE, 0, 0); });
  commands_.add(IDM_TILE_HORIZONTAL, [this](int32_t) { tileWindowsHorizontally(); });
  commands_.add(IDM_TILE_VERTICAL, [this](int32_t) { SendMessageW(mdiClient_, WM_MDITILE, MDITILE_VERTICAL, 0); });
  commands_.add(IDM_ARRANGE_ICONS, [this](int32_t) { SendMessageW(mdiClient_, WM_MDIICONARRANGE, 0, 0); });
  auto toggleBar = [this](int32_t id) {
    const char* key = id == IDM_COMMAND_BAR ? kShowCommandBar.key : id == IDM_MAIN_TOOLBAR ? kShowMainToolbar.key : kShowEffectsToolbar.key;
    WriteUserBool(kSettingsSection, key, !ReadUserBool(kSettingsSection, key, true));
    applyToolbarSettings();
  };
  for (int32_t id : {IDM_COMMAND_BAR, IDM_MAIN_TOOLBAR, IDM_EFFECTS_TOOLBAR}) commands_.add(id, toggleBar);
  auto barSide = [this](int32_t id) {
    WriteUserBool(kSettingsSection, kShowCommandBarLeft.key, id == IDM_BAR_LEFT);
    applyToolbarSettings();
  };
  for (int32_t id : {IDM_BAR_LEFT, IDM_BAR_RIGHT}) commands_.add(id, barSide);
}

bool MainFrame::runViewCommand(int id) {
  DocEntry* e = active();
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

void MainFrame::tileWindowsHorizontally() {
  layout();
  SendMessageW(mdiClient_, WM_MDITILE, MDITILE_HORIZONTAL, 0);
}

}  // namespace tv

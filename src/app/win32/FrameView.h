// The frame's side of the wave window: the cursor position, what the document window's views and
// scroll bar report (releases, drags, scroll targets), the redraw after an edit, and the zoom,
// layout, window arrangement and bar commands. The frame owns one FrameView.
#pragma once
#include <windows.h>

#include "app/CommandDispatch.h"
#include "app/win32/FrameDocuments.h"
#include "document/AudioDocument.h"

namespace tv {

class Transport;

// What the view side needs of the frame: its windows, the player, the time fields, the analysis
// windows that follow the cursor, the position move of the keys, the layout and the bars.
class FrameViewHost {
 public:
  virtual HWND frameWindow() const = 0;
  virtual HWND mdiClient() const = 0;
  virtual Transport* transport() = 0;  // null while there is no player
  virtual void UpdateUserInterface(bool reloadInfo) = 0;
  // The time fields of the transport panel.
  virtual void refreshTimes() = 0;
  // Every position change of a document: the spectrum and spectrogram follow.
  virtual void followPositionInAnalysis(const AudioDocument& d) = 0;
  // Moves the active document's cursor (a held Shift extends the selection).
  virtual void moveTo(int32_t sample) = 0;
  virtual void layout() = 0;
  // Shows or hides the toolbars and the command bar as the settings say, then lays them out.
  virtual void applyToolbarSettings() = 0;

 protected:
  ~FrameViewHost() = default;
};

class FrameView {
 public:
  FrameView(FrameViewHost& frame, FrameDocuments& documents) : frame_(frame), documents_(documents) {}

  // Zoom, wave layout, window arrangement and the bars.
  void registerCommands(CommandDispatch& commands);

  // Shows `child`'s document again: all of it when its content changed, else its marks.
  void showChild(HWND child, bool contentChanged);
  // Moves `child`'s cursor to `sample` (its scroll and scrub highlight follow).
  void setPosition(HWND child, int32_t sample);
  // The player moved `doc`'s cursor.
  void showPosition(const DocumentRef& doc, int32_t sample);
  // An edit changed `doc`: its windows show it again.
  void redraw(const AudioDocument& doc);
  void tileHorizontally();

  // What the document window's views report (WaveMessages.h).
  void released(HWND child, bool mainView);
  void dragging(HWND child, bool mainView);
  void scrollTarget(HWND child, int32_t target);

 private:
  bool runCommand(int id);

  FrameViewHost& frame_;
  FrameDocuments& documents_;
};

}  // namespace tv

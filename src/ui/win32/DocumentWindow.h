// The MDI child that shows one document: the overview strip (80), the main view (81), the scroll
// bar (82) that moves the cursor, and the zoom and display buttons (83 … 89, 91). It owns a handle
// on its document; the frame reaches it through its window (DocumentWindow::from).
#pragma once
#include <windows.h>

#include <string>

#include "document/AudioDocument.h"
#include "ui/ViewNavigation.h"
#include "ui/win32/WaveView.h"

namespace tv {

class DocumentWindow {
 public:
  // The window class every document child is created with (registered on first use), and the
  // MDICREATESTRUCT lParam it expects: a new DocumentWindow, which the window then owns.
  static const wchar_t* className();
  static DocumentWindow* from(HWND child);
  explicit DocumentWindow(DocumentRef doc);

  HWND handle() const { return hwnd_; }
  const DocumentRef& document() const { return doc_; }
  // The two views (the overview strip and the main view), for what asks how far they have drawn.
  WaveView& overview() { return overview_; }
  WaveView& mainView() { return main_; }

  // The document's sound or format changed (load, edit, undo): both views start again.
  void Refresh();
  // Only the selection or cursor changed (commands, keys, the typed-time dialog).
  void ShowMarks();
  // What a view's last gesture made of the selection and cursor.
  void viewSelection(bool mainView, int32_t& start, int32_t& end, int32_t& cursor) const;

  void ZoomIn();
  void ZoomOut();
  void ZoomToSelection();
  void ZoomToAll();
  void ToggleVerticalZoom();
  void SetLayout(int32_t layout);
  // Stores the visible range (start at least 0, end at most the length) and shows it.
  void SetView(int32_t end, int32_t start);
  // The frame's SetPosition, for this window's part.
  void ApplyPosition(const PositionUpdate& u);

 private:
  // The bookmarks of the document, in both views (positions and tip names).
  void showBookmarks();
  static LRESULT CALLBACK proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
  void onCreate();
  void layout();
  void onViewCommand(int id, int code);
  void onButton(int id);
  void onScroll(int request, int thumb);
  void autoScroll();
  void drawButton(const DRAWITEMSTRUCT& d);
  static void trackLoop(bool& inside, bool entering);
  ZoomState zoomState() const;
  HWND frame() const;
  int32_t length() const;

  HWND hwnd_ = nullptr;
  DocumentRef doc_;
  WaveView overview_, main_;
  HWND scroll_ = nullptr;
  HWND buttons_[8] = {};
  HWND tips_ = nullptr;
  int autoScrollDirection_ = 0;  // +1 right, −1 left, 0 none
  bool inMenuLoop_ = false, inSizeMove_ = false;
};

}  // namespace tv

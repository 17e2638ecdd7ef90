// The frame's bookmarks, regions and project: the commands of the "Signet" menu and the project
// items of the File menu, the two list windows ("Aller au Signet", "Liste des Zones") with their
// extra menu items, the region list's own player, and the workspace (project path and regions;
// the documents stay with FrameDocuments and are copied in, in opening order, when needed).
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandDispatch.h"
#include "app/win32/FrameDocuments.h"
#include "app/win32/MarkListWindow.h"
#include "audio/Player.h"
#include "core/win32/MessageBoxPrompts.h"
#include "document/MarkCommands.h"
#include "document/Workspace.h"

namespace tv {

class Transport;

class FrameMarksHost {
 public:
  virtual HWND frameWindow() const = 0;
  virtual HWND mdiClient() const = 0;
  virtual FrameDocuments& frameDocuments() = 0;
  virtual Transport* transport() = 0;
  virtual TaskResult RunTask(const std::string& title, const std::function<TaskResult(IProgress&)>& job) = 0;
  virtual MessageBoxPrompts prompts() = 0;
  virtual void redrawDocument(const AudioDocument& doc) = 0;
  virtual void showPosition(const DocumentRef& doc, int32_t sample) = 0;
  virtual void tileWindowsHorizontally() = 0;
  virtual void UpdateUserInterface(bool reloadInfo) = 0;
  // Runs `action` once the task, dialog or menu that runs now is over.
  virtual void defer(std::function<void()> action) = 0;

 protected:
  ~FrameMarksHost() = default;
};

class FrameMarks : public MarkListOwner, public ProjectHost, public PlayerListener {
 public:
  explicit FrameMarks(FrameMarksHost& frame);
  ~FrameMarks();

  void registerCommands(CommandDispatch& commands);

  // The documents were loaded from or saved to a file: the bookmark side file follows.
  void documentLoaded(AudioDocument& doc);
  void documentSaved(const AudioDocument& doc);
  // A document opened, closed or changed its bookmarks: the bookmark list shows it.
  void documentsChanged();

  // A project path from the command line or a second start.
  void openProject(const std::string& path);
  // Takes the regions and the project path of a recovered session (its documents are open).
  void adoptRecovered(Workspace&& recovered);
  // Before the frame closes (after the documents were asked): false when the user cancelled.
  bool queryCloseProject();
  // "Trelvox" or "Trelvox - <project>".
  std::string title() const;

  // The keys the frame routes to the list windows.
  bool listWindowActive() const;
  void renameSelected();
  void space();  // Space in a list window: go to the bookmark, or play / stop the region

  // Drops the player and the regions (the frame window is going).
  void shutdown();

  // MarkListOwner
  void onListCommand(HWND window, int id) override;
  LRESULT onListNotify(HWND window, NMHDR* header) override;
  void onListContextMenu(HWND window, POINT screen) override;
  void onListMouse(HWND window, UINT message, POINT client) override;
  void onListTimer(HWND window, UINT_PTR id) override;
  void onListDestroyed(HWND window) override;

  // ProjectHost
  std::optional<std::string> chooseProjectSavePath() override;
  bool fileExists(const std::string& path) override;
  TaskResult runWrite(const std::string& path, std::string* error) override;
  TaskResult runRead(const std::string& path, std::string* error, std::string* caption) override;
  void syncDocuments() override;
  void closeAllDocuments() override;
  void rebuildDocumentWindows() override;
  void updateTitle() override;
  void stopPlayback() override;
  void startPlayback() override;
  bool playWhenOpen() override;

  // PlayerListener (the region list's player)
  void OnStarted(void*) override { refreshRegionMenu(); }
  void OnStopped(void*) override { refreshRegionMenu(); }
  void OnPaused(void*) override {}
  void OnPosition(int32_t, void*) override {}
  void OnLevels(const uint8_t*, void*) override {}

  // What the lists show, for a test build's queries.
  const Workspace& workspace() const { return ws_; }
  HWND bookmarkList() const { return bookmarkWindow_; }
  HWND regionList() const { return regionWindow_; }
  bool regionPlaying() const { return regionPlayer_ && regionPlayer_->IsActive(); }

 private:
  DocumentList openDocuments();
  AudioDocument* activeDocument();
  HMENU signetMenu() const;
  void arrange();

  // Bookmarks (FrameBookmarks.cpp).
  void defineBookmark();
  void openBookmarkList();
  void refreshBookmarkList();
  void bookmarkCommand(int id);
  void goToBookmark(const std::string& name);
  void selectToBookmark();
  void deleteSelectedBookmarks();
  void deleteAllBookmarks();
  bool bookmarkRenamed(int row, const wchar_t* text);
  void bookmarkMarksChanged(AudioDocument& doc);
  LRESULT bookmarkNotify(NMHDR* header);
  void bookmarkMenu(POINT screen);

  // Regions (FrameRegions.cpp).
  void addRegion();
  void openRegionList(bool activate);
  void refreshRegionList(const std::vector<size_t>& selected = {});
  void refreshRegionMenu();
  void regionCommand(int id);
  void burnRegions();  // "Copier Zone(s) vers le CD..."
  void playRegion();
  void selectRegionInDocument();
  void saveRegion();
  void copyRegionsToNew();
  void deleteSelectedRegions();
  void deleteAllRegions();
  void exportRegions();
  void assembleRegions();
  void stopRegionPlayer();
  void regionDrag(UINT message, POINT client);
  LRESULT regionNotify(NMHDR* header);
  void regionMenu(POINT screen);

  FrameMarksHost& frame_;
  Workspace ws_;
  std::unique_ptr<Player> regionPlayer_;
  HWND bookmarkWindow_ = nullptr, regionWindow_ = nullptr;
  std::vector<AudioDocument*> bookmarkRowDocs_;  // the document of each bookmark row
  int dragRow_ = -1;
  bool dragging_ = false;
};

}  // namespace tv

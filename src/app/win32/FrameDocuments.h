// The frame's documents: the open documents and their MDI windows, opening, creating, saving and
// closing them, the Open and Save As dialogs, the recent files and the command bar's document list.
// The frame owns one FrameDocuments and reaches it instead of a list of its own.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "app/CommandDispatch.h"
#include "core/Progress.h"
#include "core/TaskResult.h"
#include "document/AudioDocument.h"

namespace tv {

class Transport;

struct DocEntry {
  DocumentRef doc;
  HWND child = nullptr;
};

// What the documents need of the frame: its windows, player and tasks, its message boxes, the
// interface refresh, the queue of what waits for a running loop, and the window arrangement.
class FrameDocumentsHost {
 public:
  virtual HWND frameWindow() const = 0;
  virtual HWND mdiClient() const = 0;
  virtual Transport* transport() = 0;  // null while there is no player
  virtual TaskResult RunTask(const std::string& title, const std::function<TaskResult(IProgress&)>& job) = 0;
  virtual int MessageBoxUtf8(const std::string& text, const std::string& caption, UINT type) = 0;
  virtual void UpdateUserInterface(bool reloadInfo) = 0;
  // Runs `action` once the task, dialog or menu that runs now is over.
  virtual void defer(std::function<void()> action) = 0;
  // Warns with `message` when the working folder runs short.
  virtual bool checkWorkingSpace(const std::string& message) = 0;
  virtual void tileWindowsHorizontally() = 0;
  // A document was loaded from or saved to its file (the bookmark side file follows), or the
  // set of open documents changed.
  virtual void documentLoaded(AudioDocument& doc) {}
  virtual void documentSaved(const AudioDocument& doc) {}
  virtual void documentsChanged() {}

 protected:
  ~FrameDocumentsHost() = default;
};

class FrameDocuments {
 public:
  explicit FrameDocuments(FrameDocumentsHost& frame) : frame_(frame) {}

  // New, Open, Close, Save, Save As, Close All, the recent files and the command bar's documents.
  void registerCommands(CommandDispatch& commands);

  const std::vector<DocEntry>& entries() const { return docs_; }
  // The document of the active MDI window (null when none is one of ours).
  DocEntry* active();
  DocumentRef activeDocument();
  DocEntry* findByChild(HWND child);
  void activateEntry(DocEntry& e);
  // The active window as the last activation left it (null after it closed).
  HWND activeChild() const { return activeChild_; }
  // An MDI window became active.
  void childActivated();
  bool isOpen(const AudioDocument* doc) const;
  // The names the open documents show.
  std::vector<std::string> names() const;
  // Lets every document go (the frame window is gone).
  void forgetAll() { docs_.clear(); }
  // Closes every document window without asking (the project was offered for saving).
  void discardAll();

  void open(const std::string& path, bool activate = true);
  void showOpenDialog();
  void create();
  void editTags();
  // Opens a window on `doc` and refreshes the interface; false when it cannot be made.
  bool addWindow(const DocumentRef& doc);
  bool closeActive();
  bool close(HWND child);
  // Asks whether to save a changed document; false when the user cancelled or the save failed.
  bool askSave(DocEntry& entry);
  bool queryCloseAll();
  bool save(DocEntry& entry, bool forceAsk);
  // Saves `doc` under its own name when it is open; false otherwise or when the save fails.
  bool saveOpen(const AudioDocument& doc);
  // Saves through the save dispatcher; `showOptions` shows the format's options first (Save As).
  bool write(DocEntry& entry, const std::string& path, bool showOptions = false);

 private:
  HWND createChild(const std::string& title, DocumentRef doc);
  void destroyEntry(HWND child);

  FrameDocumentsHost& frame_;
  std::vector<DocEntry> docs_;
  HWND activeChild_ = nullptr;
};

}  // namespace tv

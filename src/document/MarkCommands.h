// The question sequences of the bookmark, region and project commands, over the prompts and a
// small host for what only the frame can do (file dialogs, progress windows, document windows).
// The frame's Win32 side shows the dialogs and windows; the decisions are made here.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/Prompts.h"
#include "core/TaskResult.h"
#include "document/Bookmarks.h"
#include "document/Workspace.h"

namespace tv {

// After a bookmark name was typed: each open document that has a bookmark of that name is asked
// about in turn. Yes removes them from that document; No asks for another name; Cancel stops.
enum class NameCheck { Use, AskAgain, Stop };
NameCheck checkNewBookmarkName(const DocumentList& docs, const std::string& name, IPrompts& prompts);
// The same for a region name: Yes deletes the old region.
NameCheck checkNewRegionName(std::vector<Region>& regions, const std::string& name, IPrompts& prompts);

extern const char* const kProductTitle;  // "Trelvox"

// What the project commands need from the frame.
class ProjectHost {
 public:
  virtual ~ProjectHost() = default;
  // The Save As dialog (title "Sauver le Projet Sous"); nullopt when cancelled.
  virtual std::optional<std::string> chooseProjectSavePath() = 0;
  virtual bool fileExists(const std::string& path) = 0;
  // writeProject / readProject inside a progress window; *error the message of a failure.
  virtual TaskResult runWrite(const std::string& path, std::string* error) = 0;
  virtual TaskResult runRead(const std::string& path, std::string* error, std::string* caption) = 0;
  // Makes the workspace's documents current (the open ones, in opening order) before a save.
  virtual void syncDocuments() = 0;
  // Closes every document window without asking (the documents go with the project).
  virtual void closeAllDocuments() = 0;
  // Gives every document of the workspace a window, in workspace order, the first one active.
  virtual void rebuildDocumentWindows() = 0;
  virtual void updateTitle() = 0;
  virtual void stopPlayback() = 0;
  virtual void startPlayback() = 0;
  virtual bool playWhenOpen() = 0;
};

// Items 1013–1016 and the opening of a project from the command line.
class ProjectCommands {
 public:
  ProjectCommands(Workspace& ws, ProjectHost& host, IPrompts& prompts) : ws_(ws), host_(host), prompts_(prompts) {}

  // "Enregistrer le Projet": false when nothing was saved.
  bool save();
  // "Enregistrer le Projet Sous...".
  bool saveAs();
  // "Fermer le Projet": offers to save whenever documents or regions exist; false on Cancel.
  bool close();
  // Opening `path` (item 1013 after its dialog, or the command line).
  bool open(const std::string& path);
  // Before the frame closes: the same offer as Fermer le Projet; false on Cancel.
  bool offerSave();

 private:
  Workspace& ws_;
  ProjectHost& host_;
  IPrompts& prompts_;
};

}  // namespace tv

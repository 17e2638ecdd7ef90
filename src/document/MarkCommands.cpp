/*
 * Runs the question sequences of the name checks and the project commands. Questions go through
 * IPrompts, while file dialogs, progress windows and document windows are left to ProjectHost.
 * save falls back to saveAs when the project has no path. close and open both go through offerSave
 * first, so unsaved work is offered for saving before the workspace is cleared or read into. Each
 * command returns false when the user cancels or the work did not finish.
 */
#include "document/MarkCommands.h"

#include "core/Path.h"

namespace tv {

const char* const kProductTitle = "Trelvox";

NameCheck checkNewBookmarkName(const DocumentList& docs, const std::string& name, IPrompts& prompts) {
  // Null entries are skipped. Yes removes the name from that document and moves on to the next, so
  // Use comes back only when every document holding the name was answered Yes, or none held it.
  for (AudioDocument* d : docs) {
    if (!d || !hasBookmark(*d, name)) continue;
    switch (prompts.show(kBookmarkExistsCaption, kBookmarkExistsText, BoxKind::YesNoCancel)) {
      case BoxAnswer::Yes:
        removeBookmarks(*d, name);
        break;
      case BoxAnswer::No:
        return NameCheck::AskAgain;
      default:
        return NameCheck::Stop;
    }
  }
  return NameCheck::Use;
}

NameCheck checkNewRegionName(std::vector<Region>& regions, const std::string& name, IPrompts& prompts) {
  // Only the region at the index findRegion gives is asked about. A negative index means the name
  // is free.
  const int at = findRegion(regions, name);
  if (at < 0) return NameCheck::Use;
  switch (prompts.show(kProductTitle, kRegionExistsText, BoxKind::YesNoCancel)) {
    case BoxAnswer::Yes:
      regions.erase(regions.begin() + at);
      return NameCheck::Use;
    case BoxAnswer::No:
      return NameCheck::AskAgain;
    default:
      return NameCheck::Stop;
  }
}

bool ProjectCommands::save() {
  host_.stopPlayback();
  host_.syncDocuments();
  // An empty project is saved only when the user confirms.
  if (ws_.documents.empty() &&
      prompts_.show(kProductTitle, "Ce projet ne contient aucun fichier. Voulez vous continuer l'enregistrement?",
                    BoxKind::YesNo) != BoxAnswer::Yes)
    return false;
  if (ws_.projectPath.empty()) return saveAs();
  std::string error;
  const TaskResult r = host_.runWrite(ws_.projectPath, &error);
  // A cancelled write shows nothing. The error text, when there is one, follows the fixed message
  // after a blank line.
  if (r == TaskResult::Failed)
    prompts_.show(kProductTitle, "Trelvox impossible d'enregistrer le projet." + (error.empty() ? "" : "\n\n" + error),
                  BoxKind::Error);
  return r == TaskResult::Done;
}

bool ProjectCommands::saveAs() {
  host_.syncDocuments();
  std::string path;
  // For an existing file, Yes replaces it, No returns to the file dialog, and anything else stops
  // with nothing written.
  for (;;) {
    auto chosen = host_.chooseProjectSavePath();
    if (!chosen) return false;
    path = *chosen;
    if (!host_.fileExists(path)) break;
    const BoxAnswer a =
        prompts_.show(kProductTitle, "Ce nom de projet existe déjà. Voulez-vous le remplacer?", BoxKind::YesNoCancel);
    if (a == BoxAnswer::Yes) break;
    if (a != BoxAnswer::No) return false;
  }
  std::string error;
  const TaskResult r = host_.runWrite(path, &error);
  if (r == TaskResult::Failed)
    prompts_.show(kProductTitle, "Trelvox could not save the project." + (error.empty() ? "" : "\n\n" + error),
                  BoxKind::Error);
  // The project takes the chosen name even when the write did not succeed.
  ws_.projectPath = path;
  host_.updateTitle();
  return r == TaskResult::Done;
}

bool ProjectCommands::offerSave() {
  host_.syncDocuments();
  // With no documents and no regions there is nothing to lose, so no question is asked.
  if (ws_.regions.empty() && ws_.documents.empty()) return true;
  switch (prompts_.show(kProductTitle, "Enregistrer les Modifications apportées à votre projet en cours?",
                        BoxKind::YesNoCancel)) {
    case BoxAnswer::Yes:
      // A failed or cancelled save returns false, so the close or open that asked is abandoned.
      return save();
    case BoxAnswer::No:
      return true;
    default:
      return false;
  }
}

bool ProjectCommands::close() {
  if (!offerSave()) return false;
  host_.stopPlayback();
  ws_.projectPath.clear();
  ws_.regions.clear();
  // The windows are closed before the document list is emptied.
  host_.closeAllDocuments();
  ws_.documents.clear();
  host_.updateTitle();
  return true;
}

bool ProjectCommands::open(const std::string& path) {
  // Reopening the current project does nothing. Paths are compared in ASCII lower case, so "A.prj"
  // and "a.prj" match.
  if (!ws_.projectPath.empty() && asciiLower(path) == asciiLower(ws_.projectPath)) return true;
  if (!offerSave()) return false;
  host_.syncDocuments();
  std::string error, caption;
  const TaskResult r = host_.runRead(path, &error, &caption);
  // Documents read before a failure are kept, so every one of them gets its window.
  host_.rebuildDocumentWindows();
  if (r == TaskResult::Failed) {
    prompts_.show(caption.empty() ? "Erreur" : caption,
                  error.empty() ? "Trelvox impossible de charger le projet. Le projet est peut être endommagé. "
                                  "Veuillez réessayer."
                                : error,
                  BoxKind::Error);
    return false;
  }
  // A cancelled read ends here without a message.
  if (r != TaskResult::Done) return false;
  host_.updateTitle();
  if (host_.playWhenOpen()) host_.startPlayback();
  return true;
}

}  // namespace tv

// What the batch converter's wizard decides, apart from its windows: the file list of the first
// page, the command list of the second (its rows, reordering, the modified flag and the question
// before a New or Open), and the checks of the third page's Finish, in the order that never asks
// to create a folder whose name is empty.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "batch/BatchScript.h"
#include "settings/Settings.h"

namespace tv {

constexpr const char* kBatchWizardTitle = "Convertisseur de Lot";
constexpr const char* kSaveScriptQuestion = "Souhaitez vous enregistrer la liste de commandes?";
constexpr const char* kPickCommandsText = "Sélectionnez les commandes à ajouter à la liste de Commandes.";
constexpr const char* kOpenScriptTitle = "Ouvrir le Fichier Script de Lot";
constexpr const char* kSaveScriptTitle = "Localisation du Fichier de Script de Lot";
constexpr const char* kScriptFilterLabel = "Fichier Script de Lot";
constexpr const char* kReplaceFileQuestion = "Ce nom de fichier existe déjà. Voulez-vous le remplacer?";
constexpr const char* kPickFilesTitle = "Sélectionnez les Fichiers Audio";
constexpr const char* kPickFolderTitle = "Localisation du répertoire:";
constexpr const char* kCannotCreateFolderText = "Incapable de créer le répertoire.";
constexpr const char* kEmptyFolderText =
    "Répertoire de destination invalide. Veuillez sélectionner un répertoire dans lequel enregistrer.";
// "Le répertoire  "%s" n'existe pas. …" (two blanks before the quote).
std::string missingFolderQuestion(const std::string& folder);

// The video files the first page takes beside the audio formats.
const std::vector<const char*>& batchVideoExtensions();
// A file the first page's folder button adds: a format the editor reads, or a video file.
bool isBatchInputFile(const std::string& path);

// The first page's list.
class BatchFileList {
 public:
  // Appends the paths not already listed (names compare without regard to case).
  void add(const std::vector<std::string>& paths);
  // Removes the entries at `rows` (any order, duplicates and rows past the end ignored).
  void remove(std::vector<size_t> rows);
  const std::vector<std::string>& files() const { return files_; }
  bool canGoNext() const { return !files_.empty(); }

 private:
  std::vector<std::string> files_;
};

// The second page's command list, with the name of the script it came from.
class BatchScriptEditor {
 public:
  // The name shown above the list: the script's file name, or "Untitled.tvb".
  std::string displayName() const;
  const std::string& path() const { return path_; }
  const BatchCommands& commands() const { return commands_; }
  bool modified() const { return modified_; }

  // The rows of the list: the records of types 0 … 19 (the others stay in the script, unseen),
  // as indices into commands().
  std::vector<size_t> visibleRecords() const;
  // Appends records of `types` with no data.
  void add(const std::vector<int32_t>& types);
  // Removes the records shown at `rows`.
  void removeRows(std::vector<size_t> rows);
  // Moves the record shown at row `from` so that it is shown at row `to` (a drop on a row puts it
  // there; `to` past the last row puts it at the end). False when nothing moved.
  bool moveRow(size_t from, size_t to);
  // The record shown at `row` takes `data` (the Settings dialog's OK).
  void setRowData(size_t row, std::vector<uint8_t> data);

  // New or Open on this list asks whether to save it first: it has unsaved changes, or it has no
  // name and is not empty.
  bool needsSaveQuestion() const;
  void clear();  // New: an unnamed empty list
  ScriptReadStatus open(const std::string& path);  // the list is empty unless Done
  bool saveAs(const std::string& path);             // the name changes only when written

 private:
  std::string path_;
  BatchCommands commands_;
  bool modified_ = false;
};

// What the third page's Finish does with the folder field before anything else: the empty field is
// refused before the existence question, so no one is asked to create a folder without a name.
enum class FinishCheck { Run, EmptyFolder, AskCreateFolder };
FinishCheck checkOutputFolder(bool sameFolder, const std::string& folder, bool folderExists);

// Which way the command list scrolls while an entry is dragged at `y` (client coordinates) over a
// list of `height`: -1 near the top edge, 1 near the bottom, 0 between. `edge`: the band's height.
int dragScrollDirection(int32_t y, int32_t height, int32_t edge);
constexpr uint32_t kDragScrollMs = 150;

// The last folder the folder button used (section "Settings", key "LoadFromFolder").
std::string readLastBatchFolder(ISettings& settings);
void writeLastBatchFolder(ISettings& settings, const std::string& folder);

}  // namespace tv

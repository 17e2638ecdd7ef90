#include "batch/BatchWizardModel.h"

#include <algorithm>

#include "batch/BatchCommands.h"
#include "core/Path.h"
#include "formats/FormatTable.h"

namespace tv {

std::string missingFolderQuestion(const std::string& folder) {
  return "Le répertoire  \"" + folder + "\" n'existe pas. Souhaitez vous le créer maintenant?";
}

const std::vector<const char*>& batchVideoExtensions() {
  static const std::vector<const char*> video = {".avi", ".mpg", ".wmv", ".vob", ".mpeg"};
  return video;
}

bool isBatchInputFile(const std::string& path) {
  const std::string ext = asciiLower(extensionOf(path));
  if (ext.empty()) return false;
  for (const char* v : batchVideoExtensions())
    if (ext == v) return true;
  const FormatRow* row = formatForExtension(ext);
  return row && row->load.way != LoadWay::NotRead;
}

void BatchFileList::add(const std::vector<std::string>& paths) {
  for (const std::string& p : paths) {
    const std::string key = asciiLower(p);
    const bool listed = std::any_of(files_.begin(), files_.end(), [&](const std::string& f) { return asciiLower(f) == key; });
    if (!listed && !p.empty()) files_.push_back(p);
  }
}

namespace {

// Rows from the last to the first, each once, those inside `size` only.
std::vector<size_t> descendingRows(std::vector<size_t> rows, size_t size) {
  std::sort(rows.begin(), rows.end(), std::greater<>());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  rows.erase(std::remove_if(rows.begin(), rows.end(), [&](size_t r) { return r >= size; }), rows.end());
  return rows;
}

}  // namespace

void BatchFileList::remove(std::vector<size_t> rows) {
  for (size_t r : descendingRows(std::move(rows), files_.size())) files_.erase(files_.begin() + static_cast<ptrdiff_t>(r));
}

std::string BatchScriptEditor::displayName() const { return path_.empty() ? kUntitledScriptName : fileNameOf(path_); }

std::vector<size_t> BatchScriptEditor::visibleRecords() const {
  std::vector<size_t> rows;
  for (size_t i = 0; i < commands_.size(); ++i)
    if (batchCommandInfo(commands_[i].type)) rows.push_back(i);
  return rows;
}

void BatchScriptEditor::add(const std::vector<int32_t>& types) {
  for (int32_t t : types)
    if (batchCommandInfo(t)) {
      commands_.push_back({t, {}});
      modified_ = true;
    }
}

void BatchScriptEditor::removeRows(std::vector<size_t> rows) {
  const std::vector<size_t> shown = visibleRecords();
  for (size_t r : descendingRows(std::move(rows), shown.size())) {
    commands_.erase(commands_.begin() + static_cast<ptrdiff_t>(shown[r]));
    modified_ = true;
  }
}

bool BatchScriptEditor::moveRow(size_t from, size_t to) {
  const std::vector<size_t> shown = visibleRecords();
  if (from >= shown.size()) return false;
  to = std::min(to, shown.size() - 1);
  if (from == to) return false;
  // The unseen records keep their places between the seen ones: only the seen records rotate.
  std::vector<BatchCommand> seen;
  for (size_t i : shown) seen.push_back(commands_[i]);
  BatchCommand moving = std::move(seen[from]);
  seen.erase(seen.begin() + static_cast<ptrdiff_t>(from));
  seen.insert(seen.begin() + static_cast<ptrdiff_t>(to), std::move(moving));
  for (size_t k = 0; k < shown.size(); ++k) commands_[shown[k]] = std::move(seen[k]);
  modified_ = true;
  return true;
}

void BatchScriptEditor::setRowData(size_t row, std::vector<uint8_t> data) {
  const std::vector<size_t> shown = visibleRecords();
  if (row >= shown.size()) return;
  commands_[shown[row]].data = std::move(data);
  modified_ = true;
}

bool BatchScriptEditor::needsSaveQuestion() const { return modified_ || (path_.empty() && !commands_.empty()); }

void BatchScriptEditor::clear() {
  path_.clear();
  commands_.clear();
  modified_ = false;
}

ScriptReadStatus BatchScriptEditor::open(const std::string& path) {
  BatchCommands read;
  const ScriptReadStatus status = readBatchScript(path, read);
  commands_.clear();
  modified_ = false;
  if (status == ScriptReadStatus::Done) {
    commands_ = std::move(read);
    path_ = path;
  } else {
    path_.clear();
  }
  return status;
}

bool BatchScriptEditor::saveAs(const std::string& path) {
  if (!writeBatchScript(path, commands_)) return false;
  path_ = path;
  modified_ = false;
  return true;
}

FinishCheck checkOutputFolder(bool sameFolder, const std::string& folder, bool folderExists) {
  if (sameFolder) return FinishCheck::Run;
  if (folder.empty()) return FinishCheck::EmptyFolder;
  return folderExists ? FinishCheck::Run : FinishCheck::AskCreateFolder;
}

int dragScrollDirection(int32_t y, int32_t height, int32_t edge) {
  if (y < edge) return -1;
  if (y >= height - edge) return 1;
  return 0;
}

std::string readLastBatchFolder(ISettings& settings) { return settings.readUserPath("Settings", "LoadFromFolder"); }
void writeLastBatchFolder(ISettings& settings, const std::string& folder) {
  settings.writeUserString("Settings", "LoadFromFolder", folder);
}

}  // namespace tv

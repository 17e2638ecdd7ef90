#include "batch/BatchPlan.h"

#include <map>

#include "core/Path.h"

namespace tv {

namespace {

// The folder part of a path, with its separator ("" for a bare name).
std::string folderOf(const std::string& path) { return path.substr(0, path.size() - fileNameOf(path).size()); }

// The key two paths that name the same file share: case folded, both separators alike.
std::string sameFileKey(std::string path) {
  for (char& c : path)
    if (c == '\\') c = '/';
  return asciiLower(path);
}

}  // namespace

BatchOutputSettings readBatchOutputSettings(ISettings& settings) {
  BatchOutputSettings o;
  o.sameFormat = settings.readUserInt(kBatchSection, "SaveSameFileFormat", 1) != 0;
  o.formatIndex = settings.readUserInt(kBatchSection, "SaveFileFormat", 0);
  o.sameFolder = settings.readUserInt(kBatchSection, "SameOutputFolder", 1) != 0;
  o.folder = settings.readUserString(kBatchSection, "OutputFolder", "");
  return o;
}

void writeBatchOutputSettings(ISettings& settings, const BatchOutputSettings& o) {
  settings.writeUserInt(kBatchSection, "SaveSameFileFormat", o.sameFormat ? 1 : 0);
  settings.writeUserInt(kBatchSection, "SaveFileFormat", o.formatIndex);
  settings.writeUserInt(kBatchSection, "SameOutputFolder", o.sameFolder ? 1 : 0);
  settings.writeUserString(kBatchSection, "OutputFolder", o.folder);
}

const std::vector<const char*>& batchFormats() {
  static const std::vector<const char*> list{".wav", ".mp3", ".au",  ".aiff", ".gsm", ".vox", ".raw", ".ogg",
                                             ".flac", ".aac", ".m4a", ".rss", ".m3u", ".pls", ".wpl", ".amr"};
  return list;
}

BatchPlan planBatchOutputs(const std::vector<std::string>& inputs, const BatchOutputSettings& out) {
  BatchPlan plan;
  if (!out.sameFormat && (out.formatIndex < 0 || static_cast<size_t>(out.formatIndex) >= batchFormats().size())) {
    plan.error = "Format de sortie inconnu (" + std::to_string(out.formatIndex) + ").";
    return plan;
  }
  if (!out.sameFolder && out.folder.empty()) {
    plan.error = "Répertoire de destination invalide. Veuillez sélectionner un répertoire dans lequel enregistrer.";
    return plan;
  }
  std::map<std::string, size_t> inputIndex;
  for (size_t i = 0; i < inputs.size(); ++i) inputIndex.emplace(sameFileKey(inputs[i]), i);
  std::map<std::string, size_t> taken;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const std::string& in = inputs[i];
    const std::string name = fileNameOf(in);
    const std::string ext = extensionOf(name);
    const std::string base = name.substr(0, name.size() - ext.size());
    const std::string newName = base + (out.sameFormat ? ext : std::string(batchFormats()[static_cast<size_t>(out.formatIndex)]));
    const std::optional<std::string> path = out.sameFolder ? (folderOf(in).empty() ? std::optional<std::string>(newName)
                                                                                   : joinPath(folderOf(in), newName))
                                                           : joinPath(out.folder, newName);
    if (!path) {
      plan.error = "Le nom du fichier de sortie de \"" + in + "\" serait trop long.";
      return plan;
    }
    const std::string key = sameFileKey(*path);
    if (auto t = taken.find(key); t != taken.end()) {
      plan.error = "\"" + inputs[t->second] + "\" et \"" + in + "\" seraient enregistrés dans le même fichier \"" + *path + "\".";
      return plan;
    }
    if (auto other = inputIndex.find(key); other != inputIndex.end() && other->second != i) {
      plan.error = "Le fichier de sortie de \"" + in + "\" remplacerait le fichier \"" + inputs[other->second] +
                   "\", qui doit encore être converti.";
      return plan;
    }
    taken.emplace(key, i);
    plan.outputs.push_back(*path);
  }
  return plan;
}

}  // namespace tv

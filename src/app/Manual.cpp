#include "app/Manual.h"

#include "core/Path.h"

namespace tv {

std::string manualPathBeside(const std::string& programPath) {
  const std::string name = fileNameOf(programPath);
  const std::string folder = programPath.substr(0, programPath.size() - name.size());
  return joinPath(folder.empty() ? "." : folder, kManualFileName).value_or("");
}

std::string manualMessage(ManualOpen result, const std::string& path) {
  switch (result) {
    case ManualOpen::Opened:
      return {};
    case ManualOpen::Missing:
      return "Le manuel de Trelvox est introuvable. Le fichier \"" + path +
             "\" n'existe pas : veuillez réinstaller Trelvox.";
    case ManualOpen::Failed:
      return "Trelvox ne parvient pas à ouvrir le manuel \"" + path +
             "\". Aucun navigateur ne semble associé aux pages HTML ; vous pouvez ouvrir ce fichier vous-même.";
  }
  return {};
}

}  // namespace tv

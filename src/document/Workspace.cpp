/*
 * Derives the frame title from the project path and lists the display names of the documents that
 * are present.
 */
#include "document/Workspace.h"

#include "core/Path.h"

namespace tv {

std::string frameTitle(const std::string& product, const std::string& projectPath) {
  if (projectPath.empty()) return product;
  std::string name = fileNameOf(projectPath);
  // Drops as many trailing characters as extensionOf reports for the name.
  name.resize(name.size() - extensionOf(name).size());
  return product + " - " + name;
}

std::vector<std::string> displayNames(const std::vector<DocumentRef>& docs) {
  std::vector<std::string> names;
  for (const DocumentRef& d : docs)
    if (d) names.push_back(displayName(*d));
  return names;
}

}  // namespace tv

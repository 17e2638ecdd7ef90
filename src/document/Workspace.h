// The workspace a project stands for: the project's path, every open document in opening order
// and the region list. The frame owns one.
#pragma once
#include <string>
#include <vector>

#include "document/AudioDocument.h"
#include "document/Regions.h"

namespace tv {

struct Workspace {
  std::string projectPath;  // empty while no project is named
  std::vector<DocumentRef> documents;
  std::vector<Region> regions;
};

// The product title alone, or "<title> - <project file name without folder and extension>".
std::string frameTitle(const std::string& product, const std::string& projectPath);

// The documents' display names (for untitled names and matching).
std::vector<std::string> displayNames(const std::vector<DocumentRef>& docs);

}  // namespace tv

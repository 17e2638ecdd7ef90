#include "store/FreeSpace.h"

#include <filesystem>

#include "store/BlockStore.h"

namespace tv {

int64_t systemFreeBytes(const std::string& path) {
  std::error_code ec;
  auto info = std::filesystem::space(std::filesystem::path(std::u8string(path.begin(), path.end())), ec);
  if (ec) return -1;
  return static_cast<int64_t>(info.available);
}

uint32_t freeSpaceKb(const std::string& path, const FreeBytesQuery& query) {
  int64_t bytes = query ? query(path) : -1;
  if (bytes < 0) return 16777216;
  uint64_t b = static_cast<uint64_t>(bytes);
  uint32_t high = static_cast<uint32_t>(b >> 32);
  uint32_t low = static_cast<uint32_t>(b & 0xFFFFFFFFu);
  if (high > 1023) high = 1023;
  return (high << 22) | (low >> 10);
}

bool checkWorkingSpace(IPrompts& prompts, const std::string& message, const FreeBytesQuery& query) {
  // The folder the blocks really go to, whatever the settings say now.
  std::string folder = blockStore().folder();
  if (folder.empty()) folder = ".";
  if (freeSpaceKb(folder, query) / 1024 >= 3) return true;
  prompts.show("Espace Disque Insuffisant", message, BoxKind::Information);
  return false;
}

std::string workingFolderWriteMessage(const std::string& folder) {
  return "Impossible d'écrire dans le dossier de travail \"" + folder +
         "\" : le disque est peut-être plein ou le dossier inutilisable. Libérez de l'espace ou choisissez un autre "
         "dossier de travail dans Options, puis réessayez.";
}

}  // namespace tv

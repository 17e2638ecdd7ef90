#include "core/Replacement.h"

#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "core/File.h"
#include "core/Path.h"

namespace tv {

namespace {

// Temporaries to remove when the process is stopped: fixed slots of fixed size, so a signal
// handler can walk them without allocating or locking.
constexpr size_t kSlots = 16;
constexpr size_t kSlotBytes = 1024;
struct Slot {
  std::atomic<bool> used{false};
  char path[kSlotBytes];
};
std::array<Slot, kSlots> g_slots;
std::mutex g_slotLock;

void remember(const std::string& path) {
  if (path.size() >= kSlotBytes) return;
  std::lock_guard<std::mutex> g(g_slotLock);
  for (Slot& s : g_slots) {
    if (s.used.load()) continue;
    std::memcpy(s.path, path.c_str(), path.size() + 1);
    s.used.store(true);
    return;
  }
}

void forget(const std::string& path) {
  std::lock_guard<std::mutex> g(g_slotLock);
  for (Slot& s : g_slots)
    if (s.used.load() && path == s.path) s.used.store(false);
}

bool isFolder(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(std::filesystem::path(std::u8string(path.begin(), path.end())), ec);
}

}  // namespace

ReplacementStatus Replacement::begin(const std::string& target) {
  abandon();
  if (isFolder(target)) return ReplacementStatus::TargetIsFolder;
  const std::string name = fileNameOf(target);
  const std::string folder = target.substr(0, target.size() - name.size());
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string candidate = folder + "~tv" + std::to_string(platform::processNumber()) + "-" +
                                  std::to_string(counter++) + "~" + name;
    if (utf16Length(candidate) > kMaxPathChars) return ReplacementStatus::PathTooLong;
    bool exists = false;
    if (platform::createExclusive(candidate, &exists)) {
      target_ = target;
      temp_ = candidate;
      remember(temp_);
      return ReplacementStatus::Ready;
    }
    if (!exists) return ReplacementStatus::CannotCreate;
  }
  return ReplacementStatus::CannotCreate;
}

bool Replacement::commit() {
  if (temp_.empty()) return false;
  const bool ok = platform::syncFile(temp_) && platform::copyPermissions(target_, temp_) &&
                  platform::replaceFile(temp_, target_);
  if (!ok) {
    abandon();
    return false;
  }
  forget(temp_);
  temp_.clear();
  return true;
}

void Replacement::abandon() {
  if (temp_.empty()) return;
  removeFile(temp_);
  forget(temp_);
  temp_.clear();
}

std::string replacementMessage(ReplacementStatus status, const std::string& target) {
  switch (status) {
    case ReplacementStatus::Ready: return "";
    case ReplacementStatus::PathTooLong: return "Le chemin d'accès \"" + target + "\" est trop long.";
    case ReplacementStatus::TargetIsFolder: return "\"" + target + "\" est un dossier.";
    case ReplacementStatus::CannotCreate: break;
  }
  return "Incapable de créer le fichier \"" + target + "\" pour l'enregistrement : le dossier n'existe pas, "
         "est protégé en écriture ou le disque est plein.";
}

void removeInterruptedTemporaries() {
  for (Slot& s : g_slots)
    if (s.used.load()) platform::unlinkForSignal(s.path);
}

}  // namespace tv

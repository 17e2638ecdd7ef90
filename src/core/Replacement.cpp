#include "core/Replacement.h"

#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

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

// A file its owner may not write (the read-only attribute on Windows) is not replaced behind the
// owner's back: the rename would succeed where an ordinary write is refused.
bool isWriteProtected(const std::string& path) {
  std::error_code ec;
  const auto st = std::filesystem::status(std::filesystem::path(std::u8string(path.begin(), path.end())), ec);
  if (ec || !std::filesystem::is_regular_file(st)) return false;
  return (st.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none;
}

// "~tv<pid>-<n>~name": the process number, or 0 when the name is not one of ours.
unsigned temporaryOwner(const std::string& name) {
  if (name.rfind("~tv", 0) != 0) return 0;
  size_t i = 3;
  uint64_t pid = 0;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9' && pid < 0xFFFFFFFFu) pid = pid * 10 + (name[i++] - '0');
  if (i == 3 || i >= name.size() || name[i] != '-' || pid == 0 || pid > 0xFFFFFFFFu) return 0;
  const size_t n = ++i;
  while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
  if (i == n || i + 1 >= name.size() || name[i] != '~') return 0;
  return static_cast<unsigned>(pid);
}

// Each folder is swept once per process: the first write into it.
void sweepOnce(const std::string& folder) {
  static std::mutex lock;
  static std::vector<std::string> swept;
  {
    std::lock_guard<std::mutex> g(lock);
    for (const std::string& f : swept)
      if (f == folder) return;
    swept.push_back(folder);
  }
  removeAbandonedTemporaries(folder);
}

}  // namespace

int removeAbandonedTemporaries(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path dir = folder.empty() ? fs::path(".") : fs::path(std::u8string(folder.begin(), folder.end()));
  const unsigned self = platform::processNumber();
  std::vector<std::pair<std::string, unsigned>> found;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::u8string u = it->path().filename().u8string();
    const std::string name(u.begin(), u.end());
    const unsigned pid = temporaryOwner(name);
    if (pid == 0 || pid == self) continue;
    const std::u8string full = it->path().u8string();
    found.emplace_back(std::string(full.begin(), full.end()), pid);
  }
  int removed = 0;
  for (const auto& [path, pid] : found) removed += platform::removeIfAbandoned(path, pid) ? 1 : 0;
  return removed;
}

ReplacementStatus Replacement::begin(const std::string& target) {
  abandon();
  if (isFolder(target)) return ReplacementStatus::TargetIsFolder;
  if (isWriteProtected(target)) return ReplacementStatus::TargetReadOnly;
  const std::string name = fileNameOf(target);
  const std::string folder = target.substr(0, target.size() - name.size());
  sweepOnce(folder);
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string candidate = folder + "~tv" + std::to_string(platform::processNumber()) + "-" +
                                  std::to_string(counter++) + "~" + name;
    if (utf16Length(candidate) > kMaxPathChars) return ReplacementStatus::PathTooLong;
    bool exists = false;
    if (platform::createExclusive(candidate, &exists, &hold_)) {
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
  bool ok = platform::syncFile(temp_) && platform::copyPermissions(target_, temp_);
  if (ok && platform::releaseBeforeRename()) release();
  ok = ok && platform::replaceFile(temp_, target_);
  if (!ok) {
    abandon();
    return false;
  }
  release();
  forget(temp_);
  temp_.clear();
  return true;
}

void Replacement::release() {
  if (hold_ == -1) return;
  platform::releaseHold(hold_);
  hold_ = -1;
}

void Replacement::abandon() {
  release();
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
    case ReplacementStatus::TargetReadOnly: return "Le fichier \"" + target + "\" est protégé en écriture.";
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

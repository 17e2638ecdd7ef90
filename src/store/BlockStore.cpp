#include "store/BlockStore.h"

#include <algorithm>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/File.h"
#include "core/FileLock.h"
#include "core/Path.h"

namespace fs = std::filesystem;

namespace tv {

namespace {

constexpr const char* kInstancePrefix = "tv-";
constexpr const char* kLockName = "instance.lock";

fs::path nativePath(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string utf8Of(const fs::path& p) {
  std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

// "123.aud" or "65534.grf": the only files the store ever creates.
bool isStoreFileName(const std::string& name) {
  size_t dot = name.find('.');
  if (dot == 0 || dot == std::string::npos || dot > 5) return false;
  for (size_t i = 0; i < dot; ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  std::string ext = name.substr(dot);
  return ext == ".aud" || ext == ".grf";
}

// The block id of a store file name, or -1.
int storeFileId(const std::string& name) {
  if (!isStoreFileName(name)) return -1;
  const int id = std::stoi(name.substr(0, name.find('.')));
  return id < NO_BLOCK ? id : -1;
}

bool isInstanceFolderName(const std::string& name) {
  if (name.rfind(kInstancePrefix, 0) != 0 || name.size() == 3) return false;
  for (size_t i = 3; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

// The recovery journal and the temporaries it is rewritten through ("~tv<pid>-<n>~session.tvj").
bool isJournalFileName(const std::string& name) {
  const std::string journal = kRecoveryJournalName;
  if (name == journal) return true;
  return name.rfind("~tv", 0) == 0 && name.size() > journal.size() + 4 &&
         name.compare(name.size() - journal.size() - 1, std::string::npos, "~" + journal) == 0;
}

// Removes the store's own files from a folder, then (with the lock) the journal, the lock and the
// folder if nothing else is in it.
void clearInstanceFolder(const fs::path& dir, bool removeLock) {
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = utf8Of(it->path().filename());
    if (isStoreFileName(name) || (removeLock && isJournalFileName(name))) fs::remove(it->path(), ec);
  }
  if (removeLock) fs::remove(dir / kLockName, ec);
  fs::remove(dir, ec);  // fails harmlessly when foreign files remain
}

// Removes an instance folder whose lock `held` this process holds, and releases the lock. Its
// files go while the lock is held, so that an instance starting meanwhile never takes a folder
// half-emptied; the lock's own file goes last, in the order each system allows. On POSIX its name
// is removed before its hold: an instance that opens the name afterwards makes a new lock file,
// holds the folder, and our removal of the folder then fails harmlessly. Windows refuses to delete
// an open file, so there the lock is closed first; an instance that takes it in between keeps it
// open and our deletions fail harmlessly. (Releasing first everywhere let a finishing run delete
// the folder another run had just taken, which then found its working folder gone.)
void removeHeldInstanceFolder(const fs::path& dir, std::unique_ptr<FileLock>& held) {
  clearInstanceFolder(dir, false);
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    if (isJournalFileName(utf8Of(it->path().filename()))) fs::remove(it->path(), ec);
#ifdef _WIN32
  held.reset();
  fs::remove(dir / kLockName, ec);
  fs::remove(dir, ec);
#else
  fs::remove(dir / kLockName, ec);
  fs::remove(dir, ec);
  held.reset();
#endif
}

// "C:\x", "\\server\share" (Windows) or "/x": a folder that does not depend on the current directory.
bool isAbsoluteFolder(const std::string& folder) {
  if (folder.size() >= 3 && folder[1] == ':' && (folder[2] == '\\' || folder[2] == '/')) return true;
  if (folder.size() >= 2 && (folder[0] == '\\' || folder[0] == '/') && folder[1] == folder[0]) return true;
#ifndef _WIN32
  if (folder[0] == '/') return true;
#endif
  return false;
}

}  // namespace

BlockStore::BlockStore() = default;

BlockStore::~BlockStore() = default;

bool BlockStore::open(const std::string& workingFolder, std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  if (isOpen()) purgeWorkingFolder();
  std::error_code ec;
  fs::path base = nativePath(workingFolder);
  // A relative folder would follow the current directory, which the program changes: refused like
  // an unusable one.
  if (workingFolder.empty() || !isAbsoluteFolder(workingFolder))
    return fail("Le dossier de travail \"" + workingFolder + "\" n'est pas un chemin complet.");
  fs::create_directories(base, ec);
  if (!fs::is_directory(base, ec)) return fail("Impossible de créer le dossier de travail \"" + workingFolder + "\".");

  // What crashed instances left is cleared while their lock is held, so that no other instance can
  // take the folder in between; the first one becomes this instance's folder. A folder with a
  // recovery journal is kept whole and preferred; further ones wait for a later start.
  fs::path adopted;
  std::unique_ptr<FileLock> adoptedLock;
  bool adoptedJournal = false;
  for (auto it = fs::directory_iterator(base, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = utf8Of(it->path().filename());
    if (!it->is_directory() || !isInstanceFolderName(name)) continue;
    auto stale = FileLock::tryAcquire(utf8Of(it->path() / kLockName));
    if (!stale) continue;  // a live instance holds it
    std::error_code jec;
    if (fs::is_regular_file(it->path() / kRecoveryJournalName, jec)) {
      if (adoptedJournal || !joinPath(utf8Of(it->path()), "65534.grf")) continue;  // left for later
      if (adoptedLock) removeHeldInstanceFolder(adopted, adoptedLock);  // the plain one taken before goes as it would have
      adopted = it->path();
      adoptedLock = std::move(stale);
      adoptedJournal = true;
      continue;
    }
    clearInstanceFolder(it->path(), false);
    if (!adoptedLock && joinPath(utf8Of(it->path()), "65534.grf")) {
      adopted = it->path();
      adoptedLock = std::move(stale);
      continue;
    }
    removeHeldInstanceFolder(it->path(), stale);
  }
  if (adoptedLock) {
    std::lock_guard<std::mutex> g(lock_);
    base_ = workingFolder;
    folder_ = utf8Of(adopted);
    instanceLock_ = std::move(adoptedLock);
    if (adoptedJournal) reserveLeftovers(adopted);
    return true;
  }

  for (int n = 1; n < 10000; ++n) {
    fs::path dir = base / (std::string(kInstancePrefix) + std::to_string(n));
    std::string dirText = utf8Of(dir);
    // Every block name must fit: a cut name would make two blocks share a file.
    if (!joinPath(dirText, "65534.grf")) {
      return fail("Le chemin du dossier de travail \"" + workingFolder + "\" est trop long.");
    }
    if (!fs::create_directory(dir, ec)) continue;  // taken by another instance (or a foreign folder)
    // Between our creating the folder and locking it, a starting instance may have taken it as a
    // crashed one's: it is theirs then, and left to them.
    auto held = FileLock::tryAcquire(utf8Of(dir / kLockName));
    if (!held) continue;
    std::lock_guard<std::mutex> g(lock_);
    base_ = workingFolder;
    folder_ = dirText;
    instanceLock_ = std::move(held);
    return true;
  }
  return fail("Impossible de créer le dossier de travail \"" + workingFolder + "\".");
}

// Called with lock_ held.
void BlockStore::reserveLeftovers(const std::filesystem::path& folder) {
  std::error_code ec;
  pendingJournal_ = utf8Of(folder / kRecoveryJournalName);
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const int id = storeFileId(utf8Of(it->path().filename()));
    if (id < 0) continue;
    reserved_[id] = true;
    peaks_[id] = kUnknownPeak;  // nothing recorded about what the crashed writer wrote
    std::error_code sec;
    if (it->path().extension() == ".aud") reservedBytes_[id] = static_cast<int64_t>(it->file_size(sec));
  }
}

bool BlockStore::openCrashedFolder(const std::string& instanceFolder, std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  if (isOpen()) purgeWorkingFolder();
  const fs::path dir = nativePath(instanceFolder);
  std::error_code ec;
  if (!fs::is_regular_file(dir / kRecoveryJournalName, ec))
    return fail("Le dossier \"" + instanceFolder + "\" ne contient pas de journal de récupération.");
  if (!fs::is_regular_file(dir / kLockName, ec) || !joinPath(instanceFolder, "65534.grf"))
    return fail("Le dossier \"" + instanceFolder + "\" n'est pas un dossier de travail de Trelvox.");
  auto held = FileLock::tryAcquire(utf8Of(dir / kLockName));
  if (!held)
    return fail("Le dossier \"" + instanceFolder + "\" appartient à un Trelvox en cours d'exécution : "
                "ses documents sont encore ouverts.");
  std::lock_guard<std::mutex> g(lock_);
  base_ = instanceFolder;
  folder_ = instanceFolder;
  instanceLock_ = std::move(held);
  keepFiles_ = true;
  reserveLeftovers(dir);
  return true;
}

BlockId BlockStore::allocateBlock() {
  std::lock_guard<std::mutex> g(lock_);
  for (uint32_t id = 0; id < NO_BLOCK; ++id) {
    if (counts_[id] == 0 && !dying_[id] && !reserved_[id]) {
      counts_[id] = 1;
      peaks_[id] = kUnknownPeak;
      return static_cast<BlockId>(id);
    }
  }
  return NO_BLOCK;
}

void BlockStore::addBlockRef(BlockId id) {
  if (id == NO_BLOCK) return;
  std::lock_guard<std::mutex> g(lock_);
  if (counts_[id] != kStickyCount) ++counts_[id];
}

void BlockStore::releaseBlock(BlockId id) {
  if (id == NO_BLOCK) return;
  {
    std::lock_guard<std::mutex> g(lock_);
    if (counts_[id] == kStickyCount) return;
    if (counts_[id] >= 2) {
      --counts_[id];
      return;
    }
    counts_[id] = 0;
    if (keepFiles_) return;
    dying_[id] = true;
  }
  // The files are removed outside the lock; the id stays unavailable until they are gone.
  removeFile(sampleFilePath(id));
  removeFile(peakFilePath(id));
  std::lock_guard<std::mutex> g(lock_);
  dying_[id] = false;
}

uint16_t BlockStore::refCount(BlockId id) const {
  std::lock_guard<std::mutex> g(lock_);
  return counts_[id];
}

void BlockStore::setBlockPeak(BlockId id, int32_t peak) {
  if (id == NO_BLOCK) return;
  std::lock_guard<std::mutex> g(lock_);
  peaks_[id] = peak;
}

int32_t BlockStore::blockPeak(BlockId id) const {
  if (id == NO_BLOCK) return 0;  // silence
  std::lock_guard<std::mutex> g(lock_);
  return peaks_[id];
}

void BlockStore::settleRecovery() {
  std::vector<BlockId> unused;
  {
    std::lock_guard<std::mutex> g(lock_);
    for (uint32_t id = 0; id < NO_BLOCK; ++id) {
      if (!reserved_[id]) continue;
      reserved_[id] = false;
      reservedBytes_[id] = 0;
      if (counts_[id] == 0 && !keepFiles_) {
        unused.push_back(static_cast<BlockId>(id));
        dying_[id] = true;
      }
    }
    pendingJournal_.clear();
  }
  for (BlockId id : unused) {
    removeFile(sampleFilePath(id));
    removeFile(peakFilePath(id));
  }
  std::lock_guard<std::mutex> g(lock_);
  for (BlockId id : unused) dying_[id] = false;
}

bool BlockStore::blockHolds(BlockId id, int channels, int64_t frames) const {
  if (id == NO_BLOCK || channels < 1 || frames < 0) return false;
  std::lock_guard<std::mutex> g(lock_);
  return reserved_[id] && reservedBytes_[id] / (static_cast<int64_t>(channels) * 4) >= frames;
}

void BlockStore::setRefCountForTest(BlockId id, uint16_t count) {
  std::lock_guard<std::mutex> g(lock_);
  counts_[id] = count;
}

std::string BlockStore::nameInFolder(BlockId id, const char* extension) const {
  if (id == NO_BLOCK || folder_.empty()) return "";
  char name[16];
  std::snprintf(name, sizeof name, "%u%s", static_cast<unsigned>(id), extension);
  return joinPath(folder_, name).value_or("");  // open() made sure every name fits
}

std::string BlockStore::sampleFilePath(BlockId id) const { return nameInFolder(id, ".aud"); }
std::string BlockStore::peakFilePath(BlockId id) const { return nameInFolder(id, ".grf"); }

void BlockStore::purgeWorkingFolder() {
  std::string folder;
  {
    std::lock_guard<std::mutex> g(lock_);
    folder.swap(folder_);
    std::fill_n(counts_.get(), kIds, uint16_t{0});
    std::fill_n(reserved_.get(), kIds, false);
    pendingJournal_.clear();
  }
  if (folder.empty()) return;
  if (keepFiles_) {
    keepFiles_ = false;
    instanceLock_.reset();
    return;
  }
  removeHeldInstanceFolder(nativePath(folder), instanceLock_);
}

BlockStore& blockStore() {
  static BlockStore store;
  return store;
}

}  // namespace tv

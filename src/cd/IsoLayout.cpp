// The layout of an image: the walk over the chosen files and folders, the names of both trees and
// the place of every extent.
#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <system_error>

#include "cd/IsoFiles.h"
#include "cd/IsoImage.h"
#include "cd/IsoNames.h"
#include "cd/IsoRecords.h"

namespace tv {

namespace fs = std::filesystem;

class IsoLayoutBuilder {
 public:
  IsoLayoutBuilder(IsoLayout& layout, const IIsoClock& clock, std::string& message)
      : l_(layout), clock_(clock), message_(message) {}

  IsoBuildStatus build(const IsoRequest& request) {
    l_ = IsoLayout();
    l_.first_ = request.firstSector;
    if (request.paths.empty()) return fail(IsoBuildStatus::NoFiles, "CD Write failed because there are no files to write.");
    l_.created_ = clock_.local(clock_.now());
    l_.primaryLabel_ = primaryVolumeLabel(request.label);
    l_.jolietLabel_ = jolietVolumeLabel(request.label);
    IsoNode root;
    root.folder = true;
    root.parent = 0;
    root.date = l_.created_;
    l_.nodes_.push_back(root);
    std::vector<Entry> entries;
    for (const std::string& path : request.paths) entries.push_back({path, entryName(path)});
    if (IsoBuildStatus s = addChildren(0, entries, {}); s != IsoBuildStatus::Ok) return s;
    if (IsoBuildStatus s = place(); s != IsoBuildStatus::Ok) return s;
    return IsoBuildStatus::Ok;
  }

 private:
  struct Entry {
    std::string path, name;
  };

  IsoBuildStatus fail(IsoBuildStatus status, const std::string& text) {
    message_ = text;
    return status;
  }

  // The name a root entry keeps: its last component ("music/" → "music").
  static std::string entryName(const std::string& path) {
    fs::path p = fs::path(std::u8string(path.begin(), path.end())).lexically_normal();
    std::error_code ec;
    if (p.filename().empty() || p.filename() == "." || p.filename() == "..") {
      const fs::path absolute = fs::absolute(p, ec).lexically_normal();
      p = absolute.has_filename() ? absolute : absolute.parent_path();
    }
    const std::u8string name = p.filename().u8string();
    return std::string(name.begin(), name.end());
  }

  // Adds `entries` below folder `parent`: names them in both trees, then walks the folders among
  // them. `ancestors` are the folders on the way down, to refuse a folder that contains itself.
  IsoBuildStatus addChildren(int parent, std::vector<Entry> entries, std::vector<fs::path> ancestors) {
    // Numbered names go to the later of two entries in the order of their own names.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    FolderNames names;
    std::vector<int> children;
    for (const Entry& e : entries) {
      IsoFileState state;
      if (!readFileState(e.path, state))
        return fail(IsoBuildStatus::Unreadable, "Impossible de lire « " + e.path + " » : il est introuvable ou inaccessible.");
      if (state.kind == IsoFileKind::Other)
        return fail(IsoBuildStatus::NotFileOrFolder, "« " + e.path + " » n'est ni un fichier ni un dossier : il ne peut pas aller dans l'image.");
      if (state.kind == IsoFileKind::File && state.size > 0xFFFFFFFFull)
        return fail(IsoBuildStatus::FileTooLarge, "Le fichier « " + e.path +
                    " » fait 4 Go ou plus : une image ISO 9660 ne peut pas contenir un fichier aussi grand.");
      IsoNode node;
      node.source = e.path;
      node.folder = state.kind == IsoFileKind::Folder;
      node.size = node.folder ? 0 : state.size;
      node.modifiedNs = state.modifiedNs;
      node.date = clock_.local(state.modifiedNs / 1000000000 - (state.modifiedNs % 1000000000 < 0 ? 1 : 0));
      node.parent = parent;
      if (!names.primary(e.name, node.folder, node.primaryName) || !names.joliet(e.name, node.jolietName))
        return fail(IsoBuildStatus::NameCollision, "Trop de noms semblables dans le dossier de « " + e.path +
                    " » : l'image ne peut pas leur donner des noms distincts. Renommez quelques fichiers.");
      children.push_back(static_cast<int>(l_.nodes_.size()));
      l_.nodes_.push_back(std::move(node));
    }
    std::vector<IsoNode>& nodes = l_.nodes_;
    std::sort(children.begin(), children.end(),
              [&](int a, int b) { return isoNameLess(nodes[a].primaryName, nodes[b].primaryName); });
    nodes[parent].children = children;
    for (int child : children) {
      if (!nodes[child].folder) continue;
      const std::string path = nodes[child].source;
      const fs::path folder(std::u8string(path.begin(), path.end()));
      std::error_code ec;
      for (const fs::path& up : ancestors)
        if (fs::equivalent(folder, up, ec))
          return fail(IsoBuildStatus::FolderLoop, "Le dossier « " + path + " » se contient lui-même par un lien : l'image serait sans fin.");
      std::vector<Entry> inside;
      fs::directory_iterator it(folder, ec), end;
      for (; !ec && it != end; it.increment(ec)) {
        const std::u8string name = it->path().filename().u8string();
        const std::u8string full = it->path().u8string();
        inside.push_back({std::string(full.begin(), full.end()), std::string(name.begin(), name.end())});
      }
      if (ec) return fail(IsoBuildStatus::Unreadable, "Impossible de lire le contenu du dossier « " + path + " ».");
      ancestors.push_back(folder);
      if (IsoBuildStatus s = addChildren(child, std::move(inside), ancestors); s != IsoBuildStatus::Ok) return s;
      ancestors.pop_back();
    }
    return IsoBuildStatus::Ok;
  }

  void depthFirstFiles(int folder) {
    for (int child : l_.nodes_[folder].children) {
      if (l_.nodes_[child].folder)
        depthFirstFiles(child);
      else
        l_.files_.push_back(child);
    }
  }

  IsoBuildStatus tooLarge() {
    return fail(IsoBuildStatus::ImageTooLarge, "Les fichiers choisis sont trop nombreux ou trop grands pour une image ISO 9660.");
  }

  IsoBuildStatus place() {
    std::vector<IsoNode>& nodes = l_.nodes_;
    // Folders level by level, each level's folders in the order of their parents, then of their names.
    std::deque<int> queue{0};
    while (!queue.empty()) {
      const int f = queue.front();
      queue.pop_front();
      if (l_.folders_.size() >= 0xFFFF) return tooLarge();  // path table numbers are 16-bit
      l_.folders_.push_back(f);
      nodes[f].number = static_cast<uint16_t>(l_.folders_.size());
      for (int child : nodes[f].children)
        if (nodes[child].folder) queue.push_back(child);
    }
    uint64_t next = 19;
    for (int f : l_.folders_) {
      nodes[f].primaryExtent = static_cast<uint32_t>(l_.first_ + next);
      nodes[f].primaryBytes = directoryExtentBytes(nodes, f, 0);
      next += nodes[f].primaryBytes / kIsoSectorBytes;
    }
    for (int f : l_.folders_) {
      nodes[f].jolietExtent = static_cast<uint32_t>(l_.first_ + next);
      nodes[f].jolietBytes = directoryExtentBytes(nodes, f, 1);
      next += nodes[f].jolietBytes / kIsoSectorBytes;
    }
    for (int tree = 0; tree < 2; ++tree) {
      l_.pathBytes_[tree] = pathTableBytes(nodes, l_.folders_, tree);
      const uint64_t half = (l_.pathBytes_[tree] + kIsoSectorBytes - 1) / kIsoSectorBytes;
      l_.pathL_[tree] = static_cast<uint32_t>(l_.first_ + next);
      l_.pathM_[tree] = static_cast<uint32_t>(l_.first_ + next + half);
      next += 2 * half;
    }
    if (l_.first_ + next > 0xFFFFFFFFull) return tooLarge();
    l_.metaSectors_ = static_cast<uint32_t>(next);
    depthFirstFiles(0);
    for (int f : l_.files_) {
      IsoNode& n = nodes[f];
      n.dataExtent = n.size == 0 ? l_.first_ : static_cast<uint32_t>(l_.first_ + next);
      next += (n.size + kIsoSectorBytes - 1) / kIsoSectorBytes;
      l_.fileBytes_ += n.size;
      if (l_.first_ + next > 0xFFFFFFFFull) return tooLarge();
    }
    l_.totalSectors_ = static_cast<uint32_t>(next);
    return IsoBuildStatus::Ok;
  }

  IsoLayout& l_;
  const IIsoClock& clock_;
  std::string& message_;
};

IsoBuildStatus IsoLayout::build(const IsoRequest& request, const IIsoClock& clock, std::string& message) {
  return IsoLayoutBuilder(*this, clock, message).build(request);
}

}  // namespace tv

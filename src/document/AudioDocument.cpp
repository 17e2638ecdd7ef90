#include "document/AudioDocument.h"

#include "core/Path.h"

namespace tv {

DocumentRef DocumentRef::create() {
  AudioDocument* doc = new AudioDocument;
  doc->holders = 1;
  return DocumentRef(doc);
}

DocumentRef::DocumentRef(const DocumentRef& other) : doc_(other.doc_) {
  if (doc_) ++doc_->holders;
}

DocumentRef& DocumentRef::operator=(const DocumentRef& other) {
  if (other.doc_) ++other.doc_->holders;
  release();
  doc_ = other.doc_;
  return *this;
}

DocumentRef& DocumentRef::operator=(DocumentRef&& other) noexcept {
  if (this != &other) {
    release();
    doc_ = other.doc_;
    other.doc_ = nullptr;
  }
  return *this;
}

void DocumentRef::release() {
  AudioDocument* doc = doc_;
  doc_ = nullptr;
  if (!doc || --doc->holders > 0) return;
  doc->bookmarks.clear();
  for (int i = kUndoSlots - 1; i >= 0; --i) clearSound(doc->undoSlots[i].sound);
  doc->tags.clear();
  clearSound(doc->sound);
  delete doc;
}

std::string displayName(const AudioDocument& doc) { return fileNameOf(doc.name); }

bool hasFileName(const AudioDocument& doc) {
  const std::string& n = doc.name;
  if (n.size() >= 3 && n[1] == ':' && (n[2] == '\\' || n[2] == '/')) return true;  // C:\…
  if (n.size() >= 2 && (n[0] == '\\' || n[0] == '/') && (n[1] == '\\' || n[1] == '/')) return true;  // \\server
  return !n.empty() && n[0] == '/';  // a native absolute path (tests, the command-line tool)
}

std::string untitledName(const std::vector<std::string>& openDisplayNames) {
  for (int n = 1; n <= 19; ++n) {
    const std::string candidate = "Sans Titre " + std::to_string(n);
    bool taken = false;
    for (const std::string& name : openDisplayNames)
      if (asciiLower(name) == asciiLower(candidate)) taken = true;
    if (!taken) return candidate;
  }
  return "Sans Titre 1";
}

}  // namespace tv

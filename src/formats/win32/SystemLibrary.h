// What the glue to the decoder libraries shares: a loaded library that is freed with its owner,
// typed look-up of its exports, and paths in the 8-bit form those libraries take.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

#include "core/win32/WideText.h"

namespace tv {

class LoadedLibrary {
 public:
  LoadedLibrary() = default;
  explicit LoadedLibrary(const std::string& path) : module_(LoadLibraryW(wide(path).c_str())) {}
  ~LoadedLibrary() {
    if (module_) FreeLibrary(module_);
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  explicit operator bool() const { return module_ != nullptr; }
  HMODULE get() const { return module_; }
  // Keeps the library loaded for the rest of the process.
  HMODULE release() {
    HMODULE m = module_;
    module_ = nullptr;
    return m;
  }

  template <typename Function>
  bool find(const char* name, Function* out) const {
    *out = module_ ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module_, name))) : nullptr;
    return *out != nullptr;
  }

 private:
  HMODULE module_ = nullptr;
};

// A UTF-8 path in the system's code page, as the 8-bit library interfaces take it. A name the
// code page cannot spell is replaced by the file's short name; nothing when neither works, since
// a wrongly spelled path names another file.
inline std::optional<std::string> ansiPath(const std::string& utf8) {
  auto convert = [](const std::wstring& w) -> std::optional<std::string> {
    if (w.empty()) return std::string();
    BOOL lossy = FALSE;
    int n = WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, &lossy);
    if (n <= 0 || lossy) return std::nullopt;
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
    return out;
  };
  const std::wstring w = wide(utf8);
  if (auto s = convert(w)) return s;
  wchar_t shortName[MAX_PATH + 1];
  DWORD n = GetShortPathNameW(w.c_str(), shortName, MAX_PATH + 1);
  if (n == 0 || n > MAX_PATH) return std::nullopt;
  return convert(std::wstring(shortName, n));
}

// The folder part of a path (without its last separator); "" when there is none.
inline std::string folderOf(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

}  // namespace tv

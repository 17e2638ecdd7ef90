// The system loader for VST 2 modules. Paths are UTF-8 and go to the wide-character calls.
#include <windows.h>

#include "core/win32/WideText.h"
#include "effects/VstLibrary.h"

namespace tv {

namespace {

class SystemVstLibrary final : public IVstLibrary {
 public:
  Handle load(const std::string& path) override {
    // No "cannot find a library" box from the system for a broken module.
    const UINT old = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE m = LoadLibraryW(wide(path).c_str());
    SetErrorMode(old);
    return m;
  }
  VstMain entryPoint(Handle module) override {
    return reinterpret_cast<VstMain>(reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), "main")));
  }
  void unload(Handle module) override { FreeLibrary(static_cast<HMODULE>(module)); }
  std::vector<std::string> moduleFiles(const std::string& folder) override {
    std::vector<std::string> names;
    if (folder.empty()) return names;
    std::wstring pattern = wide(folder);
    if (pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
    pattern += L"*.dll";
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(narrow(std::wstring(data.cFileName)));
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
  }
};

}  // namespace

IVstLibrary& systemVstLibrary() {
  static SystemVstLibrary library;
  return library;
}

}  // namespace tv

// Outside Windows there are no VST 2 modules to load: every path fails to load.
#include "effects/VstLibrary.h"

namespace tv {

namespace {

class NoVstLibrary final : public IVstLibrary {
 public:
  Handle load(const std::string&) override { return nullptr; }
  VstMain entryPoint(Handle) override { return nullptr; }
  void unload(Handle) override {}
  std::vector<std::string> moduleFiles(const std::string&) override { return {}; }
};

}  // namespace

IVstLibrary& systemVstLibrary() {
  static NoVstLibrary library;
  return library;
}

}  // namespace tv

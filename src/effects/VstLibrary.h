// Finding and loading VST 2 modules: the system's loader behind IVstLibrary (LoadLibrary on
// Windows; fakes in the tests), the list of plug-ins of a folder for the chooser, and the session's
// module cache: a module loaded once stays loaded, and each run asks its entry point for a fresh
// instance.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "effects/VstPlugin.h"
#include "store/SampleStream.h"

namespace tv {

class IVstLibrary {
 public:
  using Handle = void*;
  virtual ~IVstLibrary() = default;
  // Null when the file does not load.
  virtual Handle load(const std::string& path) = 0;
  // The export "main", null when there is none.
  virtual VstMain entryPoint(Handle module) = 0;
  virtual void unload(Handle module) = 0;
  // Names of the "*.dll" files of a folder, in the order the folder gives them.
  virtual std::vector<std::string> moduleFiles(const std::string& folder) = 0;
};

// Windows: the system loader; elsewhere no module ever loads.
IVstLibrary& systemVstLibrary();

// The key of a module in the cache and the quarantine list: its path, case folded.
std::string vstModuleKey(const std::string& path);

// Calls the entry point under the fault guard; null when it faulted (the module is then
// quarantined) or returned nothing.
VstEffectRecord* callVstEntry(VstMain entry, const std::string& key);

struct VstListing {
  std::string path;  // the module's full path
  std::string name;  // the effect's name, or the file name when the plug-in gives none
};

// The chooser's list: every "*.dll" of `folder` that loads, exports "main" and returns a record with
// the magic; each is asked program 0 and its name, closed and freed again. Modules that faulted in
// this session are left out.
std::vector<VstListing> listVstPlugins(IVstLibrary& library, const std::string& folder);

class VstModuleCache {
 public:
  explicit VstModuleCache(IVstLibrary& library) : library_(library) {}
  // The editor's cache over the system loader, kept for the whole session.
  static VstModuleCache& session();

  // A new instance of the module at `path` (loaded on first use). The instance is unusable when the
  // module does not load, has no "main", returns no valid record or faulted before.
  std::shared_ptr<VstPlugin> instantiate(const std::string& path);
  // How many times a module was actually loaded (a second use of the same path loads nothing).
  int loadCount() const { return loads_; }

 private:
  IVstLibrary& library_;
  std::map<std::string, IVstLibrary::Handle> modules_;
  int loads_ = 0;
};

// A parameter value given before processing (0 … 1, as the interface defines them).
struct VstParameterValue {
  int32_t index;
  float value;
};

// A parameter value as the editor's list shows it ("%f") and as a row's text reads back: nothing for
// text that is not a finite number.
std::string vstValueText(float v);
std::optional<float> parseVstValueText(const std::string& text);

// The stage over `input`: the instance's parameters set, then VstFilter.
SourceRef makeVstStage(SourceRef input, std::shared_ptr<VstPlugin> plugin, const std::vector<VstParameterValue>& values);

}  // namespace tv

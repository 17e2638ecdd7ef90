#include "effects/VstLibrary.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/Path.h"
#include "effects/PluginGuard.h"
#include "effects/VstFilter.h"

namespace tv {

std::string vstModuleKey(const std::string& path) { return asciiLower(path); }

VstEffectRecord* callVstEntry(VstMain entry, const std::string& key) {
  if (!entry || PluginQuarantine::session().contains(key)) return nullptr;
  struct Call {
    VstMain entry;
    VstEffectRecord* record;
  } call{entry, nullptr};
  const PluginCallResult r = guardedPluginCall(
      [](void* c) {
        Call& k = *static_cast<Call*>(c);
        k.record = k.entry(&vstHostCallback);
      },
      &call);
  if (r == PluginCallResult::Faulted) {
    PluginQuarantine::session().mark(key);
    return nullptr;
  }
  return call.record;
}

std::vector<VstListing> listVstPlugins(IVstLibrary& library, const std::string& folder) {
  std::vector<VstListing> list;
  for (const std::string& file : library.moduleFiles(folder)) {
    const std::optional<std::string> path = joinPath(folder, file);
    if (!path) continue;
    const std::string key = vstModuleKey(*path);
    if (PluginQuarantine::session().contains(key)) continue;
    IVstLibrary::Handle module = library.load(*path);
    if (!module) continue;
    bool keep = false;
    std::string name;
    {
      VstPlugin plugin(callVstEntry(library.entryPoint(module), key), key);
      if (plugin.usable()) {
        name = plugin.effectName();
        keep = plugin.usable();
      }
    }  // closed here, before the module goes
    // A module that faulted stays mapped: unloading would run its code once more.
    if (!PluginQuarantine::session().contains(key)) library.unload(module);
    if (keep) list.push_back({*path, name.empty() ? file : name});
  }
  return list;
}

VstModuleCache& VstModuleCache::session() {
  static VstModuleCache cache(systemVstLibrary());
  return cache;
}

std::shared_ptr<VstPlugin> VstModuleCache::instantiate(const std::string& path) {
  const std::string key = vstModuleKey(path);
  IVstLibrary::Handle module = nullptr;
  if (auto it = modules_.find(key); it != modules_.end()) {
    module = it->second;
  } else if ((module = library_.load(path)) != nullptr) {
    ++loads_;
    modules_[key] = module;
  }
  VstEffectRecord* record = module ? callVstEntry(library_.entryPoint(module), key) : nullptr;
  return std::make_shared<VstPlugin>(record, key);
}

std::string vstValueText(float v) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(v));
  return text;
}

std::optional<float> parseVstValueText(const std::string& text) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  while (end && (*end == ' ' || *end == '\t')) ++end;
  if (end == text.c_str() || *end != '\0' || !std::isfinite(v) || std::fabs(v) > 3.4e38) return std::nullopt;
  return static_cast<float>(v);
}

SourceRef makeVstStage(SourceRef input, std::shared_ptr<VstPlugin> plugin, const std::vector<VstParameterValue>& values) {
  for (const VstParameterValue& v : values)
    if (v.index >= 0 && v.index < plugin->parameterCount()) plugin->setParameter(v.index, v.value);
  return SourceRef(new VstFilter(std::move(input), std::move(plugin)));
}

}  // namespace tv

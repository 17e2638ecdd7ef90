// The settings store over the registry: REG_SZ values under HKEY_CURRENT_USER (user root) and
// HKEY_LOCAL_MACHINE (machine root).
#pragma once
#include "settings/Settings.h"

namespace tv {

class RegistrySettings : public ISettings {
 public:
  std::optional<std::string> getValue(SettingsRoot root, const std::string& keyPath, const std::string& name) override;
  bool setValue(SettingsRoot root, const std::string& keyPath, const std::string& name, const std::string& text) override;
  void eraseValue(SettingsRoot root, const std::string& keyPath, const std::string& name) override;
};

}  // namespace tv

#include "formats/Components.h"

namespace tv {

std::optional<std::string> FindComponent(const std::string&) { return std::nullopt; }
void setComponentOverride(const std::string&, const std::string&) {}
void setComponentLocator(IComponentLocator*) {}

int EnsureComponent(const std::string& name, std::string*, std::string* error) {
  if (error) *error = "Le programme \"" + name + "\" est introuvable.";
  return 2;
}

}  // namespace tv

#include "app/UnavailableCommands.h"

#include "app/CommandTable.h"
#include "core/CommandIds.h"

namespace tv {

namespace {

constexpr const char* kNotInThisVersion = " n'est pas disponible dans cette version de Trelvox.";

// The menu text of a row as a user reads it: without "&", the key text and trailing blanks.
std::string readableMenuText(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p)
    if (*p != '&') out += *p;
  while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
  return out;
}

}  // namespace

const std::vector<UnavailableFeature>& unavailableFeatures() {
  static const std::vector<UnavailableFeature> rows = {
  };
  return rows;
}

std::string unavailableMessage(int32_t id) {
  for (const UnavailableFeature& f : unavailableFeatures())
    if (id >= f.first && id <= f.last) return f.message;
  const CommandEntry* c = findCommand(id);
  if (!c || !c->menuText) return {};
  return "La commande « " + readableMenuText(c->menuText) + " »" + kNotInThisVersion;
}

}  // namespace tv

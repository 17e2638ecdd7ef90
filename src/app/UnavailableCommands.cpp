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
      {IDM_SEND, IDM_SEND,
       "L'envoi de fichiers par e-mail ou par FTP n'est pas disponible dans cette version de Trelvox."},
      {IDM_BURN_AUDIO_CD, IDM_BURN_AUDIO_CD,
       "La gravure de CD n'est pas disponible dans cette version de Trelvox."},
      {IDM_BURN_DATA_CD, IDM_BURN_DATA_CD,
       "La gravure de CD n'est pas disponible dans cette version de Trelvox."},
      {IDM_DIRECTX, IDM_DIRECTX,
       "Les plugiciels DirectX ne sont pas disponibles dans cette version de Trelvox."},
      {IDM_BATCH, IDM_BATCH,
       "Le Convertisseur de Lot n'est pas disponible dans cette version de Trelvox."},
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

/*
 * Reads and writes the keys file of user shortcuts, and names keys and command macros for display.
 * The file is a zero version byte followed by records: a little-endian 32-bit key code, a one-byte
 * command count, then that many 32-bit command ids. parseKeysDat and serializeKeysDat read and
 * write that layout, findKeyRecord is the lookup the key router uses, and macroCommands lists the
 * commands a macro may hold, with their names.
 */
#include "app/KeysFile.h"

#include "core/CommandIds.h"
#include "core/Path.h"

namespace tv {

namespace {

uint32_t u32At(const std::string& b, size_t at) {
  return uint32_t{static_cast<uint8_t>(b[at])} | uint32_t{static_cast<uint8_t>(b[at + 1])} << 8 |
         uint32_t{static_cast<uint8_t>(b[at + 2])} << 16 | uint32_t{static_cast<uint8_t>(b[at + 3])} << 24;
}

void putU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

KeysFileStatus parseKeysDat(const std::string& bytes, std::vector<KeyRecord>& records) {
  records.clear();
  // An empty input is accepted with no records; any first byte other than 0 is refused.
  if (bytes.empty()) return KeysFileStatus::Ok;
  if (bytes[0] != 0) return KeysFileStatus::BadVersion;
  size_t at = 1;
  while (at + 5 <= bytes.size()) {
    KeyRecord r;
    r.keyCode = u32At(bytes, at);
    const size_t n = static_cast<uint8_t>(bytes[at + 4]);
    at += 5;
    // A record cut short ends parsing but keeps every complete record before it, and fewer than 5
    // leftover bytes are ignored the same way. Example: after the version byte, a key code and a
    // count of 1 followed by only 2 more bytes give no record.
    if (at + 4 * n > bytes.size()) break;
    for (size_t i = 0; i < n; ++i, at += 4) r.commands.push_back(static_cast<int32_t>(u32At(bytes, at)));
    records.push_back(std::move(r));
  }
  return KeysFileStatus::Ok;
}

std::string serializeKeysDat(const std::vector<KeyRecord>& records) {
  std::string out(1, '\0');
  for (const KeyRecord& r : records) {
    // Commands beyond kMaxMacroCommands are dropped rather than written.
    const size_t n = r.commands.size() < kMaxMacroCommands ? r.commands.size() : kMaxMacroCommands;
    putU32(out, r.keyCode);
    out.push_back(static_cast<char>(n));
    for (size_t i = 0; i < n; ++i) putU32(out, static_cast<uint32_t>(r.commands[i]));
  }
  return out;
}

const KeyRecord* findKeyRecord(const std::vector<KeyRecord>& records, uint32_t keyCode) {
  for (const KeyRecord& r : records)
    if (r.keyCode == keyCode) return &r;
  return nullptr;
}

const std::vector<MacroCommand>& macroCommands() {
  static const std::vector<MacroCommand> table = {
      {IDM_SELECT_ALL, "Tout Sélectionner"},
      {IDM_REPEAT, "Jouer en Boucle"},
      {IDM_AUTO_TRIM, "Coupure Automatique"},
      {IDM_SILENCE_SELECTION, "Mettre sous Silence la Zone Sélectionnée"},
      {IDM_INSERT_SILENCE_START, "Insérer Silence Au Début"},
      {IDM_INSERT_SILENCE_CURSOR, "Insérer Silence à la Position Actuelle"},
      {IDM_INSERT_SILENCE_END, "Insérer Silence à la Fin"},
      {IDM_INSERT_FILE_START, "Insérer Fichier Au Début"},
      {IDM_INSERT_FILE_CURSOR, "Insérer Fichier à la Position Actuelle"},
      {IDM_INSERT_FILE_END, "Insérer Fichier à la Fin"},
      {IDM_AMPLIFY, "Amplifier"},
      {IDM_NORMALIZE, "Normaliser"},
      {IDM_HIGH_PASS, "Filtre Passe-Haut"},
      {IDM_EQUALIZER, "Egalisateur"},
      {IDM_ECHO, "Echo"},
      {IDM_REVERB, "Reverbération"},
      {IDM_ENVELOPE, "Enveloppe"},
      {IDM_AUTO_GAIN, "Gestion d'accroissement automatique"},
      {IDM_NOISE_REDUCTION, "Réduction du Bruit"},
      {IDM_SPEED_AND_PITCH, "Modification de Vitesse et de Hauteur Tonale"},
      {IDM_SPEED, "Modification de Vitesse"},
      {IDM_PITCH, "Modification de Hauteur Tonale"},
      {IDM_COMPRESSOR, "Compresseur de Gamme d'Amplification"},
      {IDM_DC_OFFSET, "Correction de Décalage CC"},
      {IDM_CONVERT_RATE, "Convertir le Taux d'Echantillonnage"},
      {IDM_MONO, "Convertir en Mono"},
      {IDM_STEREO, "Convertir en Stéréo"},
      {IDM_PLAY, "Reproduire"},
      {IDM_STOP, "Stop"},
  };
  return table;
}

const char* macroCommandName(int32_t id) {
  for (const MacroCommand& m : macroCommands())
    if (m.id == id) return m.name;
  // An id outside the table gives an empty name rather than null, so formatCommandList shows an
  // unknown id as nothing between arrows, as in "Amplifier->->Echo".
  return "";
}

std::string formatKeyName(uint32_t keyCode, const std::function<std::string(uint32_t)>& systemName) {
  std::string name;
  // The prefixes come in the order Ctrl, Alt, Shift, e.g. "Ctrl+Shift+", followed by the system's
  // name for the low 16 bits.
  if (keyCode & kKeyCtrl) name += "Ctrl+";
  if (keyCode & kKeyAlt) name += "Alt+";
  if (keyCode & kKeyShift) name += "Shift+";
  name += systemName(keyCode & 0xFFFF);
  // At most 259 characters, cut between whole characters.
  while (utf16Length(name) > 259) {
    size_t cut = name.size() - 1;
    while (cut > 0 && (static_cast<uint8_t>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return name;
}

std::string formatCommandList(const std::vector<int32_t>& ids) {
  std::string out;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i) out += "->";
    out += macroCommandName(ids[i]);
  }
  return out;
}

bool isCaptureIgnoredKey(uint32_t vk) {
  // Shift, Ctrl, Alt (generic and left/right), Esc, Enter.
  return vk == 0x10 || vk == 0x11 || vk == 0x12 || (vk >= 0xA0 && vk <= 0xA5) || vk == 0x1B || vk == 0x0D;
}

}  // namespace tv

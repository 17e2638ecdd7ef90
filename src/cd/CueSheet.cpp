#include "cd/CueSheet.h"

#include <sstream>

namespace tv {
namespace {

bool parseNumber(const std::string& s, int maxValue, int& out) {
  if (s.empty() || s.size() > 3) return false;
  out = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return out <= maxValue;
}

// "mm:ss:ff" → sectors.
bool parseMsf(const std::string& text, int32_t& sectors) {
  size_t a = text.find(':'), b = text.find(':', a == std::string::npos ? a : a + 1);
  if (a == std::string::npos || b == std::string::npos) return false;
  int m, s, f;
  if (!parseNumber(text.substr(0, a), 999, m) || !parseNumber(text.substr(a + 1, b - a - 1), 59, s) ||
      !parseNumber(text.substr(b + 1), 74, f))
    return false;
  sectors = (m * 60 + s) * 75 + f;
  return true;
}

}  // namespace

bool parseCueSheet(const std::string& text, CueSheet& sheet, std::string& reason) {
  sheet = CueSheet{};
  std::istringstream lines(text);
  std::string line;
  bool inTrack = false, trackHasStart = false;
  auto fail = [&](const std::string& why) {
    reason = why;
    return false;
  };
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string keyword;
    words >> keyword;
    if (keyword == "FILE") {
      if (!sheet.binFile.empty()) return fail("La feuille CUE nomme plusieurs fichiers.");
      size_t open = line.find('"'), close = line.rfind('"');
      std::string rest;
      if (open != std::string::npos && close > open) {
        sheet.binFile = line.substr(open + 1, close - open - 1);
        rest = line.substr(close + 1);
      } else {
        words >> sheet.binFile;
        std::getline(words, rest);
      }
      std::istringstream type(rest);
      std::string kind;
      type >> kind;
      if (sheet.binFile.empty() || kind != "BINARY") return fail("La feuille CUE doit nommer un fichier BINARY.");
    } else if (keyword == "TRACK") {
      if (sheet.binFile.empty()) return fail("La feuille CUE nomme une piste avant son fichier.");
      if (inTrack && !trackHasStart) return fail("Une piste de la feuille CUE n'a pas d'INDEX 01.");
      std::string number, mode;
      words >> number >> mode;
      CueTrack t;
      if (!parseNumber(number, 99, t.number) || t.number < 1) return fail("Numéro de piste invalide dans la feuille CUE.");
      if (!sheet.tracks.empty() && t.number != sheet.tracks.back().number + 1)
        return fail("Les pistes de la feuille CUE ne se suivent pas.");
      if (mode == "AUDIO") t.audio = true;
      else if (mode == "MODE1/2352" || mode == "MODE2/2352") t.audio = false;
      else return fail("Type de piste non pris en charge dans la feuille CUE : " + mode.substr(0, 32));
      sheet.tracks.push_back(t);
      inTrack = true;
      trackHasStart = false;
    } else if (keyword == "INDEX") {
      std::string index, msf;
      words >> index >> msf;
      if (!inTrack) return fail("INDEX hors d'une piste dans la feuille CUE.");
      int number;
      if (!parseNumber(index, 99, number)) return fail("INDEX invalide dans la feuille CUE.");
      if (number != 1) continue;
      int32_t at;
      if (!parseMsf(msf, at)) return fail("Position invalide dans la feuille CUE.");
      if (sheet.tracks.size() > 1 && at < sheet.tracks[sheet.tracks.size() - 2].start)
        return fail("Les positions des pistes de la feuille CUE reculent.");
      sheet.tracks.back().start = at;
      trackHasStart = true;
    }
  }
  if (sheet.tracks.empty()) return fail("La feuille CUE ne contient aucune piste.");
  if (!trackHasStart) return fail("Une piste de la feuille CUE n'a pas d'INDEX 01.");
  return true;
}

}  // namespace tv

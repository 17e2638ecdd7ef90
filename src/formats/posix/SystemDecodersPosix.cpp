// Natively there is no DirectShow, no dictation or VoiceIt library and no RealAudio engine: the
// formats they read are refused with a message that names the reason.
#include "formats/SystemDecoders.h"

namespace tv {

namespace {

int needsWindows(const std::string& src, std::string* error) {
  if (error)
    *error = "Impossible d'ouvrir le fichier \"" + src + "\" : ce format ne peut être lu que sous Windows, par "
             "les composants du système.";
  return 2;
}

}  // namespace

int DecodeWithDirectShow(const std::string& src, const std::string&, IProgress&, std::string* error) {
  return needsWindows(src, error);
}
int DecodeDss(const std::string& src, const std::string&, IProgress&, std::string* error) {
  return needsWindows(src, error);
}
int DecodeSri(const std::string& src, const std::string&, IProgress&, std::string* error) {
  return needsWindows(src, error);
}
int DecodeRealAudio(const std::string& src, const std::string&, IProgress&, std::string* error) {
  return needsWindows(src, error);
}

}  // namespace tv

// Natively there is no DirectShow, no dictation or VoiceIt library and no RealAudio engine: the
// formats they read are refused with a message that names the reason.
#include "formats/SystemDecoders.h"

namespace tv {

namespace {

TaskResult needsWindows(const std::string& src, std::string* error) {
  if (error)
    *error = "Impossible d'ouvrir le fichier \"" + src + "\" : ce format ne peut être lu que sous Windows, par "
             "les composants du système.";
  return TaskResult::Failed;
}

}  // namespace

TaskResult DecodeWithDirectShow(const std::string& src, const std::string&, IProgress&, std::string* error) {
  return needsWindows(src, error);
}
TaskResult DecodeDss(const std::string& src, const std::string&, IProgress&, std::string* error) {
  return needsWindows(src, error);
}
TaskResult DecodeSri(const std::string& src, const std::string&, IProgress&, std::string* error) {
  return needsWindows(src, error);
}
TaskResult DecodeRealAudio(const std::string& src, const std::string&, IProgress&, std::string* error) {
  return needsWindows(src, error);
}

}  // namespace tv

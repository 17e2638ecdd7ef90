// Natively there is no DirectShow, no dictation or VoiceIt library and no RealAudio engine. What
// the editor hands to DirectShow (".wma", ".oga", ".opus", video files, any extension without a row
// of its own) is decoded by the system's ffmpeg when one is installed, its native counterpart;
// without it, and for the other formats, the file is refused with a message that names the reason.
#include <cstdlib>
#include <filesystem>

#include "formats/ExternalPrograms.h"
#include "formats/SystemDecoders.h"

namespace tv {

namespace {

// "ffmpeg" on the search path, or "" when none is there.
std::string findFfmpeg() {
  const char* path = std::getenv("PATH");
  std::string list = path ? path : "/usr/bin:/bin";
  size_t from = 0;
  while (from <= list.size()) {
    const size_t colon = std::min(list.find(':', from), list.size());
    const std::string folder = list.substr(from, colon - from);
    if (!folder.empty()) {
      std::error_code ec;
      const std::filesystem::path candidate = std::filesystem::path(folder) / "ffmpeg";
      if (std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
    }
    from = colon + 1;
  }
  return "";
}

// The command line's quoting (splitCommandLine): quotes around, a backslash before an inner quote.
std::string quoted(const std::string& text) {
  std::string q = "\"";
  for (char c : text) {
    if (c == '"') q += '\\';
    q += c;
  }
  return q + "\"";
}

TaskResult needsWindows(const std::string& src, std::string* error) {
  if (error)
    *error = "Impossible d'ouvrir le fichier \"" + src + "\" : ce format ne peut être lu que sous Windows, par "
             "les composants du système.";
  return TaskResult::Failed;
}

}  // namespace

TaskResult DecodeWithDirectShow(const std::string& src, const std::string& tmp, IProgress& progress, std::string* error) {
  const std::string ffmpeg = findFfmpeg();
  if (ffmpeg.empty()) return needsWindows(src, error);
  // The first audio stream as 16-bit PCM, as the system's decoders hand it to the editor; more
  // than two channels are mixed down to the two the editor keeps.
  const std::string line = quoted(ffmpeg) + " -nostdin -v error -y -i " + quoted(src) +
                           " -map 0:a:0 -vn -af aformat=channel_layouts=mono|stereo -c:a pcm_s16le -f wav " + quoted(tmp);
  std::string why;
  const TaskResult r = RunDecoderProgram(line, tmp, progress, &why);
  if (r == TaskResult::Failed && error)
    *error = "Impossible d'ouvrir le fichier \"" + src + "\" : ffmpeg ne sait pas le décoder (" + why + ").";
  return r;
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

// VoiceIt (".sri") files through the VoiceIt add-on's "SrPump.dll", which converts a whole file
// into a WAV file in one call that cannot be interrupted.
#include <windows.h>

#include "core/File.h"
#include "formats/SystemDecoders.h"
#include "formats/win32/SystemDecoderLibraries.h"
#include "formats/win32/SystemLibrary.h"

namespace tv {

namespace {

using ConvertFn = int(WINAPI*)(const char* src, const char* wav);

}  // namespace

TaskResult DecodeSriWithLibrary(const std::string& library, const std::string& src, const std::string& tmp,
                         IProgress& progress, std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return TaskResult::Failed;
  };
  progress.setText(0, "Decoding VoiceIt File");
  progress.setText(1, src);
  LoadedLibrary lib(library);
  if (!lib)
    return fail(
        "Unable to load the VoiceIt file SrPump.dll.\r\nThe VoiceIt add-on that reads these files can be obtained "
        "from https://www.holvane.com/trelvox/voiceit.html.");
  ConvertFn convert;
  if (!lib.find("_Sr_CvtSri2WaveFile@8", &convert))
    return fail("La bibliothèque VoiceIt \"" + library + "\" ne contient pas la fonction \"_Sr_CvtSri2WaveFile@8\".");
  const auto srcAnsi = ansiPath(src);
  if (!srcAnsi) return fail("Cannot open the file \"" + src + "\". Check it exists and you have read access.");
  // The output's short name exists only once the file does.
  auto tmpAnsi = ansiPath(tmp);
  if (!tmpAnsi) {
    File(tmp, File::Mode::CreateAlways).close();
    tmpAnsi = ansiPath(tmp);
  }
  if (!tmpAnsi) return fail("Impossible de créer le fichier temporaire \"" + tmp + "\".");
  if (progress.pump()) return TaskResult::Cancelled;
  if (convert(srcAnsi->c_str(), tmpAnsi->c_str()) != 0)
    return fail("Le fichier VoiceIt \"" + src + "\" n'a pas pu être converti.");
  // A conversion that reports success must have written something.
  File wav;
  if (!wav.open(tmp, File::Mode::Read) || wav.size() <= 0)
    return fail("Le fichier VoiceIt \"" + src + "\" n'a pas pu être converti.");
  return TaskResult::Done;
}

TaskResult DecodeSri(const std::string& src, const std::string& tmp, IProgress& progress, std::string* error) {
  return DecodeSriWithLibrary("SrPump.dll", src, tmp, progress, error);
}

}  // namespace tv

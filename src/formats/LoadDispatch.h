// The load dispatcher: turns a file into a SampleSource, choosing the way by the file name's
// extension alone (without regard to case) through its row in the format table (FormatTable.h). WAV, MP3, AIFF, AU, GSM, raw and VOX are read by the
// program itself; the others are first decoded into a temporary WAV ("Temp<n>.wav", TempWav.h) by
// a codec program (oggdec, flacdec, aacdec, shndec, actdec), by extracting the WAV a DCT dictation
// holds, or by a system decoder (SystemDecoders.h); AMR goes through `amrdec` to a raw file.
// On Done the request's source is usable; on Failed request.error says why.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "core/Progress.h"
#include "core/TaskResult.h"
#include "formats/AudioFile.h"
#include "formats/FormatTable.h"
#include "formats/RawFormat.h"
#include "store/SampleStream.h"

namespace tv {

// The command line that runs decoder program `component` (oggdec, flacdec, aacdec, shndec, actdec,
// amrdec) installed at `programPath` on `src`, writing `output`. Nothing for an unknown component
// or a path holding a double quote, which no quoting can pass through.
std::optional<std::string> decoderCommandLine(const std::string& component, const std::string& programPath,
                                              const std::string& src, const std::string& output);

// The raw-format dialog, asked at most once per interactive request for ".raw", ".snd" and ".vox".
class IRawFormatAsker {
 public:
  virtual ~IRawFormatAsker() = default;
  // Shows `raw` (the settings stored in `section`); on OK `raw` holds the choice, which is also
  // stored in the section, and the answer is true. False on Cancel.
  virtual bool ask(RawSettings& raw, const std::string& section) = 0;
};
// The dialog requests use when they name none (the editor installs its own; null: none).
void setRawFormatAsker(IRawFormatAsker* asker);

// What the dispatcher calls outside itself: components, codec programs, system decoders.
// Tests put fakes in; systemLoadServices() holds the real ones.
struct LoadServices {
  std::function<TaskResult(const std::string& name, std::string* path, std::string* error)> ensureComponent;
  std::function<TaskResult(const std::string& commandLine, const std::string& output, IProgress&, std::string* error)>
      runDecoder, runCodec;
  std::function<TaskResult(const std::string& src, const std::string& tmp, IProgress&, std::string* error)> directShow, dss,
      sri, realAudio;
};
const LoadServices& systemLoadServices();

struct LoadRequest {
  std::string path;
  SourceRef source;  // a SilenceSource on entry; the new source when Done
  // Set by an interactive caller (the editor). While set, a raw load shows the raw-format dialog;
  // the dispatcher clears it when it shows that dialog or gives a failure of its own, so one
  // request asks at most once. While clear, the stored raw settings are used.
  bool interactive = false;
  std::string error;  // the message of a failure, in every case (the caller shows it)
  IProgress* progress = nullptr;              // null: nothing shown, no Cancel
  IRawFormatAsker* rawFormatAsker = nullptr;  // null: the installed one
  // Headerless input: codec, rate and channels put over the stored raw settings (the command line).
  AudioFileOptions rawOptions;
  std::string tempFolder;                 // empty: the system's temporary folder
  const LoadServices* services = nullptr;  // null: systemLoadServices()
};

TaskResult openFileSource(LoadRequest& request);

// Messages, with the path in place of %s.
std::string cannotOpenMessage(const std::string& path);    // "Cannot open the file "%s"."
std::string checkExistsMessage(const std::string& path);   // "… Check it exists and you have read access."

}  // namespace tv

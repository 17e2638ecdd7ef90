/*
 * Turns a path into a sample source, using the way the format table gives for its extension.
 * openFileSource runs a Dispatch, which takes one of four routes: a built-in reader; the raw or
 * VOX reader, with an optional prompt for settings; the AMR route, where a program's raw output is
 * read; or a decode into a temporary WAV by a decoder program, DCT extraction or a system decoder.
 * Each route stores either its source or its error message in the LoadRequest and returns Done,
 * Failed or Cancelled. Outside work goes through LoadServices, whose empty entries are filled from
 * systemLoadServices, so a caller can replace single steps.
 */
#include "formats/LoadDispatch.h"

#include "core/File.h"
#include "core/Path.h"
#include "formats/Components.h"
#include "formats/DctFormat.h"
#include "formats/ExternalPrograms.h"
#include "formats/SystemDecoders.h"
#include "formats/TempWav.h"
#include "formats/WavReader.h"

namespace tv {

namespace {

// The decoder programs: the first line of the progress dialog while they run, and their command
// line, whose first %s is the program's path and whose other two are the source and the output
// in the order given.
struct DecoderProgram {
  const char* component;
  const char* line1;
  const char* format;
  bool sourceFirst;
};
// Each format has three %s. The program path always comes first, and sourceFirst orders the other
// two.
constexpr DecoderProgram kPrograms[] = {
    {"oggdec", "Decoding Ogg file", "\"%s\" -o \"%s\" \"%s\"", false},
    {"flacdec", "Decoding FLAC file", "\"%s\" -d -f -o \"%s\" \"%s\"", false},
    {"aacdec", "Decoding AAC file", "\"%s\" -d  -o \"%s\" \"%s\"", false},
    {"shndec", "Decoding Shn file", "\"%s\" -x \"%s\" \"%s\"", true},
    {"actdec", "Decoding Record file", "\"%s\" \"%s\" \"%s\"", true},
    {"amrdec", "", "\"%s\" \"%s\" \"%s\"", true},
};

const DecoderProgram* findProgram(const std::string& component) {
  for (const auto& p : kPrograms)
    if (component == p.component) return &p;
  return nullptr;
}

// A function-local static, so the asker exists before its first use and stays null until
// setRawFormatAsker is called.
IRawFormatAsker*& installedAsker() {
  static IRawFormatAsker* asker = nullptr;
  return asker;
}

// Keeps a temporary WAV marked as in use while a document still reads it, so a later load does not
// take its number.
class HeldTempSource final : public FilterSource {
 public:
  // The hold is released only when this source is destroyed, so the temporary file stays marked in
  // use for as long as anything reads through it.
  HeldTempSource(SourceRef wav, std::unique_ptr<TempFileHandle> hold) : FilterSource(std::move(wav)), hold_(std::move(hold)) {}
  void read(int32_t* buffer, int32_t count) override { input->read(buffer, count); }

 private:
  std::unique_ptr<TempFileHandle> hold_;
};

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

std::string corruptMessage(const std::string& path) { return "Cannot open the file " + quoted(path) + " because it is corrupt."; }
std::string mp3Message(const std::string& path) {
  return "Cannot open the file " + quoted(path) + ". It is possibly either corrupt or not a true layer-3 MPEG file.";
}

constexpr const char* kFormatsPage = "https://www.holvane.com/trelvox/formats.html";

// After DirectShow failed: a missing file, the step's own message, else the one for the extension.
std::string directShowMessage(const std::string& path, const std::string& stepError) {
  const std::string ext = asciiLower(extensionOf(path));
  // .wma skips this existence check, because its own message already names a missing file.
  if (ext != ".wma" && !fileExists(path)) return checkExistsMessage(path);
  if (!stepError.empty()) return stepError;
  if (ext == ".wma")
    return "Cannot open file " + quoted(path) +
           ". It is possible that the file does not exist, it is corrupt or the file is protected with Digital Rights "
           "Management (DRM) which limits the recording to limited players.";
  if (ext == ".msv" || ext == ".dvf")
    return "Cannot open the file " + quoted(path) +
           " because the codec is not installed.\r\n\r\nPlease download and install the Sony codec for this file "
           "type (from Sony's support web site), then try again.";
  return "Cannot open the file " + quoted(path) +
         ". This means that either the file format is not supported by this program or that a required codec or "
         "plugin is not installed.\r\n\r\nSee " +
         kFormatsPage + " for the formats this program reads.";
}

class Dispatch {
 public:
  explicit Dispatch(LoadRequest& r)
      : req_(r), services_(r.services ? *r.services : systemLoadServices()), progress_(r.progress ? *r.progress : headless_) {
    // A caller that replaces some services keeps the system's for the others.
    const LoadServices& system = systemLoadServices();
    if (!services_.ensureComponent) services_.ensureComponent = system.ensureComponent;
    if (!services_.runDecoder) services_.runDecoder = system.runDecoder;
    if (!services_.runCodec) services_.runCodec = system.runCodec;
    if (!services_.directShow) services_.directShow = system.directShow;
    if (!services_.dss) services_.dss = system.dss;
    if (!services_.sri) services_.sri = system.sri;
    if (!services_.realAudio) services_.realAudio = system.realAudio;
  }

  TaskResult run() {
    // loadRowFor gives the DirectShow row for a path with no known extension. That row, and the
    // Program, Dct, Dss, Sri and RealAudio rows, reach decodeToTempWav through default.
    const LoadRow& row = loadRowFor(req_.path);
    switch (row.way) {
      case LoadWay::Wav:
      case LoadWay::Mp3:
      case LoadWay::Aiff:
      case LoadWay::Au:
      case LoadWay::Gsm: return builtIn(row.way);
      case LoadWay::Vox:
      case LoadWay::Raw: return raw(row.way);
      case LoadWay::Amr: return amr(row);
      default: return decodeToTempWav(row);
    }
  }

 private:
  TaskResult fail(std::string message) {
    req_.error = std::move(message);
    return TaskResult::Failed;
  }

  TaskResult accept(SourceRef source) {
    req_.source = std::move(source);
    return TaskResult::Done;
  }

  TaskResult builtIn(LoadWay way) {
    const std::string& path = req_.path;
    SourceRef s = openBuiltInReader(way, path, RawSettings{});
    const SourceStatus status = s->status;
    // Only a ready source is kept. For anything else, the reader's status and the format choose
    // the message.
    if (status == kSourceReady) return accept(std::move(s));
    switch (way) {
      case LoadWay::Wav: return fail(sourceStatusMessage(status, path));
      case LoadWay::Mp3: return fail(status == kSourceCannotOpen ? checkExistsMessage(path) : mp3Message(path));
      case LoadWay::Aiff:
      case LoadWay::Au:
        // A coding the reader does not take is named (sourceStatusMessage); the rest is corruption.
        if (status == kSourceCannotOpen) return fail(checkExistsMessage(path));
        return fail(status == kSourceNoCodec ? sourceStatusMessage(status, path) : corruptMessage(path));
      // Gsm and any other format reaching here give the exists-and-read-access message for every
      // failure.
      default: return fail(checkExistsMessage(path));
    }
  }

  TaskResult raw(LoadWay way) {
    const bool vox = way == LoadWay::Vox;
    const std::string section = vox ? kVoxAudioSection : kRawAudioSection;
    RawSettings settings = vox ? LoadVoxSettings(settingsStore()) : LoadRawAudioSettings(settingsStore());
    const AudioFileOptions& o = req_.rawOptions;
    // Stored settings come first, and the request's codec, rate and channels are applied over
    // them.
    settings = overrideRawSettings(settings, o.codec, o.rawRate, o.rawChannels);
    if (req_.interactive) {
      // interactive is cleared before asking, so the same request never prompts twice.
      req_.interactive = false;
      IRawFormatAsker* asker = req_.rawFormatAsker ? req_.rawFormatAsker : installedAsker();
      // With no asker the settings are used as they are. If the user declines the prompt, the load
      // is cancelled with no message.
      if (asker && !asker->ask(settings, section)) return TaskResult::Cancelled;
    }
    SourceRef s = openBuiltInReader(way, req_.path, settings);
    if (s->status != kSourceReady) return fail(checkExistsMessage(req_.path));
    return accept(std::move(s));
  }

  // Runs decoder program `component` on the source, writing `output`: within the codec budget
  // (amrdec) or the decoders' one.
  TaskResult runProgram(const std::string& component, const std::string& output, bool codecBudget, std::string* error) {
    std::string programPath;
    const TaskResult found = services_.ensureComponent(component, &programPath, error);
    if (found != TaskResult::Done) return found;
    // This is empty when the component has no kPrograms entry or any path holds a quote.
    const auto line = decoderCommandLine(component, programPath, req_.path, output);
    if (!line) {
      *error = "Impossible de passer le chemin " + quoted(req_.path) + " au programme \"" + component +
               "\" : il contient un guillemet.";
      return TaskResult::Failed;
    }
    return codecBudget ? services_.runCodec(*line, output, progress_, error)
                       : services_.runDecoder(*line, output, progress_, error);
  }

  std::string tempFolder() const { return req_.tempFolder.empty() ? systemTempFolder() : req_.tempFolder; }

  TaskResult amr(const LoadRow& row) {
    progress_.setTitle(row.caption);
    progress_.setText(0, row.caption);
    progress_.setText(1, fileNameOf(req_.path));
    const std::string name = fileNameOf(req_.path);
    // For example, "memo.amr" gives "memo.raw" in the temporary folder. joinPath gives nothing
    // when the result is too long.
    const auto output = joinPath(tempFolder(), name.substr(0, name.size() - extensionOf(name).size()) + ".raw");
    if (!output) return fail("Le chemin du dossier temporaire \"" + tempFolder() + "\" est trop long.");
    removeFile(*output);  // what an earlier load left must not pass for this one's output
    std::string error;
    const TaskResult r = runProgram(row.component, *output, true, &error);
    if (r != TaskResult::Done) {
      // This is removed again so a partial output is not left behind. A cancel returns without
      // setting any error.
      removeFile(*output);
      if (r == TaskResult::Failed) req_.error = error;
      return r;
    }
    // What amrdec writes: 16-bit little-endian mono at 8000 Hz. The next raw load starts from it.
    RawSettings settings = LoadRawAudioSettings(settingsStore());
    settings.sampleRate = 8000;
    settings.channels = 1;
    settings.codec = 3;
    StoreRawSettings(settingsStore(), settings, kRawAudioSection);
    SourceRef s = OpenRawSource(*output, settings);
    if (s->status != kSourceReady) return fail(checkExistsMessage(req_.path));
    // Empty output counts as a failure, even though the raw reader opened it.
    if (s->length() <= 0) return fail(cannotOpenMessage(req_.path));
    return accept(std::move(s));
  }

  TaskResult decodeStep(const LoadRow& row, const std::string& tmp, std::string* error) {
    const std::string& src = req_.path;
    auto lines = [&](const char* first, const std::string& second) {
      progress_.setText(0, first);
      progress_.setText(1, second);
    };
    switch (row.way) {
      case LoadWay::Program:
        lines(findProgram(row.component)->line1, fileNameOf(src));
        return runProgram(row.component, tmp, false, error);
      case LoadWay::Dct: return ExtractDct(src, tmp, progress_, error);
      case LoadWay::Dss: lines("Decoding DSS File", src); return services_.dss(src, tmp, progress_, error);
      case LoadWay::Sri: lines("Decoding VoiceIt File", src); return services_.sri(src, tmp, progress_, error);
      case LoadWay::RealAudio: lines("Decoding Real Audio", src); return services_.realAudio(src, tmp, progress_, error);
      // This default branch is the DirectShow row, which also takes every path without a known
      // extension.
      default: lines("Decoding with DirectX", fileNameOf(src)); return services_.directShow(src, tmp, progress_, error);
    }
  }

  TaskResult decodeToTempWav(const LoadRow& row) {
    progress_.setTitle(row.caption);
    ITempFiles& files = systemTempFiles();
    // The temporary WAV's path is chosen from the temp-file registry. If none can be chosen,
    // temp.error holds the reason.
    TempWavChoice temp = chooseTempWav(tempFolder(), files);
    if (!temp.chosen) return fail(temp.error);
    std::string error;
    const TaskResult r = decodeStep(row, temp.path, &error);
    // A cancel passes straight through with no message, and openFileSource leaves error empty.
    if (r == TaskResult::Cancelled) return TaskResult::Cancelled;
    if (r != TaskResult::Done) {
      // DirectShow failures get a message that depends on the extension. Other steps keep their
      // own message, or the generic one when they gave none.
      if (row.way == LoadWay::DirectShow) return fail(directShowMessage(req_.path, error));
      return fail(error.empty() ? cannotOpenMessage(req_.path) : error);
    }
    // A decoder that ran but left nothing usable has failed, whatever it answered.
    SourceRef wav = OpenWavSource(temp.path);
    if (wav->status != kSourceReady || wav->length() <= 0) return fail(cannotOpenMessage(req_.path));
    // The hold moves into the returned source, tying the temporary file's in-use mark to that
    // source's lifetime.
    return accept(SourceRef(new HeldTempSource(std::move(wav), files.holdInUse(temp.path))));
  }

  LoadRequest& req_;
  LoadServices services_;
  HeadlessProgress headless_;
  IProgress& progress_;
};

}  // namespace

std::optional<std::string> decoderCommandLine(const std::string& component, const std::string& programPath,
                                              const std::string& src, const std::string& output) {
  const DecoderProgram* p = findProgram(component);
  if (!p) return std::nullopt;
  // For example, oggdec has sourceFirst false, so the arguments are the program, the output, then
  // the source, giving "\"prog\" -o \"out.wav\" \"in.ogg\"".
  const std::string* args[3] = {&programPath, p->sourceFirst ? &src : &output, p->sourceFirst ? &output : &src};
  std::string line;
  int next = 0;
  for (const char* f = p->format; *f; ++f) {
    if (f[0] == '%' && f[1] == 's') {
      // A quote inside an argument would close the quoting early, so the whole line is refused.
      if (args[next]->find('"') != std::string::npos) return std::nullopt;
      line += *args[next++];
      // This steps over the 's' of "%s".
      ++f;
    } else {
      line += *f;
    }
  }
  return line;
}

void setRawFormatAsker(IRawFormatAsker* asker) { installedAsker() = asker; }

const LoadServices& systemLoadServices() {
  // Built on the first call and shared after that. The first three entries wrap the free functions
  // with the signatures LoadServices holds.
  static const LoadServices services{
      [](const std::string& name, std::string* path, std::string* error) { return EnsureComponent(name, path, error); },
      [](const std::string& line, const std::string& output, IProgress& p, std::string* error) {
        return RunDecoderProgram(line, output, p, error);
      },
      [](const std::string& line, const std::string& output, IProgress& p, std::string* error) {
        return RunCodecProgram(line, output, p, error);
      },
      DecodeWithDirectShow,
      DecodeDss,
      DecodeSri,
      DecodeRealAudio,
  };
  return services;
}

TaskResult openFileSource(LoadRequest& request) {
  // This is cleared so that a reused request carries no message from an earlier load.
  request.error.clear();
  const TaskResult result = Dispatch(request).run();
  if (result == TaskResult::Failed) {
    // A route that failed without giving a message gets the generic one.
    if (request.error.empty()) request.error = cannotOpenMessage(request.path);
    request.interactive = false;  // a message has been given: the request asks nothing more
  }
  return result;
}

std::string cannotOpenMessage(const std::string& path) { return "Cannot open the file " + quoted(path) + "."; }

std::string checkExistsMessage(const std::string& path) {
  return "Cannot open the file " + quoted(path) + ". Check it exists and you have read access.";
}

}  // namespace tv

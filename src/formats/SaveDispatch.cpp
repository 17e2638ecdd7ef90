#include "formats/SaveDispatch.h"

#include <filesystem>
#include <memory>
#include <mutex>

#include "core/Path.h"
#include "core/Replacement.h"
#include "formats/AudioFile.h"
#include "formats/Components.h"
#include "formats/FormatTable.h"
#include "formats/Playlist.h"
#include "formats/EncoderCommands.h"
#include "formats/ExternalPrograms.h"
#include "formats/RawFormat.h"
#include "formats/WavFormatStore.h"
#include "formats/WavReader.h"
#include "formats/WavWriter.h"
#include "pipeline/Pump.h"

namespace tv {

namespace {

std::string lowerExtension(const std::string& path) { return asciiLower(extensionOf(path)); }

std::mutex g_playlistLock;
PlaylistTextWriter g_playlistWriter;

// The MP3 of a playlist and, once it is complete, the text file naming it. The MP3 is written into
// a temporary of its own that replaces any MP3 of that name only when the encoder has succeeded.
class PlaylistSink final : public SampleSink {
 public:
  PlaylistSink(SinkRef mp3, std::unique_ptr<Replacement> mp3File, PlaylistEntry entry)
      : SampleSink(mp3->sampleRate, mp3->channels), mp3_(std::move(mp3)), mp3File_(std::move(mp3File)),
        entry_(std::move(entry)) {
    status = mp3_->status;
  }
  ~PlaylistSink() override { finish(); }

  void write(const int32_t* buffer, int32_t count) override {
    mp3_->write(buffer, count);
    frames_ += count;
  }
  bool finish() override {
    if (finished_) return !failed_;
    finished_ = true;
    bool ok = mp3_->finish() && !mp3_->failed() && mp3File_->commit();
    mp3_.reset();
    PlaylistTextWriter writer;
    {
      std::lock_guard<std::mutex> lock(g_playlistLock);
      writer = g_playlistWriter;
    }
    entry_.seconds = sampleRate > 0 ? frames_ / sampleRate : 0;
    if (ok) {
      mp3Written_ = true;
      ok = writer ? writer(entry_) : writePlaylistText(entry_);
    }
    failed_ = !ok;
    return ok;
  }
  // Set once the MP3 is in place (whatever became of the text file).
  bool mp3Written() const { return mp3Written_; }
  const PlaylistEntry& entry() const { return entry_; }
  bool failed() const override { return failed_ || (!finished_ && mp3_->failed()); }
  int32_t ceiling() const override { return mp3_->ceiling(); }

 private:
  SinkRef mp3_;
  std::unique_ptr<Replacement> mp3File_;
  PlaylistEntry entry_;
  int64_t frames_ = 0;
  bool finished_ = false;
  bool failed_ = false;
  bool mp3Written_ = false;
};

// After a playlist's failure: the MP3 beside it stays, and the message says so.
std::string playlistNote(const SampleSink& sink) {
  const auto* playlist = dynamic_cast<const PlaylistSink*>(&sink);
  if (!playlist || !playlist->mp3Written()) return std::string();
  return "Le fichier MP3 \"" + playlist->entry().mp3Path + "\" a été enregistré, mais le fichier \"" +
         playlist->entry().target + "\" n'a pas pu être créé.";
}

SinkRef encoderSink(const std::string& extension, const std::string& path, int32_t rate, int channels,
                    IProgress* progress, const SaveTools& tools) {
  const FormatRow* row = formatForExtension(extension);
  if (!row || row->writer != FileWriter::Encoder) return SinkRef();  // AMR is not a pipe: see saveAmr
  std::optional<std::string> program = tools.findComponent(row->encoder);
  if (!program) return SinkRef();
  EncoderCommand command;
  ISettings& settings = settingsStore();
  switch (row->options) {
    case SaveOptionsKind::Mp3: command = buildMp3Command(LoadMp3Settings(settings), rate, channels, *program, path); break;
    case SaveOptionsKind::Ogg: command = buildOggCommand(LoadOggSettings(settings), rate, channels, *program, path); break;
    case SaveOptionsKind::Flac: command = buildFlacCommand(LoadFlacSettings(settings), *program, path); break;
    case SaveOptionsKind::Aac: command = buildAacCommand(LoadAacSettings(settings), rate, channels, *program, path); break;
    default: return SinkRef();
  }
  return tools.createEncoderPipeSink(command.rate, command.channels, command.line, path, progress);
}

// The playlist's MP3 beside `target`, and the text at `textPath`.
SinkRef playlistSink(const std::string& extension, const std::string& textPath, const std::string& target, int32_t rate,
                     int channels, IProgress* progress, const SaveTools& tools) {
  const std::string ext = extensionOf(target);
  PlaylistEntry entry;
  entry.extension = extension;
  entry.textPath = textPath;
  entry.target = target;
  entry.mp3Path = playlistMp3Path(target);
  auto mp3File = std::make_unique<Replacement>();
  if (mp3File->begin(entry.mp3Path) != ReplacementStatus::Ready) return SinkRef();
  SinkRef mp3 = encoderSink(".mp3", mp3File->temporaryPath(), rate, channels, progress, tools);
  if (!mp3->usable()) return SinkRef();
  return makeSink<PlaylistSink>(std::move(mp3), std::move(mp3File), std::move(entry));
}

SinkRef sinkFor(const std::string& path, const std::string& target, int32_t rate, int channels, IProgress* progress,
                const SaveTools& tools) {
  const std::string ext = lowerExtension(path);
  const FormatRow* row = formatForExtension(ext);
  if (!row || row->options == SaveOptionsKind::NotSaved) return SinkRef();
  switch (row->writer) {
    case FileWriter::Wav: return CreateWavSink(wavSaveFormat(rate, channels), path);
    // The raw writers take the stored settings as they are (the options step sets them).
    case FileWriter::Raw: return CreateRawSink(path, LoadRawAudioSettings(settingsStore()));
    case FileWriter::Aiff:
    case FileWriter::Au:
    case FileWriter::Gsm:
    case FileWriter::Vox: return createAudioSink(path, rate, channels);
    case FileWriter::Playlist: return playlistSink(ext, path, target, rate, channels, progress, tools);
    case FileWriter::Encoder: return encoderSink(ext, path, rate, channels, progress, tools);
    default: return SinkRef();
  }
}

// Why the temporary beside the target could not be made, after the save's own message.
std::string targetProblem(ReplacementStatus status, const std::string& target) {
  if (status == ReplacementStatus::CannotCreate)
    return "Le dossier n'existe pas, est protégé en écriture ou le disque est plein.";
  return replacementMessage(status, target);
}

TaskResult failWith(std::string* error, const std::string& message, TaskResult result = TaskResult::Failed) {
  if (error) *error = message;
  return result;
}

}  // namespace

std::string cannotCreateMessage(const std::string& path) {
  return "Incapable de créer le fichier \"" + path + "\"pour l'enregistrement.";
}

const SaveTools& SaveTools::system() {
  static const SaveTools tools{
      [](const std::string& name) { return FindComponent(name); },
      [](const std::string& name, std::string* path, std::string* error) { return EnsureComponent(name, path, error); },
      [](const std::string& line, const std::string& output, IProgress& progress, std::string* error) {
        return RunCodecProgram(line, output, progress, error);
      },
      [](int32_t rate, int channels, const std::string& line, const std::string& output, IProgress* progress) {
        return CreateEncoderPipeSink(rate, channels, line, output, progress);
      },
  };
  return tools;
}

const char* encoderComponentFor(const std::string& extension) {
  const FormatRow* row = formatForExtension(extension);
  return row && (row->writer == FileWriter::Encoder || row->writer == FileWriter::Amr) ? row->encoder : nullptr;
}

bool isPlaylistExtension(const std::string& extension) {
  const FormatRow* row = formatForExtension(extension);
  return row && row->writer == FileWriter::Playlist;
}

bool isWrittenByProgram(const std::string& extension) {
  const FormatRow* row = formatForExtension(extension);
  return row && row->options != SaveOptionsKind::NotSaved && !encoderComponentFor(extension);
}

bool CanSaveFormat(const std::string& extension, std::string* error, bool* declined, const SaveTools& tools) {
  if (declined) *declined = false;
  const std::string ext = asciiLower(extension);
  const FormatRow* row = formatForExtension(ext);
  const char* component = row && row->options != SaveOptionsKind::NotSaved ? row->encoder : nullptr;
  if (!component) {
    if (isWrittenByProgram(ext)) return true;
    if (error) *error = "Trelvox ne sait pas enregistrer les fichiers \"" + extension + "\".";
    return false;
  }
  std::string path, why;
  const TaskResult r = tools.ensureComponent(component, &path, &why);
  if (r == TaskResult::Done) return true;
  if (declined) *declined = r == TaskResult::Cancelled;
  if (error) *error = why;
  return false;
}

SinkRef CreateSinkForExtension(const std::string& path, int32_t rate, int channels, IProgress* progress,
                               const SaveTools& tools) {
  return sinkFor(path, path, rate, channels, progress, tools);
}

SinkRef CreateSinkForTarget(const std::string& path, const std::string& target, int32_t rate, int channels,
                            IProgress* progress, const SaveTools& tools) {
  return sinkFor(path, target, rate, channels, progress, tools);
}

void presetSaveOptions(const std::string& extension, int32_t rate, int channels, ISettings& settings) {
  const FormatRow* row = formatForExtension(extension);
  switch (row ? row->options : SaveOptionsKind::NotSaved) {
    case SaveOptionsKind::Ogg: {
      OggSettings ogg = LoadOggSettings(settings);
      ogg.channels = channels;
      StoreOggSettings(settings, ogg);
      break;
    }
    case SaveOptionsKind::Flac: {
      FlacSettings flac = LoadFlacSettings(settings);
      flac.sampleRate = rate;
      flac.channels = channels;
      StoreFlacSettings(settings, flac);
      break;
    }
    case SaveOptionsKind::Raw:
      StoreRawSettings(settings, overrideRawSettings(LoadRawAudioSettings(settings), -1, rate, channels),
                       kRawAudioSection);
      break;
    default: break;
  }
}

void setPlaylistTextWriter(PlaylistTextWriter writer) {
  std::lock_guard<std::mutex> lock(g_playlistLock);
  g_playlistWriter = std::move(writer);
}

TaskResult saveAmr(SourceRef source, const std::string& output, IProgress& progress, std::string* error,
            const SaveTools& tools, const std::string& tempFolder) {
  // The WAV the encoder reads: named after the target, in the temporary folder, under a name of its
  // own (two saves of the same name never share it), removed in every case.
  const std::string name = fileNameOf(output);
  const std::string stem = name.substr(0, name.size() - extensionOf(name).size());
  Replacement wav;
  const auto wavName = joinPath(tempFolder, stem + ".wav");
  if (!wavName || wav.begin(*wavName) != ReplacementStatus::Ready)
    return failWith(error, cannotCreateMessage(wavName ? *wavName : stem + ".wav"));
  const std::string& wavPath = wav.temporaryPath();
  {
    SinkRef sink = CreateWavSink(WavFormat::pcm(8000, 1, 16), wavPath);
    if (!sink->usable()) return failWith(error, cannotCreateMessage(wavPath));
    TaskResult r = pumpStream("Prétraîtement du fichier...", source, sink, progress);
    if (r == TaskResult::Done && !sink->finish()) r = TaskResult::Failed;
    if (r != TaskResult::Done) return failWith(error, cannotCreateMessage(wavPath), r);
  }
  {
    SourceRef check = OpenWavSource(wavPath);
    if (check->status != kSourceReady || check->sampleRate != 8000 || check->channels != 1)
      return failWith(error, cannotCreateMessage(wavPath));
  }
  std::string program, why;
  if (const TaskResult r = tools.ensureComponent("amrenc", &program, &why); r != TaskResult::Done)
    return failWith(error, r == TaskResult::Failed ? why : std::string(), r);
  const std::string line = buildAmrCommand(LoadAmrSettings(settingsStore()), program, wavPath, output);
  const TaskResult r = tools.runCodecProgram(line, output, progress, &why);
  if (r != TaskResult::Done) {
    removeFile(output);
    return failWith(error, cannotCreateMessage(wavPath) + (why.empty() ? "" : "\n\n" + why), r);
  }
  return TaskResult::Done;
}

TaskResult SaveAudioFile(const SaveRequest& request, IProgress& progress, std::string* error) {
  const SaveTools& tools = request.tools ? *request.tools : SaveTools::system();
  const std::string& target = request.target;
  const std::string ext = lowerExtension(target);
  if (error) error->clear();

  bool declined = false;
  std::string why;
  const bool canSave = ext == ".amr" || CanSaveFormat(ext, &why, &declined, tools);
  if (declined) return TaskResult::Cancelled;  // the user chose not to locate the encoder
  if (canSave && request.showOptions && !request.showOptions()) return TaskResult::Failed;

  Replacement output;
  if (const ReplacementStatus begun = output.begin(target); begun != ReplacementStatus::Ready)
    return failWith(error, cannotCreateMessage(target) + "\n\n" + targetProblem(begun, target));

  TaskResult result;
  if (ext == ".amr") {
    result = saveAmr(request.source, output.temporaryPath(), progress, error, tools);
  } else {
    SinkRef sink = canSave ? sinkFor(output.temporaryPath(), target, request.source->sampleRate,
                                     request.source->channels, &progress, tools)
                           : SinkRef();
    if (!sink->usable())
      return failWith(error, cannotCreateMessage(target) + (why.empty() ? "" : "\n\n" + why));
    result = pumpStream("Enregistrement du fichier...", request.source, sink, progress);
    // The file is complete (header rewritten, encoder ended and checked) only once finished.
    if (result == TaskResult::Done && !sink->finish()) result = TaskResult::Failed;
    // An encoder ended because the user cancelled while its pipe was full fails the sink: that is
    // a cancel, not an error. Any other encoder failure says what the program did.
    if (result == TaskResult::Failed && EncoderSinkCancelled(*sink)) result = TaskResult::Cancelled;
    if (result == TaskResult::Failed) {
      std::string encoder = EncoderSinkMessage(*sink);
      if (encoder.empty()) encoder = playlistNote(*sink);
      failWith(error, cannotCreateMessage(target) + (encoder.empty() ? "" : "\n\n" + encoder));
    }
  }
  if (result != TaskResult::Done) return result;  // `output` removes the temporary: the target is untouched
  // Tags go into the complete temporary, so a failure here too leaves the target as it was.
  if (request.tags && WriteFileTags(*request.tags, output.temporaryPath()) == TagWriteResult::Failed)
    return failWith(error, cannotCreateMessage(target) + "\n\n" +
                               "Les balises n'ont pas pu être écrites dans le fichier ; le fichier existant n'a pas été "
                               "modifié.");
  if (!output.commit())
    return failWith(error, cannotCreateMessage(target) + "\n\n" +
                               "Le fichier est peut-être protégé en écriture ou utilisé par un autre programme ; le "
                               "fichier existant n'a pas été modifié." +
                               (isPlaylistExtension(ext) ? "\n\nLe fichier MP3 \"" + playlistMp3Path(target) +
                                                                "\" a été enregistré."
                                                          : std::string()));
  return TaskResult::Done;
}

}  // namespace tv

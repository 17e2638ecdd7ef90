#include "document/DocumentCreate.h"

#include "formats/Tags.h"

#include "core/Path.h"
#include "formats/AudioFile.h"
#include "formats/LoadDispatch.h"
#include "formats/Tags.h"
#include "settings/ShellSettings.h"
#include "store/BlockStore.h"
#include "store/FreeSpace.h"
#include "pipeline/Pump.h"
#include "store/BlockStreams.h"

namespace tv {

const char* const kRateRangeMessage =
    "Les taux d'échantillonnage doivent se situer entre 6000 et 96000 échantillons par seconde.";

namespace {

constexpr int32_t kMinNewRate = 6000;
constexpr int32_t kMaxNewRate = 96000;

int32_t usableRate(int32_t rate) { return rate >= kMinNewRate && rate <= kMaxNewRate ? rate : 44100; }
int usableChannels(int32_t channels) { return channels == 1 || channels == 2 ? static_cast<int>(channels) : 1; }

IntSetting rateSetting(NewFileDialogModel::Purpose p) {
  return p == NewFileDialogModel::Purpose::NewFile ? kSelectedSampleRate : kDefaultSampleRate;
}
IntSetting channelSetting(NewFileDialogModel::Purpose p) {
  return p == NewFileDialogModel::Purpose::NewFile ? kSelectedChannels : kDefaultChannels;
}

}  // namespace

NewFileDialogModel::NewFileDialogModel(ISettings& settings, Purpose purpose)
    : settings_(settings), purpose_(purpose) {
  const IntSetting rate = rateSetting(purpose), channels = channelSetting(purpose);
  rate_ = usableRate(settings.readUserInt(kSettingsSection, rate.key, rate.fallback));
  channels_ = usableChannels(settings.readUserInt(kSettingsSection, channels.key, channels.fallback));
}

const char* NewFileDialogModel::title() const {
  return purpose_ == Purpose::NewFile ? "Nouveau Fichier" : "Régler les Paramètres par Défaut";
}

std::optional<std::string> NewFileDialogModel::accept(const std::string& rateText, int channels) {
  const int32_t rate = parseSettingInt(rateText);
  if (rate < kMinNewRate || rate > kMaxNewRate) return std::string(kRateRangeMessage);
  rate_ = rate;
  channels_ = usableChannels(channels);
  settings_.writeUserInt(kSettingsSection, rateSetting(purpose_).key, rate_);
  settings_.writeUserInt(kSettingsSection, channelSetting(purpose_).key, channels_);
  return std::nullopt;
}

NewDocumentFormat newDocumentFormat(ISettings& settings) {
  const bool prompt =
      settings.readUserBool(kSettingsSection, kPromptSampleAndChannels.key, kPromptSampleAndChannels.fallback);
  NewFileDialogModel model(settings, prompt ? NewFileDialogModel::Purpose::NewFile : NewFileDialogModel::Purpose::Defaults);
  return {model.sampleRate(), model.channels()};
}

DocumentRef createUntitledDocument(ISettings& settings, const std::vector<std::string>& openDisplayNames,
                                   const NewFileDialogRunner& runDialog) {
  if (settings.readUserBool(kSettingsSection, kPromptSampleAndChannels.key, kPromptSampleAndChannels.fallback)) {
    NewFileDialogModel model(settings, NewFileDialogModel::Purpose::NewFile);
    if (!runDialog || !runDialog(model)) return DocumentRef();
  }
  const NewDocumentFormat format = newDocumentFormat(settings);
  DocumentRef doc = DocumentRef::create();
  doc->sound.sampleRate = format.sampleRate;
  doc->sound.channels = static_cast<uint8_t>(format.channels);
  doc->name = untitledName(openDisplayNames);
  doc->modified = 0;
  return doc;
}

namespace {

// A part [from, to] of the bar for one pass of a load.
class ProgressPart final : public IProgress {
 public:
  ProgressPart(IProgress& whole, double from, double to) : whole_(whole), from_(from), to_(to) {}
  void setTitle(const std::string& text) override { whole_.setTitle(text); }
  void setText(int line, const std::string& text) override { whole_.setText(line, text); }
  void setProgress(double fraction) override { whole_.setProgress(from_ + (to_ - from_) * fraction); }
  bool pump() override { return whole_.pump(); }

 private:
  IProgress& whole_;
  double from_, to_;
};

std::string loadFailureMessage(const SourceRef& source, const std::string& path) {
  // The file could not be read, or the working folder could not take it: say which.
  return source->readStatus() != kSourceReady
             ? sourceStatusMessage(source->status != kSourceReady ? source->status : kSourceInvalidFormat, path)
             : workingFolderWriteMessage(blockStore().folder());
}

// The peaks first (a quick read of the file), the document shown, then the samples from a second
// read. The first pass takes a fifth of the bar: it reads and folds but writes almost nothing.
TaskResult loadInTwoPasses(const std::string& title, SourceRef source, AudioDocument& doc, const DocumentRef& ref,
                           const EarlyView& early, IProgress& progress) {
  Sound peaked;
  TaskResult r;
  {
    ProgressPart part(progress, 0, 0.2);
    SinkRef peaks = openBlockPeakWriter(peaked, source->sampleRate, source->channels);
    r = pumpStream(title, source, peaks, part);
    if (!peaks->finish() && r == TaskResult::Done) r = TaskResult::Failed;
  }
  if (r != TaskResult::Done) return r;
  copySound(peaked, doc.sound);
  early.show(ref);
  Sound loaded;
  {
    ProgressPart part(progress, 0.2, 1);
    source->seek(0);
    SinkRef samples = openBlockSampleWriter(loaded, peaked);
    r = pumpStream(title, source, samples, part);
    if (!samples->finish() && r == TaskResult::Done) r = TaskResult::Failed;
  }
  // Only now does the document hold audio it has; otherwise it holds none.
  if (r == TaskResult::Done) assignSound(doc.sound, loaded);
  else clearSound(doc.sound);
  return r;
}

TaskResult readIntoSound(const std::string& path, AudioDocument* doc, Sound& target, IProgress& progress,
                         std::string* error, const EarlyView* early, const DocumentRef* ref) {
  LoadRequest request;
  request.path = path;
  request.interactive = true;
  request.progress = &progress;
  const TaskResult opened = openFileSource(request);
  if (opened != TaskResult::Done) {
    if (opened == TaskResult::Failed && error) *error = request.error;
    return opened;
  }
  SourceRef source = std::move(request.source);
  const std::string title = "Chargement du fichier " + fileNameOf(path);
  TaskResult result;
  if (doc && early && early->show && source->cheapToReread() && source->length() >= early->minFrames) {
    result = loadInTwoPasses(title, source, *doc, *ref, *early, progress);
  } else {
    Sound loaded;
    result = pumpIntoSound(title, loaded, source, progress);
    if (result == TaskResult::Done) assignSound(target, loaded);
  }
  if (result == TaskResult::Failed && error) *error = loadFailureMessage(source, path);
  return result;
}

}  // namespace

TaskResult readFileIntoSound(const std::string& path, Sound& target, IProgress& progress, std::string* error) {
  return readIntoSound(path, nullptr, target, progress, error, nullptr, nullptr);
}

DocumentRef loadDocumentFile(const std::string& path, IProgress& progress, TaskResult* result, std::string* error,
                             const EarlyView* early) {
  DocumentRef doc = DocumentRef::create();
  doc->name = path;  // the name an early window shows
  doc->modified = 0;
  const TaskResult r = readIntoSound(path, doc.get(), doc->sound, progress, error, early, &doc);
  if (result) *result = r;
  if (r != TaskResult::Done) return DocumentRef();
  ReadFileTags(doc->tags, path);  // MP3 and WAV files; the others carry none we read
  return doc;
}

DocumentRef documentFromSound(Sound& sound, const std::vector<std::string>& openDisplayNames) {
  DocumentRef doc = DocumentRef::create();
  assignSound(doc->sound, sound);
  doc->name = untitledName(openDisplayNames);
  doc->modified = 1;
  return doc;
}

}  // namespace tv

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

TaskResult readFileIntoSound(const std::string& path, Sound& target, IProgress& progress, std::string* error) {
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
  Sound loaded;
  const TaskResult result = pumpIntoSound("Chargement du fichier " + fileNameOf(path), loaded, source, progress);
  if (result == TaskResult::Done) {
    assignSound(target, loaded);
  } else if (result == TaskResult::Failed && error) {
    // The file could not be read, or the working folder could not take it: say which.
    *error = source->readStatus() != kSourceReady
                 ? sourceStatusMessage(source->status != kSourceReady ? source->status : kSourceInvalidFormat, path)
                 : workingFolderWriteMessage(blockStore().folder());
  }
  return result;
}

DocumentRef loadDocumentFile(const std::string& path, IProgress& progress, TaskResult* result, std::string* error) {
  DocumentRef doc = DocumentRef::create();
  const TaskResult r = readFileIntoSound(path, doc->sound, progress, error);
  if (result) *result = r;
  if (r != TaskResult::Done) return DocumentRef();
  doc->name = path;
  doc->modified = 0;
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

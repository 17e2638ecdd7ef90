#include "batch/BatchRunner.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "core/File.h"
#include "core/Path.h"
#include "dsp/Decibels.h"
#include "effects/FormatConversion.h"
#include "effects/EffectRender.h"
#include "formats/AudioFile.h"
#include "formats/LoadDispatch.h"
#include "formats/SaveDispatch.h"
#include "formats/Tags.h"
#include "pipeline/Pump.h"
#include "store/AutoTrim.h"
#include "store/BlockStreams.h"
#include "store/FreeSpace.h"

namespace tv {

namespace {

constexpr const char* kTooLongText = "Le fichier obtenu dépasserait la durée maximale d'un document.";

TaskResult fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return TaskResult::Failed;
}

std::string commandName(const ResolvedCommand& c) { return std::string("\"") + c.info->label + "\""; }

TaskResult insertSilenceCommand(const ResolvedCommand& command, Sound& sound, std::string* error) {
  const int64_t frames = msToFrames64(sound.sampleRate, command.values.at(0));
  const int32_t at = command.info->type == BatchType::SilenceAtStart ? 0 : soundLength(sound);
  // The chain refuses a sound longer than int32 frames; so does a count int32 cannot hold.
  if (frames > INT32_MAX || !insertSilence(sound, at, static_cast<int32_t>(frames)))
    return fail(error, "La commande " + commandName(command) + " ne peut pas être appliquée : " + kTooLongText);
  return TaskResult::Done;
}

TaskResult effectCommand(const ResolvedCommand& command, Sound& sound, IProgress& progress, std::string* error) {
  const EffectEntry& entry = *command.effect;
  if (entry.needsStereo && sound.channels != 2)
    return fail(error, "La commande " + commandName(command) + " ne peut pas être appliquée : " + kStereoRequiredText);
  std::unique_ptr<RangeEffect> effect = entry.make(command.args);
  if (!effect) return fail(error, "La commande " + commandName(command) + " ne peut pas être appliquée.");
  const TaskResult r = renderSelection(sound, 0, soundLength(sound), *effect, progress);
  if (r == TaskResult::Failed)
    return fail(error, "La commande " + commandName(command) + " a échoué (le dossier de travail \"" +
                           blockStore().folder() + "\" est peut-être plein).");
  return r;
}

bool isHandled(const BatchCommand& c) { return batchCommandInfo(c.type) != nullptr; }

std::filesystem::path fsPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

// Whether two names lead to one file (an output that is its own input always exists).
bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::equivalent(fsPath(a), fsPath(b), ec) && !ec;
}

TaskResult saveOutput(const Sound& sound, const std::string& target, const TagList& tags, ISettings& settings,
                      IProgress& progress, std::string* error) {
  // No options dialog in a batch: an encoder or the raw writer keeps the sound's rate and channels,
  // as the dialog would have shown them.
  presetSaveOptions(extensionOf(target), sound.sampleRate, sound.channels, settings);
  SaveRequest request;
  request.source = openBlockReader(sound);
  request.target = target;
  request.tags = &tags;
  std::string why;
  const TaskResult r = SaveAudioFile(request, progress, &why);
  if (r == TaskResult::Failed) return fail(error, why.empty() ? cannotCreateMessage(target) : why);
  return r;
}

}  // namespace

TaskResult loadBatchInput(const std::string& path, Sound& sound, IProgress& progress, std::string* error) {
  progress.setText(0, "Chargement du fichier " + fileNameOf(path));
  LoadRequest request;
  request.path = path;
  request.progress = &progress;
  const TaskResult opened = openFileSource(request);
  if (opened != TaskResult::Done) {
    if (opened == TaskResult::Failed) fail(error, request.error.empty() ? cannotOpenMessage(path) : request.error);
    return opened;
  }
  // The source is released when this returns: the input file is closed before its output (which
  // may be the input itself) replaces anything.
  SourceRef source = std::move(request.source);
  Sound loaded;
  const TaskResult r = pumpIntoSound("Chargement du fichier " + fileNameOf(path), loaded, source, progress);
  if (r == TaskResult::Failed) {
    return fail(error, source->readStatus() != kSourceReady
                           ? sourceStatusMessage(source->status != kSourceReady ? source->status : kSourceInvalidFormat,
                                                 path)
                           : workingFolderWriteMessage(blockStore().folder()));
  }
  if (r == TaskResult::Done) assignSound(sound, loaded);
  return r;
}

TaskResult runBatchCommand(const ResolvedCommand& command, Sound& sound, IProgress& progress, std::string* error) {
  switch (command.info->type) {
    case BatchType::AutoTrim: {
      const TrimBounds keep = autoTrimBounds(sound, command.values.at(0));
      deleteTail(sound, keep.end);
      deleteHead(sound, keep.start);
      return TaskResult::Done;
    }
    case BatchType::SilenceAtStart:
    case BatchType::SilenceAtEnd:
      return insertSilenceCommand(command, sound, error);
    case BatchType::SampleRate:
    case BatchType::Channels: {
      // Rate conversion keeps the channel count, channel conversion keeps the rate.
      const bool rate = command.info->type == BatchType::SampleRate;
      const TaskResult r = convertSoundFormat(sound, rate ? command.values.at(0) : sound.sampleRate,
                                              rate ? sound.channels : command.values.at(0), progress);
      if (r == TaskResult::Failed)
        return fail(error, "La commande " + commandName(command) + " a échoué (le dossier de travail \"" +
                               blockStore().folder() + "\" est peut-être plein).");
      return r;
    }
    default:
      return effectCommand(command, sound, progress, error);
  }
}

BatchRunResult runBatch(const std::vector<std::string>& inputs, const BatchCommands& commands,
                        const BatchOutputSettings& output, const RememberedValues& remembered, IProgress& progress,
                        const BatchRunOptions& options, const std::function<void(const BatchFileResult&)>& onFile) {
  BatchRunResult run;
  progress.setTitle(kBatchProgressTitle);
  const BatchPlan plan = planBatchOutputs(inputs, output);
  if (!plan.error.empty()) {
    run.result = TaskResult::Failed;
    run.refusal = plan.error;
    return run;
  }
  // Every command is resolved and checked before the first file is loaded: a refused value stops
  // the run with nothing written. Records of unknown types are kept in the script, never run.
  std::vector<ResolvedCommand> resolved;
  for (const BatchCommand& c : commands) {
    if (!isHandled(c)) continue;
    std::string why;
    std::optional<ResolvedCommand> r = resolveBatchCommand(c, remembered, &why);
    if (!r) {
      run.result = TaskResult::Failed;
      run.refusal = why;
      return run;
    }
    resolved.push_back(std::move(*r));
  }

  for (size_t i = 0; i < inputs.size(); ++i) {
    BatchFileResult file;
    file.input = inputs[i];
    file.output = plan.outputs[i];
    auto finish = [&](TaskResult r, const std::string& error) {
      file.status = r == TaskResult::Done ? BatchFileStatus::Converted
                    : r == TaskResult::Cancelled ? BatchFileStatus::Cancelled
                                                 : BatchFileStatus::Failed;
      file.error = error;
      run.files.push_back(file);
      if (onFile) onFile(file);
      if (r == TaskResult::Failed) run.result = TaskResult::Failed;
      if (r == TaskResult::Cancelled) run.result = TaskResult::Cancelled;
    };
    if (options.skipExisting && fileExists(file.output) && !sameFile(file.input, file.output)) {
      file.status = BatchFileStatus::Skipped;
      run.files.push_back(file);
      if (onFile) onFile(file);
      continue;
    }
    progress.setProgress(static_cast<double>(i) / static_cast<double>(inputs.size()));
    std::string error;
    TaskResult r;
    {
      Sound sound;
      r = loadBatchInput(file.input, sound, progress, &error);
      TagList tags;
      if (r == TaskResult::Done) ReadFileTags(tags, file.input);  // MP3 and WAV carry the tags we read
      for (size_t c = 0; r == TaskResult::Done && c < resolved.size(); ++c)
        r = runBatchCommand(resolved[c], sound, progress, &error);
      if (r == TaskResult::Done) r = saveOutput(sound, file.output, tags, remembered.settings, progress, &error);
    }  // the sound and its blocks go before the next file
    finish(r, error);
    if (r == TaskResult::Cancelled || (r == TaskResult::Failed && !options.keepGoing)) break;
  }
  return run;
}

}  // namespace tv

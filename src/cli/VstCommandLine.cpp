#include "cli/VstCommandLine.h"

#include <cerrno>
#include <cstdlib>
#include <ostream>

#include "cli/CliCommands.h"
#include "cli/ExitCode.h"
#include "core/Path.h"
#include "core/Replacement.h"
#include "effects/VstLibrary.h"
#include "pipeline/Pump.h"

namespace tv::cli {

namespace {

constexpr const char* kFailed = "ECHEC de l'Application de l'Effet VST";

bool parseUnit(const std::string& text, float* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(text.c_str(), &end);
  if (*end != '\0' || errno == ERANGE || !(v >= 0.0 && v <= 1.0)) return false;
  *value = static_cast<float>(v);
  return true;
}

// The parameter a PARAM names: its number, or the first parameter of that name (case folded).
int32_t findParameter(VstPlugin& plugin, const std::string& key) {
  char* end = nullptr;
  const long n = std::strtol(key.c_str(), &end, 10);
  if (!key.empty() && *end == '\0') return n >= 0 && n < plugin.parameterCount() ? int32_t(n) : -1;
  for (int32_t i = 0; i < plugin.parameterCount(); ++i)
    if (asciiLower(plugin.parameterName(i)) == asciiLower(key)) return i;
  return -1;
}

}  // namespace

int runVstCommandLine(const std::vector<std::string>& words, const AudioFileOptions& output, std::ostream& err,
                      bool showProgress) {
  if (words.size() < 4) {
    err << "Utilisation : trelvox-cli effect ENTREE SORTIE vst PLUGICIEL.dll [PARAMETRE=VALEUR]...\n";
    return kExitFailed;
  }
  const std::string& inPath = words[0];
  const std::string& outPath = words[1];
  std::shared_ptr<VstPlugin> plugin = VstModuleCache::session().instantiate(words[3]);
  if (!plugin->usable()) {
    err << "\"" << words[3] << "\" n'est pas un plugiciel VST utilisable.\n";
    return kExitFailed;
  }
  std::vector<VstParameterValue> values;
  for (size_t w = 4; w < words.size(); ++w) {
    const size_t eq = words[w].find('=');
    const std::string key = words[w].substr(0, eq);
    float v = 0;
    const int32_t index = eq == std::string::npos ? -1 : findParameter(*plugin, key);
    if (index < 0) {
      err << "Paramètre inconnu pour ce plugiciel : \"" << key << "\".\n";
      return kExitFailed;
    }
    if (!parseUnit(words[w].substr(eq + 1), &v)) {
      err << "Valeur hors limites pour " << key << " : \"" << words[w].substr(eq + 1) << "\" (de 0 à 1).\n";
      return kExitFailed;
    }
    values.push_back({index, v});
  }

  SourceRef input;
  if (!openInput(inPath, {}, input, err)) return kExitFailed;
  SourceRef stream = makeVstStage(input, plugin, values);
  plugin.reset();  // the stage holds the instance; it closes with the stage

  Replacement replacement;
  const ReplacementStatus begun = replacement.begin(outPath);
  if (begun != ReplacementStatus::Ready) {
    err << replacementMessage(begun, outPath) << "\n";
    return kExitFailed;
  }
  TaskResult result;
  {
    SinkRef sink = createAudioSink(replacement.temporaryPath(), stream->sampleRate, stream->channels, output);
    if (!sink->usable()) {
      err << replacementMessage(ReplacementStatus::CannotCreate, outPath) << "\n";
      return kExitFailed;
    }
    HeadlessProgress progress = progressLine(showProgress, err);
    result = pumpStream("Application de l'Effet VST", stream, sink, progress);
    if (!sink->finish() && result == TaskResult::Done) result = TaskResult::Failed;
    if (showProgress) err << "\n";
  }
  const bool readFailed = stream->readStatus() != kSourceReady;
  if (readFailed) err << kFailed << "\n";
  stream.reset();
  input.reset();
  return finishReplacement(replacement, result, readFailed, inPath, diskFullMessage(outPath), err);
}

}  // namespace tv::cli

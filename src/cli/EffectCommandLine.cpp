#include "cli/EffectCommandLine.h"

#include "cli/CliCommands.h"
#include "cli/VstCommandLine.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ostream>

#include "core/File.h"
#include "core/Path.h"
#include "core/Replacement.h"
#include "effects/EffectCatalog.h"
#include "effects/EffectRender.h"
#include "effects/NoiseReduction.h"
#include "effects/VstLibrary.h"
#include "formats/AudioFile.h"
#include "pipeline/Pump.h"

namespace tv::cli {

namespace {

constexpr const char* kEffectUsage =
    "Utilisation :\n"
    "  trelvox-cli effect ENTREE SORTIE NOM [CLE=VALEUR]... [--format pcm8|pcm16|pcm24|pcm32|float32]\n"
    "  trelvox-cli effect ENTREE SORTIE vst PLUGICIEL.dll [PARAMETRE=VALEUR]...   (Windows)\n"
    "  trelvox-cli effect --list\n"
    "  trelvox-cli effect --vst-list DOSSIER   (les plugiciels VST d'un dossier)\n";

// A file named on the command line: the noise sample whose profile noise reduction applies, taken
// as the editor's "take noise sample" takes it from a selection.
bool prepareFileArgument(const EffectEntry& entry, const std::string& path, SampleSource& target, std::ostream& err) {
  SourceRef sample;
  if (!openInput(path, {}, sample, err)) return false;
  if (int64_t{sample->length()} > int64_t{sample->sampleRate} * kNoiseSampleMaxSeconds) {
    err << kNoiseSampleTooLong << "\n";
    return false;
  }
  HeadlessProgress progress;
  NoiseProfile& profile = sharedNoiseProfile();
  if (takeNoiseProfile(sample, 0, sample->length(), 90, progress, profile) != TaskResult::Done ||
      !profileFits(profile, target.sampleRate, target.channels)) {
    err << kNoiseProfileMismatch << "\n";
    return false;
  }
  return true;
}

bool parseInt64(const std::string& text, int64_t* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (*end != '\0' || errno == ERANGE) return false;
  *value = v;
  return true;
}

void printList(std::ostream& out) {
  for (const EffectEntry& e : effectCatalog()) {
    if (!e.cliName) continue;  // the editor's own variants
    out << e.cliName;
    const EffectArgs defaults = defaultArgs(e);
    for (size_t i = 0; i < e.params.size(); ++i) {
      const ParamSpec& p = e.params[i];
      out << " " << p.key << "=" << paramText(p, defaults.values[i]) << " (" << paramText(p, p.min) << ".." << paramText(p, p.max) << ")";
    }
    if (e.takesPoints) out << " Points=" << pointsText(defaults.points);
    out << " Start=0 End=<fin>";
    if (e.needsStereo) out << " [stéréo]";
    out << "\n";
  }
}

}  // namespace

int runEffectCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool showProgress) {
  if (args.size() == 2 && args[0] == "--vst-list") {
    for (const VstListing& l : listVstPlugins(systemVstLibrary(), args[1])) out << l.name << "\t" << l.path << "\n";
    return kExitDone;
  }
  if (args.size() == 1 && args[0] == "--list") {
    printList(out);
    return kExitDone;
  }
  std::vector<std::string> words;
  AudioFileOptions output;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--format") {
      if (i + 1 >= args.size()) {
        err << "Valeur manquante après --format.\n" << kEffectUsage;
        return kExitFailed;
      }
      output.wavFormat = args[++i];
      if (!knownWavFormat(output.wavFormat)) {
        err << "Format inconnu : \"" << output.wavFormat << "\".\n";
        return kExitFailed;
      }
    } else if (args[i].rfind("--", 0) == 0) {
      err << "Option inconnue : " << args[i] << "\n" << kEffectUsage;
      return kExitFailed;
    } else {
      words.push_back(args[i]);
    }
  }
  if (words.size() < 3) {
    err << kEffectUsage;
    return kExitFailed;
  }
  if (words[2] == "vst") return runVstCommandLine(words, output, err, showProgress);
  const std::string& inPath = words[0];
  const std::string& outPath = words[1];
  const EffectEntry* entry = findEffect(words[2]);
  if (!entry) {
    err << "Effet inconnu : \"" << words[2] << "\" (trelvox-cli effect --list donne la liste).\n";
    return kExitFailed;
  }

  // Parameters: the entry's keys, Points= for point lists, Start= and End= in frames.
  EffectArgs params = defaultArgs(*entry);
  bool pointsGiven = false;
  std::string file;
  int64_t start = 0, end = -1;
  for (size_t w = 3; w < words.size(); ++w) {
    const std::string& kv = words[w];
    const size_t eq = kv.find('=');
    if (eq == std::string::npos || eq == 0) {
      err << "Paramètre attendu sous la forme CLE=VALEUR : \"" << kv << "\".\n";
      return kExitFailed;
    }
    const std::string key = kv.substr(0, eq), value = kv.substr(eq + 1);
    if (key == "Points" && entry->takesPoints) {
      auto points = parsePointsText(value);
      if (!points) {
        err << "Liste de points invalide : \"" << value << "\" (attendu : pos:niveau,pos:niveau,… de 2 à 64 points, 0 à 255).\n";
        return kExitFailed;
      }
      params.points = *points;
      pointsGiven = true;
      continue;
    }
    int64_t n = 0;
    const bool isInt = parseInt64(value, &n);
    if (entry->fileKey && key == entry->fileKey) {
      file = value;
      continue;
    }
    if (key == "Start" || key == "End") {
      if (!isInt || n < 0 || n > INT32_MAX) {
        err << "Valeur invalide pour " << key << " : \"" << value << "\" (un nombre d'échantillons).\n";
        return kExitFailed;
      }
      (key == "Start" ? start : end) = n;
      continue;
    }
    size_t i = 0;
    while (i < entry->params.size() && key != entry->params[i].key) ++i;
    if (i == entry->params.size()) {
      err << "Paramètre inconnu pour l'effet " << entry->cliName << " : \"" << key << "\".\n";
      return kExitFailed;
    }
    const ParamSpec& spec = entry->params[i];
    const std::optional<int32_t> v = parseParamText(spec, value);
    if (!v || (spec.textScale == 0 && !isInt) || *v < spec.min || *v > spec.max) {
      err << "Valeur hors limites pour " << key << " : \"" << value << "\" (de " << paramText(spec, spec.min) << " à "
          << paramText(spec, spec.max) << ").\n";
      return kExitFailed;
    }
    params.values[i] = *v;
  }
  sanitize(*entry, params);
  if (!pointsGiven && entry->pointsFromPreset) entry->pointsFromPreset(params);

  SourceRef input;
  if (!openInput(inPath, {}, input, err)) return kExitFailed;
  if (entry->needsStereo && input->channels != 2) {
    err << kStereoRequiredText << "\n";
    return kExitFailed;
  }
  const int32_t length = input->length();
  if (end < 0) end = length;
  if (start > end || end > length) {
    err << "Plage invalide : Start=" << start << " End=" << end << " pour un fichier de " << length << " échantillons.\n";
    return kExitFailed;
  }

  if (!file.empty() && !prepareFileArgument(*entry, file, *input, err)) return kExitFailed;

  std::unique_ptr<RangeEffect> effect = !file.empty() && entry->makeWithFile ? entry->makeWithFile(params) : entry->make(params);
  effect->setRange(static_cast<int32_t>(start), static_cast<int32_t>(end));
  SourceRef stream = input;
  if (end > start) {
    HeadlessProgress progress = progressLine(showProgress, err);
    if (effect->analyse(input, progress) != TaskResult::Done) {
      err << (showProgress ? "\n" : "") << "L'effet \"" << effect->name() << "\" n'a pas pu être appliqué.\n";
      return kExitFailed;
    }
    SourceRef built = effect->build(input);
    const Splice s = effect->splice(length);
    if (!spliceFits(s, length)) {
      err << "L'effet \"" << effect->name() << "\" n'a pas pu être appliqué.\n";
      return kExitFailed;
    }
    stream = spliceStream(input, built, s, length);
  }
  if (stream->status != kSourceReady) {
    err << "L'effet \"" << effect->name() << "\" ne peut pas être appliqué à ce fichier.\n";
    return kExitFailed;
  }

  // Written as `convert` writes (every format, the input's tags) through an exclusive temporary
  // beside the target, swapped in only once complete. The input is closed before the replace: an
  // effect applied to a file onto itself must not find it still open.
  input.reset();
  OutputRequest request;
  request.format = output;
  request.stepText = effect->name();
  return writeOutput(std::move(stream), inPath, outPath, request, err, showProgress);
}

}  // namespace tv::cli

#include "cli/CliCommands.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "cli/CliConventions.h"
#include "cli/BatchCommandLine.h"
#include "cli/CdCommand.h"
#include "cli/IsoCommand.h"
#include "cli/RecoverCommand.h"

#include "cli/AnalysisCommand.h"
#include "cli/EffectCommandLine.h"

#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "core/File.h"
#include "core/Path.h"
#include "core/Replacement.h"
#include "formats/Components.h"
#include "formats/FormatTable.h"
#include "formats/LoadDispatch.h"
#include "formats/Playlist.h"
#include "formats/SaveDispatch.h"
#include "formats/Tags.h"
#include "pipeline/Pump.h"

namespace tv::cli {

namespace {

constexpr const char* kUsage =
    "Utilisation :\n"
    "  trelvox-cli info FICHIER [--codec N] [--rate R] [--channels 1|2]\n"
    "  trelvox-cli convert ENTREE SORTIE [--rate R] [--channels 1|2] [--format pcm8|pcm16|pcm24|pcm32|float32]\n"
    "                      [--codec N] [--in-codec N] [--in-rate R] [--in-channels 1|2] [--root-url URL]\n"
    "  trelvox-cli tags FICHIER [NOM=VALEUR]...   (TITLE ARTIST ALBUM GENRE TRACKNUMBER DATE COMMENT)\n"
    "  trelvox-cli effect ENTREE SORTIE NOM [CLE=VALEUR]... [--format ...] (trelvox-cli effect --list)\n"
    "  trelvox-cli spectrum FICHIER --at TRAME\n"
    "  trelvox-cli spectrogram FICHIER SORTIE.png|SORTIE.bmp [--start T] [--end T] [--gain 0..100] [--full]\n"
    "                          [--size LxH] [--grid] [--position T]   (--full : jusqu'à 4000 Hz)\n"
    "  trelvox-cli batch SCRIPT.tvb [--out DOSSIER] [--format EXT|N] [--keep-going] [--skip-existing]\n"
    "                    [--shard I/N] [--files-from LISTE|-] FICHIER...   (--print SCRIPT.tvb : ses commandes)\n"
    "  trelvox-cli cd toc|id|rip CUE|--drive N ...   (trelvox-cli cd : le détail)\n"
    "  trelvox-cli iso SORTIE.iso [--label NOM] CHEMIN...   (image ISO 9660 + Joliet de fichiers et dossiers)\n"
    "  trelvox-cli recover --list [DOSSIER] | recover DOSSIER SORTIE.wav...   (documents d'une session interrompue)\n"
    "  toutes : [--component NOM=CHEMIN]... (le programme de codage NOM, par exemple flacdec, est CHEMIN)\n";

std::string tagWriteMessage(const std::string& path) {
  return "Les balises n'ont pas pu être écrites dans \"" + path + "\" ; le fichier n'a pas été modifié.";
}

bool parseInt(const std::string& text, int64_t lo, int64_t hi, int64_t* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (*end != '\0' || v < lo || v > hi) return false;
  *value = v;
  return true;
}



// Takes every "--component NAME=PATH" out of the line (anywhere, any number of times) and hands
// them to the component lookup; false after a message when one is malformed.
bool takeComponentOptions(const std::vector<std::string>& all, std::vector<std::string>& rest, std::ostream& err) {
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i] != "--component") {
      rest.push_back(all[i]);
      continue;
    }
    const std::string value = i + 1 < all.size() ? all[++i] : std::string();
    const size_t eq = value.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == value.size()) {
      err << "Valeur invalide pour --component : \"" << value << "\" (NOM=CHEMIN attendu).\n";
      return false;
    }
    const std::string path = value.substr(eq + 1);
    if (!fileExists(path)) {
      err << "Le fichier « " << path << " » est introuvable (--component " << value.substr(0, eq) << ").\n";
      return false;
    }
    setComponentOverride(value.substr(0, eq), path);
  }
  return true;
}

}  // namespace

HeadlessProgress progressLine(bool show, std::ostream& err) {
  HeadlessProgress p;
  if (show) {
    auto last = std::make_shared<int>(-1);
    p.onProgress = [&err, last](double f) {
      int percent = static_cast<int>(f * 100);
      if (percent != *last) {
        *last = percent;
        err << "\r" << percent << " %" << std::flush;
      }
    };
  }
  return p;
}

bool knownWavFormat(const std::string& name) {
  return name == "pcm8" || name == "pcm16" || name == "pcm24" || name == "pcm32" || name == "float32";
}

std::string formatDuration(int64_t frames, int32_t rate) {
  int64_t ms = rate > 0 ? frames * 1000 / rate : 0;
  char text[64];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%03lld", static_cast<long long>(ms / 3600000),
                static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
                static_cast<long long>(ms % 1000));
  return text;
}

std::string diskFullMessage(const std::string& outPath) {
  return "Erreur pendant l'enregistrement du fichier \"" + outPath + "\" : le disque est peut-être plein.";
}

int finishReplacement(Replacement& output, TaskResult pumpResult, bool readFailed, const std::string& inPath,
                      const std::string& writeFailure, std::ostream& err) {
  if (pumpResult != TaskResult::Done) {
    err << (readFailed ? "Lecture impossible du fichier \"" + inPath + "\"." : writeFailure) << "\n";
    return kExitFailed;  // `output` removes the temporary
  }
  if (!output.commit()) {
    err << "Incapable de remplacer le fichier \"" << output.target() << "\" (protégé en écriture ou utilisé par un "
           "autre programme).\n";
    return kExitFailed;
  }
  return kExitDone;
}

bool openInput(const std::string& path, const AudioFileOptions& input, SourceRef& source, std::ostream& err) {
  std::error_code ec;
  if (std::filesystem::is_directory(std::filesystem::path(std::u8string(path.begin(), path.end())), ec)) {
    err << "\"" << path << "\" est un dossier, pas un fichier son.\n";
    return false;
  }
  LoadRequest request;
  request.path = path;
  request.rawOptions = input;
  const TaskResult result = openFileSource(request);
  if (result != TaskResult::Done) {
    err << (result == TaskResult::Cancelled ? "Chargement du fichier \"" + path + "\" annulé." : request.error) << "\n";
    return false;
  }
  source = std::move(request.source);
  return true;
}

int runInfo(const std::string& path, const AudioFileOptions& input, std::ostream& out, std::ostream& err) {
  SourceRef source;
  if (!openInput(path, input, source, err)) return kExitFailed;
  const int32_t frames = source->length();
  // A file a decoder turned into a WAV is named by its extension.
  const bool decoded = !isReadByProgram(path);
  out << "format: " << (decoded ? "décodé (" + asciiLower(extensionOf(path)) + ")" : describeAudioFormat(path)) << "\n"
      << "rate: " << source->sampleRate << "\n"
      << "channels: " << int{source->channels} << "\n"
      << "frames: " << frames << "\n"
      << "duration: " << formatDuration(frames, source->sampleRate) << "\n";
  return kExitDone;
}

std::string unwritableFormatMessage(const std::string& outPath) {
  std::string written;
  for (const FormatRow& row : formatTable())
    if (row.writer != FileWriter::None) written += std::string(written.empty() ? "" : " ") + row.extension;
  const std::string ext = extensionOf(outPath);
  return (ext.empty() ? "\"" + outPath + "\" n'a pas d'extension qui choisisse un format"
                      : "le format \"" + ext + "\" ne s'écrit pas") +
         " (formats écrits : " + written + ").";
}

int writeOutput(SourceRef reader, const std::string& inPath, const std::string& outPath, const OutputRequest& request,
                std::ostream& err, bool showProgress) {
  Replacement output;
  TaskResult result = TaskResult::Failed;
  bool readFailed = false;
  std::string writeFailure;
  {
    const int32_t rate = request.rate > 0 ? request.rate : reader->sampleRate;
    const int channels = request.channels > 0 ? request.channels : reader->channels;
    const FormatRow* row = formatForPath(outPath);
    if (!row || row->writer == FileWriter::None) {
      err << unwritableFormatMessage(outPath) << "\n";
      return kExitFailed;
    }
    // The target is checked before any audio is read.
    const ReplacementStatus begun = output.begin(outPath);
    if (begun != ReplacementStatus::Ready) {
      err << replacementMessage(begun, outPath) << "\n";
      return kExitFailed;
    }
    HeadlessProgress progress = progressLine(showProgress, err);
    // Compressed formats go to their encoder programs, the others to the program's own writers.
    const std::string ext = extensionOf(outPath);
    const bool encoded = encoderComponentFor(ext) || isPlaylistExtension(ext);
    if (encoded) {
      // No options dialog here: the encoder keeps the input's rate and channels, as the dialog
      // would have shown them.
      presetSaveOptions(ext, rate, channels, settingsStore());
      std::string why;
      if (!CanSaveFormat(ext, &why)) {
        err << cannotCreateMessage(outPath) << "\n" << why << "\n";
        return kExitFailed;
      }
    }
    if (asciiLower(ext) == ".amr") {
      adaptFormat(reader, rate, channels);
      std::string why;
      result = saveAmr(reader, output.temporaryPath(), progress, &why, SaveTools::system());
      if (result == TaskResult::Failed && !why.empty()) err << why << "\n";
    } else {
      SinkRef sink = encoded ? CreateSinkForTarget(output.temporaryPath(), outPath, rate, channels, &progress)
                             : createAudioSink(output.temporaryPath(), rate, channels, request.format);
      if (!sink->usable()) {
        err << (encoded ? cannotCreateMessage(outPath) : replacementMessage(ReplacementStatus::CannotCreate, outPath))
            << "\n";
        return kExitFailed;  // `output` removes the temporary
      }
      result = pumpStream(request.stepText, reader, sink, progress);
      if (!sink->finish() && result == TaskResult::Done) result = TaskResult::Failed;
    }
    if (showProgress) err << "\n";
    readFailed = reader->readStatus() != kSourceReady;
    writeFailure = encoded ? cannotCreateMessage(outPath) : diskFullMessage(outPath);
    reader.reset();  // the input is closed before the replace: a file written onto itself
  }
  // The input's tags go with the audio into an MP3 or WAV output (the writer has closed it).
  if (result == TaskResult::Done) {
    TagList tags;
    ReadFileTags(tags, inPath);
    if (!tags.empty() && WriteFileTags(tags, output.temporaryPath()) == TagWriteResult::Failed) {
      result = TaskResult::Failed;
      writeFailure = tagWriteMessage(outPath);
    }
  }
  return finishReplacement(output, result, readFailed, inPath, writeFailure, err);
}

int runConvert(const std::string& inPath, const std::string& outPath, const ConvertOptions& options, std::ostream& err,
               bool showProgress) {
  // A plain conversion needs no block store: reader → format adaptation → limiter (only where the
  // audio would leave the output's range) → writer, into a temporary file beside the target.
  SourceRef reader;
  if (!openInput(inPath, options.input, reader, err)) return kExitFailed;
  OutputRequest request;
  request.rate = options.rate;
  request.channels = options.channels;
  request.format = options.output;
  return writeOutput(std::move(reader), inPath, outPath, request, err, showProgress);
}

int runTags(const std::string& path, const std::vector<std::string>& assignments, std::ostream& out, std::ostream& err) {
  const std::string ext = asciiLower(extensionOf(path));
  if (ext != ".mp3" && ext != ".wav") {
    err << "Les balises ne se lisent et ne s'écrivent que dans les fichiers MP3 et WAV : \"" << path << "\".\n";
    return kExitFailed;
  }
  if (!fileExists(path)) {
    err << "Le fichier \"" << path << "\" n'existe pas.\n";
    return kExitFailed;
  }
  if (assignments.empty()) {
    TagList tags;
    ReadFileTags(tags, path);
    for (const char* name : kTagNames)
      if (hasTagValue(tags, name)) out << name << "=" << getTag(tags, name) << "\n";
    return kExitDone;
  }
  TagList tags;
  for (const std::string& a : assignments) {
    const auto parsed = parseTagAssignment(a);
    if (!parsed) {
      err << "Balise invalide : \"" << a << "\" (NOM=VALEUR, NOM parmi TITLE ARTIST ALBUM GENRE TRACKNUMBER DATE "
             "COMMENT).\n";
      return kExitFailed;
    }
    if (const auto problem = tagValueProblem(parsed->first, parsed->second)) {
      err << *problem << "\n";
      return kExitFailed;
    }
    setTag(tags, parsed->first, parsed->second);
  }
  // The file is tagged as a copy that takes its place once complete: a failure leaves it as it was.
  Replacement output;
  const ReplacementStatus begun = output.begin(path);
  if (begun != ReplacementStatus::Ready) {
    err << replacementMessage(begun, path) << "\n";
    return kExitFailed;
  }
  std::error_code ec;
  std::filesystem::copy_file(std::filesystem::path(std::u8string(path.begin(), path.end())),
                             std::filesystem::path(std::u8string(output.temporaryPath().begin(), output.temporaryPath().end())),
                             std::filesystem::copy_options::overwrite_existing, ec);
  if (ec || WriteFileTags(tags, output.temporaryPath()) != TagWriteResult::Written || !output.commit()) {
    err << tagWriteMessage(path) << "\n";
    return kExitFailed;
  }
  return kExitDone;
}

namespace {

int runPrefixed(const std::vector<std::string>& commandLine, std::ostream& out, std::ostream& err, bool showProgress) {
  if (!commandLine.empty() && commandLine[0] == "--version") {
    out << kCliVersionLine << "\n";
    return kExitDone;
  }
  if (!commandLine.empty() && isHelpOption(commandLine[0])) {
    out << kUsage;
    return kExitDone;
  }
  std::vector<std::string> args;
  if (!takeComponentOptions(commandLine, args, err)) return kExitFailed;
  if (args.empty()) {
    err << usageErrorLine("commande manquante.");
    return kExitFailed;
  }
  const std::string& command = args[0];
  static const char* const kCommands[] = {"info", "convert", "tags", "batch", "effect", "recover", "iso", "cd", "spectrum", "spectrogram"};
  if (std::find_if(std::begin(kCommands), std::end(kCommands), [&](const char* c) { return command == c; }) == std::end(kCommands)) {
    err << usageErrorLine(command.rfind('-', 0) == 0 ? "option inconnue : " + command : "commande inconnue : " + command);
    return kExitFailed;
  }
  // The batch has a usage of its own; every other command's is in the general one.
  if (command != "batch" && command != "cd")
    for (size_t i = 1; i < args.size(); ++i)
      if (isHelpOption(args[i])) {
        out << kUsage;
        return kExitDone;
      }
  if (command == "tags") {
    if (args.size() < 2) {
      err << usageErrorLine("tags attend un FICHIER.");
      return kExitFailed;
    }
    return runTags(args[1], {args.begin() + 2, args.end()}, out, err);
  }
  if (command == "batch") return runBatchCommandLine({args.begin() + 1, args.end()}, out, err, showProgress);
  if (command == "effect") return runEffectCommandLine({args.begin() + 1, args.end()}, out, err, showProgress);
  if (command == "recover") return runRecoverCommandLine({args.begin() + 1, args.end()}, out, err);
  if (command == "iso") return runIsoCommandLine({args.begin() + 1, args.end()}, out, err, showProgress);
  if (command == "cd") return runCdCommandLine({args.begin() + 1, args.end()}, out, err, showProgress);
  if (command == "spectrum") return runSpectrumCommandLine({args.begin() + 1, args.end()}, out, err);
  if (command == "spectrogram") return runSpectrogramCommandLine({args.begin() + 1, args.end()}, out, err, showProgress);
  std::vector<std::string> paths;
  ConvertOptions options;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("--", 0) != 0) {
      paths.push_back(a);
      continue;
    }
    static const char* const kOptions[] = {"--rate",    "--channels", "--codec",      "--format",  "--root-url",
                                           "--in-rate", "--in-channels", "--in-codec"};
    if (std::find_if(std::begin(kOptions), std::end(kOptions), [&](const char* o) { return a == o; }) == std::end(kOptions)) {
      err << usageErrorLine("option inconnue : " + a);
      return kExitFailed;
    }
    if (i + 1 >= args.size()) {
      err << usageErrorLine("valeur manquante après " + a + ".");
      return kExitFailed;
    }
    const std::string& v = args[++i];
    int64_t n = 0;
    auto needInt = [&](int64_t lo, int64_t hi) {
      if (parseInt(v, lo, hi, &n)) return true;
      err << "Valeur invalide pour " << a << " : \"" << v << "\".\n";
      return false;
    };
    // For `info` the rate, channel and codec options describe the (headerless) input.
    const bool forInput = command == "info";
    if (a == "--rate") {
      if (!needInt(1, 196000)) return kExitFailed;
      (forInput ? options.input.rawRate : options.rate) = static_cast<int32_t>(n);
    } else if (a == "--channels") {
      if (!needInt(1, 2)) return kExitFailed;
      (forInput ? options.input.rawChannels : options.channels) = static_cast<int>(n);
    } else if (a == "--codec") {
      if (!needInt(0, 1000)) return kExitFailed;
      (forInput ? options.input.codec : options.output.codec) = static_cast<int>(n);
    } else if (a == "--format") {
      options.output.wavFormat = v;
      if (!knownWavFormat(v)) {
        err << "Format inconnu : \"" << v << "\".\n";
        return kExitFailed;
      }
    } else if (a == "--root-url") {
      storeRootUrl(settingsStore(), v);  // the address a playlist or feed puts before the MP3's name
    } else if (a == "--in-rate") {
      if (!needInt(1, 196000)) return kExitFailed;
      options.input.rawRate = static_cast<int32_t>(n);
    } else if (a == "--in-channels") {
      if (!needInt(1, 2)) return kExitFailed;
      options.input.rawChannels = static_cast<int>(n);
    } else if (a == "--in-codec") {
      if (!needInt(0, 1000)) return kExitFailed;
      options.input.codec = static_cast<int>(n);
    }
  }
  if (command == "info" && paths.size() == 1) return runInfo(paths[0], options.input, out, err);
  if (command == "convert" && paths.size() == 2) return runConvert(paths[0], paths[1], options, err, showProgress);
  const size_t wanted = command == "info" ? 1 : 2;
  err << usageErrorLine(paths.size() < wanted ? command + " : fichier manquant."
                                              : command + " : argument en trop : " + paths[wanted]);
  return kExitFailed;
}

}  // namespace

int runCommandLine(const std::vector<std::string>& commandLine, std::ostream& out, std::ostream& err,
                   bool showProgress) {
  PrefixedStream prefixed(err);
  const int code = runPrefixed(commandLine, out, prefixed, showProgress);
  prefixed.flush();
  return code;
}

}  // namespace tv::cli

#include "cli/BatchCommandLine.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <system_error>

#include "batch/BatchRunner.h"
#include "cli/CliCommands.h"
#include "cli/CliConventions.h"
#include "core/Path.h"
#include "formats/TempWav.h"
#include "store/BlockStore.h"

namespace tv::cli {

namespace {

constexpr const char* kBatchUsage =
    "Utilisation :\n"
    "  trelvox-cli batch SCRIPT.tvb [--out DOSSIER] [--format EXT|N] [--keep-going] [--skip-existing]\n"
    "                    [--shard I/N] [--files-from LISTE|-] FICHIER...\n"
    "  trelvox-cli batch --print SCRIPT.tvb\n"
    "  trelvox-cli batch --new SCRIPT.tvb TYPE[:VALEUR...]...\n"
    "    TYPE : le numéro (0 à 19) ou le nom de la commande (autotrim, silence-start, silence-end, ou le nom\n"
    "    d'effet de « trelvox-cli effect --list ») ; les VALEURs sont celles de la commande, dans l'ordre ;\n"
    "    sans VALEUR, la commande prend les valeurs mémorisées.\n";

bool parseInt(const std::string& text, int64_t lo, int64_t hi, int64_t* value) {
  if (text.empty() || text.size() > 18) return false;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  *value = v;
  return true;
}

std::filesystem::path fsPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

bool isFolder(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(fsPath(path), ec);
}

// One report line per file: a message of several lines becomes one.
std::string oneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  size_t at;
  while ((at = text.find("  ")) != std::string::npos) text.erase(at, 1);
  return text;
}

// "--format": an extension of the format list (".mp3" or "mp3") or its index.
bool parseFormat(const std::string& text, int32_t* index) {
  const auto& formats = batchFormats();
  int64_t n = 0;
  if (parseInt(text, 0, static_cast<int64_t>(formats.size()) - 1, &n)) {
    *index = static_cast<int32_t>(n);
    return true;
  }
  const std::string ext = asciiLower(text.rfind('.', 0) == 0 ? text : "." + text);
  for (size_t i = 0; i < formats.size(); ++i)
    if (ext == formats[i]) {
      *index = static_cast<int32_t>(i);
      return true;
    }
  return false;
}

// "I/N": 0 ≤ I < N.
bool parseShard(const std::string& text, int64_t* index, int64_t* count) {
  const size_t slash = text.find('/');
  return slash != std::string::npos && parseInt(text.substr(slash + 1), 1, 1000000, count) &&
         parseInt(text.substr(0, slash), 0, *count - 1, index);
}

bool readList(std::istream& in, std::vector<std::string>& files) {
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) files.push_back(line);
  }
  return !in.bad();
}

int printScript(const std::string& path, std::ostream& out, std::ostream& err) {
  BatchCommands commands;
  const ScriptReadStatus status = readBatchScript(path, commands);
  if (status != ScriptReadStatus::Done) {
    err << (status == ScriptReadStatus::BadVersion ? kScriptBadVersionText : kScriptCannotOpenText)
        << " (\"" << path << "\")\n";
    return kExitFailed;
  }
  for (const BatchCommand& c : commands) {
    const BatchCommandInfo* info = batchCommandInfo(c.type);
    if (!info) continue;  // kept in the script, never shown
    const std::string summary = batchSummary(c, settingsStore());
    out << info->label << (summary.empty() ? "" : "\t" + summary) << "\n";
  }
  return kExitDone;
}

// "TYPE[:VALUE...]": the type by number or name, then the record's values in data order.
std::optional<BatchCommand> parseNewCommand(const std::string& text, std::string* problem) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t colon; (colon = text.find(':', from)) != std::string::npos; from = colon + 1) parts.push_back(text.substr(from, colon - from));
  parts.push_back(text.substr(from));
  const std::string name = asciiLower(parts[0]);
  const BatchCommandInfo* info = nullptr;
  int64_t number = 0;
  if (parseInt(name, 0, kBatchTypeCount - 1, &number)) info = batchCommandInfo(static_cast<int32_t>(number));
  const char* ownNames[] = {"autotrim", "silence-start", "silence-end"};
  for (int32_t t = 0; !info && t < 3; ++t)
    if (name == ownNames[t]) info = batchCommandInfo(t);
  for (const BatchCommandInfo& row : batchCommandTable())
    if (!info && row.effect && name == row.effect) info = &row;
  if (!info) {
    *problem = "commande de lot inconnue : \"" + parts[0] + "\".";
    return std::nullopt;
  }
  const size_t given = parts.size() - 1;
  if (given == 0) return BatchCommand{static_cast<int32_t>(info->type), {}};
  if (info->pointList || given != info->fields.size()) {
    *problem = "\"" + text + "\" : " + std::string(info->label) + " prend " +
               (info->pointList ? std::string("ses points dans l'assistant")
                                : std::to_string(info->fields.size()) + " valeur(s)") + ".";
    return std::nullopt;
  }
  std::vector<int32_t> values;
  for (size_t i = 1; i < parts.size(); ++i) {
    const std::string& v = parts[i];
    const bool negative = !v.empty() && v[0] == '-';
    int64_t n = 0;
    if (!parseInt(negative ? v.substr(1) : v, 0, 2147483647, &n)) {
      *problem = "valeur invalide \"" + v + "\" dans \"" + text + "\".";
      return std::nullopt;
    }
    values.push_back(static_cast<int32_t>(negative ? -n : n));
  }
  BatchCommand command{static_cast<int32_t>(info->type), batchData(*info, values)};
  // The values are checked as the command's dialog checks them, and must survive the field width.
  std::string refusal;
  MemorySettings none;
  std::optional<ResolvedCommand> resolved = resolveBatchCommand(command, {none, ""}, &refusal);
  if (!resolved) {
    *problem = oneLine(refusal);
    return std::nullopt;
  }
  if (batchData(*info, resolved->values) != command.data && info->type != BatchType::AutoTrim) {
    *problem = "\"" + text + "\" : valeur hors des limites de " + info->label + ".";
    return std::nullopt;
  }
  return command;
}

int writeNewScript(const std::vector<std::string>& args, std::ostream& err) {
  if (args.size() < 2) {
    err << usageErrorLine("--new attend SCRIPT.tvb puis les commandes.");
    return kExitFailed;
  }
  BatchCommands commands;
  for (size_t i = 2; i < args.size(); ++i) {
    std::string problem;
    std::optional<BatchCommand> c = parseNewCommand(args[i], &problem);
    if (!c) {
      err << usageErrorLine(problem);
      return kExitFailed;
    }
    commands.push_back(std::move(*c));
  }
  if (!writeBatchScript(args[1], commands)) {
    err << "le script \"" << args[1] << "\" ne peut pas être écrit (dossier absent, protégé en écriture ou disque plein).\n";
    return kExitFailed;
  }
  return kExitDone;
}

// The block files of this run live in a folder of their own under the temporary folder, emptied
// when the run ends (a run that was killed leaves one that the next run clears).
class RunStore {
 public:
  bool open(std::string* error) {
    opened_ = blockStore().isOpen() || blockStore().open(joinPath(systemTempFolder(), "TrelvoxBatch").value_or(systemTempFolder()), error);
    owned_ = opened_ && !wasOpen_;
    return opened_;
  }
  ~RunStore() {
    if (owned_) purgeWorkingFolder();
  }

 private:
  bool wasOpen_ = blockStore().isOpen();
  bool opened_ = false, owned_ = false;
};

}  // namespace

int runBatchCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool showProgress,
                        std::istream* standardInput) {
  auto usage = [&](const std::string& problem) {
    err << usageErrorLine(problem);
    return kExitFailed;
  };
  for (const std::string& a : args)
    if (isHelpOption(a)) {
      out << kBatchUsage;
      return kExitDone;
    }
  if (args.size() == 2 && args[0] == "--print") return printScript(args[1], out, err);
  if (!args.empty() && args[0] == "--print") return usage("--print attend un seul SCRIPT.tvb.");
  if (!args.empty() && args[0] == "--new") return writeNewScript(args, err);
  if (args.empty()) return usage("script manquant.");

  std::string script;
  std::vector<std::string> files;
  BatchOutputSettings output;
  BatchRunOptions options;
  int64_t shard = 0, shards = 1;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--keep-going") {
      options.keepGoing = true;
      continue;
    }
    if (a == "--skip-existing") {
      options.skipExisting = true;
      continue;
    }
    if (a.rfind("--", 0) != 0 || a == "-") {
      (script.empty() ? script : files.emplace_back()) = a;
      continue;
    }
    const bool known = a == "--out" || a == "--format" || a == "--shard" || a == "--files-from";
    if (!known) return usage("option inconnue : " + a);
    // (an unknown option is named as such before any value is looked for)
    if (i + 1 >= args.size()) return usage("valeur manquante après " + a + ".");
    const std::string& v = args[++i];
    if (a == "--out") {
      output.sameFolder = false;
      output.folder = v;
    } else if (a == "--format") {
      output.sameFormat = false;
      if (!parseFormat(v, &output.formatIndex)) return usage("format inconnu : \"" + v + "\".");
    } else if (a == "--shard") {
      if (!parseShard(v, &shard, &shards)) return usage("valeur invalide pour --shard : \"" + v + "\" (I/N, 0 <= I < N).");
    } else {
      std::vector<std::string> listed;
      bool read = false;
      if (v == "-") {
        read = readList(standardInput ? *standardInput : std::cin, listed);
      } else {
        std::ifstream list(fsPath(v));
        read = list.is_open() && readList(list, listed);
      }
      if (!read) {
        err << "la liste de fichiers \"" << v << "\" ne peut pas être lue.\n";
        return kExitFailed;
      }
      files.insert(files.end(), listed.begin(), listed.end());
    }
  }
  if (script.empty()) return usage("script manquant.");
  if (files.empty()) return usage("aucun fichier à convertir.");
  if (!output.sameFolder && !isFolder(output.folder)) {
    err << "le dossier de destination \"" << output.folder << "\" n'existe pas.\n";
    return kExitFailed;
  }

  BatchCommands commands;
  const ScriptReadStatus status = readBatchScript(script, commands);
  if (status != ScriptReadStatus::Done) {
    err << (status == ScriptReadStatus::BadVersion ? kScriptBadVersionText : kScriptCannotOpenText)
        << " (\"" << script << "\")\n";
    return kExitFailed;
  }
  // A shard takes every N-th file from I: independent runs over one list share it out with no
  // splitting, and their outputs never meet.
  std::vector<std::string> mine;
  for (size_t i = 0; i < files.size(); ++i)
    if (static_cast<int64_t>(i % static_cast<size_t>(shards)) == shard) mine.push_back(files[i]);
  if (mine.empty()) return kExitDone;

  RunStore store;
  std::string why;
  if (!store.open(&why)) {
    err << oneLine(why) << "\n";
    return kExitFailed;
  }
  HeadlessProgress progress = progressLine(showProgress, err);
  const BatchRunResult r = runBatch(mine, commands, output, {settingsStore(), ""}, progress, options,
                                    [&](const BatchFileResult& f) {
                                      if (showProgress) err << "\r";
                                      switch (f.status) {
                                        case BatchFileStatus::Converted: out << "ok " << f.input << " -> " << f.output; break;
                                        case BatchFileStatus::Skipped: out << "skipped " << f.input << " -> " << f.output; break;
                                        default: out << "failed " << f.input << ": " << oneLine(f.error); break;
                                      }
                                      out << std::endl;
                                    });
  if (showProgress) err << "\n";
  if (!r.refusal.empty()) err << oneLine(r.refusal) << "\n";
  return r.result == TaskResult::Done ? kExitDone : kExitFailed;
}

}  // namespace tv::cli

#include "cli/BatchCommandLine.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

#include "batch/BatchRunner.h"
#include "cli/CliCommands.h"
#include "core/Path.h"
#include "formats/TempWav.h"
#include "store/BlockStore.h"

namespace tv::cli {

namespace {

constexpr const char* kBatchUsage =
    "Utilisation :\n"
    "  trelvox-cli batch SCRIPT.tvb [--out DOSSIER] [--format EXT|N] [--keep-going] [--skip-existing]\n"
    "                    [--shard I/N] [--files-from LISTE|-] FICHIER...\n"
    "  trelvox-cli batch --print SCRIPT.tvb\n";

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
    err << "trelvox-cli: " << (status == ScriptReadStatus::BadVersion ? kScriptBadVersionText : kScriptCannotOpenText)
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
    err << "trelvox-cli: " << problem << "\n" << kBatchUsage;
    return kExitFailed;
  };
  if (args.size() == 2 && args[0] == "--print") return printScript(args[1], out, err);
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
        err << "trelvox-cli: la liste de fichiers \"" << v << "\" ne peut pas être lue.\n";
        return kExitFailed;
      }
      files.insert(files.end(), listed.begin(), listed.end());
    }
  }
  if (script.empty()) return usage("script manquant.");
  if (files.empty()) return usage("aucun fichier à convertir.");
  if (!output.sameFolder && !isFolder(output.folder)) {
    err << "trelvox-cli: le dossier de destination \"" << output.folder << "\" n'existe pas.\n";
    return kExitFailed;
  }

  BatchCommands commands;
  const ScriptReadStatus status = readBatchScript(script, commands);
  if (status != ScriptReadStatus::Done) {
    err << "trelvox-cli: " << (status == ScriptReadStatus::BadVersion ? kScriptBadVersionText : kScriptCannotOpenText)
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
    err << "trelvox-cli: " << oneLine(why) << "\n";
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
  if (!r.refusal.empty()) err << "trelvox-cli: " << oneLine(r.refusal) << "\n";
  return r.result == TaskResult::Done ? kExitDone : kExitFailed;
}

}  // namespace tv::cli

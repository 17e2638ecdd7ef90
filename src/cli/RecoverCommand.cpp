#include "cli/RecoverCommand.h"

#include <cstdlib>
#include <filesystem>

#include "cli/CliCommands.h"
#include "cli/ExitCode.h"
#include "core/File.h"
#include "core/FileLock.h"
#include "core/Path.h"
#include "core/Progress.h"
#include "core/Replacement.h"
#include "formats/AudioFile.h"
#include "pipeline/Pump.h"
#include "store/BlockStore.h"
#include "store/BlockStreams.h"
#include "store/JournalFormat.h"

namespace tv::cli {
namespace {

namespace fs = std::filesystem;

const char* kRecoverUsage =
    "Utilisation :\n"
    "  trelvox-cli recover --list [DOSSIER_DE_TRAVAIL]\n"
    "  trelvox-cli recover DOSSIER SORTIE.wav...   (DOSSIER : un dossier tv-N de la liste)\n";

// A journal is never larger than this (it names segments, it holds no audio).
constexpr int64_t kMaxJournalBytes = int64_t{256} << 20;

fs::path nativePath(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }
std::string utf8Of(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

bool readJournal(const std::string& folder, std::string* bytes, std::ostream& err) {
  const std::string path = joinPath(folder, kRecoveryJournalName).value_or("");
  File f;
  const int64_t size = f.open(path, File::Mode::Read) ? f.size() : -1;
  if (size < 0 || size > kMaxJournalBytes) {
    err << "Lecture impossible du journal \"" << path << "\".\n";
    return false;
  }
  bytes->assign(static_cast<size_t>(size), '\0');
  if (f.read(bytes->data(), bytes->size()) != bytes->size()) {
    err << "Lecture impossible du journal \"" << path << "\".\n";
    return false;
  }
  return true;
}

std::string describe(const JournalEntry& e) {
  const int64_t frames = e.length();
  return e.name + " (" + std::to_string(e.sampleRate) + " Hz, " + (e.channels == 2 ? "stéréo" : "mono") + ", " +
         formatDuration(static_cast<int32_t>(frames), e.sampleRate) + ")";
}

// The store's own check: blocks the folder holds, long enough.
class FolderBlocks final : public IBlockCheck {
 public:
  bool holds(BlockId id, int channels, int64_t frames) const override {
    return blockStore().blockHolds(id, channels, frames);
  }
};

int list(const std::string& workingFolder, std::ostream& out, std::ostream& err) {
  std::error_code ec;
  int found = 0;
  for (auto it = fs::directory_iterator(nativePath(workingFolder), ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string folder = utf8Of(it->path());
    if (!it->is_directory() || !fs::is_regular_file(it->path() / kRecoveryJournalName)) continue;
    if (!fs::is_regular_file(it->path() / "instance.lock")) continue;
    ++found;
    if (!FileLock::tryAcquire(utf8Of(it->path() / "instance.lock"))) {
      out << folder << " : en cours d'utilisation par un Trelvox ouvert\n";
      continue;
    }
    std::string bytes;
    if (!readJournal(folder, &bytes, err)) continue;
    const JournalContents c = parseJournal(bytes);
    out << folder << (c.damaged ? " (journal endommagé)" : "") << "\n";
    int doc = 0, regions = 0;
    for (const JournalEntry& e : c.entries) {
      if (e.kind == JournalKind::Document) out << "  " << ++doc << ". " << describe(e) << "\n";
      if (e.kind == JournalKind::Region) ++regions;
    }
    if (regions) out << "  zones : " << regions << "\n";
  }
  if (ec) {
    err << "Lecture impossible du dossier \"" << workingFolder << "\".\n";
    return kExitFailed;
  }
  if (!found) out << "Aucune session interrompue dans \"" << workingFolder << "\".\n";
  return kExitDone;
}

int writeSound(const Sound& sound, const std::string& outPath, std::ostream& err) {
  Replacement output;
  const ReplacementStatus begun = output.begin(outPath);
  if (begun != ReplacementStatus::Ready) {
    err << replacementMessage(begun, outPath) << "\n";
    return kExitFailed;
  }
  TaskResult result = TaskResult::Failed;
  {
    SourceRef reader = openBlockReader(sound);
    SinkRef sink = createAudioSink(output.temporaryPath(), sound.sampleRate, sound.channels);
    if (!sink->usable()) {
      err << replacementMessage(ReplacementStatus::CannotCreate, outPath) << "\n";
      return kExitFailed;
    }
    HeadlessProgress progress;
    result = pumpStream("Enregistrement du fichier...", reader, sink, progress);
    if (!sink->finish() && result == TaskResult::Done) result = TaskResult::Failed;
  }
  return finishReplacement(output, result, false, outPath, diskFullMessage(outPath), err);
}

int recover(const std::string& folder, const std::vector<std::string>& outputs, std::ostream& out, std::ostream& err) {
  std::string error;
  if (!blockStore().openCrashedFolder(folder, &error)) {
    err << error << "\n";
    return kExitFailed;
  }
  std::string bytes;
  int code = kExitDone;
  if (!readJournal(folder, &bytes, err)) code = kExitFailed;
  const JournalContents c = parseJournal(bytes);
  if (code == kExitDone && c.damaged) {
    err << "Le journal est endommagé : une partie des documents n'a pas pu être lue.\n";
    code = kExitFailed;
  }
  size_t next = 0;
  FolderBlocks blocks;
  for (const JournalEntry& e : c.entries) {
    if (e.kind != JournalKind::Document) continue;
    if (next == outputs.size()) {
      err << "Non écrit, faute de fichier de sortie : " << describe(e) << "\n";
      code = kExitFailed;
      continue;
    }
    const std::string& target = outputs[next++];
    bool missing = false;
    const Sound sound = rebuildSound(e, blocks, &missing);
    if (missing) {
      err << "Une partie du son de \"" << e.name << "\" manquait et a été remplacée par du silence.\n";
      code = kExitFailed;
    }
    if (writeSound(sound, target, err) != kExitDone) {
      code = kExitFailed;
      continue;
    }
    out << describe(e) << " -> " << target << "\n";
  }
  if (next < outputs.size()) {
    err << "Le journal ne contient que " << next << " document(s).\n";
    code = kExitFailed;
  }
  purgeWorkingFolder();  // lets the lock go; the folder's files stay
  return code;
}

}  // namespace

int runRecoverCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (!args.empty() && args[0] == "--list") {
    std::string folder = args.size() > 1 ? args[1] : std::string();
#ifdef _WIN32
    if (folder.empty()) {
      const char* appData = std::getenv("APPDATA");
      if (appData) folder = std::string(appData) + "\\Holvane\\Trelvox";
    }
#endif
    if (folder.empty() || args.size() > 2) {
      err << kRecoverUsage;
      return kExitFailed;
    }
    return list(folder, out, err);
  }
  if (args.size() < 2) {
    err << kRecoverUsage;
    return kExitFailed;
  }
  return recover(args[0], {args.begin() + 1, args.end()}, out, err);
}

}  // namespace tv::cli

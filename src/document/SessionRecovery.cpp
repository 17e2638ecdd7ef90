#include "document/SessionRecovery.h"

#include "core/File.h"
#include "document/RecoveryJournal.h"

namespace tv {

namespace {

// The blocks the crashed instance left, as the store found them when it took the folder over.
class ReservedBlocks final : public IBlockCheck {
 public:
  explicit ReservedBlocks(const BlockStore& store) : store_(store) {}
  bool holds(BlockId id, int channels, int64_t frames) const override {
    return store_.blockHolds(id, channels, frames);
  }

 private:
  const BlockStore& store_;
};

}  // namespace

bool readJournalFile(const std::string& path, std::string* bytes) {
  File f;
  if (!f.open(path, File::Mode::Read)) return false;
  const int64_t size = f.size();
  if (size < 0 || size > kMaxJournalBytes) return false;
  bytes->assign(static_cast<size_t>(size), '\0');
  return f.read(bytes->data(), bytes->size()) == bytes->size() && !f.failed();
}

RecoveryOutcome offerRecovery(BlockStore& store, IPrompts& prompts, Workspace& into) {
  const std::string journal = store.pendingJournal();
  if (journal.empty()) return RecoveryOutcome::Nothing;
  std::string bytes;
  const bool readable = readJournalFile(journal, &bytes);
  const JournalSummary summary = readable ? summarizeJournal(bytes) : JournalSummary{{}, 0, true};
  if (summary.documentNames.empty() && summary.regions == 0) {
    // Nothing to ask about; a journal that was there but unreadable is still worth a word.
    if (summary.damaged)
      prompts.show(kRecoveryCaption,
                   "La session précédente s'est interrompue, mais son journal est illisible : aucun "
                   "document n'a pu être récupéré.",
                   BoxKind::Warning);
    removeFile(journal);
    store.settleRecovery();
    return RecoveryOutcome::Nothing;
  }
  if (prompts.show(kRecoveryCaption, recoveryQuestion(summary.documentNames), BoxKind::YesNo) != BoxAnswer::Yes) {
    removeFile(journal);
    store.settleRecovery();
    return RecoveryOutcome::Declined;
  }
  const JournalReport report = decodeJournal(bytes, ReservedBlocks(store), into);
  // The old journal stays until the editor writes the new one: a crash in between finds the same
  // blocks, which the rebuilt documents keep.
  store.settleRecovery();
  const std::string loss = recoveryLossText(report);
  if (!loss.empty()) prompts.show(kRecoveryCaption, loss, BoxKind::Warning);
  return RecoveryOutcome::Recovered;
}

}  // namespace tv

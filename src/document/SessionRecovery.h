// The start-up question after a crash: when the block store took over a crashed instance's folder
// that holds a recovery journal, the user is asked once whether to get its documents back. Yes
// rebuilds them (marked modified) with their regions and keeps their blocks; No clears the folder
// as a start without a journal would. What could not come back is said afterwards.
#pragma once
#include <string>

#include "core/Prompts.h"
#include "document/Workspace.h"
#include "store/BlockStore.h"

namespace tv {

enum class RecoveryOutcome {
  Nothing,    // no journal, or one with nothing to give back
  Recovered,  // the documents and regions were appended to the workspace
  Declined,   // the user said No: the folder was cleared
};

// A journal larger than this is not read (it would name far more segments than any session has).
constexpr int64_t kMaxJournalBytes = int64_t{256} << 20;

// Asks (when the store has a pending journal), rebuilds into `into` on Yes and settles the store's
// reserved blocks in every case.
RecoveryOutcome offerRecovery(BlockStore& store, IPrompts& prompts, Workspace& into);

// The journal file's bytes, or false when it cannot be read or is larger than kMaxJournalBytes.
bool readJournalFile(const std::string& path, std::string* bytes);

}  // namespace tv

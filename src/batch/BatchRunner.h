// The run of a batch: every input loaded into a window-less sound, the script's commands applied
// in order over the whole sound through the editor's own runners and effect objects, and the
// result saved through the save dispatcher with the input's tags.
//
// Nothing is written before the whole run is known to be possible: the output paths are planned
// (BatchPlan.h) and every command resolved (BatchCommands.h) first; a refusal there stops the run
// with no file touched. A save always goes through a temporary beside the target that takes its
// place only when complete, so an output that is the input itself never loses the original.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "batch/BatchCommands.h"
#include "batch/BatchPlan.h"
#include "batch/BatchScript.h"
#include "core/Progress.h"
#include "core/TaskResult.h"
#include "store/Sound.h"

namespace tv {

constexpr const char* kBatchProgressTitle = "Convertisseur de Lot";

struct BatchRunOptions {
  // The wizard stops at the first file that fails; the command line may go on with the others.
  bool keepGoing = false;
  // An input whose output already exists is passed over (a run restarted after an interruption:
  // outputs only ever appear complete, never half-written).
  bool skipExisting = false;
};

enum class BatchFileStatus { Converted, Skipped, Failed, Cancelled };

struct BatchFileResult {
  std::string input, output;
  BatchFileStatus status = BatchFileStatus::Failed;
  std::string error;  // French, for Failed
};

struct BatchRunResult {
  // Done when every file was converted or skipped; Cancelled after a cancel; Failed otherwise.
  TaskResult result = TaskResult::Done;
  // Why nothing ran (the plan or a command was refused); empty when the files were reached.
  std::string refusal;
  std::vector<BatchFileResult> files;  // the files reached, in order
};

// What the run does for one input, exposed for tests: load `path` into `sound` (the input file is
// closed on return), with the message of a failure in *error.
TaskResult loadBatchInput(const std::string& path, Sound& sound, IProgress& progress, std::string* error);
// Applies one resolved command to the whole of `sound`; `sound` is unchanged unless Done.
TaskResult runBatchCommand(const ResolvedCommand& command, Sound& sound, IProgress& progress, std::string* error);

// Runs `commands` over `inputs`. `onFile` (optional) hears each file's result as soon as it is
// known, so a caller can report while the run goes on.
BatchRunResult runBatch(const std::vector<std::string>& inputs, const BatchCommands& commands,
                        const BatchOutputSettings& output, const RememberedValues& remembered, IProgress& progress,
                        const BatchRunOptions& options = {},
                        const std::function<void(const BatchFileResult&)>& onFile = {});

}  // namespace tv

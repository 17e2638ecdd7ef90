// Running the codec programs: a decoder that writes a file, the AMR programs that take a file and
// write one, and the encoders fed 16-bit PCM through a pipe. Every run waits for the program to
// end while the progress dialog stays live, checks its exit code and its output, and ends the
// child when the user cancels or the time budget runs out. On Failed, *error holds the French
// message to show.
#pragma once
#include <cstdint>
#include <string>

#include "core/Progress.h"
#include "core/TaskResult.h"
#include "store/SampleStream.h"

namespace tv {

struct ProgramBudget {
  int64_t totalMs;  // the run is abandoned (and the child ended) after this long
  int sliceMs;      // longest wait between two pumps of the progress dialog
};
constexpr ProgramBudget kDecoderBudget{3600000, 500};
constexpr ProgramBudget kCodecBudget{360000, 500};

// Runs a decoder command line and waits for it with the progress bar moving as 1 − 0.97·0.99^k.
// Success needs exit code 0 and a non-empty `output` file.
TaskResult RunDecoderProgram(const std::string& commandLine, const std::string& output, IProgress& progress,
                      std::string* error, const ProgramBudget& budget = kDecoderBudget);
// Runs `amrdec`/`amrenc` (or any program writing `output`) within the codec budget.
TaskResult RunCodecProgram(const std::string& commandLine, const std::string& output, IProgress& progress,
                    std::string* error, const ProgramBudget& budget = kCodecBudget);

// A sink that converts what it is given to 16-bit little-endian PCM and writes it into the
// standard input of the encoder started with `commandLine`. Writes never block the interface:
// while the pipe is full the sink pumps `progress` (Cancel ends the encoder and fails the sink).
// finish() closes the input, waits for the encoder within the codec budget and succeeds only on
// exit code 0 with a non-empty `output`. Unusable (status bit 0) when the encoder cannot start.
// `progress` (may be null: no pumping) must outlive the sink or its finish(). An encoder that
// stops taking input for the whole budget is ended too.
SinkRef CreateEncoderPipeSink(int32_t rate, int channels, const std::string& commandLine, const std::string& output,
                              IProgress* progress, const ProgramBudget& budget = kCodecBudget);
// For a sink made by CreateEncoderPipeSink: why it is unusable or failed (French, naming the
// encoder; "" when nothing went wrong or the user cancelled), and whether Cancel ended it. For any
// other sink: "" and false.
std::string EncoderSinkMessage(const SampleSink& sink);
bool EncoderSinkCancelled(const SampleSink& sink);

}  // namespace tv

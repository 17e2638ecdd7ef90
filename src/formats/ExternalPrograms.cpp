#include "formats/ExternalPrograms.h"

namespace tv {

int RunDecoderProgram(const std::string&, const std::string&, IProgress&, std::string* error, const ProgramBudget&) {
  if (error) *error = "Impossible de lancer le programme.";
  return 2;
}

int RunCodecProgram(const std::string&, const std::string&, IProgress&, std::string* error, const ProgramBudget&) {
  if (error) *error = "Impossible de lancer le programme.";
  return 2;
}

SinkRef CreateEncoderPipeSink(int32_t, int, const std::string&, const std::string&, IProgress*) { return SinkRef(); }

}  // namespace tv

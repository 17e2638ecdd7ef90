#include "core/Process.h"

namespace tv {

std::unique_ptr<ChildProcess> startProcess(const std::string&, const ProcessOptions&, std::string* error) {
  if (error) *error = "Impossible de lancer le programme.";
  return nullptr;
}

}  // namespace tv

// What trelvox-cli gives back to the shell. Nobody can cancel a command line, so every step's
// result comes down to two codes; scripts test for 2, which stays the code of every failure.
#pragma once

namespace tv::cli {

enum ExitCode : int { kExitDone = 0, kExitFailed = 2 };

}  // namespace tv::cli

// How work the user waits for ended: a copy loop, a codec program, a load or save, an editing step.
// A cancel is kept apart from a failure so that the user's own Cancel never shows an error box.
#pragma once

namespace tv {

enum class TaskResult { Done, Cancelled, Failed };

}  // namespace tv

// The features this version of the editor does not carry, by command id or id range, each with
// the message a user gets when a menu item, toolbar button or key reaches one. The command
// dispatch falls back to this table for an id without a handler, so no command is silently
// inert; a real handler registered for an id wins over its row here.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tv {

struct UnavailableFeature {
  int32_t first, last;  // one id (first == last) or a range
  const char* message;  // French, shown in a message box captioned "Trelvox"
};

// Every row, in id order; the rows' ranges do not overlap.
const std::vector<UnavailableFeature>& unavailableFeatures();

// The message of `id`: its row's; for another command of the command table (a menu item, a
// toolbar button, a key) that has no handler, a message naming it; empty for an id that is no
// command at all (a control's notification, a stale id).
std::string unavailableMessage(int32_t id);

}  // namespace tv

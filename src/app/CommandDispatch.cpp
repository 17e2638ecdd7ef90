/*
 * Handlers for single ids live in a hash map and handlers for ranges in a vector. Registration
 * refuses any overlap, so find never has to choose between two handlers. When no handler matches,
 * run falls back to unavailableMessage.
 */
#include "app/CommandDispatch.h"

#include "app/UnavailableCommands.h"

namespace tv {

bool CommandDispatch::add(int32_t id, Handler handler) {
  if (find(id)) return false;
  byId_.emplace(id, std::move(handler));
  return true;
}

bool CommandDispatch::addRange(int32_t first, int32_t last, Handler handler) {
  if (first > last) return false;
  // Two closed intervals overlap when each one starts no later than the other one ends, so 10..20
  // against 20..30 is refused.
  for (const Range& r : ranges_)
    if (first <= r.last && r.first <= last) return false;
  for (const auto& [id, h] : byId_)
    if (id >= first && id <= last) return false;
  ranges_.push_back({first, last, std::move(handler)});
  return true;
}

const CommandDispatch::Handler* CommandDispatch::find(int32_t id) const {
  if (auto it = byId_.find(id); it != byId_.end()) return &it->second;
  for (const Range& r : ranges_)
    if (id >= r.first && id <= r.last) return &r.handler;
  return nullptr;
}

DispatchResult CommandDispatch::run(int32_t id) const {
  if (const Handler* h = find(id)) {
    (*h)(id);
    return DispatchResult::Handled;
  }
  const std::string message = unavailableMessage(id);
  if (message.empty()) return DispatchResult::NotACommand;
  if (notice_) notice_(id, message);
  return DispatchResult::Unavailable;
}

}  // namespace tv

// The frame's command handlers by id. Each part of the frame registers the commands it carries
// out (one id, or a range such as the recent files or the effect commands), so the frame's command
// message is one lookup. An id without a handler that names a command falls back to the table of
// features this version does not carry (UnavailableCommands.h): the user is told, the command is
// never silently inert. A handler registered for such an id wins over the table.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tv {

enum class DispatchResult : uint8_t {
  Handled,      // the id's handler ran
  Unavailable,  // no handler: the unavailable-feature notice was given
  NotACommand,  // no handler and no command of that id: nothing to do
};

class CommandDispatch {
 public:
  using Handler = std::function<void(int32_t id)>;
  // Tells the user that the command `id` reaches no feature of this version (a message box in the
  // frame).
  using Notice = std::function<void(int32_t id, const std::string& message)>;

  // False, and nothing registered, when the id (or any id of the range) already has a handler.
  bool add(int32_t id, Handler handler);
  bool addRange(int32_t first, int32_t last, Handler handler);
  void setUnavailableNotice(Notice notice) { notice_ = std::move(notice); }
  // Runs the handler of `id`, else gives the notice of an unavailable feature.
  DispatchResult run(int32_t id) const;
  bool handles(int32_t id) const { return find(id) != nullptr; }

 private:
  struct Range {
    int32_t first, last;
    Handler handler;
  };
  const Handler* find(int32_t id) const;

  std::unordered_map<int32_t, Handler> byId_;
  std::vector<Range> ranges_;
  Notice notice_;
};

}  // namespace tv

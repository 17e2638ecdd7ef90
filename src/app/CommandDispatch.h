// The frame's command handlers by id. Each part of the frame registers the commands it carries
// out (one id, or a range such as the recent files or the effect commands), so the frame's command
// message is one lookup. An id without a handler does nothing.
#pragma once
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace tv {

class CommandDispatch {
 public:
  using Handler = std::function<void(int32_t id)>;

  // False, and nothing registered, when the id (or any id of the range) already has a handler.
  bool add(int32_t id, Handler handler);
  bool addRange(int32_t first, int32_t last, Handler handler);
  // Runs the handler of `id`; false when there is none.
  bool run(int32_t id) const;
  bool handles(int32_t id) const { return find(id) != nullptr; }

 private:
  struct Range {
    int32_t first, last;
    Handler handler;
  };
  const Handler* find(int32_t id) const;

  std::unordered_map<int32_t, Handler> byId_;
  std::vector<Range> ranges_;
};

}  // namespace tv

// The frame's list windows (the bookmark and region lists): what the frame's keys ask of them.
// The frame owns one FrameLists; a list window added here takes the keys routed to it (Space
// while it is active, F2 to rename its selected entry). None is open yet: the keys stay with the
// frame and F2 does nothing.
#pragma once

namespace tv {

class FrameLists {
 public:
  // A list window is the active window: Space belongs to it.
  bool listWindowActive() const { return false; }
  // F2: renames the selected entry of the active list.
  void renameSelected() {}
};

}  // namespace tv

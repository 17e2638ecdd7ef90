// The command-line switches, applied at start and for every hand-off from a second start. The walk
// itself is portable; the frame implements the target.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tv {

enum class FrameShow { Minimized, Maximized, Restored };

class CommandLineTarget {
 public:
  virtual ~CommandLineTarget() = default;
  virtual void restoreAndForeground() = 0;
  virtual void show(FrameShow how) = 0;
  virtual void resizeClient(int32_t width, int32_t height) = 0;
  virtual void showSplash() = 0;
  virtual void saveActive() = 0;
  virtual void saveActiveAs(const std::string& path) = 0;
  virtual void closeActive() = 0;
  virtual void quit() = 0;
  virtual void openDocument(const std::string& path) = 0;  // activates it when already open
  virtual void openProject(const std::string& path) = 0;
  virtual void queueBatch(const std::string& script) = 0;  // and post the run-queued-batch message
  virtual void openBatchWizard() = 0;
  // The bytes of a "-list" file; nothing when it cannot be read.
  virtual std::optional<std::string> readListFile(const std::string& path) = 0;
};

// Walks args from index 1 and drives `target`; shows the splash at the end unless a switch or an
// opened path showed or filled the frame.
void applyCommandLineArgs(const std::vector<std::string>& args, CommandLineTarget& target);

// The paths of a "-list" file: lines end at CR, LF or the end; a CR LF or LF CR pair is one line
// end; empty lines are skipped and so are lines longer than 259 characters (a cut path would name
// another file).
std::vector<std::string> splitListFile(const std::string& bytes);

// Which arguments are paths to be made absolute before the program's folder becomes the current
// directory: plain arguments and the operands of "-saveas", "-list" and "-batch".
std::vector<size_t> pathArgumentIndexes(const std::vector<std::string>& args);

// Text from the last "." of the file name, lower-cased; "" when there is none.
std::string lowerExtension(const std::string& path);

}  // namespace tv

#include <gtest/gtest.h>

#include <map>

#include "app/CommandLine.h"

using namespace tv;

namespace {

// Records what the walk asked of the frame, one line per call.
class RecordingTarget : public CommandLineTarget {
 public:
  std::vector<std::string> calls;
  std::map<std::string, std::string> listFiles;
  void restoreAndForeground() override {}
  void show(FrameShow how) override {
    calls.push_back(how == FrameShow::Minimized ? "min" : how == FrameShow::Maximized ? "max" : "restore");
  }
  void resizeClient(int32_t w, int32_t h) override { calls.push_back("size " + std::to_string(w) + "x" + std::to_string(h)); }
  void showSplash() override { calls.push_back("splash"); }
  void saveActive() override { calls.push_back("save"); }
  void saveActiveAs(const std::string& p) override { calls.push_back("saveas " + p); }
  void closeActive() override { calls.push_back("close"); }
  void quit() override { calls.push_back("quit"); }
  void openDocument(const std::string& p) override { calls.push_back("open " + p); }
  void openProject(const std::string& p) override { calls.push_back("project " + p); }
  void queueBatch(const std::string& s) override { calls.push_back("batch " + s); }
  void openBatchWizard() override { calls.push_back("wizard"); }
  std::optional<std::string> readListFile(const std::string& p) override {
    auto it = listFiles.find(p);
    if (it == listFiles.end()) return std::nullopt;
    return it->second;
  }
};

std::vector<std::string> walk(std::vector<std::string> args, RecordingTarget t = {}) {
  args.insert(args.begin(), "trelvox.exe");
  applyCommandLineArgs(args, t);
  return t.calls;
}

using Calls = std::vector<std::string>;

}  // namespace

TEST(CommandLine, SwitchTable) {
  struct Case {
    std::vector<std::string> args;
    Calls expected;
  } cases[] = {
      {{}, {"splash"}},
      {{"-block"}, {"splash"}},
      {{"-RUNEDIT"}, {}},
      {{"a.wav", "-BLOCK"}, {"open a.wav"}},
      {{"x.tvp", "a.wav"}, {"project x.tvp", "open a.wav"}},
      {{"noext"}, {"splash"}},
      {{"-save", "-Close", "-exit"}, {"save", "close", "quit", "splash"}},
      {{"-saveas", "out.mp3"}, {"saveas out.mp3", "splash"}},
      {{"-saveas", ""}, {"splash"}},
      {{"-maximize"}, {"max"}},
      {{"-window", "640", "480"}, {"size 640x480"}},
      {{"-window", "640"}, {}},
      {{"-batch", "s.tvb", "-exit"}, {"batch s.tvb", "splash"}},
      {{"-batch", ""}, {"wizard", "splash"}},
      {{"-batch"}, {"splash"}},
      {{"-list", "-x", "b.wav"}, {"open b.wav"}},
      {{"-list", "missing.txt", "c.wav"}, {"open c.wav"}},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const auto& a : c.args) label += a + " ";
    EXPECT_EQ(walk(c.args), c.expected) << label;
  }
  // ".tvp" alone still shows the splash.
  Calls p = walk({"x.tvp"});
  EXPECT_EQ(p, (Calls{"project x.tvp", "splash"}));
}

TEST(CommandLine, ListFileOpensEachLineAndStops) {
  RecordingTarget t;
  t.listFiles["l.txt"] = "a.wav\r\nb.wav\n\nc.tvp\n\rd.wav";
  EXPECT_EQ(walk({"-list", "l.txt", "-exit"}, t), (Calls{"open a.wav", "open b.wav", "project c.tvp", "open d.wav"}));
}

TEST(CommandLine, ListLinesEndAtEitherBreakAndSkipOverlongPaths) {
  EXPECT_EQ(splitListFile("a\r\rb\n\nc\r\nd\n\re"), (Calls{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(splitListFile(std::string(260, 'x') + "\nok.wav"), (Calls{"ok.wav"}));
  EXPECT_EQ(splitListFile(std::string(259, 'x')).size(), 1u);
  EXPECT_TRUE(splitListFile("").empty());
}

TEST(CommandLine, PathArgumentsIncludeSwitchOperands) {
  std::vector<std::string> args = {"p", "a.wav", "-saveas", "o.wav", "-window", "1", "2", "-list", "l.txt", "-exit", "b.wav"};
  EXPECT_EQ(pathArgumentIndexes(args), (std::vector<size_t>{1, 3, 8, 10}));
}

// The shell's readers of outside bytes: the hand-off record of a second start (any process may send
// one), "keys.dat", and the lines of a "-list" file walked as a command line.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Handoff.h"
#include "app/KeysFile.h"

namespace {

class NullTarget : public tv::CommandLineTarget {
 public:
  std::string list;
  void restoreAndForeground() override {}
  void show(tv::FrameShow) override {}
  void resizeClient(int32_t, int32_t) override {}
  void showSplash() override {}
  void saveActive() override {}
  void saveActiveAs(const std::string&) override {}
  void closeActive() override {}
  void quit() override {}
  void openDocument(const std::string&) override {}
  void openProject(const std::string&) override {}
  void queueBatch(const std::string&) override {}
  void openBatchWizard() override {}
  std::optional<std::string> readListFile(const std::string&) override { return list; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The record at its one accepted size, the input at the front and the rest as it was sent.
  std::vector<uint8_t> record(tv::kHandoffBytes, 0);
  for (size_t i = 0; i < size && i < record.size(); ++i) record[i] = data[i];
  std::vector<std::string> args;
  if (tv::decodeHandoff(record.data(), tv::kHandoffBytes, args)) {
    // What was taken from a record goes back into one whole.
    std::vector<uint8_t> again = tv::encodeHandoff(args);
    std::vector<std::string> back;
    if (again.size() != tv::kHandoffBytes || !tv::decodeHandoff(again.data(), tv::kHandoffBytes, back) || back != args)
      __builtin_trap();
    NullTarget target;
    tv::applyCommandLineArgs(args, target);
  }
  tv::decodeHandoff(data, static_cast<uint32_t>(size), args);

  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<tv::KeyRecord> keys;
  if (tv::parseKeysDat(bytes, keys) == tv::KeysFileStatus::Ok) tv::serializeKeysDat(keys);

  NullTarget target;
  target.list = bytes;
  tv::applyCommandLineArgs({"trelvox.exe", "-list", "l.txt"}, target);
  return 0;
}

// Batch scripts against an independent reader and writer made from the byte layout with Python's
// struct module (tests/interop/batch_reference.py): it decodes what we write, and we read what it
// writes, record by record and value by value.
#include <gtest/gtest.h>

#include <sstream>

#include "InteropTools.h"
#include "batch/BatchCommands.h"
#include "batch/BatchScript.h"
#include "support/TestSupport.h"

namespace {

const std::string kReference = std::string(TV_TEST_DATA_DIR) + "/../interop/batch_reference.py";

std::string reference(const std::string& args) {
  const std::vector<uint8_t> out = tvtest::captureOutput("python3 " + kReference + " " + args);
  return std::string(out.begin(), out.end());
}

// Our reading of one record, in the reference's words.
std::string describe(const tv::BatchCommand& c) {
  std::ostringstream s;
  s << c.type << " " << c.data.size();
  const tv::BatchCommandInfo* info = tv::batchCommandInfo(c.type);
  if (!info || (info->fields.empty() && !info->pointList)) return s.str();
  tv::MemorySettings settings;
  auto r = tv::resolveBatchCommand(c, {settings, ""}, nullptr);
  if (!r) return s.str() + " refused";
  if (!r->fromData) return s.str() + " short";
  if (info->pointList) {
    for (const tv::EnvelopePoint& p : r->args.points) s << " " << int(p.position) << ":" << int(p.level);
  } else {
    for (int32_t v : r->values) s << " " << v;
  }
  return s.str();
}

TEST(BatchInterop, WeReadTheScriptsTheReferenceWrites) {
  tvtest::ScratchDir dir;
  const std::string path = dir.path() + "/reference.tvb";
  const std::string expected = reference("write " + path);
  ASSERT_FALSE(expected.empty());
  tv::BatchCommands commands;
  ASSERT_EQ(tv::readBatchScript(path, commands), tv::ScriptReadStatus::Done);
  std::string ours;
  for (const tv::BatchCommand& c : commands) ours += describe(c) + "\n";
  EXPECT_EQ(ours, expected);
  // Every type 0 … 19, the short amplify record and the two unknown types are kept, in order.
  ASSERT_EQ(commands.size(), 23u);
  EXPECT_EQ(commands[21].type, 42);
  EXPECT_EQ(commands[22].type, -3);
}

TEST(BatchInterop, TheReferenceReadsTheScriptsWeWrite) {
  tvtest::ScratchDir dir;
  const std::string path = dir.path() + "/ours.tvb";
  struct Row {
    int32_t type;
    std::vector<int32_t> values;
    const char* line;
  };
  const Row rows[] = {
      {0, {}, "0 0"},
      {1, {500}, "1 4 500"},
      {2, {-7}, "2 4 -7"},
      {3, {32767}, "3 2 32767"},
      {4, {-32768}, "4 2 -32768"},
      {5, {250}, "5 4 250"},
      {7, {800, 50}, "7 6 800 50"},
      {8, {1000, 100}, "8 6 1000 100"},
      {10, {}, "10 0"},
      {11, {-87}, "11 1 -87"},
      {12, {300}, "12 2 300"},
      {13, {1}, "13 2 1"},
      {14, {100}, "14 2 100"},
      {15, {-40, 6, 12}, "15 3 -40 6 12"},
      {16, {INT32_MAX}, "16 4 2147483647"},
      {17, {2}, "17 1 2"},
      {18, {INT32_MIN}, "18 4 -2147483648"},
      {19, {}, "19 0"},
  };
  tv::BatchCommands commands;
  std::string expected;
  for (const Row& r : rows) {
    commands.push_back({r.type, tv::batchData(*tv::batchCommandInfo(r.type), r.values)});
    expected += std::string(r.line) + "\n";
  }
  commands.push_back({9, tv::batchPointData({{0, 0}, {10, 255}, {255, 128}})});
  expected += "9 129 0:0 10:255 255:128\n";
  commands.push_back({77, {1, 2, 3, 4, 5}});
  expected += "77 5\n";
  ASSERT_TRUE(tv::writeBatchScript(path, commands));
  EXPECT_EQ(reference("decode " + path), expected);
}

}  // namespace

// The ".tvb" script: its bytes, the reading of cut and hostile records, and writing in place of an
// existing script.
#include <gtest/gtest.h>

#include <filesystem>

#include "batch/BatchScript.h"
#include "support/TestSupport.h"

namespace {

using tv::BatchCommand;
using tv::BatchCommands;
using tv::ScriptReadStatus;
using Bytes = std::vector<uint8_t>;

Bytes le32(int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

TEST(BatchScript, EmptyScriptIsOneZeroByte) {
  EXPECT_EQ(tv::batchScriptBytes({}), Bytes{0});
  BatchCommands c{{3, {1}}};
  EXPECT_EQ(tv::parseBatchScript(Bytes{0}, c), ScriptReadStatus::Done);
  EXPECT_TRUE(c.empty());
}

TEST(BatchScript, RecordsAreTypeLengthDataBackToBack) {
  // Amplify 150 %, an unknown type 42 with data, a negative type, auto trim without data.
  const BatchCommands commands{{3, {0x96, 0x00}}, {42, {9, 8, 7}}, {-1, {}}, {0, {}}};
  const Bytes expected = cat({{0}, le32(3), le32(2), {0x96, 0x00}, le32(42), le32(3), {9, 8, 7}, le32(-1), le32(0),
                              le32(0), le32(0)});
  EXPECT_EQ(tv::batchScriptBytes(commands), expected);
  BatchCommands back;
  ASSERT_EQ(tv::parseBatchScript(expected, back), ScriptReadStatus::Done);
  EXPECT_EQ(back, commands);  // unknown and negative types are kept as they were
}

TEST(BatchScript, ReadingStopsAtTheFirstRecordThatCannotBeReadWhole) {
  const Bytes good = cat({le32(4), le32(2), {100, 0}});
  struct Case {
    const char* what;
    Bytes tail;
  };
  const Case cases[] = {
      {"cut type field", {1, 0}},
      {"cut length field", cat({le32(3), {2, 0}})},
      {"negative length", cat({le32(3), le32(-2), {1, 2}})},
      {"most negative length", cat({le32(3), le32(INT32_MIN), {1, 2}})},
      {"length beyond the file", cat({le32(3), le32(3), {1, 2}})},
      {"huge length", cat({le32(3), le32(INT32_MAX), {1, 2}})},
      {"length above the cap, bytes present", cat({le32(3), le32(tv::kMaxBatchRecordData + 1),
                                                   Bytes(tv::kMaxBatchRecordData + 1, 7)})},
  };
  for (const Case& c : cases) {
    BatchCommands out;
    EXPECT_EQ(tv::parseBatchScript(cat({{0}, good, c.tail}), out), ScriptReadStatus::Done) << c.what;
    EXPECT_EQ(out, (BatchCommands{{4, {100, 0}}})) << c.what;
  }
  // The largest record accepted is read whole.
  BatchCommands out;
  tv::parseBatchScript(cat({{0}, le32(6), le32(tv::kMaxBatchRecordData), Bytes(tv::kMaxBatchRecordData, 5)}), out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].data.size(), size_t(tv::kMaxBatchRecordData));
}

TEST(BatchScript, VersionOtherThanZeroIsRefusedAndNothingTaken) {
  for (const Bytes& bytes : {Bytes{}, Bytes{1}, cat({{2}, le32(3), le32(0)}), cat({{0xFF}, le32(3), le32(0)})}) {
    BatchCommands out{{3, {}}};
    EXPECT_EQ(tv::parseBatchScript(bytes, out), ScriptReadStatus::BadVersion);
    EXPECT_TRUE(out.empty());
  }
}

TEST(BatchScript, FilesWriteWholeAndReplaceAnExistingScript) {
  const std::string path = "script.tvb";
  const BatchCommands first{{16, {0x22, 0x56, 0, 0}}, {17, {2}}};
  ASSERT_TRUE(tv::writeBatchScript(path, first));
  const BatchCommands second{{1, {0xF4, 0x01, 0, 0}}};
  ASSERT_TRUE(tv::writeBatchScript(path, second));
  EXPECT_EQ(tvtest::readFileBytes(path), tv::batchScriptBytes(second));
  BatchCommands back;
  EXPECT_EQ(tv::readBatchScript(path, back), ScriptReadStatus::Done);
  EXPECT_EQ(back, second);
  // No temporary is left beside it.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(".")) files += e.path().extension() == ".tvb" || e.path().string().find("script.tvb") != std::string::npos;
  EXPECT_EQ(files, 1);

  EXPECT_EQ(tv::readBatchScript("missing.tvb", back), ScriptReadStatus::CannotOpen);
  std::filesystem::create_directory("folder.tvb");
  EXPECT_EQ(tv::readBatchScript("folder.tvb", back), ScriptReadStatus::CannotOpen);
  // A script cannot be written over a folder, and the folder is left alone.
  EXPECT_FALSE(tv::writeBatchScript("folder.tvb", second));
  EXPECT_TRUE(std::filesystem::is_directory("folder.tvb"));
}

}  // namespace

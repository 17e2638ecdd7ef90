#include <gtest/gtest.h>

#include <cstring>

#include "app/Handoff.h"

using namespace tv;

TEST(Handoff, RoundTripKeepsArgumentsWholeAndCapsTheCount) {
  std::vector<std::string> args = {"C:\\Trelvox\\trelvox.exe", "-saveas", std::string(259, 'x')};
  for (int i = 0; i < 200; ++i) args.push_back("a" + std::to_string(i));
  EXPECT_EQ(overlongHandoffArgument(args), -1);
  std::vector<uint8_t> bytes = encodeHandoff(args);
  ASSERT_EQ(bytes.size(), 33284u);
  EXPECT_EQ(bytes[0], 128);
  EXPECT_EQ(bytes[4 + 2 * 260 + 259], 0) << "the longest argument that fits keeps its terminator";
  std::vector<std::string> back;
  ASSERT_TRUE(decodeHandoff(bytes.data(), static_cast<uint32_t>(bytes.size()), back));
  ASSERT_EQ(back.size(), 128u);
  EXPECT_EQ(back[0], args[0]);
  EXPECT_EQ(back[2], std::string(259, 'x'));
  EXPECT_EQ(back[127], "a124");
}

// A path that does not fit a slot is refused, never shortened into another file's name; beyond the
// 128th argument nothing is looked at (those are left out).
TEST(Handoff, AnArgumentThatDoesNotFitIsRefused) {
  struct Case {
    std::vector<std::string> args;
    int overlong;
  };
  std::vector<std::string> late(130, "x");
  late[129] = std::string(400, 'y');
  const Case cases[] = {
      {{"p", std::string(260, 'x')}, 1},
      {{"p", "-saveas", "C:\\" + std::string(300, 'n') + ".wav", "-exit"}, 2},
      {{std::string(1000, 'p')}, 0},
      {late, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(overlongHandoffArgument(c.args), c.overlong);
    EXPECT_EQ(encodeHandoff(c.args).empty(), c.overlong >= 0);
  }
}

TEST(Handoff, MalformedRecordsAreRefusedOrBounded) {
  std::vector<uint8_t> good = encodeHandoff({"p", "song.wav"});
  std::vector<std::string> out;
  EXPECT_FALSE(decodeHandoff(good.data(), 33283, out));
  EXPECT_FALSE(decodeHandoff(nullptr, 33284, out));
  std::vector<uint8_t> bigger(33285, 0);
  EXPECT_FALSE(decodeHandoff(bigger.data(), 33285, out));

  std::vector<uint8_t> neg = good;
  std::memset(neg.data(), 0xFF, 4);  // -1
  EXPECT_FALSE(decodeHandoff(neg.data(), 33284, out));
  std::vector<uint8_t> zero = good;
  std::memset(zero.data(), 0, 4);
  EXPECT_FALSE(decodeHandoff(zero.data(), 33284, out));

  // Count 1000 and no terminators anywhere: a slot without its terminator is a cut argument.
  std::vector<uint8_t> junk(33284, 'z');
  junk[0] = 0xE8; junk[1] = 0x03; junk[2] = 0; junk[3] = 0;
  EXPECT_FALSE(decodeHandoff(junk.data(), 33284, out));
  EXPECT_TRUE(out.empty());
  // Count 1000 with every slot terminated: capped at 128 slots.
  for (int i = 0; i < 128; ++i) junk[4 + i * 260 + 259] = 0;
  ASSERT_TRUE(decodeHandoff(junk.data(), 33284, out));
  ASSERT_EQ(out.size(), 128u);
  for (const std::string& a : out) EXPECT_EQ(a.size(), 259u);
  // Only the slots in use need their terminator.
  std::vector<uint8_t> two = encodeHandoff({"p", "song.wav"});
  std::memset(two.data() + 4 + 2 * 260, 'q', 260);
  ASSERT_TRUE(decodeHandoff(two.data(), 33284, out));
  EXPECT_EQ(out, (std::vector<std::string>{"p", "song.wav"}));
  // ... and the last one in use does.
  std::memset(two.data() + 4 + 260, 'q', 260);
  EXPECT_FALSE(decodeHandoff(two.data(), 33284, out));
}

TEST(Handoff, SelfRestartRules) {
  EXPECT_FALSE(shouldSelfRestart({"p"}, false));
  EXPECT_TRUE(shouldSelfRestart({"p", "song.wav"}, false));
  EXPECT_FALSE(shouldSelfRestart({"p", "song.wav", "-block"}, false));
  EXPECT_TRUE(shouldSelfRestart({"p", "song.wav", "-BLOCK"}, false));  // the test is case-sensitive
  EXPECT_FALSE(shouldSelfRestart({"p", "-install", "x"}, false));
  // A child whose " -block" was swallowed into a quoted argument never restarts again.
  EXPECT_FALSE(shouldSelfRestart({"p", "C:\\Music\" -block"}, true));
}

TEST(Handoff, TitlesTrailersAndInstallerNames) {
  EXPECT_TRUE(isInstanceTitle("Trelvox"));
  EXPECT_TRUE(isInstanceTitle("Trelvox - projet"));
  EXPECT_FALSE(isInstanceTitle("trelvox"));
  EXPECT_FALSE(isInstanceTitle("Trelvo"));
  EXPECT_EQ(classifyTrailer(0x0F0FF0F0u), RunMode::Installer);
  EXPECT_EQ(classifyTrailer(0xF0F00F0Fu), RunMode::Uninstaller);
  EXPECT_EQ(classifyTrailer(0), RunMode::Editor);
  EXPECT_TRUE(isInstallerName("C:\\dl\\trelvox_setup.exe"));
  EXPECT_FALSE(isInstallerName("C:\\setup.d\\trelvox.exe"));
}

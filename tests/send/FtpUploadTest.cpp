// The FTP upload's flow over a scripted FTP client: the calls in order, 256-byte blocks, each
// refusal with its message and the handles closed, the server's verdict on closing, Cancel, an
// empty file.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "core/Progress.h"
#include "core/Prompts.h"
#include "send/FtpUpload.h"

using namespace tv;

namespace {

class ScriptedFtp : public IFtpClient {
 public:
  bool session = true, login = true, folder = true, open = true, writes = true, closes = true;
  std::vector<std::string> calls;
  std::vector<size_t> blocks;
  std::string received;

  bool openSession() override {
    calls.push_back("session");
    return session;
  }
  bool connect(const std::string& server, uint16_t port, const std::string& user, const std::string& pw) override {
    calls.push_back("connect " + server + ":" + std::to_string(port) + " " + user + " " + pw);
    return login;
  }
  bool changeDirectory(const std::string& f) override {
    calls.push_back("cd " + f);
    return folder;
  }
  bool openWrite(const std::string& name) override {
    calls.push_back("open " + name);
    return open;
  }
  bool write(const uint8_t* bytes, size_t length) override {
    blocks.push_back(length);
    received.append(reinterpret_cast<const char*>(bytes), length);
    return writes;
  }
  bool closeWrite() override {
    calls.push_back("closeWrite");
    return closes;
  }
  void closeAll() override { calls.push_back("closeAll"); }
};

FtpTarget target() { return {"ftp.example.org", "alice", "pw", "incoming/sons"}; }

}  // namespace

TEST(FtpUpload, SendsTheFileIn256ByteBlocks) {
  tvtest::ScratchDir dir;
  std::vector<uint8_t> bytes(1000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  tvtest::writeFileBytes(dir.file("prise 1.wav"), bytes);
  ScriptedFtp ftp;
  HeadlessProgress progress;
  std::vector<double> fractions;
  progress.onProgress = [&](double f) { fractions.push_back(f); };
  RecordingPrompts prompts;
  ASSERT_EQ(uploadByFtp(ftp, progress, prompts, target(), dir.file("prise 1.wav")), TaskResult::Done);
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_EQ(ftp.calls, (std::vector<std::string>{"session", "connect ftp.example.org:21 alice pw", "cd incoming/sons",
                                                 "open prise 1.wav", "closeWrite", "closeAll"}));
  EXPECT_EQ(ftp.blocks, (std::vector<size_t>{256, 256, 256, 232}));
  EXPECT_EQ(ftp.received, std::string(bytes.begin(), bytes.end()));
  ASSERT_GE(fractions.size(), 3u);
  EXPECT_DOUBLE_EQ(fractions.front(), 0.05);
  EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
}

TEST(FtpUpload, EveryRefusalHasItsMessageAndClosesTheHandles) {
  tvtest::ScratchDir dir;
  tvtest::writeFileBytes(dir.file("a.wav"), std::vector<uint8_t>(600, 1));
  const std::string notSent = "Le fichier « a.wav » n'a pas pu être envoyé au serveur FTP \"ftp.example.org\".";
  const struct {
    const char* name;
    std::function<void(ScriptedFtp&, FtpTarget&)> set;
    std::string message;
  } cases[] = {
      {"offline", [](ScriptedFtp& f, FtpTarget&) { f.session = false; }, "Unable to connect to the internet."},
      {"no server", [](ScriptedFtp&, FtpTarget& t) { t.server.clear(); }, "The FTP server has not be set."},
      {"login", [](ScriptedFtp& f, FtpTarget&) { f.login = false; }, "Unable to log onto server \"ftp.example.org\""},
      {"folder", [](ScriptedFtp& f, FtpTarget&) { f.folder = false; },
       "Unable to change to FTP directory \"incoming/sons\""},
      {"open", [](ScriptedFtp& f, FtpTarget&) { f.open = false; }, notSent},
      {"write", [](ScriptedFtp& f, FtpTarget&) { f.writes = false; }, notSent},
      // The server refuses the file only when the transfer ends (quota, disk full).
      {"closing", [](ScriptedFtp& f, FtpTarget&) { f.closes = false; }, notSent},
  };
  for (const auto& c : cases) {
    ScriptedFtp ftp;
    FtpTarget t = target();
    c.set(ftp, t);
    HeadlessProgress progress;
    RecordingPrompts prompts;
    EXPECT_EQ(uploadByFtp(ftp, progress, prompts, t, dir.file("a.wav")), TaskResult::Failed) << c.name;
    ASSERT_EQ(prompts.shown.size(), 1u) << c.name;
    EXPECT_EQ(prompts.shown[0].text, c.message) << c.name;
    EXPECT_EQ(ftp.calls.back(), "closeAll") << c.name;
  }
}

TEST(FtpUpload, AnEmptyFileNoFolderAndAMissingFile) {
  tvtest::ScratchDir dir;
  tvtest::writeFileBytes(dir.file("vide.wav"), {});
  ScriptedFtp ftp;
  FtpTarget t = target();
  t.folder.clear();
  HeadlessProgress progress;
  RecordingPrompts prompts;
  EXPECT_EQ(uploadByFtp(ftp, progress, prompts, t, dir.file("vide.wav")), TaskResult::Done);
  EXPECT_TRUE(ftp.blocks.empty());
  EXPECT_GE(progress.fraction, 0.0);
  EXPECT_LE(progress.fraction, 1.0);
  for (const std::string& call : ftp.calls) EXPECT_NE(call.rfind("cd ", 0), 0u);
  // A file that cannot be read: told before anything reaches the server.
  ScriptedFtp none;
  EXPECT_EQ(uploadByFtp(none, progress, prompts, target(), dir.file("absent.wav")), TaskResult::Failed);
  EXPECT_TRUE(none.calls.empty());
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_NE(prompts.shown[0].text.find("absent.wav"), std::string::npos);
}

TEST(FtpUpload, CancelStopsTheUploadSilently) {
  tvtest::ScratchDir dir;
  tvtest::writeFileBytes(dir.file("a.wav"), std::vector<uint8_t>(5000, 3));
  ScriptedFtp ftp;
  HeadlessProgress progress;
  progress.cancelWhen = [](int pumps) { return pumps >= 5; };
  RecordingPrompts prompts;
  EXPECT_EQ(uploadByFtp(ftp, progress, prompts, target(), dir.file("a.wav")), TaskResult::Cancelled);
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_LT(ftp.received.size(), 5000u);
  EXPECT_EQ(ftp.calls.back(), "closeAll");
  for (const std::string& call : ftp.calls) EXPECT_NE(call, "closeWrite");
}

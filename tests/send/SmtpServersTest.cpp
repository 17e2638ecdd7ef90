// The SMTP client against a real mail server (Python's aiosmtpd, started and stopped here on
// 127.0.0.1), and the received messages read back with Python's email package: the Date parses, the
// attachment decodes to the file's very bytes with its type. Native only: the server is a Linux
// program the test starts itself.
#ifndef _WIN32
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "core/Progress.h"
#include "core/Prompts.h"
#include "net/SocketApi.h"
#include "send/SmtpSession.h"

using namespace tv;

namespace {

const std::string kHere = TV_SEND_TEST_DIR;

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// Debian's interpreter, which has python3-aiosmtpd (a python3 found first on PATH may not).
std::string python() { return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3"; }

// aiosmtpd in a child process for the test's lifetime.
class MailServer {
 public:
  MailServer(const std::string& outdir, int port, const std::string& mode) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      const std::string script = kHere + "/mail_server.py";
      const std::string p = std::to_string(port);
      const std::string interpreter = python();
      execlp(interpreter.c_str(), interpreter.c_str(), script.c_str(), outdir.c_str(), p.c_str(), mode.c_str(), (char*)nullptr);
      _exit(127);
    }
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    char line[64] = {};
    if (f && std::fgets(line, sizeof line, f)) std::sscanf(line, "READY %d", &port_);
    if (f) std::fclose(f);
  }
  ~MailServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status;
      waitpid(pid_, &status, 0);
    }
  }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

std::string readText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// check_mail.py's verdict: "" when the message is right, else what differs.
std::string checkMessage(const std::string& eml, const std::string& file, const std::string& type,
                         const std::string& body = "") {
  const std::string command = python() + " " + quoted(kHere + "/check_mail.py") + " " + quoted(eml) + " " +
                              quoted(file) + " " + type + " " + quoted(body) + " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  std::string out;
  char buffer[512];
  while (p && std::fgets(buffer, sizeof buffer, p)) out += buffer;
  const int status = p ? pclose(p) : -1;
  if (status != 0 && out.empty()) out = "check_mail.py failed";
  return status == 0 ? "" : out;
}

MailRequest mailOf(const std::string& recipients, const std::string& file, const std::string& body = "") {
  MailRequest r;
  r.recipients = recipients;
  r.sender = "sender@trelvox.example";
  r.body = body;
  r.attachments = {file};
  return r;
}

SmtpOptions options() {
  SmtpOptions o;
  o.heloName = localHostName();
  return o;
}

// A file of `size` bytes of every value.
std::string makeFile(const tvtest::ScratchDir& dir, const std::string& name, size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 131 + i / 7) & 0xFF);
  tvtest::writeFileBytes(dir.file(name), bytes);
  return dir.file(name);
}

bool canListenOn25() {
  return geteuid() == 0;  // the well-known port needs root; CI runs as root
}

}  // namespace

TEST(SmtpServer, SendsA58ByteAttachmentThroughEveryHostForm) {
  tvtest::ScratchDir dir;
  const std::string file = makeFile(dir, "court.mp3", 58);
  struct Form {
    std::string host;
    const char* login;  // the user the server saw, or nullptr for none
    bool port25;
  };
  std::vector<Form> forms;
  MailServer other(dir.path(), 0, "ok");
  ASSERT_GT(other.port(), 0) << "aiosmtpd did not start";
  forms.push_back({"alice:s3cr:t@pw@127.0.0.1:" + std::to_string(other.port()), "alice", false});
  forms.push_back({"127.0.0.1:" + std::to_string(other.port()), nullptr, false});
  std::unique_ptr<MailServer> on25;
  if (canListenOn25()) {
    on25 = std::make_unique<MailServer>(dir.path() + "/25", 25, "ok");
    forms.push_back({"alice:s3cr:t@pw@127.0.0.1", "alice", true});
    forms.push_back({"127.0.0.1:bob:b0b:pw", "bob", true});
    forms.push_back({"127.0.0.1", nullptr, true});
  }
  std::filesystem::create_directories(dir.path() + "/25");
  int sentOther = 0, sent25 = 0;
  for (const Form& f : forms) {
    HeadlessProgress progress;
    RecordingPrompts prompts;
    ASSERT_EQ(sendMailSmtp(systemSockets(), progress, prompts, mailOf("rcpt@example.org", file), f.host, options()),
              TaskResult::Done)
        << f.host << (prompts.shown.empty() ? "" : ": " + prompts.shown[0].text);
    EXPECT_TRUE(prompts.shown.empty()) << f.host;
    const std::string base = (f.port25 ? dir.path() + "/25/mail-" + std::to_string(++sent25)
                                       : dir.path() + "/mail-" + std::to_string(++sentOther));
    EXPECT_EQ(checkMessage(base + ".eml", file, "audio/mpeg"), "") << f.host;
    const std::string raw = readText(base + ".eml");
    // Two Base64 lines: 76 characters, then 4.
    const size_t at = raw.find("Content-Disposition: attachment");
    ASSERT_NE(at, std::string::npos);
    const size_t start = raw.find("\r\n\r\n", at) + 4;
    const std::string lines = raw.substr(start, raw.find("\r\n--", start) - start);
    EXPECT_EQ(lines.find("\r\n"), 76u) << f.host;
    EXPECT_EQ(lines.size(), 76u + 2 + 4 + 2) << f.host;
    const std::string envelope = readText(base + ".json");
    if (f.login) {
      EXPECT_NE(envelope.find(std::string("\"") + f.login + "\""), std::string::npos) << envelope;
    } else {
      EXPECT_NE(envelope.find("\"login\": null"), std::string::npos) << envelope;
    }
  }
}

TEST(SmtpServer, SendsASeveralMegabyteWavToTwoRecipientsWithADottedBody) {
  tvtest::ScratchDir dir;
  const std::string wav = dir.file("bruit stéréo.wav");
  ASSERT_EQ(std::system(("sox -V1 -n -r 44100 -c 2 -b 16 " + quoted(wav) + " synth 30 whitenoise vol 0.5").c_str()),
            0);
  MailServer server(dir.path(), 0, "ok");
  ASSERT_GT(server.port(), 0);
  const std::string body = ".\r\nUne ligne\r\n.cachée\r\n..\r\n.";
  HeadlessProgress progress;
  std::vector<double> fractions;
  progress.onProgress = [&](double f) { fractions.push_back(f); };
  RecordingPrompts prompts;
  ASSERT_EQ(sendMailSmtp(systemSockets(), progress, prompts, mailOf("a@example.org, b@example.org", wav, body),
                         "alice:s3cr:t@pw@127.0.0.1:" + std::to_string(server.port()), options()),
            TaskResult::Done);
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_EQ(checkMessage(dir.file("mail-1.eml"), wav, "audio/wav", body), "");
  // The second recipient went with its blank; the server took both.
  const std::string envelope = readText(dir.file("mail-1.json"));
  EXPECT_NE(envelope.find("a@example.org"), std::string::npos) << envelope;
  EXPECT_NE(envelope.find("b@example.org"), std::string::npos) << envelope;
  // Progress only grows, through the attachment's share, up to the quit.
  ASSERT_GT(fractions.size(), 10u);
  for (size_t i = 1; i < fractions.size(); ++i) EXPECT_LE(fractions[i - 1], fractions[i]);
  EXPECT_DOUBLE_EQ(fractions.back(), 0.95);
}

TEST(SmtpServer, RefusalsOfARealServerAreReported) {
  tvtest::ScratchDir dir;
  const std::string file = makeFile(dir, "x.wav", 1000);
  {
    MailServer server(dir.path(), 0, "refuse-auth");
    ASSERT_GT(server.port(), 0);
    HeadlessProgress progress;
    RecordingPrompts prompts;
    EXPECT_EQ(sendMailSmtp(systemSockets(), progress, prompts, mailOf("a@example.org", file),
                           "alice:s3cr:t@pw@127.0.0.1:" + std::to_string(server.port()), options()),
              TaskResult::Failed);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text, "Email authentication username or password not accepted");
  }
  {
    MailServer server(dir.path(), 0, "refuse-rcpt");
    ASSERT_GT(server.port(), 0);
    HeadlessProgress progress;
    RecordingPrompts prompts;
    EXPECT_EQ(sendMailSmtp(systemSockets(), progress, prompts, mailOf("refused@example.org", file),
                           "127.0.0.1:" + std::to_string(server.port()), options()),
              TaskResult::Failed);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text.rfind("Mail send error (RCPT TO not accepted).", 0), 0u);
    // One refused of two: sent to the other, the refused one named.
    prompts.shown.clear();
    EXPECT_EQ(sendMailSmtp(systemSockets(), progress, prompts, mailOf("refused@example.org,ok@example.org", file),
                           "127.0.0.1:" + std::to_string(server.port()), options()),
              TaskResult::Done);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].kind, BoxKind::Warning);
    EXPECT_NE(prompts.shown[0].text.find("refused@example.org"), std::string::npos);
    EXPECT_EQ(checkMessage(dir.file("mail-1.eml"), file, "audio/wav"), "");
  }
  // Nothing was delivered for the refused tries.
  EXPECT_FALSE(std::filesystem::exists(dir.file("mail-2.eml")));
}
#endif

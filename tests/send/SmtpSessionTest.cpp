// The SMTP client against scripted servers on 127.0.0.1: every refusal the server can give ends
// with its own message and nothing reported as sent; a silent server, a server that goes away in
// the middle of the message, the user's Cancel and a file that cannot be read to its end.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../net/LoopbackServer.h"
#include "../net/ScriptedSockets.h"
#include "core/Progress.h"
#include "core/Prompts.h"
#include "send/Base64.h"
#include "send/SmtpSession.h"

using namespace tv;
using tvtest::Connection;
using tvtest::LoopbackServer;

namespace {

// How the scripted server answers; the lines it read are kept in `seen`.
struct Answers {
  std::string greeting = "220 test ESMTP";
  int hello = 250, auth = 334, user = 334, password = 235, from = 250, data = 354, terminator = 250;
  std::function<int(const std::string&)> rcpt = [](const std::string&) { return 250; };
  // After DATA: read this many lines of the message, then close the connection (0: read it all).
  int closeAfterDataLines = 0;
};

void reply(Connection& c, int code) { c.send(std::to_string(code) + " ok\r\n"); }

LoopbackServer::Script smtpScript(const Answers& a, std::vector<std::string>& seen) {
  return [&a, &seen](Connection& c) {
    c.send(a.greeting + "\r\n");
    if (a.greeting.compare(0, 3, "220") != 0) return;
    std::string line;
    int authStep = 0;
    while (c.readLine(line)) {
      seen.push_back(line);
      if (authStep == 1) {
        authStep = 2;
        reply(c, a.user);
      } else if (authStep == 2) {
        authStep = 0;
        reply(c, a.password);
      } else if (line.rfind("EHLO ", 0) == 0 || line.rfind("HELO ", 0) == 0) {
        c.send("250-test\r\n250-AUTH LOGIN\r\n");
        reply(c, a.hello);
      } else if (line == "AUTH LOGIN") {
        reply(c, a.auth);
        if (a.auth == 334) authStep = 1;
      } else if (line.rfind("MAIL FROM:", 0) == 0) {
        reply(c, a.from);
      } else if (line.rfind("RCPT TO:", 0) == 0) {
        reply(c, a.rcpt(line));
      } else if (line == "DATA") {
        reply(c, a.data);
        if (a.data != 354) continue;
        int lines = 0;
        while (c.readLine(line)) {
          seen.push_back(line);
          if (a.closeAfterDataLines && ++lines >= a.closeAfterDataLines) return;
          if (line == ".") break;
        }
        reply(c, a.terminator);
      } else if (line == "QUIT") {
        reply(c, 221);
        return;
      } else {
        reply(c, 500);
      }
    }
  };
}

MailRequest request(const std::string& recipients = "a@x.example") {
  MailRequest r;
  r.recipients = recipients;
  r.sender = "me@here.example";
  return r;
}

SmtpOptions options() {
  SmtpOptions o;
  o.heloName = "tester";
  return o;
}

bool saw(const std::vector<std::string>& seen, const std::string& prefix) {
  for (const std::string& s : seen)
    if (s.rfind(prefix, 0) == 0) return true;
  return false;
}

// A source of `size` bytes that fails after `goodBytes` of them.
class FailingSource : public IByteSource {
 public:
  FailingSource(int64_t size, int64_t goodBytes) : size_(size), good_(goodBytes) {}
  int64_t size() override { return size_; }
  long read(uint8_t* buffer, size_t length) override {
    if (at_ >= good_) return -1;
    const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(length), good_ - at_));
    for (size_t i = 0; i < n; ++i) buffer[i] = static_cast<uint8_t>(at_ + i);
    at_ += n;
    return static_cast<long>(n);
  }

 private:
  int64_t size_, good_, at_ = 0;
};

}  // namespace

TEST(SmtpSession, EveryRefusalHasItsMessageAndStopsThere) {
  const std::string rcptRefused =
      "Mail send error (RCPT TO not accepted). Your server may required authenticated email. Append "
      ":username:password to the SMTP server name for authentication.";
  const struct Case {
    const char* name;
    std::function<void(Answers&)> set;
    std::string host;  // "" → the server, without credentials
    const char* message;
    const char* neverSent;  // a command that must not follow the refusal
  } cases[] = {
      {"greeting", [](Answers& a) { a.greeting = "554 no service"; }, "", "Mail server not responding", "HELO"},
      {"hello", [](Answers& a) { a.hello = 501; }, "", "Mail host server error (HELO not accepted)", "MAIL"},
      {"auth", [](Answers& a) { a.auth = 504; }, "u:p@", "Email authentication username or password not accepted",
       "MAIL"},
      {"password", [](Answers& a) { a.password = 535; }, "u:p@",
       "Email authentication username or password not accepted", "MAIL"},
      {"from", [](Answers& a) { a.from = 553; }, "", "Mail host server error (MAIL FROM not accepted)", "RCPT"},
      {"rcpt", [](Answers& a) { a.rcpt = [](const std::string&) { return 550; }; }, "", rcptRefused.c_str(), "DATA"},
      {"data", [](Answers& a) { a.data = 554; }, "", "Mail host server error (DATA not accepted)", "MIME-Version"},
      {"terminator", [](Answers& a) { a.terminator = 552; }, "",
       "Mail host server error (data terminator not accepted)", "QUIT"},
  };
  for (const Case& c : cases) {
    Answers answers;
    c.set(answers);
    std::vector<std::string> seen;
    TaskResult result;
    RecordingPrompts prompts;
    {
      LoopbackServer server(smtpScript(answers, seen));
      HeadlessProgress progress;
      const std::string host = c.host + "127.0.0.1:" + std::to_string(server.port());
      result = sendMailSmtp(systemSockets(), progress, prompts, request(), host, options());
    }
    EXPECT_EQ(result, TaskResult::Failed) << c.name;
    ASSERT_EQ(prompts.shown.size(), 1u) << c.name;
    EXPECT_EQ(prompts.shown[0].text, c.message) << c.name;
    EXPECT_EQ(prompts.shown[0].kind, BoxKind::Error) << c.name;
    EXPECT_FALSE(saw(seen, c.neverSent)) << c.name;
  }
}

TEST(SmtpSession, AuthenticatesWithEhloAndOneLineAnswers) {
  Answers answers;
  std::vector<std::string> seen;
  RecordingPrompts prompts;
  const std::string user(70, 'u'), password = "p@ss:" + std::string(70, 'w');
  {
    LoopbackServer server(smtpScript(answers, seen));
    HeadlessProgress progress;
    ASSERT_EQ(sendMailSmtp(systemSockets(), progress, prompts, request("a@x.example, b@y.example"),
                           user + ":" + password + "@127.0.0.1:" + std::to_string(server.port()), options()),
              TaskResult::Done);
    EXPECT_DOUBLE_EQ(progress.fraction, 0.95);
  }
  EXPECT_TRUE(prompts.shown.empty());
  const std::vector<std::string> head(seen.begin(), seen.begin() + 8);
  EXPECT_EQ(head, (std::vector<std::string>{"EHLO tester", "AUTH LOGIN", base64(user), base64(password),
                                            "MAIL FROM:<me@here.example>", "RCPT TO:<a@x.example>",
                                            "RCPT TO:< b@y.example>", "DATA"}));
  EXPECT_EQ(seen.back(), "QUIT");
}

TEST(SmtpSession, PartlyRefusedRecipientsAreNamed) {
  Answers answers;
  answers.rcpt = [](const std::string& line) { return line.find("nobody") != std::string::npos ? 550 : 251; };
  std::vector<std::string> seen;
  RecordingPrompts prompts;
  {
    LoopbackServer server(smtpScript(answers, seen));
    HeadlessProgress progress;
    EXPECT_EQ(sendMailSmtp(systemSockets(), progress, prompts, request("a@x.example,nobody@y.example"),
                           "127.0.0.1:" + std::to_string(server.port()), options()),
              TaskResult::Done);
  }
  EXPECT_TRUE(saw(seen, "HELO tester"));
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].kind, BoxKind::Warning);
  EXPECT_NE(prompts.shown[0].text.find("nobody@y.example"), std::string::npos);
  EXPECT_EQ(prompts.shown[0].text.find("a@x.example"), std::string::npos);
}

TEST(SmtpSession, BadAddressesNeverReachTheServer) {
  const struct {
    const char* recipients;
    const char* sender;
    const char* subject;
  } cases[] = {{"a@x.example\r\nRCPT TO:<evil@z.example", "me@here.example", ""},
               {"a@x.example", "me@here.example>\r\nRCPT TO:<evil@z.example", ""},
               {"a@x.example", "me@here.example", "hi\r\nBcc: evil@z.example"},
               {"", "me@here.example", ""},
               {"a@x.example", "", ""}};
  for (const auto& c : cases) {
    // Nobody listens there: a client that connected anyway would say it could not reach the server.
    RecordingPrompts prompts;
    MailRequest r = request(c.recipients);
    r.sender = c.sender;
    r.subject = c.subject;
    HeadlessProgress progress;
    EXPECT_EQ(sendMailSmtp(systemSockets(), progress, prompts, r,
                           "127.0.0.1:" + std::to_string(tvtest::refusedPort()), options()),
              TaskResult::Failed);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].text.find("Unable to connect"), std::string::npos) << prompts.shown[0].text;
    if (!*c.sender) {
      EXPECT_EQ(prompts.shown[0].text,
                "If you choose SMTP you must enter a valid reply-to address. Enter your email address.");
    }
  }
}

TEST(SmtpSession, NoHostAndUnreachableHostAreTold) {
  RecordingPrompts prompts;
  HeadlessProgress progress;
  EXPECT_EQ(sendMailSmtp(systemSockets(), progress, prompts, request(), "", options()), TaskResult::Failed);
  EXPECT_EQ(sendMailSmtp(systemSockets(), progress, prompts, request(),
                         "127.0.0.1:" + std::to_string(tvtest::refusedPort()), options()),
            TaskResult::Failed);
  ASSERT_EQ(prompts.shown.size(), 2u);
  EXPECT_EQ(prompts.shown[0].text,
            "Unable to send email because you have not entered your SMTP host using Email Settings.");
  EXPECT_EQ(prompts.shown[1].text, "Unable to connect to mail server \"127.0.0.1\".");
}

TEST(SmtpSession, ASilentServerFailsAfterTheReplyTimeOut) {
  tvtest::ScriptedSockets sockets;
  sockets.instantWaits = true;
  RecordingPrompts prompts;
  {
    LoopbackServer server([](Connection& c) { c.waitForClose(); });
    HeadlessProgress progress;
    EXPECT_EQ(sendMailSmtp(sockets, progress, prompts, request(), "127.0.0.1:" + std::to_string(server.port()),
                           options()),
              TaskResult::Failed);
  }
  EXPECT_GE(sockets.waitedMs, 40000u);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].text, "Mail server not responding");
}

TEST(SmtpSession, AServerGoneInTheMiddleOfTheMessageIsAFailure) {
  Answers answers;
  answers.closeAfterDataLines = 3;
  std::vector<std::string> seen;
  RecordingPrompts prompts;
  SmtpOptions o = options();
  o.open = [](const std::string&) { return std::make_unique<FailingSource>(400000, 400000); };
  {
    LoopbackServer server(smtpScript(answers, seen));
    MailRequest r = request();
    r.attachments = {"big.wav"};
    HeadlessProgress progress;
    EXPECT_EQ(sendMailSmtp(systemSockets(), progress, prompts, r, "127.0.0.1:" + std::to_string(server.port()), o),
              TaskResult::Failed);
  }
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].kind, BoxKind::Error);
}

TEST(SmtpSession, AReadErrorEndsWithoutTheTerminator) {
  Answers answers;
  std::vector<std::string> seen;
  RecordingPrompts prompts;
  SmtpOptions o = options();
  o.open = [](const std::string&) { return std::make_unique<FailingSource>(10000, 5000); };
  {
    LoopbackServer server(smtpScript(answers, seen));
    MailRequest r = request();
    r.attachments = {"C:\\Sons\\prise.wav"};
    HeadlessProgress progress;
    EXPECT_EQ(sendMailSmtp(systemSockets(), progress, prompts, r, "127.0.0.1:" + std::to_string(server.port()), o),
              TaskResult::Failed);
  }
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_NE(prompts.shown[0].text.find("prise.wav"), std::string::npos);
  EXPECT_FALSE(saw(seen, "QUIT"));
  for (const std::string& s : seen) EXPECT_NE(s, ".");
}

TEST(SmtpSession, AMissingAttachmentStopsBeforeConnecting) {
  RecordingPrompts prompts;
  HeadlessProgress progress;
  MailRequest r = request();
  r.attachments = {"/no/such/folder/prise.wav"};
  EXPECT_EQ(sendMailSmtp(systemSockets(), progress, prompts, r, "127.0.0.1:1", options()), TaskResult::Failed);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_NE(prompts.shown[0].text.find("prise.wav"), std::string::npos);
}

TEST(SmtpSession, CancelAtAnyStepClosesSilently) {
  // Cancel after a growing number of pumps reaches every step, the attachment included.
  for (int after : {1, 3, 6, 10, 20, 40}) {
    Answers answers;
    std::vector<std::string> seen;
    RecordingPrompts prompts;
    SmtpOptions o = options();
    o.open = [](const std::string&) { return std::make_unique<FailingSource>(300000, 300000); };
    TaskResult result;
    {
      LoopbackServer server(smtpScript(answers, seen));
      MailRequest r = request();
      r.attachments = {"big.wav"};
      HeadlessProgress progress;
      progress.cancelWhen = [after](int pumps) { return pumps >= after; };
      result = sendMailSmtp(systemSockets(), progress, prompts, r, "u:p@127.0.0.1:" + std::to_string(server.port()), o);
    }
    EXPECT_EQ(result, TaskResult::Cancelled) << after;
    EXPECT_TRUE(prompts.shown.empty()) << after;
    EXPECT_FALSE(saw(seen, "QUIT")) << after;
  }
}

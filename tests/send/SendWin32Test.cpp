// The Windows side of sending under Wine: the data protection that seals stored passwords, the MAPI
// availability check, and — when send_servers.py runs this program beside real servers — the SMTP
// client through Winsock and the FTP upload through WinINet, whose results the script checks again
// from outside (the mails parsed, the uploaded file compared).
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/Progress.h"
#include "core/Prompts.h"
#include "net/SocketApi.h"
#include "send/FtpUpload.h"
#include "send/SendSettings.h"
#include "send/SmtpSession.h"
#include "send/win32/SystemSending.h"
#include "support/TestSupport.h"

using namespace tv;

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

void writeBytes(const std::string& path, size_t size, unsigned seed) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * seed + i / 13) & 0xFF);
  tvtest::writeFileBytes(path, bytes);
}

}  // namespace

TEST(SecretBoxWin32, SealsForTheUserAndOpensAgain) {
  ISecretBox& box = userSecretBox();
  const std::string secret = "s3cr:t@pw é";
  const auto sealed = box.seal(secret);
  ASSERT_TRUE(sealed);
  EXPECT_EQ(sealed->find("s3cr"), std::string::npos);
  EXPECT_EQ(box.open(*sealed).value_or(""), secret);
  EXPECT_FALSE(box.open("not a sealed value").has_value());
  // Through the store: the stored text is neither the password nor cut.
  MemorySettings store;
  SendSettings v;
  v.ftpPassword = secret;
  storeFtpSettings(store, box, v);
  const std::string stored = store.getValue(SettingsRoot::User, settingsKeyPath("SendFTP"), "FtpPassword").value_or("");
  EXPECT_EQ(stored.rfind(kSealedMarker, 0), 0u);
  EXPECT_EQ(loadSendSettings(store, box).ftpPassword, secret);
}

TEST(MapiWin32, NotAvailableWithoutTheProfileFlag) {
  char saved[32] = {};
  GetProfileStringA("Mail", "MAPI", "", saved, sizeof saved);
  WriteProfileStringA("Mail", "MAPI", "0");
  EXPECT_FALSE(mapiAvailable());
  MailRequest r;
  r.recipients = "a@x.example";
  EXPECT_FALSE(sendMailMapi(r));
  WriteProfileStringA("Mail", "MAPI", saved[0] ? saved : nullptr);
}

// Run with the logging MAPI32.DLL of the tests (ctest entry "send_mapi"): one message per
// recipient, "SMTP:" addresses, the attachment at position −1, no session, no interface.
TEST(MapiLogging, OneMessagePerRecipientAndEveryFailureCounts) {
  const std::string log = env("TV_MAPI_LOG");
  if (log.empty()) GTEST_SKIP() << "run as the ctest entry send_mapi";
  char saved[32] = {};
  GetProfileStringA("Mail", "MAPI", "", saved, sizeof saved);
  WriteProfileStringA("Mail", "MAPI", "1");
  EXPECT_TRUE(mapiAvailable());
  DeleteFileA(log.c_str());
  MailRequest r;
  r.recipients = "a@x.example, \"Doe, Jane\"";
  r.attachments = {"C:\\Sons\\prise 1.wav"};
  EXPECT_TRUE(sendMailMapi(r));
  // A refused recipient in the middle: the last call succeeds, the whole does not.
  r.recipients = "refuse@y.example,b@z.example";
  EXPECT_FALSE(sendMailMapi(r));
  WriteProfileStringA("Mail", "MAPI", saved[0] ? saved : nullptr);
  std::vector<std::string> lines;
  if (FILE* f = std::fopen(log.c_str(), "r")) {
    char buffer[2048];
    while (std::fgets(buffer, sizeof buffer, f)) lines.push_back(std::string(buffer, std::strcspn(buffer, "\r\n")));
    std::fclose(f);
  }
  const std::string file = " file(-1)=[C:\\Sons\\prise 1.wav|prise 1.wav]";
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "session=0 ui=0 flags=0 subject=[] body=[] to(1)=[a@x.example|SMTP:a@x.example]" + file,
                       "session=0 ui=0 flags=0 subject=[] body=[] to(1)=[Doe, Jane|SMTP:Doe, Jane]" + file,
                       "session=0 ui=0 flags=0 subject=[] body=[] to(1)=[refuse@y.example|SMTP:refuse@y.example]" + file,
                       "session=0 ui=0 flags=0 subject=[] body=[] to(1)=[b@z.example|SMTP:b@z.example]" + file}));
}

TEST(SendServersWine, SmtpThroughWinsock) {
  const std::string port = env("TV_SMTP_PORT"), dir = env("TV_SEND_DIR");
  if (port.empty()) GTEST_SKIP() << "run by send_servers.py beside a real server";
  const std::string host = "alice:s3cr:t@pw@127.0.0.1:" + port;
  const struct {
    const char* name;
    size_t size;
  } files[] = {{"sent-1.wav", 58}, {"sent-2.mp3", 3 * 1024 * 1024 + 17}};
  for (const auto& f : files) {
    const std::string path = dir + "\\" + f.name;
    writeBytes(path, f.size, 131);
    MailRequest r;
    r.recipients = "a@example.org, b@example.org";
    r.sender = "sender@trelvox.example";
    r.attachments = {path};
    SmtpOptions o;
    o.heloName = localHostName();
    HeadlessProgress progress;
    RecordingPrompts prompts;
    EXPECT_EQ(sendMailSmtp(systemSockets(), progress, prompts, r, host, o), TaskResult::Done) << f.name;
    EXPECT_TRUE(prompts.shown.empty()) << (prompts.shown.empty() ? "" : prompts.shown[0].text);
  }
}

TEST(SendServersWine, FtpThroughWinInet) {
  const std::string port = env("TV_FTP_PORT"), dir = env("TV_SEND_DIR");
  if (port.empty()) GTEST_SKIP() << "run by send_servers.py beside a real server";
  const std::string path = dir + "\\sent-ftp.wav";
  writeBytes(path, 100000 + 77, 29);
  const uint16_t p = static_cast<uint16_t>(std::atoi(port.c_str()));
  const std::string notSent = "Le fichier « sent-ftp.wav » n'a pas pu être envoyé au serveur FTP \"127.0.0.1\".";
  const struct {
    const char* name;
    FtpTarget target;
    TaskResult result;
    std::string message;
  } cases[] = {
      {"upload", {"127.0.0.1", "alice", "pw", "incoming", p}, TaskResult::Done, ""},
      {"password", {"127.0.0.1", "alice", "wrong", "incoming", p}, TaskResult::Failed,
       "Unable to log onto server \"127.0.0.1\""},
      {"folder", {"127.0.0.1", "alice", "pw", "no-such-folder", p}, TaskResult::Failed,
       "Unable to change to FTP directory \"no-such-folder\""},
      {"no write right", {"127.0.0.1", "reader", "pw", "", p}, TaskResult::Failed, notSent},
      {"quota", {"127.0.0.1", "quota", "pw", "", p}, TaskResult::Failed, notSent},
  };
  for (const auto& c : cases) {
    const std::unique_ptr<IFtpClient> ftp = winInetFtp();
    HeadlessProgress progress;
    RecordingPrompts prompts;
    EXPECT_EQ(uploadByFtp(*ftp, progress, prompts, c.target, path), c.result) << c.name;
    if (c.message.empty()) {
      EXPECT_TRUE(prompts.shown.empty()) << c.name << ": " << (prompts.shown.empty() ? "" : prompts.shown[0].text);
      EXPECT_DOUBLE_EQ(progress.fraction, 1.0) << c.name;
    } else {
      ASSERT_EQ(prompts.shown.size(), 1u) << c.name;
      EXPECT_EQ(prompts.shown[0].text, c.message) << c.name;
    }
  }
}
#endif

// The stored settings of sending and the dialogs' rules: passwords sealed in the store and read
// back, plain values of older versions still read, the refusals of OK.
#include <gtest/gtest.h>

#include "send/SendSettings.h"
#include "settings/Settings.h"

using namespace tv;

namespace {

// Seals by reversing and tagging; refuses to open what it did not seal.
class TagBox : public ISecretBox {
 public:
  bool sealFails = false;
  std::optional<std::string> seal(const std::string& plain) override {
    if (sealFails) return std::nullopt;
    return "T" + std::string(plain.rbegin(), plain.rend()) + std::string(300, '\x01');
  }
  std::optional<std::string> open(const std::string& sealed) override {
    if (sealed.size() < 301 || sealed[0] != 'T') return std::nullopt;
    const std::string body = sealed.substr(1, sealed.size() - 301);
    return std::string(body.rbegin(), body.rend());
  }
};

std::string stored(MemorySettings& s, const char* section, const char* key) {
  return s.getValue(SettingsRoot::User, settingsKeyPath(section), key).value_or("<absent>");
}

}  // namespace

TEST(SendSettings, PasswordsAreSealedInTheStoreAndReadBack) {
  MemorySettings store;
  TagBox box;
  SendSettings v;
  v.ftpServer = "ftp.example.org";
  v.ftpUser = "alice";
  v.ftpPassword = "s3cr:t@pw";
  v.ftpFolder = "in";
  storeFtpSettings(store, box, v);
  storeSmtpHost(store, box, "bob:hunter2@mail.example.org");
  storeReplyTo(store, "me@example.org");
  storeSendMethod(store, SendMethod::Ftp);
  storeUseMapi(store, false);
  storeRecipients(store, "a@x.example");

  for (const auto& [section, key] : {std::pair{"SendFTP", "FtpPassword"}, std::pair{"Email", "MailSMTPHost"}}) {
    const std::string text = stored(store, section, key);
    EXPECT_EQ(text.rfind(kSealedMarker, 0), 0u) << key;
    EXPECT_EQ(text.find("s3cr"), std::string::npos) << key;
    EXPECT_EQ(text.find("hunter2"), std::string::npos) << key;
    EXPECT_GT(text.size(), kMaxSettingChars) << key;  // longer than an ordinary value, read whole
  }
  const SendSettings back = loadSendSettings(store, box);
  EXPECT_EQ(back.ftpPassword, "s3cr:t@pw");
  EXPECT_EQ(back.smtpHost, "bob:hunter2@mail.example.org");
  EXPECT_EQ(back.method, SendMethod::Ftp);
  EXPECT_FALSE(back.useMapi);
  EXPECT_EQ(back.replyTo, "me@example.org");
  EXPECT_EQ(back.address, "a@x.example");
  EXPECT_EQ(back.ftpFolder, "in");
}

TEST(SendSettings, PlainOlderValuesAndUnopenableOnes) {
  MemorySettings store;
  TagBox box;
  // Written by a version that kept them as typed.
  store.writeUserString("SendFTP", "FtpPassword", "old-plain");
  store.writeUserString("Email", "MailSMTPHost", "carol:pw@smtp.example.org");
  SendSettings back = loadSendSettings(store, box);
  EXPECT_EQ(back.ftpPassword, "old-plain");
  EXPECT_EQ(back.smtpHost, "carol:pw@smtp.example.org");
  EXPECT_TRUE(back.useMapi);  // the default
  EXPECT_EQ(back.method, SendMethod::Email);
  // A host alone is no secret and stays readable.
  storeSmtpHost(store, box, "smtp.example.org");
  EXPECT_EQ(stored(store, "Email", "MailSMTPHost"), "smtp.example.org");
  // A sealed value that cannot be opened (another user's, damaged) reads as empty, never as the blob.
  store.writeUserString("SendFTP", "FtpPassword", std::string(kSealedMarker) + "QUJD");
  EXPECT_EQ(loadSendSettings(store, box).ftpPassword, "");
  store.writeUserString("SendFTP", "FtpPassword", std::string(kSealedMarker) + "not base64!");
  EXPECT_EQ(loadSendSettings(store, box).ftpPassword, "");
  // When sealing fails the password is not kept rather than kept readable.
  box.sealFails = true;
  SendSettings v;
  v.ftpPassword = "typed";
  storeFtpSettings(store, box, v);
  EXPECT_EQ(stored(store, "SendFTP", "FtpPassword"), "");
}

TEST(SendDialogRules, OkRefusesWhatCannotBeSent) {
  SendSettings email;
  EXPECT_EQ(checkSendDialog(email)->text, "Please enter the email address of the recipient.");
  EXPECT_EQ(checkSendDialog(email)->item, kItemAddress);
  email.address = "a@x.example\r\nBcc: b@y.example";
  EXPECT_NE(checkSendDialog(email)->text.find("caractère interdit"), std::string::npos);
  email.address = std::string(300, 'a');
  EXPECT_NE(checkSendDialog(email)->text.find("259"), std::string::npos);
  email.address = "a@x.example, b@y.example";
  EXPECT_FALSE(checkSendDialog(email));

  const std::string ftpText =
      "FTP Server or user details are required. If you don't know what they are, contact the ftp server hosting "
      "company.";
  SendSettings ftp;
  ftp.method = SendMethod::Ftp;
  ftp.ftpServer = "s", ftp.ftpUser = "u", ftp.ftpPassword = "p", ftp.ftpFolder = "f";
  EXPECT_FALSE(checkSendDialog(ftp));
  for (std::string SendSettings::*field :
       {&SendSettings::ftpServer, &SendSettings::ftpUser, &SendSettings::ftpPassword, &SendSettings::ftpFolder}) {
    SendSettings missing = ftp;
    missing.*field = "";
    ASSERT_TRUE(checkSendDialog(missing));
    EXPECT_EQ(checkSendDialog(missing)->text, ftpText);
  }
}

TEST(SendDialogRules, EmailSettingsRefusals) {
  const struct {
    bool mapi, available;
    const char* host;
    const char* reply;
    const char* caption;  // nullptr: accepted
  } cases[] = {
      {true, true, "", "", nullptr},
      {true, false, "smtp", "me@x", "MAPI Not Detected"},
      {false, false, "", "me@x", "Mailhost Required"},
      {false, false, "smtp", "", "Reply Email Required"},
      {false, false, "smtp", "me@x>\r\nRCPT TO:<e@z", "Reply Email Required"},
      {false, false, "smtp", "me@x", nullptr},
  };
  for (const auto& c : cases) {
    const auto r = checkEmailSettings(c.mapi, c.available, c.host, c.reply);
    if (!c.caption) {
      EXPECT_FALSE(r) << c.host << "/" << c.reply;
      continue;
    }
    ASSERT_TRUE(r);
    EXPECT_EQ(r->caption, c.caption);
    EXPECT_TRUE(r->information);
  }
  EXPECT_EQ(sendReadiness(true, false), SendReadiness::Ready);
  EXPECT_EQ(sendReadiness(true, true), SendReadiness::NeedsSave);
  EXPECT_EQ(sendReadiness(false, false), SendReadiness::NeedsSave);
}

#include "send/SendSettings.h"

#include <vector>

#include "send/Base64.h"
#include "send/MailAddresses.h"

namespace tv {

namespace {

constexpr const char* kSettings = "Settings";
constexpr const char* kSendEmail = "SendEmail";
constexpr const char* kSendFtp = "SendFTP";
constexpr const char* kEmail = "Email";

// Base64 back to bytes; nothing for text that is not Base64.
std::optional<std::string> unbase64(const std::string& text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < text.size(); i += 4) {
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        v[k] = 0;
        ++pad;
      } else {
        if (pad) return std::nullopt;
        v[k] = value(c);
        if (v[k] < 0) return std::nullopt;
      }
    }
    const uint32_t n = (uint32_t(v[0]) << 18) | (uint32_t(v[1]) << 12) | (uint32_t(v[2]) << 6) | uint32_t(v[3]);
    out += static_cast<char>(n >> 16);
    if (pad < 2) out += static_cast<char>((n >> 8) & 0xFF);
    if (pad < 1) out += static_cast<char>(n & 0xFF);
  }
  return out;
}

// The whole stored text: a sealed value is longer than the 259 characters an ordinary read keeps.
std::string readWhole(ISettings& settings, const char* section, const char* key) {
  return settings.getValue(SettingsRoot::User, settingsKeyPath(section), key).value_or("");
}

}  // namespace

std::string sealForStore(ISecretBox& secrets, const std::string& plain) {
  if (plain.empty()) return {};
  std::optional<std::string> sealed = secrets.seal(plain);
  if (!sealed) return {};
  return kSealedMarker + base64(*sealed);
}

std::string openFromStore(ISecretBox& secrets, const std::string& stored) {
  const std::string marker = kSealedMarker;
  if (stored.compare(0, marker.size(), marker) != 0) return stored;  // written before sealing existed
  std::optional<std::string> bytes = unbase64(stored.substr(marker.size()));
  if (!bytes) return {};
  return secrets.open(*bytes).value_or("");
}

SendSettings loadSendSettings(ISettings& settings, ISecretBox& secrets) {
  SendSettings s;
  s.method = settings.readUserInt(kSettings, "SendMethod", 0) == 1 ? SendMethod::Ftp : SendMethod::Email;
  s.address = settings.readUserString(kSendEmail, "Address", "");
  s.ftpServer = settings.readUserString(kSendFtp, "FtpServer", "");
  s.ftpUser = settings.readUserString(kSendFtp, "FtpUserName", "");
  s.ftpPassword = openFromStore(secrets, readWhole(settings, kSendFtp, "FtpPassword"));
  s.ftpFolder = settings.readUserString(kSendFtp, "FtpDirectory", "");
  s.useMapi = settings.readUserBool(kEmail, "UseMAPI", true);
  s.smtpHost = openFromStore(secrets, readWhole(settings, kEmail, "MailSMTPHost"));
  s.replyTo = settings.readUserString(kEmail, "ReplyToEmail", "");
  return s;
}

void storeSendMethod(ISettings& settings, SendMethod method) {
  settings.writeUserInt(kSettings, "SendMethod", static_cast<int32_t>(method));
}

void storeRecipients(ISettings& settings, const std::string& address) {
  settings.writeUserString(kSendEmail, "Address", address);
}

void storeFtpSettings(ISettings& settings, ISecretBox& secrets, const SendSettings& values) {
  settings.writeUserString(kSendFtp, "FtpServer", values.ftpServer);
  settings.writeUserString(kSendFtp, "FtpUserName", values.ftpUser);
  settings.setValue(SettingsRoot::User, settingsKeyPath(kSendFtp), "FtpPassword",
                    sealForStore(secrets, values.ftpPassword));
  settings.writeUserString(kSendFtp, "FtpDirectory", values.ftpFolder);
}

void storeUseMapi(ISettings& settings, bool useMapi) { settings.writeUserBool(kEmail, "UseMAPI", useMapi); }

void storeSmtpHost(ISettings& settings, ISecretBox& secrets, const std::string& hostText) {
  // A host alone stays readable; with a user name the text carries the password and is sealed.
  const std::string stored = parseSmtpHost(hostText).authenticates() ? sealForStore(secrets, hostText) : hostText;
  settings.setValue(SettingsRoot::User, settingsKeyPath(kEmail), "MailSMTPHost", stored);
}

void storeReplyTo(ISettings& settings, const std::string& address) {
  settings.writeUserString(kEmail, "ReplyToEmail", address);
}

std::optional<SendRefusal> checkSendDialog(const SendSettings& v) {
  if (v.method == SendMethod::Email) {
    if (v.address.empty())
      return SendRefusal{kItemAddress, kSendBoxCaptionText, "Please enter the email address of the recipient."};
    std::vector<std::string> pieces;
    AddressCheck c = splitSmtpRecipients(v.address, pieces);
    if (c.ok()) c = splitMapiRecipients(v.address, pieces);
    if (!c.ok()) return SendRefusal{kItemAddress, kSendBoxCaptionText, addressFaultMessage(c)};
    return std::nullopt;
  }
  if (v.ftpServer.empty() || v.ftpUser.empty() || v.ftpPassword.empty() || v.ftpFolder.empty())
    return SendRefusal{v.ftpServer.empty() ? kItemServer : v.ftpUser.empty() ? kItemUser
                                                       : v.ftpPassword.empty() ? kItemPassword
                                                                               : kItemFolder,
                       kSendBoxCaptionText,
                       "FTP Server or user details are required. If you don't know what they are, contact the ftp "
                       "server hosting company."};
  return std::nullopt;
}

std::optional<SendRefusal> checkEmailSettings(bool useMapi, bool mapiAvailable, const std::string& host,
                                              const std::string& replyTo) {
  if (useMapi) {
    if (mapiAvailable) return std::nullopt;
    return SendRefusal{kItemMapi, "MAPI Not Detected",
                       "Your email software (eg. Eudora / Outlook) has not been setup for MAPI. Refer to your email "
                       "software Help to find out how to set it up for MAPI. Otherwise use the SMTP option.",
                       true};
  }
  if (host.empty())
    return SendRefusal{kItemSmtpHost, "Mailhost Required",
                       "If you choose SMTP you must enter a SMTP mailhost. Call your ISP if you don't know what your "
                       "SMTP mailhost is.",
                       true};
  if (replyTo.empty())
    return SendRefusal{kItemReplyTo, "Reply Email Required",
                       "If you choose SMTP you must enter a valid reply-to address. Enter your email address.", true};
  if (AddressCheck c = checkSingleAddress(replyTo); !c.ok())
    return SendRefusal{kItemReplyTo, "Reply Email Required", addressFaultMessage(c), true};
  return std::nullopt;
}

SendReadiness sendReadiness(bool hasFile, bool modified) {
  return hasFile && !modified ? SendReadiness::Ready : SendReadiness::NeedsSave;
}

}  // namespace tv

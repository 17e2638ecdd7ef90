// The stored settings of sending, and the rules the two dialogs ("Send File", "Paramètres Email")
// apply on OK. The values that carry a password — "FtpPassword" and an SMTP host text with a user
// name — are stored sealed for the current user (the system's data protection on Windows), behind a
// marker; a plain value written by an older version is still read as it is.
#pragma once
#include <optional>
#include <string>

#include "settings/Settings.h"

namespace tv {

// Seals and opens secrets for the current user. Either call gives nothing on failure.
class ISecretBox {
 public:
  virtual ~ISecretBox() = default;
  virtual std::optional<std::string> seal(const std::string& plain) = 0;
  virtual std::optional<std::string> open(const std::string& sealed) = 0;
};

// The prefix of a sealed value in the store; the rest is the sealed bytes in Base64.
inline constexpr const char* kSealedMarker = "{sealed}";
inline constexpr const char* kSendBoxCaptionText = "Trelvox";

enum class SendMethod { Email = 0, Ftp = 1 };

struct SendSettings {
  SendMethod method = SendMethod::Email;
  std::string address;  // recipients
  std::string ftpServer, ftpUser, ftpPassword, ftpFolder;
  bool useMapi = true;
  std::string smtpHost;  // may carry user:password
  std::string replyTo;
};

SendSettings loadSendSettings(ISettings& settings, ISecretBox& secrets);
void storeSendMethod(ISettings& settings, SendMethod method);
void storeRecipients(ISettings& settings, const std::string& address);
void storeFtpSettings(ISettings& settings, ISecretBox& secrets, const SendSettings& values);
void storeUseMapi(ISettings& settings, bool useMapi);
void storeSmtpHost(ISettings& settings, ISecretBox& secrets, const std::string& hostText);
void storeReplyTo(ISettings& settings, const std::string& address);

// A secret as it is stored ("" when it cannot be sealed: better retyped than kept readable), and
// back ("" when a sealed value cannot be opened, e.g. another user's).
std::string sealForStore(ISecretBox& secrets, const std::string& plain);
std::string openFromStore(ISecretBox& secrets, const std::string& stored);

// What OK in a dialog refuses: the item that gets the focus back, the box's caption and text.
struct SendRefusal {
  int item = 0;
  std::string caption;
  std::string text;
  bool information = false;  // an information box rather than an error box
};

// Items of the "Send File" dialog.
enum SendItem { kItemEmail = 101, kItemAddress = 102, kItemSettings = 103, kItemFtp = 104, kItemServer = 105,
                kItemUser = 106, kItemPassword = 107, kItemFolder = 108 };
// Items of "Paramètres Email".
enum EmailItem { kItemMapi = 101, kItemSmtp = 102, kItemSmtpHost = 103, kItemReplyTo = 104 };

std::optional<SendRefusal> checkSendDialog(const SendSettings& values);
std::optional<SendRefusal> checkEmailSettings(bool useMapi, bool mapiAvailable, const std::string& host,
                                              const std::string& replyTo);

// Whether the document's file can go as it is: it needs a file, saved with every change.
enum class SendReadiness { Ready, NeedsSave };
SendReadiness sendReadiness(bool hasFile, bool modified);
inline constexpr const char* kSaveBeforeSendText =
    "Le document doit être enregistré avant d'être envoyé. Voulez-vous l'enregistrer maintenant ?";

}  // namespace tv

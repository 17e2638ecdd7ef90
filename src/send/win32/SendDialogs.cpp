#include "send/win32/SendDialogs.h"

#include "core/win32/DialogValues.h"
#include "core/win32/FormDialog.h"
#include "core/win32/WideText.h"
#include "net/SocketApi.h"
#include "send/SendSettings.h"
#include "send/win32/SendDialogIds.h"
#include "send/win32/SystemSending.h"

namespace tv {

namespace {

std::string field(HWND dialog, int item) { return windowText(GetDlgItem(dialog, item)); }
void setField(HWND dialog, int item, const std::string& text) { SetDlgItemTextW(dialog, item, wide(text).c_str()); }
bool checked(HWND dialog, int item) { return IsDlgButtonChecked(dialog, item) == BST_CHECKED; }

void refuse(HWND dialog, const SendRefusal& r) {
  refuseField(dialog, {r.item, r.text, r.caption, r.information ? UINT{MB_ICONINFORMATION} : UINT{MB_ICONERROR}});
}

// The two methods are set here rather than left to the buttons' own grouping: the address field and
// the "Réglages" button sit between them in the tab order.
void chooseMethod(HWND dialog, int id) {
  CheckDlgButton(dialog, IDC_SEND_EMAIL, id == IDC_SEND_EMAIL ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_SEND_FTP, id == IDC_SEND_FTP ? BST_CHECKED : BST_UNCHECKED);
}

// Only the fields of the chosen method can be typed in.
void enableFields(HWND dialog) {
  const bool email = checked(dialog, IDC_SEND_EMAIL);
  for (int item : {IDC_SEND_ADDRESS, IDC_SEND_SETTINGS}) EnableWindow(GetDlgItem(dialog, item), email);
  for (int item : {IDC_SEND_SERVER, IDC_SEND_USER, IDC_SEND_PASSWORD, IDC_SEND_FOLDER})
    EnableWindow(GetDlgItem(dialog, item), !email);
}

TaskResult sendNow(const SendSettings& s, const std::string& path, IProgress& progress, IPrompts& prompts) {
  if (s.method == SendMethod::Ftp) {
    const std::unique_ptr<IFtpClient> ftp = winInetFtp();
    return uploadByFtp(*ftp, progress, prompts, {s.ftpServer, s.ftpUser, s.ftpPassword, s.ftpFolder}, path);
  }
  MailRequest request;
  request.recipients = s.address;
  request.sender = s.replyTo;
  request.attachments = {path};
  if (s.useMapi) return sendMailMapi(request) ? TaskResult::Done : TaskResult::Failed;
  SmtpOptions options;
  options.heloName = localHostName();
  return sendMailSmtp(systemSockets(), progress, prompts, request, s.smtpHost, options);
}

}  // namespace

bool showEmailSettings(HWND owner, ISettings& settings) {
  ISecretBox& secrets = userSecretBox();
  SendSettings s = loadSendSettings(settings, secrets);
  FormDialog form;
  form.init = [&](HWND dialog) {
    CheckRadioButton(dialog, IDC_EMAIL_MAPI, IDC_EMAIL_SMTP, s.useMapi ? IDC_EMAIL_MAPI : IDC_EMAIL_SMTP);
    setField(dialog, IDC_EMAIL_HOST, s.smtpHost);
    setField(dialog, IDC_EMAIL_REPLY, s.replyTo);
  };
  form.command = [&](HWND dialog, int id, int) {
    if (id != IDOK) return false;
    const bool useMapi = checked(dialog, IDC_EMAIL_MAPI);
    const std::string host = field(dialog, IDC_EMAIL_HOST), reply = field(dialog, IDC_EMAIL_REPLY);
    const auto refusal = checkEmailSettings(useMapi, useMapi && mapiAvailable(), host, reply);
    // What was accepted before the refusal is kept: the choice, then the host, then the reply-to.
    const int refused = refusal ? refusal->item : 0;
    if (refused != kItemMapi) storeUseMapi(settings, useMapi);
    if (refused != kItemMapi && refused != kItemSmtpHost) storeSmtpHost(settings, secrets, host);
    if (!refusal) storeReplyTo(settings, reply);
    if (refusal) {
      refuse(dialog, *refusal);
      return true;
    }
    EndDialog(dialog, IDOK);
    return true;
  };
  return runFormDialog(owner, L"LEmailSendSet", form) == IDOK;
}

bool showSendDialog(HWND owner, const std::string& path, ISettings& settings, IPrompts& prompts,
                    const RunSendTask& runTask) {
  ISecretBox& secrets = userSecretBox();
  FormDialog form;
  form.init = [&](HWND dialog) {
    const SendSettings s = loadSendSettings(settings, secrets);
    chooseMethod(dialog, s.method == SendMethod::Ftp ? IDC_SEND_FTP : IDC_SEND_EMAIL);
    setField(dialog, IDC_SEND_ADDRESS, s.address);
    setField(dialog, IDC_SEND_SERVER, s.ftpServer);
    setField(dialog, IDC_SEND_USER, s.ftpUser);
    setField(dialog, IDC_SEND_PASSWORD, s.ftpPassword);
    setField(dialog, IDC_SEND_FOLDER, s.ftpFolder);
    enableFields(dialog);
  };
  form.command = [&](HWND dialog, int id, int code) {
    if (id == IDC_SEND_EMAIL || id == IDC_SEND_FTP) {
      if (code == BN_CLICKED) {
        chooseMethod(dialog, id);
        enableFields(dialog);
      }
      return true;
    }
    if (id == IDC_SEND_SETTINGS) {
      showEmailSettings(dialog, settings);
      return true;
    }
    if (id != IDOK) return false;
    SendSettings s = loadSendSettings(settings, secrets);
    s.method = checked(dialog, IDC_SEND_FTP) ? SendMethod::Ftp : SendMethod::Email;
    if (s.method == SendMethod::Email) {
      s.address = field(dialog, IDC_SEND_ADDRESS);
      storeRecipients(settings, s.address);
    } else {
      s.ftpServer = field(dialog, IDC_SEND_SERVER);
      s.ftpUser = field(dialog, IDC_SEND_USER);
      s.ftpPassword = field(dialog, IDC_SEND_PASSWORD);
      s.ftpFolder = field(dialog, IDC_SEND_FOLDER);
      storeFtpSettings(settings, secrets, s);
    }
    if (const auto refusal = checkSendDialog(s)) {
      refuse(dialog, *refusal);
      return true;
    }
    storeSendMethod(settings, s.method);
    const TaskResult r =
        runTask("Sending File...", [&](IProgress& progress) { return sendNow(s, path, progress, prompts); });
    if (r == TaskResult::Done) EndDialog(dialog, IDOK);
    return true;
  };
  return runFormDialog(owner, MAKEINTRESOURCEW(IDD_SEND_FILE), form) == IDOK;
}

}  // namespace tv

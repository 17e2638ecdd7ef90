// Sending the document's file end to end: "Envoyer..." on an opened WAV, the address typed with
// real keys, sent by SMTP to a loopback mail server in this process that keeps what it received;
// the FTP fields typed and refused by an unreachable server, with the password stored sealed; a
// changed document offered for saving first.
#include <windows.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "../net/LoopbackServer.h"
#include "EditorFixture.h"
#include "TestQuery.h"
#include "core/CommandIds.h"
#include "send/win32/SendDialogIds.h"

using namespace e2e;

namespace {

// Moves the dialog's focus to `item`, as Tab would, and brings the dialog to the front.
void focusItem(HWND dialog, int item) {
  SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, item)), TRUE);
  focus(dialog);
}

// Types `text` into the dialog's field `item` with the keyboard, shift held where the layout needs it.
void typeText(HWND dialog, int item, const std::wstring& text) {
  focusItem(dialog, item);
  for (wchar_t c : text) {
    const SHORT scan = VkKeyScanW(c);
    const bool shift = (scan >> 8) & 1;
    if (shift) keyDown(VK_SHIFT);
    tap(static_cast<WORD>(scan & 0xFF));
    if (shift) keyUp(VK_SHIFT);
  }
}

void press(HWND dialog, int id) { PostMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// A mail server that accepts everything and keeps the lines of the message.
struct MailSink {
  std::mutex lock;
  std::vector<std::string> lines;
  void session(tvtest::Connection& c) {
    c.send("220 e2e ESMTP\r\n");
    std::string line;
    bool data = false;
    while (c.readLine(line)) {
      {
        std::lock_guard<std::mutex> g(lock);
        lines.push_back(line);
      }
      if (data) {
        if (line == ".") {
          data = false;
          c.send("250 queued\r\n");
        }
      } else if (line == "DATA") {
        data = true;
        c.send("354 go ahead\r\n");
      } else if (line == "QUIT") {
        c.send("221 bye\r\n");
        return;
      } else {
        c.send("250 ok\r\n");
      }
    }
  }
};

std::string unbase64(const std::string& text) {
  std::string out;
  int bits = 0, value = 0;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+') v = 62;
    else if (c == '/') v = 63;
    else continue;
    value = (value << 6) | v;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((value >> bits) & 0xFF);
    }
  }
  return out;
}

}  // namespace

TEST_F(EditorTest, SendByEmailTypesTheAddressAndTheServerGetsTheFile) {
  const std::wstring wav = writeWav(L"envoi-smtp.wav", 8000, 4000);
  MailSink sink;
  {
    tvtest::LoopbackServer server([&](tvtest::Connection& c) { sink.session(c); });
    writeSetting(L"Email", L"UseMAPI", L"0");
    writeSetting(L"Email", L"MailSMTPHost", L"127.0.0.1:" + std::to_wstring(server.port()));
    writeSetting(L"Email", L"ReplyToEmail", L"moi@example.org");
    HWND frame = startEditor(L"\"" + wav + L"\"");
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);
    command(frame, IDM_SEND);
    HWND dialog = waitDialog(L"Send File");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_SEND_EMAIL), BST_CHECKED);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_SEND_SERVER)));
    typeText(dialog, IDC_SEND_ADDRESS, L"ami@example.org, autre@example.org");
    EXPECT_EQ(text(GetDlgItem(dialog, IDC_SEND_ADDRESS)), "ami@example.org, autre@example.org");
    screenshot(L"send-email-dialog");
    press(dialog, IDOK);
    ASSERT_TRUE(waitGone(dialog, 30000));
    EXPECT_EQ(readSetting(L"SendEmail", L"Address"), "ami@example.org, autre@example.org");
    EXPECT_EQ(readSetting(L"Settings", L"SendMethod"), "0");
    screenshot(L"send-email-done");
  }
  std::lock_guard<std::mutex> g(sink.lock);
  const std::vector<std::string>& lines = sink.lines;
  auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  EXPECT_TRUE(has("MAIL FROM:<moi@example.org>"));
  EXPECT_TRUE(has("RCPT TO:<ami@example.org>"));
  EXPECT_TRUE(has("RCPT TO:< autre@example.org>"));
  EXPECT_TRUE(has("Content-Type: audio/wav; name=\"envoi-smtp.wav\""));
  // The attachment's lines, from the blank line after its headers to the closing boundary.
  auto at = std::find(lines.begin(), lines.end(), "Content-Disposition: attachment; filename=\"envoi-smtp.wav\"");
  ASSERT_NE(at, lines.end());
  std::string encoded;
  for (auto l = at + 2; l != lines.end() && l->rfind("--", 0) != 0; ++l) encoded += *l;
  EXPECT_EQ(unbase64(encoded), readFile(wav));
}

TEST_F(EditorTest, SendByFtpToAnUnreachableServerSaysSoAndKeepsThePasswordSealed) {
  const std::wstring wav = writeWav(L"envoi-ftp.wav", 8000, 2000);
  HWND frame = startEditor(L"\"" + wav + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);
  command(frame, IDM_SEND);
  HWND dialog = waitDialog(L"Send File");
  ASSERT_NE(dialog, nullptr);
  // The FTP choice with the keyboard: the focus on its radio button, then the space bar.
  focusItem(dialog, IDC_SEND_FTP);
  tap(VK_SPACE);
  settle();
  EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_SEND_FTP), BST_CHECKED);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_SEND_PASSWORD)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_SEND_ADDRESS)));
  // Not every field: the dialog refuses and stays.
  typeText(dialog, IDC_SEND_SERVER, L"127.0.0.1");
  press(dialog, IDOK);
  HWND box = waitDialog(L"Trelvox");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(messageBoxText(box),
            "FTP Server or user details are required. If you don't know what they are, contact the ftp server "
            "hosting company.");
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(box));
  typeText(dialog, IDC_SEND_USER, L"alice");
  typeText(dialog, IDC_SEND_PASSWORD, L"Secret-42");
  typeText(dialog, IDC_SEND_FOLDER, L"sons");
  screenshot(L"send-ftp-dialog");
  press(dialog, IDOK);
  box = waitDialog(L"Trelvox", 60000);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(messageBoxText(box), "Unable to log onto server \"127.0.0.1\"");
  screenshot(L"send-ftp-refused");
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(box));
  EXPECT_TRUE(IsWindow(dialog));
  const std::string stored = readSetting(L"SendFTP", L"FtpPassword");
  EXPECT_EQ(stored.rfind("{sealed}", 0), 0u) << stored;
  EXPECT_EQ(stored.find("Secret-42"), std::string::npos);
  EXPECT_EQ(readSetting(L"SendFTP", L"FtpUserName"), "alice");
  press(dialog, IDCANCEL);
  EXPECT_TRUE(waitGone(dialog));
  // Opened again, the dialog shows the password it read back (masked) and the FTP choice.
  command(frame, IDM_SEND);
  dialog = waitDialog(L"Send File");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_SEND_FTP), BST_CHECKED);
  EXPECT_EQ(text(GetDlgItem(dialog, IDC_SEND_PASSWORD)), "Secret-42");
  press(dialog, IDCANCEL);
  EXPECT_TRUE(waitGone(dialog));
}

TEST_F(EditorTest, AChangedDocumentIsOfferedForSavingBeforeSending) {
  const std::wstring wav = writeWav(L"envoi-change.wav", 8000, 2000);
  HWND frame = startEditor(L"\"" + wav + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);
  ASSERT_TRUE(modifyByDeletingAll(frame));
  command(frame, IDM_SEND);
  HWND box = waitDialog(L"Envoyer");
  ASSERT_NE(box, nullptr);
  EXPECT_NE(messageBoxText(box).find("doit être enregistré"), std::string::npos) << messageBoxText(box);
  screenshot(L"send-save-first");
  PostMessageW(box, WM_COMMAND, IDNO, 0);
  ASSERT_TRUE(waitGone(box));
  settle();
  EXPECT_EQ(findDialog(L"Send File"), nullptr);
  EXPECT_EQ(query(frame, kQueryModified), 1);
}

namespace {

// The attachment of a received message, decoded.
std::string attachmentOf(const std::string& eml, const std::string& fileName) {
  const size_t at = eml.find("filename=\"" + fileName + "\"");
  if (at == std::string::npos) return "<no attachment>";
  const size_t start = eml.find("\r\n\r\n", at);
  const size_t end = eml.find("\r\n--", start);
  return unbase64(eml.substr(start, end - start));
}

}  // namespace

// With the real servers of fixture_servers.py on ports 25 and 21: the host text's default port,
// AUTH LOGIN from a plain stored host text of an older version, and the FTP upload with the
// password typed, stored sealed.
TEST_F(EditorTest, SendByEmailAndByFtpToRealServersOnTheirPorts) {
  const std::wstring servers = TV_SEND_SERVERS_W;
  if (GetFileAttributesW((servers + L"\\ready").c_str()) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "the servers on ports 25 and 21 run as the ctest fixture e2e_send_servers (root)";
  const std::wstring wav = writeWav(L"envoi-reel.wav", 22050, 30000);
  writeSetting(L"Email", L"UseMAPI", L"0");
  writeSetting(L"Email", L"MailSMTPHost", L"alice:s3cr:t@pw@127.0.0.1");
  writeSetting(L"Email", L"ReplyToEmail", L"moi@example.org");
  HWND frame = startEditor(L"\"" + wav + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);

  command(frame, IDM_SEND);
  HWND dialog = waitDialog(L"Send File");
  ASSERT_NE(dialog, nullptr);
  typeText(dialog, IDC_SEND_ADDRESS, L"ami@example.org");
  press(dialog, IDOK);
  ASSERT_TRUE(waitGone(dialog, 60000));
  EXPECT_EQ(attachmentOf(readFile(servers + L"\\mail-1.eml"), "envoi-reel.wav"), readFile(wav));
  const std::string envelope = readFile(servers + L"\\mail-1.json");
  EXPECT_NE(envelope.find("\"alice\""), std::string::npos) << envelope;

  command(frame, IDM_SEND);
  dialog = waitDialog(L"Send File");
  ASSERT_NE(dialog, nullptr);
  focusItem(dialog, IDC_SEND_FTP);
  tap(VK_SPACE);
  settle();
  typeText(dialog, IDC_SEND_SERVER, L"127.0.0.1");
  typeText(dialog, IDC_SEND_USER, L"alice");
  typeText(dialog, IDC_SEND_PASSWORD, L"pw");
  typeText(dialog, IDC_SEND_FOLDER, L"incoming");
  screenshot(L"send-ftp-real");
  press(dialog, IDOK);
  ASSERT_TRUE(waitGone(dialog, 60000));
  EXPECT_EQ(readFile(servers + L"\\ftp\\incoming\\envoi-reel.wav"), readFile(wav));
  const std::string stored = readSetting(L"SendFTP", L"FtpPassword");
  EXPECT_EQ(stored.rfind("{sealed}", 0), 0u) << stored;
  EXPECT_NE(stored, "pw");
  EXPECT_EQ(readSetting(L"Settings", L"SendMethod"), "1");
}

// "Réglages" opens "Paramètres Email": MAPI without the system's flag is refused with its message,
// then SMTP without a host, then without a reply-to address; what was accepted is kept, and the host
// text that carries a password is stored sealed.
TEST_F(EditorTest, EmailSettingsRefuseInTurnAndStoreTheHostSealed) {
  // The system's profile says whether a MAPI client is set up (Wine's says so): off for this scenario.
  struct ProfileMapiOff {
    char saved[32] = {};
    ProfileMapiOff() {
      GetProfileStringA("Mail", "MAPI", "", saved, sizeof saved);
      WriteProfileStringA("Mail", "MAPI", "0");
    }
    ~ProfileMapiOff() { WriteProfileStringA("Mail", "MAPI", saved[0] ? saved : nullptr); }
  } mapiOff;
  const std::wstring wav = writeWav(L"envoi-reglages.wav", 8000, 2000);
  HWND frame = startEditor(L"\"" + wav + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);
  command(frame, IDM_SEND);
  HWND send = waitDialog(L"Send File");
  ASSERT_NE(send, nullptr);
  press(send, IDC_SEND_SETTINGS);
  HWND settings = waitDialog(L"Paramètres Email");
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(IsDlgButtonChecked(settings, IDC_EMAIL_MAPI), BST_CHECKED);  // the default
  screenshot(L"send-email-settings");
  struct Step {
    std::function<void()> act;
    const wchar_t* caption;
    const char* start;
  } steps[] = {
      {[] {}, L"MAPI Not Detected", "Your email software (eg. Eudora / Outlook) has not been setup for MAPI."},
      {[&] {
         focusItem(settings, IDC_EMAIL_SMTP);
         tap(VK_SPACE);
       },
       L"Mailhost Required", "If you choose SMTP you must enter a SMTP mailhost."},
      {[&] { typeText(settings, IDC_EMAIL_HOST, L"bob:Motdepasse9@smtp.example.org"); }, L"Reply Email Required",
       "If you choose SMTP you must enter a valid reply-to address."},
  };
  for (const Step& s : steps) {
    s.act();
    press(settings, IDOK);
    HWND box = waitDialog(s.caption);
    ASSERT_NE(box, nullptr) << utf8Of(s.caption);
    EXPECT_EQ(messageBoxText(box).rfind(s.start, 0), 0u) << messageBoxText(box);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(waitGone(box));
    EXPECT_TRUE(IsWindow(settings));
  }
  // Refused at the reply-to: the choice and the host were accepted and stored.
  EXPECT_EQ(readSetting(L"Email", L"UseMAPI"), "0");
  const std::string host = readSetting(L"Email", L"MailSMTPHost");
  EXPECT_EQ(host.rfind("{sealed}", 0), 0u) << host;
  EXPECT_EQ(host.find("Motdepasse9"), std::string::npos);
  typeText(settings, IDC_EMAIL_REPLY, L"moi@example.org");
  press(settings, IDOK);
  ASSERT_TRUE(waitGone(settings));
  EXPECT_EQ(readSetting(L"Email", L"ReplyToEmail"), "moi@example.org");
  EXPECT_TRUE(IsWindow(send));
  press(send, IDCANCEL);
  EXPECT_TRUE(waitGone(send));
}

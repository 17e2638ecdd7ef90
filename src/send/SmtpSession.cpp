#include "send/SmtpSession.h"

#include <algorithm>
#include <memory>

#include "net/SocketClient.h"
#include "send/Base64.h"
#include "send/MailAddresses.h"
#include "send/MailMessage.h"
#include "send/SmtpReply.h"

namespace tv {

namespace {

constexpr size_t kReceivePiece = 512;
// Lines of Base64 sent in one piece: whole 57-byte lines, so the cut between pieces never shows.
constexpr size_t kLinesPerPiece = 64;
constexpr const char* kConnectionLost =
    "La connexion au serveur de messagerie a été perdue : le message n'a pas été envoyé.";

struct Attachment {
  std::string path;
  std::unique_ptr<IByteSource> source;
};

class SmtpSession {
 public:
  SmtpSession(ISocketApi& sockets, IProgress& progress, IPrompts& prompts, const SmtpOptions& options)
      : client_(sockets, progress), progress_(progress), prompts_(prompts), options_(options) {}

  TaskResult run(const MailRequest& request, const std::string& hostText);

 private:
  // A failure: the error box, then the connection closed.
  TaskResult fail(const std::string& message) {
    client_.close();
    prompts_.show(kSendBoxCaption, message, BoxKind::Error);
    return TaskResult::Failed;
  }
  TaskResult cancelled() {
    client_.close();
    return TaskResult::Cancelled;
  }
  // Sends a command and reads the reply's code (0 when the connection failed).
  TaskResult command(const std::string& text, int& code);
  TaskResult reply(int& code);
  TaskResult send(const std::string& text, uint32_t ms) { return client_.sendText(text, ms); }
  TaskResult sendMessage(const MailRequest& request, std::vector<Attachment>& attachments);
  TaskResult sendAttachment(Attachment& a, const std::string& boundary, size_t index, size_t count);

  SocketClient client_;
  IProgress& progress_;
  IPrompts& prompts_;
  const SmtpOptions& options_;
  SmtpReplyAssembler replies_;
};

TaskResult SmtpSession::reply(int& code) {
  code = 0;
  while (!replies_.complete()) {
    uint8_t buffer[kReceivePiece];
    size_t got = 0;
    const TaskResult r = client_.receiveSome(buffer, sizeof buffer, got, options_.replyMs);
    if (r == TaskResult::Cancelled) return r;
    if (r != TaskResult::Done) return TaskResult::Done;  // the connection failed: code 0
    replies_.add(reinterpret_cast<const char*>(buffer), got);
  }
  code = replies_.code();
  replies_.next();
  return TaskResult::Done;
}

TaskResult SmtpSession::command(const std::string& text, int& code) {
  code = 0;
  const TaskResult sent = send(text, options_.commandMs);
  if (sent == TaskResult::Cancelled) return sent;
  if (sent != TaskResult::Done) return TaskResult::Done;  // code 0: the step's own message follows
  return reply(code);
}

TaskResult SmtpSession::run(const MailRequest& request, const std::string& hostText) {
  std::vector<std::string> recipients;
  if (AddressCheck c = splitSmtpRecipients(request.recipients, recipients); !c.ok())
    return fail(addressFaultMessage(c));
  if (AddressCheck c = checkSingleAddress(request.sender); !c.ok())
    return fail(c.fault == AddressFault::Empty
                    ? "If you choose SMTP you must enter a valid reply-to address. Enter your email address."
                    : addressFaultMessage(c));
  if (request.subject.find_first_of("\r\n") != std::string::npos)
    return fail("L'objet du message ne peut pas contenir de retour à la ligne.");
  // The files are opened before anything is sent: one that cannot be read stops the mail here.
  std::vector<Attachment> attachments;
  for (const std::string& path : request.attachments) {
    Attachment a{path, options_.open(path)};
    if (!a.source) return fail("Impossible de lire le fichier « " + path + " ».");
    attachments.push_back(std::move(a));
  }

  progress_.setText(0, "Sending Email");
  progress_.setText(1, "Connecting to server");
  const SmtpHost host = parseSmtpHost(hostText);
  if (host.host.empty())
    return fail("Unable to send email because you have not entered your SMTP host using Email Settings.");
  switch (client_.connect(smtpEndpoint(host), kSmtpPort, options_.connectMs, false)) {
    case TaskResult::Done: break;
    case TaskResult::Cancelled: return cancelled();
    case TaskResult::Failed: return fail("Unable to connect to mail server \"" + host.host + "\".");
  }

  progress_.setProgress(0.1);
  progress_.setText(1, "Logon to mail server");
  int code = 0;
  if (reply(code) == TaskResult::Cancelled) return cancelled();
  if (code != 220) return fail("Mail server not responding");

  const std::string hello = (host.authenticates() ? "EHLO " : "HELO ") + options_.heloName + "\r\n";
  if (command(hello, code) == TaskResult::Cancelled) return cancelled();
  if (code != 250) return fail("Mail host server error (HELO not accepted)");

  if (host.authenticates()) {
    // Each answer on one line: a long name or password must not be broken into Base64 lines.
    const char* const kAuthRefused = "Email authentication username or password not accepted";
    if (command("AUTH LOGIN\r\n", code) == TaskResult::Cancelled) return cancelled();
    if (code != 334) return fail(kAuthRefused);
    if (command(base64(host.user) + "\r\n", code) == TaskResult::Cancelled) return cancelled();
    if (code != 334) return fail(kAuthRefused);
    if (command(base64(host.password) + "\r\n", code) == TaskResult::Cancelled) return cancelled();
    if (code != 235) return fail(kAuthRefused);
  }

  if (command("MAIL FROM:<" + request.sender + ">\r\n", code) == TaskResult::Cancelled) return cancelled();
  if (code != 250) return fail("Mail host server error (MAIL FROM not accepted)");

  std::vector<std::string> refused;
  for (const std::string& r : recipients) {
    if (command("RCPT TO:<" + r + ">\r\n", code) == TaskResult::Cancelled) return cancelled();
    if (code != 250 && code != 251) refused.push_back(r);
  }
  if (refused.size() == recipients.size())
    return fail(
        "Mail send error (RCPT TO not accepted). Your server may required authenticated email. Append "
        ":username:password to the SMTP server name for authentication.");

  if (command("DATA\r\n", code) == TaskResult::Cancelled) return cancelled();
  if (code != 354) return fail("Mail host server error (DATA not accepted)");

  const TaskResult message = sendMessage(request, attachments);
  if (message != TaskResult::Done) return message;  // already reported; the terminator never went

  if (command("\r\n.\r\n", code) == TaskResult::Cancelled) return cancelled();
  if (code != 250) return fail("Mail host server error (data terminator not accepted)");

  progress_.setProgress(0.95);
  progress_.setText(1, "Quit");
  if (command("QUIT\r\n", code) == TaskResult::Cancelled) return cancelled();
  client_.close();

  if (!refused.empty()) {
    std::string list;
    for (const std::string& r : refused) list += (list.empty() ? "" : ", ") + r;
    prompts_.show(kSendBoxCaption,
                  "Le message a été envoyé, mais le serveur a refusé ces destinataires : " + list + ".",
                  BoxKind::Warning);
  }
  return TaskResult::Done;
}

TaskResult SmtpSession::sendMessage(const MailRequest& request, std::vector<Attachment>& attachments) {
  progress_.setProgress(0.2);
  progress_.setText(1, "Sending Message Text");
  std::string text = mailHeaders(request.sender, request.recipients, request.subject, mailDateNow());
  const std::string body = dotStuff(request.body);
  if (attachments.empty()) {
    text += "Content-Type: text/plain\r\n\r\n" + body;
    const TaskResult r = send(text, options_.textMs);
    if (r == TaskResult::Cancelled) return cancelled();
    if (r != TaskResult::Done) return fail(kConnectionLost);
    return TaskResult::Done;
  }
  const std::string boundary = chooseBoundary(request.body);
  text += "Content-Type: multipart/mixed; boundary=" + boundary + "\r\n\r\n--" + boundary + "\r\n";
  text += "Content-Type: text/plain\r\n\r\n" + body;
  TaskResult r = send(text, options_.textMs);
  if (r == TaskResult::Cancelled) return cancelled();
  if (r != TaskResult::Done) return fail(kConnectionLost);

  progress_.setProgress(0.3);
  progress_.setText(1, "Sending Message Attachment(s)");
  for (size_t i = 0; i < attachments.size(); ++i) {
    r = sendAttachment(attachments[i], boundary, i, attachments.size());
    if (r != TaskResult::Done) return r;
  }
  r = send("\r\n--" + boundary + "--\r\n", options_.attachmentMs);
  if (r == TaskResult::Cancelled) return cancelled();
  if (r != TaskResult::Done) return fail(kConnectionLost);
  return TaskResult::Done;
}

TaskResult SmtpSession::sendAttachment(Attachment& a, const std::string& boundary, size_t index, size_t count) {
  TaskResult r = send(attachmentPartHeader(boundary, fileNameOf(a.path)), options_.attachmentMs);
  if (r == TaskResult::Cancelled) return cancelled();
  if (r != TaskResult::Done) return fail(kConnectionLost);
  const double from = 0.3 + 0.6 * static_cast<double>(index) / static_cast<double>(count);
  const double span = 0.6 / static_cast<double>(count);
  const int64_t size = a.source->size();
  int64_t done = 0;
  std::vector<uint8_t> block(kBase64LineBytes * kLinesPerPiece);
  for (;;) {
    const long n = readFull(*a.source, block.data(), block.size());
    if (n < 0) {
      // Without the terminator the server drops the half message; it is never taken as sent.
      return fail("Impossible de lire le fichier « " + a.path + " » : le message n'a pas été envoyé.");
    }
    if (n == 0) break;
    r = send(base64Lines(block.data(), static_cast<size_t>(n)), options_.attachmentMs);
    if (r == TaskResult::Cancelled) return cancelled();
    if (r != TaskResult::Done) return fail(kConnectionLost);
    done += n;
    if (size > 0) progress_.setProgress(from + span * std::min(1.0, static_cast<double>(done) / static_cast<double>(size)));
    if (static_cast<size_t>(n) < block.size()) break;
  }
  return TaskResult::Done;
}

}  // namespace

TaskResult sendMailSmtp(ISocketApi& sockets, IProgress& progress, IPrompts& prompts, const MailRequest& request,
                        const std::string& hostText, const SmtpOptions& options) {
  SmtpSession session(sockets, progress, prompts, options);
  return session.run(request, hostText);
}

}  // namespace tv

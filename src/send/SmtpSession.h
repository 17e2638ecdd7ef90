// The program's own SMTP client: HELO (or EHLO and AUTH LOGIN when the host text names a user),
// MAIL FROM, one RCPT TO per recipient, DATA with the MIME message and the attachments in Base64,
// the terminator and QUIT, over the socket client inside the progress dialog. Every failure is an
// error box and a closed connection; the user's Cancel closes it silently. Nothing is reported as
// sent unless the server took the message, and recipients it refused are named.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Progress.h"
#include "core/Prompts.h"
#include "core/TaskResult.h"
#include "net/SocketApi.h"
#include "send/ByteSource.h"

namespace tv {

struct MailRequest {
  std::string recipients;  // as typed, comma-separated
  std::string sender;      // the reply-to address
  std::string subject;
  std::string body;
  std::vector<std::string> attachments;  // file paths
};

struct SmtpOptions {
  std::string heloName;  // the name this computer greets with
  uint32_t connectMs = 10000;
  uint32_t replyMs = 40000;    // per wait for more of a reply
  uint32_t commandMs = 20000;
  uint32_t textMs = 30000;
  uint32_t attachmentMs = 20000;
  ByteSourceOpener open = openFileSource;
};

// The caption of the error and warning boxes of sending.
inline constexpr const char* kSendBoxCaption = "Trelvox";

TaskResult sendMailSmtp(ISocketApi& sockets, IProgress& progress, IPrompts& prompts, const MailRequest& request,
                        const std::string& hostText, const SmtpOptions& options);

}  // namespace tv

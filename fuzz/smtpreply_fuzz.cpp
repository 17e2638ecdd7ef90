// Fuzzes what a mail server sends and what a user types for mail: the reply assembler fed in cuts
// the input chooses, the host text and the recipient lists.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "send/MailAddresses.h"
#include "send/SmtpReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t cut = data[0] % 64 + 1;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  tv::SmtpReplyAssembler replies;
  for (size_t at = 0; at < text.size(); at += cut) {
    replies.add(text.data() + at, std::min(cut, text.size() - at));
    while (replies.complete()) {
      if (replies.code() < 0 || replies.code() > 999) __builtin_trap();
      if (replies.lastLine().size() > tv::SmtpReplyAssembler::kMaxLine) __builtin_trap();
      replies.next();
    }
  }
  const tv::SmtpHost host = tv::parseSmtpHost(text);
  if (host.port == 0) __builtin_trap();
  std::vector<std::string> pieces;
  if (tv::splitSmtpRecipients(text, pieces).ok())
    for (const std::string& p : pieces)
      if (p.size() > tv::kMaxRecipientChars || p.find_first_of("\r\n<>") != std::string::npos) __builtin_trap();
  if (tv::splitMapiRecipients(text, pieces).ok())
    for (const std::string& p : pieces)
      if (p.size() > tv::kMaxRecipientChars || p.find_first_of("\r\n<>") != std::string::npos) __builtin_trap();
  return 0;
}

// The texts the user types for mail: the SMTP host text and the recipient list, split and checked
// before anything goes on the wire. An address that carries a line break or an angle bracket would
// add commands to the SMTP dialogue or headers to the message, and one longer than the command
// buffer would be cut into somebody else's address: both are refused, never sent.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tv {

constexpr uint16_t kSmtpPort = 25;
constexpr size_t kMaxRecipientChars = 259;

// "user:password@host", "host:user:password" or "host". The host is what follows the last "@" (a
// password may hold "@"); before it, user and password split at the first ":". A host followed by
// ":" and digits only names the port ("host:2525", "user:pw@host:2525"); otherwise the port is 25.
struct SmtpHost {
  std::string host;
  uint16_t port = kSmtpPort;
  std::string user;
  std::string password;
  bool authenticates() const { return !user.empty(); }
};
SmtpHost parseSmtpHost(const std::string& text);
// The host and port as the socket client takes them ("host:port").
std::string smtpEndpoint(const SmtpHost& host);

enum class AddressFault { None, ForbiddenCharacter, TooLong, Empty };

struct AddressCheck {
  AddressFault fault = AddressFault::None;
  std::string address;  // the piece at fault (cut for display)
  bool ok() const { return fault == AddressFault::None; }
};

// The French text the user reads for a fault.
std::string addressFaultMessage(const AddressCheck& check);

// SMTP recipients: the text split at commas, each piece kept as typed (a leading blank stays inside
// the angle brackets), pieces that are empty or only blanks skipped. Refused as a whole when a
// piece holds CR, LF, NUL, "<" or ">" or is longer than 259 characters, or when no piece is left.
AddressCheck splitSmtpRecipients(const std::string& text, std::vector<std::string>& pieces);
// MAPI recipients: entries at commas, an entry may be quoted with double quotes (commas inside stay),
// leading blanks and control characters skipped; the same refusals.
AddressCheck splitMapiRecipients(const std::string& text, std::vector<std::string>& entries);
// One address that goes into a command or a header as it is (the reply-to address).
AddressCheck checkSingleAddress(const std::string& text);

}  // namespace tv

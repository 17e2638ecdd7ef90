#include "send/MailAddresses.h"

namespace tv {

namespace {

std::string trimBlanks(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// "digits" as a port 1…65535, else 0.
uint16_t portOf(const std::string& digits) {
  if (digits.empty() || digits.size() > 5) return 0;
  uint32_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + static_cast<uint32_t>(c - '0');
  }
  return v >= 1 && v <= 65535 ? static_cast<uint16_t>(v) : 0;
}

// "host" or "host:port" into the record; a colon not followed by a valid port stays in the host,
// which then fails to resolve and is reported as a server that cannot be reached.
void takeHostAndPort(const std::string& text, SmtpHost& out) {
  const size_t colon = text.find(':');
  if (colon != std::string::npos) {
    if (uint16_t p = portOf(text.substr(colon + 1))) {
      out.host = trimBlanks(text.substr(0, colon));
      out.port = p;
      return;
    }
  }
  out.host = trimBlanks(text);
}

bool forbidden(char c) { return c == '\r' || c == '\n' || c == '\0' || c == '<' || c == '>'; }

AddressCheck checkPiece(const std::string& piece) {
  for (char c : piece)
    if (forbidden(c)) return {AddressFault::ForbiddenCharacter, piece};
  if (piece.size() > kMaxRecipientChars) return {AddressFault::TooLong, piece};
  return {};
}

bool blank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

SmtpHost parseSmtpHost(const std::string& text) {
  SmtpHost out;
  const size_t at = text.rfind('@');
  if (at != std::string::npos) {
    const std::string credentials = text.substr(0, at);
    const size_t colon = credentials.find(':');
    out.user = credentials.substr(0, colon);
    if (colon != std::string::npos) out.password = credentials.substr(colon + 1);
    takeHostAndPort(text.substr(at + 1), out);
    return out;
  }
  const size_t first = text.find(':');
  if (first == std::string::npos) {
    out.host = trimBlanks(text);
    return out;
  }
  const std::string rest = text.substr(first + 1);
  if (rest.find(':') == std::string::npos && portOf(rest)) {
    takeHostAndPort(text, out);
    return out;
  }
  out.host = trimBlanks(text.substr(0, first));
  const size_t second = rest.find(':');
  out.user = rest.substr(0, second);
  if (second != std::string::npos) out.password = rest.substr(second + 1);
  return out;
}

std::string smtpEndpoint(const SmtpHost& host) { return host.host + ":" + std::to_string(host.port); }

std::string addressFaultMessage(const AddressCheck& check) {
  std::string shown = check.address.size() > 60 ? check.address.substr(0, 60) + "…" : check.address;
  for (char& c : shown)
    if (c == '\r' || c == '\n' || c == '\0') c = ' ';
  switch (check.fault) {
    case AddressFault::None: return {};
    case AddressFault::ForbiddenCharacter:
      return "L'adresse « " + shown +
             " » contient un caractère interdit (retour à la ligne, « < » ou « > »). Corrigez l'adresse.";
    case AddressFault::TooLong:
      return "L'adresse « " + shown + " » dépasse " + std::to_string(kMaxRecipientChars) +
             " caractères. Corrigez l'adresse.";
    case AddressFault::Empty: return "Please enter the email address of the recipient.";
  }
  return {};
}

AddressCheck splitSmtpRecipients(const std::string& text, std::vector<std::string>& pieces) {
  pieces.clear();
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    const std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!blank(piece)) {
      AddressCheck c = checkPiece(piece);
      if (!c.ok()) {
        pieces.clear();
        return c;
      }
      pieces.push_back(piece);
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (pieces.empty()) return {AddressFault::Empty, text};
  return {};
}

AddressCheck splitMapiRecipients(const std::string& text, std::vector<std::string>& entries) {
  entries.clear();
  size_t i = 0;
  while (i < text.size()) {
    // Leading blanks and control characters are not part of an entry.
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ' && !forbidden(text[i])) ++i;
    if (i >= text.size()) break;
    std::string entry;
    if (text[i] == '"') {
      const size_t close = text.find('"', i + 1);
      entry = text.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
      i = close == std::string::npos ? text.size() : close + 1;
      const size_t comma = text.find(',', i);
      i = comma == std::string::npos ? text.size() : comma + 1;
    } else {
      const size_t comma = text.find(',', i);
      entry = text.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
      i = comma == std::string::npos ? text.size() : comma + 1;
    }
    if (blank(entry)) continue;
    AddressCheck c = checkPiece(entry);
    if (!c.ok()) {
      entries.clear();
      return c;
    }
    entries.push_back(entry);
  }
  if (entries.empty()) return {AddressFault::Empty, text};
  return {};
}

AddressCheck checkSingleAddress(const std::string& text) {
  if (blank(text)) return {AddressFault::Empty, text};
  return checkPiece(text);
}

}  // namespace tv

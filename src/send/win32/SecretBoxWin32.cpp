// Stored passwords sealed with the system's data protection for the current user: only the same
// user on the same computer opens them again.
#include <windows.h>
#include <wincrypt.h>

#include "send/win32/SystemSending.h"

namespace tv {

namespace {

// The output blob's memory belongs to the system (LocalFree).
std::optional<std::string> takeBlob(BOOL ok, DATA_BLOB& out) {
  if (!ok) return std::nullopt;
  std::string bytes(reinterpret_cast<const char*>(out.pbData), out.cbData);
  LocalFree(out.pbData);
  return bytes;
}

class DataProtection final : public ISecretBox {
 public:
  std::optional<std::string> seal(const std::string& plain) override {
    DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(const_cast<char*>(plain.data()))};
    DATA_BLOB out{};
    return takeBlob(CryptProtectData(&in, L"Trelvox", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out), out);
  }
  std::optional<std::string> open(const std::string& sealed) override {
    DATA_BLOB in{static_cast<DWORD>(sealed.size()), reinterpret_cast<BYTE*>(const_cast<char*>(sealed.data()))};
    DATA_BLOB out{};
    return takeBlob(CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out), out);
  }
};

}  // namespace

ISecretBox& userSecretBox() {
  static DataProtection box;
  return box;
}

}  // namespace tv

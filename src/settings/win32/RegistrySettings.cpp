#include "settings/win32/RegistrySettings.h"

#include <windows.h>

#include <vector>

#include "core/win32/Handles.h"
#include "core/win32/WideText.h"

namespace tv {

namespace {

HKEY rootKey(SettingsRoot root) { return root == SettingsRoot::Machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

}  // namespace

std::optional<std::string> RegistrySettings::getValue(SettingsRoot root, const std::string& keyPath,
                                                      const std::string& name) {
  HKEY opened;
  if (RegOpenKeyExW(rootKey(root), wide(keyPath).c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
    return std::nullopt;
  UniqueKey key(opened);
  const std::wstring valueName = wide(name);
  // The whole value is read, however long: a cut value is decided on above this layer. The size is
  // asked again when the value grows between the two calls.
  std::vector<BYTE> buffer(520);
  DWORD type = 0;
  LONG result;
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD size = static_cast<DWORD>(buffer.size());
    result = RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type, buffer.data(), &size);
    if (result == ERROR_MORE_DATA) {
      buffer.resize(size + sizeof(wchar_t));
      continue;
    }
    if (result == ERROR_SUCCESS) buffer.resize(size);
    break;
  }
  key.reset();
  if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
  // A REG_SZ value need not end with its NUL: take the characters up to the first NUL or the end.
  const wchar_t* text = reinterpret_cast<const wchar_t*>(buffer.data());
  size_t chars = buffer.size() / sizeof(wchar_t), length = 0;
  while (length < chars && text[length] != L'\0') ++length;
  return narrow(text, length);
}

bool RegistrySettings::setValue(SettingsRoot root, const std::string& keyPath, const std::string& name,
                                const std::string& text) {
  HKEY created;
  if (RegCreateKeyExW(rootKey(root), wide(keyPath).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                      nullptr, &created, nullptr) != ERROR_SUCCESS)
    return false;
  UniqueKey key(created);
  const std::wstring value = wide(text);
  const DWORD bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));  // with its NUL
  return RegSetValueExW(key.get(), wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes) ==
         ERROR_SUCCESS;
}

void RegistrySettings::eraseValue(SettingsRoot root, const std::string& keyPath, const std::string& name) {
  HKEY opened;
  if (RegOpenKeyExW(rootKey(root), wide(keyPath).c_str(), 0, KEY_SET_VALUE, &opened) != ERROR_SUCCESS) return;
  UniqueKey key(opened);
  RegDeleteValueW(key.get(), wide(name).c_str());
}

}  // namespace tv

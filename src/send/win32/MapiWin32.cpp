// Mail through the system's MAPI client, loaded at run time: one MAPISendMail per recipient, with
// the file attached (position −1 so the client places it) and "SMTP:" addressing.
#include <windows.h>
#include <mapi.h>

#include <string>
#include <vector>

#include "core/win32/Handles.h"
#include "send/MailAddresses.h"
#include "send/MailMessage.h"
#include "send/win32/SystemSending.h"

namespace tv {

namespace {

bool profileSaysMapi() {
  char value[32] = {};
  GetProfileStringA("Mail", "MAPI", "", value, sizeof value);
  return std::string(value).find('1') != std::string::npos;
}

void freeModule(HMODULE m) { FreeLibrary(m); }
using UniqueModule = Owned<HMODULE, freeModule>;

}  // namespace

bool mapiAvailable() {
  if (!profileSaysMapi()) return false;
  return static_cast<bool>(UniqueModule(LoadLibraryA("MAPI32.DLL")));
}

bool sendMailMapi(const MailRequest& request) {
  if (!profileSaysMapi()) return false;
  std::vector<std::string> entries;
  if (!splitMapiRecipients(request.recipients, entries).ok()) return false;
  UniqueModule mapi(LoadLibraryA("MAPI32.DLL"));
  if (!mapi) return false;
  auto send = reinterpret_cast<LPMAPISENDMAIL>(reinterpret_cast<void*>(GetProcAddress(mapi.get(), "MAPISendMail")));
  if (!send) return false;

  std::vector<std::string> names;
  for (const std::string& path : request.attachments) names.push_back(fileNameOf(path));
  std::vector<MapiFileDesc> files(request.attachments.size());
  for (size_t i = 0; i < files.size(); ++i) {
    files[i] = {};
    files[i].nPosition = static_cast<ULONG>(-1);
    files[i].lpszPathName = const_cast<char*>(request.attachments[i].c_str());
    files[i].lpszFileName = const_cast<char*>(names[i].c_str());
  }
  // Every recipient gets a message of its own; the result says whether all of them went.
  bool all = true;
  for (const std::string& entry : entries) {
    std::string address = "SMTP:" + entry;
    MapiRecipDesc recipient{};
    recipient.ulRecipClass = MAPI_TO;
    recipient.lpszName = const_cast<char*>(entry.c_str());
    recipient.lpszAddress = const_cast<char*>(address.c_str());
    MapiMessage message{};
    message.lpszSubject = const_cast<char*>(request.subject.c_str());
    message.lpszNoteText = const_cast<char*>(request.body.c_str());
    message.nRecipCount = 1;
    message.lpRecips = &recipient;
    message.nFileCount = static_cast<ULONG>(files.size());
    message.lpFiles = files.empty() ? nullptr : files.data();
    if (send(0, 0, &message, 0, 0) != SUCCESS_SUCCESS) all = false;
  }
  return all;
}

}  // namespace tv

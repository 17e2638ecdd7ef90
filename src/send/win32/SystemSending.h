// The system's services that sending uses on Windows: the data protection that seals stored
// passwords for the user, the MAPI mail client ("MAPI32.DLL") and WinINet's FTP ("WinINet.DLL"),
// both loaded at run time so the program starts on systems without them.
#pragma once
#include <memory>
#include <string>

#include "send/FtpUpload.h"
#include "send/SendSettings.h"
#include "send/SmtpSession.h"

namespace tv {

// CryptProtectData / CryptUnprotectData for the current user, without any interface.
ISecretBox& userSecretBox();

// The profile's "Mail" section says "MAPI" with a "1" and "MAPI32.DLL" loads.
bool mapiAvailable();
// One MAPISendMail per recipient entry (no session, no interface), the request's subject, body and
// attachments; true only when every message went.
bool sendMailMapi(const MailRequest& request);

// FTP through WinINet: direct Internet session (dialling when offline, hung up afterwards), passive
// mode, binary upload.
std::unique_ptr<IFtpClient> winInetFtp();

}  // namespace tv

// Sending the document's file by FTP: the decisions and messages of the upload over a small FTP
// interface, which WinINet serves in the program and a scripted client in the tests. The file goes
// up in 256-byte blocks with progress and Cancel; the transfer only counts when the server
// confirmed it on closing (a refused or short STOR is a failure, never a success).
#pragma once
#include <cstdint>
#include <string>

#include "core/Progress.h"
#include "core/Prompts.h"
#include "core/TaskResult.h"
#include "send/ByteSource.h"

namespace tv {

constexpr uint16_t kFtpPort = 21;
constexpr size_t kFtpBlock = 256;

class IFtpClient {
 public:
  virtual ~IFtpClient() = default;
  // The Internet session (dialling when the system is offline); false when there is none.
  virtual bool openSession() = 0;
  // Logs on in passive mode.
  virtual bool connect(const std::string& server, uint16_t port, const std::string& user,
                       const std::string& password) = 0;
  virtual bool changeDirectory(const std::string& folder) = 0;
  // A binary upload of `remoteName` in the current folder.
  virtual bool openWrite(const std::string& remoteName) = 0;
  virtual bool write(const uint8_t* bytes, size_t length) = 0;
  // Ends the upload: true only when the server accepted the whole file.
  virtual bool closeWrite() = 0;
  // Closes what is open and hangs up a connection it dialled.
  virtual void closeAll() = 0;
};

struct FtpTarget {
  std::string server;
  std::string user;
  std::string password;
  std::string folder;
  uint16_t port = kFtpPort;
};

TaskResult uploadByFtp(IFtpClient& ftp, IProgress& progress, IPrompts& prompts, const FtpTarget& target,
                       const std::string& path, const ByteSourceOpener& open = openFileSource);

}  // namespace tv

#include "send/FtpUpload.h"

#include <algorithm>
#include <memory>

#include "send/MailMessage.h"
#include "send/SmtpSession.h"

namespace tv {

namespace {

// Closes the client's handles on every way out.
struct Closing {
  IFtpClient& ftp;
  ~Closing() { ftp.closeAll(); }
};

TaskResult failWith(IPrompts& prompts, const std::string& message) {
  prompts.show(kSendBoxCaption, message, BoxKind::Error);
  return TaskResult::Failed;
}

}  // namespace

TaskResult uploadByFtp(IFtpClient& ftp, IProgress& progress, IPrompts& prompts, const FtpTarget& target,
                       const std::string& path, const ByteSourceOpener& open) {
  // The local file first: nothing is left half-written on the server for a file that cannot be read.
  std::unique_ptr<IByteSource> source = open(path);
  if (!source) return failWith(prompts, "Impossible de lire le fichier « " + path + " ».");
  const std::string remoteName = fileNameOf(path);

  progress.setText(0, "Connecting to Internet");
  progress.setText(1, "Please wait...");
  Closing closing{ftp};
  if (!ftp.openSession()) return failWith(prompts, "Unable to connect to the internet.");
  if (target.server.empty()) return failWith(prompts, "The FTP server has not be set.");
  progress.setText(0, "Connecting to...");
  progress.setText(1, target.server);
  if (progress.pump()) return TaskResult::Cancelled;
  if (!ftp.connect(target.server, target.port, target.user, target.password))
    return failWith(prompts, "Unable to log onto server \"" + target.server + "\"");
  if (!target.folder.empty()) {
    progress.setText(0, "Changing directory");
    progress.setText(1, target.folder);
    if (!ftp.changeDirectory(target.folder))
      return failWith(prompts, "Unable to change to FTP directory \"" + target.folder + "\"");
  }

  progress.setText(0, "Uploading...");
  progress.setText(1, remoteName);
  progress.setProgress(0.05);
  const std::string notSent = "Le fichier « " + remoteName + " » n'a pas pu être envoyé au serveur FTP \"" +
                              target.server + "\".";
  if (!ftp.openWrite(remoteName)) return failWith(prompts, notSent);
  progress.setProgress(0.1);
  const int64_t size = source->size();
  int64_t done = 0;
  uint8_t block[kFtpBlock];
  for (;;) {
    if (progress.pump()) return TaskResult::Cancelled;
    const long n = readFull(*source, block, sizeof block);
    if (n < 0) return failWith(prompts, "Impossible de lire le fichier « " + path + " » : l'envoi est interrompu.");
    if (n == 0) break;
    if (!ftp.write(block, static_cast<size_t>(n))) return failWith(prompts, notSent);
    done += n;
    // 0.9 spread over the file; an empty file has nothing to spread.
    if (size > 0) progress.setProgress(0.1 + 0.9 * std::min(1.0, static_cast<double>(done) / static_cast<double>(size)));
    if (static_cast<size_t>(n) < sizeof block) break;
  }
  // The server's last word on the transfer comes with the closing (a full disk, a quota).
  if (!ftp.closeWrite()) return failWith(prompts, notSent);
  return TaskResult::Done;
}

}  // namespace tv

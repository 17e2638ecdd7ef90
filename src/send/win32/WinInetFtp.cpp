// FTP through WinINet, loaded at run time once per run: a direct Internet session ("VIZIZUD"), a
// dial-up when the system says it is offline (hung up again afterwards), a passive connection and a
// binary upload. Closing the upload's handle is where WinINet reads the server's last reply to the
// transfer, so its result decides whether the file arrived.
#include <windows.h>
#include <wininet.h>

#include "send/win32/SystemSending.h"

namespace tv {

namespace {

struct WinInet {
  decltype(&InternetOpenA) open = nullptr;
  decltype(&InternetGetConnectedState) connectedState = nullptr;
  decltype(&InternetAutodial) autodial = nullptr;
  decltype(&InternetAutodialHangup) hangup = nullptr;
  decltype(&InternetConnectA) connect = nullptr;
  decltype(&FtpSetCurrentDirectoryA) setDirectory = nullptr;
  decltype(&FtpOpenFileA) openFile = nullptr;
  decltype(&InternetWriteFile) write = nullptr;
  decltype(&InternetCloseHandle) close = nullptr;
  bool loaded = false;
};

template <typename F>
void bind(HMODULE m, F& f, const char* name) {
  f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}

// The library stays loaded for the rest of the run once it was found.
const WinInet& winInet() {
  static const WinInet api = [] {
    WinInet w;
    HMODULE m = LoadLibraryA("WinINet.DLL");
    if (!m) return w;
    bind(m, w.open, "InternetOpenA");
    bind(m, w.connectedState, "InternetGetConnectedState");
    bind(m, w.autodial, "InternetAutodial");
    bind(m, w.hangup, "InternetAutodialHangup");
    bind(m, w.connect, "InternetConnectA");
    bind(m, w.setDirectory, "FtpSetCurrentDirectoryA");
    bind(m, w.openFile, "FtpOpenFileA");
    bind(m, w.write, "InternetWriteFile");
    bind(m, w.close, "InternetCloseHandle");
    w.loaded = w.open && w.connect && w.setDirectory && w.openFile && w.write && w.close;
    return w;
  }();
  return api;
}

constexpr DWORD kOffline = 0x20;  // INTERNET_CONNECTION_OFFLINE

class WinInetFtp final : public IFtpClient {
 public:
  ~WinInetFtp() override { closeAll(); }

  bool openSession() override {
    const WinInet& api = winInet();
    if (!api.loaded) return false;
    session_ = api.open("VIZIZUD", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (!session_) return false;
    DWORD state = 0;
    const bool online = api.connectedState && api.connectedState(&state, 0) && !(state & kOffline);
    if (!online && api.autodial && api.autodial(3, GetDesktopWindow())) dialled_ = true;
    return true;
  }
  bool connect(const std::string& server, uint16_t port, const std::string& user, const std::string& pw) override {
    connection_ = winInet().connect(session_, server.c_str(), port, user.c_str(), pw.c_str(), INTERNET_SERVICE_FTP,
                                    INTERNET_FLAG_PASSIVE, 0);
    return connection_ != nullptr;
  }
  bool changeDirectory(const std::string& folder) override {
    return winInet().setDirectory(connection_, folder.c_str()) != FALSE;
  }
  bool openWrite(const std::string& remoteName) override {
    file_ = winInet().openFile(connection_, remoteName.c_str(), GENERIC_WRITE, FTP_TRANSFER_TYPE_BINARY, 0);
    return file_ != nullptr;
  }
  bool write(const uint8_t* bytes, size_t length) override {
    DWORD written = 0;
    return winInet().write(file_, bytes, static_cast<DWORD>(length), &written) && written == length;
  }
  bool closeWrite() override {
    const BOOL ok = winInet().close(file_);
    file_ = nullptr;
    return ok != FALSE;
  }
  void closeAll() override {
    const WinInet& api = winInet();
    for (HINTERNET* h : {&file_, &connection_, &session_})
      if (*h) {
        api.close(*h);
        *h = nullptr;
      }
    if (dialled_ && api.hangup) api.hangup(0);
    dialled_ = false;
  }

 private:
  HINTERNET session_ = nullptr;
  HINTERNET connection_ = nullptr;
  HINTERNET file_ = nullptr;
  bool dialled_ = false;
};

}  // namespace

std::unique_ptr<IFtpClient> winInetFtp() { return std::make_unique<WinInetFtp>(); }

}  // namespace tv

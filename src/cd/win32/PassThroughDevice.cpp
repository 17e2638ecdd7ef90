// CD drives through the SCSI pass-through control of NT-family Windows: every root whose drive type
// is CD-ROM, in the order of the logical drive strings, opened as "\\.\X:" for overlapped I/O. A
// command is one IOCTL_SCSI_PASS_THROUGH_DIRECT with 14 bytes of sense after the 44-byte header; it
// is waited on in short slices with the progress pumped. The ASPI layer of Windows 9x is not used.
#include <windows.h>
#include <ntddscsi.h>
#include <winioctl.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "cd/CdDrives.h"
#include "core/win32/Handles.h"

namespace tv {
namespace {

struct PassThroughRequest {
  SCSI_PASS_THROUGH_DIRECT header;
  ULONG filler;  // keeps the sense on its documented offset
  UCHAR sense[32];
};
#if !defined(_WIN64)
static_assert(sizeof(SCSI_PASS_THROUGH_DIRECT) == 44, "the 32-bit pass-through header is 44 bytes");
static_assert(offsetof(PassThroughRequest, sense) == 48, "the sense area follows the header at offset 48");
static_assert(IOCTL_SCSI_PASS_THROUGH_DIRECT == 0x4D014, "direct pass-through control code");
#endif

constexpr DWORD kSliceMs = 50;

class PassThroughDevice final : public IScsiDevice {
 public:
  // Takes the device handle; the event of its overlapped requests is its own.
  explicit PassThroughDevice(HANDLE device) : device_(device), event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  // Nothing may be left moving into a buffer once the handle goes.
  ~PassThroughDevice() override { abortAndDrain(); }

  bool usable() const { return device_ && event_; }

  bool start(const ScsiCommand& command) override {
    if (pending_ || command.cdbLength == 0 || command.cdbLength > 16) return false;
    std::memset(&request_, 0, sizeof request_);
    SCSI_PASS_THROUGH_DIRECT& h = request_.header;
    h.Length = sizeof(SCSI_PASS_THROUGH_DIRECT);
    h.CdbLength = command.cdbLength;
    h.SenseInfoLength = 14;
    h.DataIn = command.direction == ScsiDirection::In ? SCSI_IOCTL_DATA_IN
               : command.direction == ScsiDirection::Out ? SCSI_IOCTL_DATA_OUT
                                                          : SCSI_IOCTL_DATA_UNSPECIFIED;
    h.DataTransferLength = command.length;
    // The drive's own time-out never ends a command before the caller stops waiting for it.
    h.TimeOutValue = (command.timeoutMs + 999) / 1000 + 5;
    h.DataBuffer = command.buffer;
    h.SenseInfoOffset = offsetof(PassThroughRequest, sense);
    std::memcpy(h.Cdb, command.cdb, command.cdbLength);
    ResetEvent(event_.get());
    std::memset(&overlapped_, 0, sizeof overlapped_);
    overlapped_.hEvent = event_.get();
    DWORD returned = 0;
    if (DeviceIoControl(device_.get(), IOCTL_SCSI_PASS_THROUGH_DIRECT, &request_, sizeof request_, &request_, sizeof request_,
                        &returned, &overlapped_)) {
      SetEvent(event_.get());
    } else if (GetLastError() != ERROR_IO_PENDING) {
      return false;
    }
    pending_ = true;
    return true;
  }

  ScsiWait wait(IProgress& progress, uint32_t ms, ScsiOutcome& outcome) override {
    outcome = ScsiOutcome{};
    if (!pending_) {
      outcome.failedAtTransport = true;
      return ScsiWait::Done;
    }
    const DWORD began = GetTickCount();
    for (;;) {
      if (WaitForSingleObject(event_.get(), kSliceMs) == WAIT_OBJECT_0) break;
      if (progress.pump()) return ScsiWait::Cancelled;
      if (GetTickCount() - began >= ms) return ScsiWait::TimedOut;
    }
    DWORD returned = 0;
    const BOOL ok = GetOverlappedResult(device_.get(), &overlapped_, &returned, FALSE);
    pending_ = false;
    if (!ok) {
      outcome.failedAtTransport = true;
      return ScsiWait::Done;
    }
    outcome.scsiStatus = request_.header.ScsiStatus;
    std::memcpy(outcome.sense, request_.sense, sizeof outcome.sense);
    outcome.transferred = request_.header.DataTransferLength;
    return ScsiWait::Done;
  }

  // The driver may still be moving data into the caller's buffer: cancel, then wait for the end.
  void abortAndDrain() override {
    if (!pending_) return;
    CancelIo(device_.get());
    DWORD returned = 0;
    GetOverlappedResult(device_.get(), &overlapped_, &returned, TRUE);
    pending_ = false;
  }

 private:
  Owned<HANDLE, handles::closeHandle> device_;
  Owned<HANDLE, handles::closeHandle> event_;
  PassThroughRequest request_{};
  OVERLAPPED overlapped_{};
  bool pending_ = false;
};

std::vector<std::wstring> cdRoots() {
  std::vector<std::wstring> roots;
  wchar_t buffer[512] = {};
  const DWORD n = GetLogicalDriveStringsW(static_cast<DWORD>(std::size(buffer) - 1), buffer);
  if (n == 0 || n >= std::size(buffer)) return roots;
  for (const wchar_t* root = buffer; *root; root += wcslen(root) + 1)
    if (GetDriveTypeW(root) == DRIVE_CDROM) roots.emplace_back(root);
  return roots;
}

class PassThroughDrives final : public ICdDrives {
 public:
  int count() override {
    roots_ = cdRoots();
    return static_cast<int>(roots_.size());
  }
  std::unique_ptr<IScsiDevice> open(int index) override {
    if (roots_.empty()) roots_ = cdRoots();
    if (index < 0 || static_cast<size_t>(index) >= roots_.size()) return nullptr;
    std::wstring root = roots_[static_cast<size_t>(index)];
    if (!root.empty() && root.back() == L'\\') root.pop_back();
    const std::wstring name = L"\\\\.\\" + root;
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    auto device = std::make_unique<PassThroughDevice>(h);
    if (!device->usable()) return nullptr;
    return device;
  }

 private:
  std::vector<std::wstring> roots_;
};

}  // namespace

std::unique_ptr<ICdDrives> systemCdDrives() { return std::make_unique<PassThroughDrives>(); }

}  // namespace tv

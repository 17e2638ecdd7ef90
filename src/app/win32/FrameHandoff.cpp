// What reaches the frame from outside: the command line of the start and of second starts (the
// hand-off), dropped files, and the frame's side of the command line's requests.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>

#include "app/Handoff.h"
#include "app/win32/BatchWizard.h"
#include "app/win32/MainFrame.h"
#include "core/CommandIds.h"
#include "core/File.h"
#include "core/win32/WideText.h"

namespace tv {

namespace {

std::string fromAnsi(const std::string& bytes) {
  if (bytes.empty()) return bytes;
  int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), w.data(), n);
  return narrow(w);
}

}  // namespace

void MainFrame::saveActive() {
  if (DocEntry* e = active()) documents_.save(*e, false);
}

void MainFrame::saveActiveAs(const std::string& path) {
  if (DocEntry* e = active()) documents_.write(*e, path);
}

void MainFrame::quit() {
  if (!hwnd) return;
  if (QueryCloseAll()) End(2);
}

void MainFrame::queueOpen(const std::string& path) {
  openQueue_.push_back(path);
  if (hwnd) PostMessageW(hwnd, kMsgOpenQueued, 0, 0);
}

// The hand-off of a second start. The sender waits inside SendMessage until this returns, so the
// record is only copied here and applied once the message has been answered (a save question left
// open must not keep the other start waiting).
void MainFrame::onCopyData(const COPYDATASTRUCT* cds) {
  result = FALSE;
  if (!cds || cds->dwData != 0) return;
  std::vector<std::string> raw;
  if (!decodeHandoff(cds->lpData, cds->cbData, raw)) return;
  std::vector<std::string> args;
  for (const std::string& a : raw) args.push_back(fromAnsi(a));
  handoffQueue_.push_back(std::move(args));
  if (hwnd) PostMessageW(hwnd, kMsgApplyHandoffs, 0, 0);
  result = TRUE;
}

void MainFrame::applyHandoffs() {
  while (!handoffQueue_.empty() && hwnd) {
    std::vector<std::string> args = std::move(handoffQueue_.front());
    handoffQueue_.pop_front();
    ApplyCommandLine(args);  // waits itself while a task or dialog runs
  }
}

void MainFrame::onDropFiles(HDROP drop) {
  std::vector<std::string> paths, overlong;
  const UINT n = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < n; ++i) {
    const UINT len = DragQueryFileW(drop, i, nullptr, 0);
    if (len == 0) continue;
    std::wstring p(len + 1, L'\0');
    DragQueryFileW(drop, i, p.data(), len + 1);
    // A path beyond the limit is refused with a message, never cut into another file's name.
    (len > 259 ? overlong : paths).push_back(narrow(p.c_str(), len));
  }
  DragFinish(drop);
  if (busy()) {
    defer([this, paths, overlong] {
      for (const auto& p : overlong) MessageBoxUtf8("Le chemin d'accès \"" + p + "\" est trop long.", "Erreur Fichier", MB_OK | MB_ICONWARNING);
      for (const auto& p : paths) OpenDocument(p, true);
    });
    return;
  }
  for (const auto& p : overlong)
    MessageBoxUtf8("Le chemin d'accès \"" + p + "\" est trop long.", "Erreur Fichier", MB_OK | MB_ICONWARNING);
  HCURSOR old = SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
  for (const auto& p : paths) OpenDocument(p, true);
  SetCursor(old);
  UpdateUserInterface(true);
}

void MainFrame::ApplyCommandLine(wchar_t** argv, int argc) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(narrow(argv[i], wcslen(argv[i])));
  ApplyCommandLine(args);
}

void MainFrame::ApplyCommandLine(const std::vector<std::string>& args) {
  if (!hwnd) return;
  if (busy()) {
    defer([this, args] { ApplyCommandLine(args); });
    return;
  }
  applyCommandLineArgs(args, *this);
}

void MainFrame::restoreAndForeground() {
  if (!hwnd) return;
  ShowWindow(hwnd, IsZoomed(hwnd) ? SW_SHOWMAXIMIZED : SW_RESTORE);
  SetForegroundWindow(hwnd);
}

void MainFrame::show(FrameShow how) {
  if (!hwnd) return;
  ShowWindow(hwnd, how == FrameShow::Minimized ? SW_MINIMIZE : how == FrameShow::Maximized ? SW_MAXIMIZE : SW_RESTORE);
}

void MainFrame::resizeClient(int32_t width, int32_t height) {
  if (!hwnd || width <= 0 || height <= 0) return;
  RECT r = {0, 0, width, height};
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), TRUE,
                     static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)));
  SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
}

// The frame opens no projects: the command line's project is left alone.
void MainFrame::openProject(const std::string& path) { marks_.openProject(path); }

void MainFrame::queueBatch(const std::string& script) {
  queuedBatch_ = script;
  if (hwnd) PostMessageW(hwnd, kMsgRunBatch, 0, 0);
}

// The wizard opens once the command line has been walked and the frame's loop runs.
void MainFrame::openBatchWizard() {
  queuedBatch_.clear();
  if (hwnd) PostMessageW(hwnd, kMsgRunBatch, 0, 0);
}

void MainFrame::registerBatchCommands() {
  commands_.add(IDM_BATCH, [this](int32_t) { runBatchWizard(hwnd, defaultFolder_); });
}

// The queued script (none: an empty command list) goes to the wizard, which opens if it is not.
void MainFrame::runQueuedBatch() {
  const std::string script = queuedBatch_;
  queuedBatch_.clear();
  runBatchWizard(hwnd, defaultFolder_, script);
}

std::optional<std::string> MainFrame::readListFile(const std::string& path) {
  File f;
  if (!f.open(path, File::Mode::Read)) return std::nullopt;
  const int64_t size = f.size();
  if (size < 0 || size > (16 << 20)) return std::nullopt;
  std::string bytes(static_cast<size_t>(size), '\0');
  bytes.resize(f.read(bytes.data(), bytes.size()));
  return fromAnsi(bytes);
}

}  // namespace tv

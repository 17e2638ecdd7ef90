#include "app/win32/AppEntry.h"

#include <commctrl.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Handoff.h"
#include "app/win32/MainFrame.h"
#include "core/win32/Handles.h"
#include "core/win32/WideText.h"
#include "formats/win32/ComponentLocatorWin32.h"
#include "formats/win32/RawFormatDialog.h"
#include "settings/Settings.h"
#include "settings/win32/RegistrySettings.h"

namespace tv {

namespace {

// Created (not owned) before the entry point runs; it serialises starts.
struct RunMutex {
  UniqueHandle handle{CreateMutexW(nullptr, FALSE, L"TrelvoxRunMutex")};
  void acquire() {
    if (handle) WaitForSingleObject(handle.get(), INFINITE);  // WAIT_ABANDONED also gives ownership
  }
  void release() {
    if (handle) ReleaseMutex(handle.get());
  }
};
RunMutex g_runMutex;

const wchar_t* const kRestartedMark = L"TRELVOX_RESTARTED";

BOOL CALLBACK findInstanceProc(HWND h, LPARAM lp) {
  wchar_t title[260] = {};
  const int n = GetWindowTextW(h, title, 260);
  if (n <= 0) return TRUE;
  if (!isInstanceTitle(narrow(title, static_cast<size_t>(n)))) return TRUE;
  if (FindWindowW(L"LMMWC", title) != h) return TRUE;
  *reinterpret_cast<HWND*>(lp) = h;
  return FALSE;
}

uint32_t readTrailer(const std::wstring& exe) {
  UniqueFile file(CreateFileW(exe.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return 0;
  HANDLE f = file.get();
  uint8_t b[4] = {};
  DWORD got = 0;
  uint32_t v = 0;
  if (SetFilePointer(f, -4, nullptr, FILE_END) != INVALID_SET_FILE_POINTER && ReadFile(f, b, 4, &got, nullptr) && got == 4)
    v = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
  return v;
}

std::wstring fullPath(const std::wstring& p) {
  DWORD n = GetFullPathNameW(p.c_str(), 0, nullptr, nullptr);
  if (n == 0) return p;
  std::wstring out(n, L'\0');
  n = GetFullPathNameW(p.c_str(), n, out.data(), nullptr);
  out.resize(n);
  return out;
}

// The 8-bit form of an argument for the hand-off record; a path the code page cannot hold, or one
// too long for a slot, goes by its short name rather than with its characters replaced or cut.
std::string toAnsi(const std::wstring& w) {
  BOOL lossy = FALSE;
  int n = WideCharToMultiByte(CP_ACP, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, &lossy);
  std::wstring use = w;
  if (lossy || n >= kHandoffSlotBytes) {
    wchar_t shortName[MAX_PATH] = {};
    if (GetShortPathNameW(w.c_str(), shortName, MAX_PATH)) use = shortName;
    n = WideCharToMultiByte(CP_ACP, 0, use.c_str(), static_cast<int>(use.size()), nullptr, 0, nullptr, nullptr);
  }
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, use.c_str(), static_cast<int>(use.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring quoteArgument(const std::wstring& a) {
  if (!a.empty() && a.find_first_of(L" \t\"") == std::wstring::npos) return a;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : a) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  out += L'"';
  return out;
}

bool restartWithBlock(const std::wstring& exe, const std::vector<std::wstring>& args) {
  std::wstring line = quoteArgument(exe);
  for (size_t i = 1; i < args.size(); ++i) line += L" " + quoteArgument(args[i]);
  line += L" -block";
  SetEnvironmentVariableW(kRestartedMark, L"1");
  STARTUPINFOW si = {sizeof(si)};
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOWDEFAULT;
  PROCESS_INFORMATION pi = {};
  std::vector<wchar_t> buffer(line.begin(), line.end());
  buffer.push_back(L'\0');
  const BOOL ok = CreateProcessW(exe.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  SetEnvironmentVariableW(kRestartedMark, nullptr);
  UniqueHandle thread(pi.hThread), process(pi.hProcess);  // not waited for
  return ok != FALSE;
}

}  // namespace

HWND findRunningInstance() {
  HWND found = nullptr;
  EnumWindows(&findInstanceProc, reinterpret_cast<LPARAM>(&found));
  return found;
}

bool CloseRunningInstances() {
  for (int attempt = 0; attempt < 6; ++attempt) {
    HWND h = findRunningInstance();
    if (!h) break;
    PostMessageW(h, kMsgCloseNow, 0, 0);
    PostMessageW(h, WM_CLOSE, 0, 0);
    Sleep(1000);
  }
  return true;
}

int runEditor(HINSTANCE instance, int argc, wchar_t** argv) {
  setAppInstance(instance);
  wchar_t exeBuf[32768] = {};
  const DWORD exeLen = GetModuleFileNameW(nullptr, exeBuf, 32767);
  const std::wstring exe(exeBuf, exeLen);

  // Paths on the command line mean the caller's folder: make them absolute before the program's
  // folder becomes the current one (for this run, the restart and the hand-off alike).
  std::vector<std::wstring> wargs;
  for (int i = 0; i < argc; ++i) wargs.emplace_back(argv[i]);
  {
    std::vector<std::string> utf8;
    for (const auto& a : wargs) utf8.push_back(narrow(a));
    for (size_t i : pathArgumentIndexes(utf8)) wargs[i] = fullPath(wargs[i]);
  }
  const size_t sep = exe.find_last_of(L"\\/");
  if (sep != std::wstring::npos) SetCurrentDirectoryW(exe.substr(0, sep).c_str());

  const uint32_t trailer = readTrailer(exe);
  const RunMode mode = classifyTrailer(trailer);
  if (isInstallerName(narrow(exe)) && mode != RunMode::Installer) {
    MessageBoxW(nullptr,
                L"Fichier d’installation corrompu.\n\nUne erreur de checksum a été détectée dans votre fichier "
                L"d’installation. Veuillez réinstaller le fichier.",
                L"Erreur d’installation", MB_OK | MB_ICONWARNING);
    return 0;
  }
  // No operating-system gate: the editor runs on every Windows from XP on and under Wine.
  if (mode != RunMode::Editor) {
    CloseRunningInstances();
    return 0;  // installing and removing belong to the setup program, which this build does not hold
  }

  wchar_t mark[8] = {};
  const bool restarted = GetEnvironmentVariableW(kRestartedMark, mark, 8) > 0;
  if (restarted) SetEnvironmentVariableW(kRestartedMark, nullptr);
  std::vector<std::string> args;
  for (const auto& a : wargs) args.push_back(narrow(a));

  g_runMutex.acquire();
  if (HWND running = findRunningInstance()) {
    std::vector<std::string> ansi;
    for (size_t i = 0; i < wargs.size() && i < kHandoffSlots; ++i) ansi.push_back(toAnsi(wargs[i]));
    const int overlong = overlongHandoffArgument(ansi);
    if (overlong >= 0) {
      // The record holds 259 bytes per argument; a cut path would name another file.
      g_runMutex.release();
      MessageBoxW(nullptr, wide("Le chemin d'accès \"" + narrow(wargs[static_cast<size_t>(overlong)]) + "\" est trop long.").c_str(),
                  L"Trelvox", MB_OK | MB_ICONWARNING);
      return 0;
    }
    std::vector<uint8_t> payload = encodeHandoff(ansi);
    COPYDATASTRUCT cds = {0, kHandoffBytes, payload.data()};
    DWORD_PTR accepted = 0;
    const LRESULT sent = SendMessageTimeoutW(running, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds),
                                             SMTO_ABORTIFHUNG, 10 * 60 * 1000, &accepted);
    if (sent && accepted) {
      g_runMutex.release();
      return 0;
    }
    // The running editor did not take it (closing or hung): this start becomes an editor itself.
  } else if (shouldSelfRestart(args, restarted)) {
    g_runMutex.release();
    if (restartWithBlock(exe, wargs)) return 0;
    g_runMutex.acquire();  // could not start: carry on as the editor
  }

  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&icc);
  RegistrySettings registry;
  setSettingsStore(&registry);
  installComponentLocatorDialog();
  RawFormatDialogAsker rawFormatAsker;
  setRawFormatAsker(&rawFormatAsker);
  {
    MainFrame frame;
    if (!frame.CreateFrameWindow()) {
      g_runMutex.release();
      setRawFormatAsker(nullptr);
      setSettingsStore(nullptr);
      return 0;
    }
    frame.OnCreate();
    frame.ApplyCommandLine(args);
    g_runMutex.release();

    MSG msg;
    while (frame.hwnd && IsWindow(frame.hwnd)) {
      const BOOL r = GetMessageW(&msg, nullptr, 0, 0);
      if (r != 1) {
        if (frame.hwnd) DestroyWindow(frame.hwnd);
        break;
      }
      if (frame.PreTranslate(msg.hwnd, msg.message, msg.wParam, msg.lParam)) continue;
      if (frame.mdiClient() && TranslateMDISysAccel(frame.mdiClient(), &msg)) continue;
      if (frame.hwnd && IsDialogMessageW(frame.hwnd, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  setRawFormatAsker(nullptr);
  setSettingsStore(nullptr);
  return 0;
}

}  // namespace tv

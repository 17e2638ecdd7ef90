#include "Driver.h"
#include "WavFiles.h"

#include <gtest/gtest.h>
#include <shlwapi.h>

#include <cstdio>
#include <cstdlib>

namespace e2e {

namespace {

std::wstring envWide(const wchar_t* name) {
  wchar_t buf[4096] = {};
  const DWORD n = GetEnvironmentVariableW(name, buf, 4096);
  return n > 0 && n < 4096 ? std::wstring(buf, n) : std::wstring();
}

std::wstring winePath(std::wstring p) {
  if (!p.empty() && p[0] == L'/') {
    for (auto& c : p)
      if (c == L'/') c = L'\\';
    p = L"Z:" + p;
  }
  return p;
}

struct FindArgs {
  const wchar_t* cls;
  std::wstring title;
  HWND found = nullptr;
};

BOOL CALLBACK findTopProc(HWND h, LPARAM lp) {
  auto* a = reinterpret_cast<FindArgs*>(lp);
  wchar_t cls[128] = {}, title[512] = {};
  GetClassNameW(h, cls, 127);
  if (lstrcmpiW(cls, a->cls) != 0 || !IsWindowVisible(h)) return TRUE;
  GetWindowTextW(h, title, 511);
  // The frame's title is "Trelvox", or "Trelvox - <project>" while a project is open.
  const std::wstring t = title;
  if (!a->title.empty() && t != a->title && !(a->cls == std::wstring(L"LMMWC") && t.rfind(a->title + L" - ", 0) == 0))
    return TRUE;
  a->found = h;
  return FALSE;
}

BOOL CALLBACK collectChildTitles(HWND h, LPARAM lp) {
  auto* out = reinterpret_cast<std::vector<std::string>*>(lp);
  wchar_t cls[128] = {};
  GetClassNameW(h, cls, 127);
  if (lstrcmpW(cls, L"LDocumentWindow") == 0) out->push_back(text(h));
  return TRUE;
}

BOOL CALLBACK findMessageStatic(HWND h, LPARAM lp) {
  if (GetDlgCtrlID(h) == 0xFFFF) {
    *reinterpret_cast<HWND*>(lp) = h;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

std::wstring wideOf(const std::string& s) {
  if (s.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
  return w;
}

std::string utf8Of(const std::wstring& w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

std::wstring editorPath() { return winePath(envWide(L"TV_TRELVOX")); }

std::wstring scratchFolder() {
  static std::wstring folder;
  if (folder.empty()) {
    wchar_t tmp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, tmp);
    folder = std::wstring(tmp) + L"tv-e2e";
    CreateDirectoryW(folder.c_str(), nullptr);
  }
  return folder;
}

std::wstring shotFolder() {
  std::wstring s = winePath(envWide(L"TV_SHOTS"));
  if (s.empty()) return scratchFolder();
  CreateDirectoryW(s.c_str(), nullptr);
  return s;
}

Started start(const std::wstring& args, const std::wstring& folder) {
  std::wstring exe = editorPath();
  std::wstring line = L"\"" + exe + L"\"" + (args.empty() ? L"" : L" " + args);
  std::vector<wchar_t> buf(line.begin(), line.end());
  buf.push_back(0);
  STARTUPINFOW si = {sizeof(si)};
  PROCESS_INFORMATION pi = {};
  Started s;
  const std::wstring dir = folder.empty() ? scratchFolder() : folder;
  if (CreateProcessW(exe.c_str(), buf.data(), nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &si, &pi)) {
    CloseHandle(pi.hThread);
    s.pid = pi.dwProcessId;
    s.process = pi.hProcess;
  }
  return s;
}

bool waitExit(HANDLE process, DWORD ms) { return process && WaitForSingleObject(process, ms) == WAIT_OBJECT_0; }

DWORD exitCode(HANDLE process) {
  DWORD code = 0xFFFFFFFF;
  GetExitCodeProcess(process, &code);
  return code;
}

HWND findFrame() {
  FindArgs a{L"LMMWC", L"Trelvox"};
  EnumWindows(&findTopProc, reinterpret_cast<LPARAM>(&a));
  return a.found;
}

HWND waitFrame(DWORD ms) {
  const DWORD until = GetTickCount() + ms;
  while (GetTickCount() < until) {
    if (HWND h = findFrame()) return h;
    Sleep(100);
  }
  return nullptr;
}

DWORD windowPid(HWND h) {
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  return pid;
}

void closeAllEditors() {
  for (int round = 0; round < 5; ++round) {
    HWND f = findFrame();
    if (!f) return;
    HANDLE p = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, windowPid(f));
    // Dismiss whatever box or dialog the editor shows, then close it without questions.
    for (int i = 0; i < 5; ++i) {
      HWND d = waitWindow(L"#32770", L"", 0);
      if (!d || windowPid(d) != windowPid(f)) break;
      PostMessageW(d, WM_COMMAND, IDCANCEL, 0);
      Sleep(200);
    }
    PostMessageW(f, WM_USER + 102, 0, 0);
    if (p) {
      if (!waitExit(p, 10000)) TerminateProcess(p, 1);
      CloseHandle(p);
    }
    Sleep(200);
  }
}

HWND waitWindow(const wchar_t* cls, const std::wstring& title, DWORD ms) {
  const DWORD until = GetTickCount() + ms;
  do {
    FindArgs a{cls, title};
    EnumWindows(&findTopProc, reinterpret_cast<LPARAM>(&a));
    if (a.found) return a.found;
    if (ms) Sleep(100);
  } while (GetTickCount() < until);
  return nullptr;
}

HWND findDialog(const std::wstring& title) { return waitWindow(L"#32770", title, 0); }
HWND waitDialog(const std::wstring& title, DWORD ms) { return waitWindow(L"#32770", title, ms); }

bool waitGone(HWND h, DWORD ms) {
  const DWORD until = GetTickCount() + ms;
  while (GetTickCount() < until) {
    if (!IsWindow(h) || !IsWindowVisible(h)) return true;
    Sleep(100);
  }
  return false;
}

std::string text(HWND h) {
  wchar_t buf[2048] = {};
  const LRESULT n = SendMessageW(h, WM_GETTEXT, 2047, reinterpret_cast<LPARAM>(buf));
  return utf8Of(std::wstring(buf, static_cast<size_t>(n > 0 ? n : 0)));
}

std::string messageBoxText(HWND box) {
  HWND st = nullptr;
  EnumChildWindows(box, &findMessageStatic, reinterpret_cast<LPARAM>(&st));
  return st ? text(st) : std::string();
}

LRESULT query(HWND frame, int what, LPARAM arg) {
  static UINT msg = RegisterWindowMessageW(kTestQueryMessage);
  DWORD_PTR r = 0;
  if (!SendMessageTimeoutW(frame, msg, static_cast<WPARAM>(what), arg, SMTO_NORMAL, 10000, &r)) return -999;
  return static_cast<LRESULT>(r);
}

LRESULT waitQuery(HWND frame, int what, LRESULT expected, DWORD ms) {
  const DWORD until = GetTickCount() + ms;
  LRESULT r = query(frame, what);
  while (r != expected && GetTickCount() < until) {
    Sleep(100);
    r = query(frame, what);
  }
  return r;
}

void command(HWND frame, int id) { PostMessageW(frame, WM_COMMAND, MAKEWPARAM(id, 0), 0); }
void sendCommand(HWND frame, int id) {
  DWORD_PTR r = 0;
  SendMessageTimeoutW(frame, WM_COMMAND, MAKEWPARAM(id, 0), 0, SMTO_NORMAL, 20000, &r);
}

bool modifyByDeletingAll(HWND frame) {
  sendCommand(frame, IDM_SELECT_ALL);  // Tout Sélectionner
  sendCommand(frame, IDM_DELETE);  // Supprimer
  return waitQuery(frame, kQueryModified, 1, 5000) == 1;
}

bool copyAllToNewDocument(HWND frame) {
  const LRESULT before = query(frame, kQueryDocumentCount);
  sendCommand(frame, IDM_SELECT_ALL);  // Tout Sélectionner
  sendCommand(frame, IDM_COPY_TO_NEW);  // Copier Vers Nouveau
  return waitQuery(frame, kQueryDocumentCount, before + 1, 5000) == before + 1;
}

HWND mdiClient(HWND frame) { return FindWindowExW(frame, nullptr, L"MDIClient", nullptr); }

std::vector<std::string> childTitles(HWND frame) {
  std::vector<std::string> out;
  if (HWND c = mdiClient(frame)) EnumChildWindows(c, &collectChildTitles, reinterpret_cast<LPARAM>(&out));
  return out;
}

void settle(DWORD ms) {
  Sleep(ms);
  if (HWND f = findFrame()) query(f, kQueryBusy);  // a round trip: everything sent before is handled
}

void focus(HWND h) {
  ShowWindow(h, SW_SHOW);
  SetForegroundWindow(h);
  Sleep(300);
}

void keyDown(WORD vk, bool) {
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, 0));
  SendInput(1, &in, sizeof in);
  Sleep(60);
}

void keyUp(WORD vk) {
  INPUT in = {};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, 0));
  in.ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(1, &in, sizeof in);
  Sleep(60);
}

void tap(WORD vk) {
  keyDown(vk);
  keyUp(vk);
}

LRESULT sendCopyData(HWND frame, const void* data, DWORD size, ULONG_PTR dwData) {
  COPYDATASTRUCT cds = {dwData, size, const_cast<void*>(data)};
  DWORD_PTR r = 0;
  if (!SendMessageTimeoutW(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 20000, &r)) return -999;
  return static_cast<LRESULT>(r);
}

int16_t fixtureSample(int32_t i) {
  // The finaliser of a 32-bit mixing hash: a bijection, so no two frames share their whole hash.
  uint32_t h = static_cast<uint32_t>(i);
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return static_cast<int16_t>(static_cast<int32_t>(h % 20001) - 10000);
}

std::wstring writeWav(const std::wstring& name, int32_t rate, int32_t frames) {
  std::vector<int16_t> samples;
  samples.reserve(static_cast<size_t>(frames));
  for (int32_t i = 0; i < frames; ++i) samples.push_back(fixtureSample(i));
  return writePcm16Wav(name, rate, 1, samples);
}

std::string readFile(const std::wstring& path) {
  std::string out;
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) return out;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  fclose(f);
  return out;
}

bool writeFile(const std::wstring& path, const std::string& bytes) {
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return false;
  const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

std::wstring appDataFolder() {
  HKEY k;
  wchar_t buf[MAX_PATH] = {};
  DWORD size = sizeof(buf) - 2;
  std::wstring base = L"C:\\";
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                    KEY_READ, &k) == ERROR_SUCCESS) {
    if (RegQueryValueExW(k, L"AppData", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS) base = buf;
    RegCloseKey(k);
  }
  if (!base.empty() && base.back() != L'\\') base += L'\\';
  return base + L"Holvane\\Trelvox";
}

int clearRecoveryJournals() {
  const std::wstring base = appDataFolder();
  int journals = 0;
  WIN32_FIND_DATAW folder;
  HANDLE folders = FindFirstFileW((base + L"\\tv-*").c_str(), &folder);
  if (folders == INVALID_HANDLE_VALUE) return 0;
  do {
    if (!(folder.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    const std::wstring dir = base + L"\\" + folder.cFileName;
    if (DeleteFileW((dir + L"\\session.tvj").c_str())) ++journals;
    // Its rewrite's temporaries ("~tv<pid>-<n>~session.tvj") from a kill in the middle of one.
    WIN32_FIND_DATAW file;
    HANDLE files = FindFirstFileW((dir + L"\\~tv*~session.tvj").c_str(), &file);
    if (files == INVALID_HANDLE_VALUE) continue;
    do DeleteFileW((dir + L"\\" + file.cFileName).c_str());
    while (FindNextFileW(files, &file));
    FindClose(files);
  } while (FindNextFileW(folders, &folder));
  FindClose(folders);
  return journals;
}

std::string readSetting(const std::wstring& section, const std::wstring& value) {
  HKEY k;
  std::string out = "<absent>";
  if (RegOpenKeyExW(HKEY_CURRENT_USER, (L"Software\\Holvane\\Trelvox\\" + section).c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS)
    return out;
  wchar_t buf[1024] = {};
  DWORD size = sizeof(buf) - 2, type = 0;
  if (RegQueryValueExW(k, value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS)
    out = utf8Of(buf);
  RegCloseKey(k);
  return out;
}

void writeSetting(const std::wstring& section, const std::wstring& value, const std::wstring& text) {
  HKEY k;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, (L"Software\\Holvane\\Trelvox\\" + section).c_str(), 0, nullptr, 0,
                      KEY_WRITE, nullptr, &k, nullptr) != ERROR_SUCCESS)
    return;
  RegSetValueExW(k, value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(k);
}

void clearSettings() {
  SHDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Holvane\\Trelvox");
  DeleteFileW((appDataFolder() + L"\\keys.dat").c_str());
  // Scenarios do not play what they open or what an edit made unless they ask for it: with a sound
  // device, playback moves the cursor and winding commands seek in it instead.
  writeSetting(L"Settings", L"PlayWhenOpen", L"0");
  writeSetting(L"Settings", L"AutoPlaybackAfterEffects", L"0");
}

void screenshot(const std::wstring& name) {
  HDC screen = GetDC(nullptr);
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, dib);
  BitBlt(mem, 0, 0, w, h, screen, 0, 0, SRCCOPY);
  GdiFlush();
  const uint32_t row = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
  const uint32_t size = row * static_cast<uint32_t>(h);
  std::string file;
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) file.push_back(static_cast<char>(v >> (8 * i))); };
  auto u16 = [&](uint16_t v) { file.push_back(static_cast<char>(v)); file.push_back(static_cast<char>(v >> 8)); };
  file += "BM"; u32(54 + size); u32(0); u32(54);
  u32(40); u32(static_cast<uint32_t>(w)); u32(static_cast<uint32_t>(h)); u16(1); u16(24); u32(0); u32(size);
  u32(2835); u32(2835); u32(0); u32(0);
  file.append(static_cast<const char*>(bits), size);
  writeFile(shotFolder() + L"\\" + name + L".bmp", file);
  SelectObject(mem, old);
  DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

void saveInPlace(HWND frame) {
  sendCommand(frame, IDM_SAVE);
  EXPECT_EQ(waitQuery(frame, kQueryModified, 0, 30000), 0) << "the save did not finish";
  settle(300);
}

void selectTimes(HWND frame, const wchar_t* from, const wchar_t* to) {
  command(frame, IDM_SELECT_TIME);
  HWND dialog = waitDialog(L"Sélectionner le Délai Spécifié");
  ASSERT_NE(dialog, nullptr);
  setField(dialog, 101, from);
  setField(dialog, 102, to);
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(dialog));
  settle();
}

void setField(HWND dialog, int item, const wchar_t* value) { SetDlgItemTextW(dialog, item, value); }

void chooseRow(HWND dialog, int combo, int row) {
  HWND list = GetDlgItem(dialog, combo);
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(combo, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

void saveAsThroughDialogs(HWND frame, const std::wstring& path, const std::wstring& optionsTitle) {
  command(frame, IDM_SAVE_AS);
  HWND dialog = waitDialog(L"Enregistrer le Fichier Sous");
  ASSERT_NE(dialog, nullptr);
  settle(500);
  // The file-name box of the Explorer-style dialog (cmb13), or of the old style (edt1).
  if (!SetDlgItemTextW(dialog, 0x47C, path.c_str())) SetDlgItemTextW(dialog, 0x480, path.c_str());
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(dialog, 20000));
  HWND options = waitDialog(optionsTitle);
  ASSERT_NE(options, nullptr) << "no options dialog " << utf8Of(optionsTitle);
  settle(300);
  PostMessageW(options, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(options, 20000));
  settle(500);
}

}  // namespace e2e

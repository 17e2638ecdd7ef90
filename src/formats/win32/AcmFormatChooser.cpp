// The WAV save format on Windows: whether the system's codecs encode a format from 16-bit PCM, and
// the system's format chooser.
#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <msacm.h>

#include <cwchar>

#include "core/win32/WideText.h"
#include "core/win32/WaveFormat.h"
#include "formats/WavFormatStore.h"
#include "formats/win32/WavFormatChooser.h"

namespace tv {

namespace {

constexpr const char* kChooserTitle = "Sélectionner Fichier au Format Wave";

std::string toAnsi(const std::string& utf8) {
  const std::wstring w = wide(utf8);
  int n = WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// The chooser's title: the system dialog takes it from the record, but some implementations (Wine's)
// ignore it, so it is also set when the dialog first activates.
thread_local HHOOK t_titleHook = nullptr;
thread_local const wchar_t* t_title = nullptr;

LRESULT CALLBACK titleHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE && t_title) {
    wchar_t cls[16] = {};
    GetClassNameW(reinterpret_cast<HWND>(wParam), cls, 16);
    if (wcscmp(cls, L"#32770") == 0) {
      SetWindowTextW(reinterpret_cast<HWND>(wParam), t_title);
      t_title = nullptr;
    }
  }
  return CallNextHookEx(t_titleHook, code, wParam, lParam);
}

}  // namespace

namespace platform {
// On Windows the registry's Shell Folders rule gives the folder.
std::string defaultUserDataFolder() { return std::string(); }
}  // namespace platform

bool CanEncodeFromPcm16(const WavFormat& format) {
  if (format.tag() == kWaveFormatPcm) return true;
  if (format.tag() == kWaveFormatFloat && format.bitsPerSample() == 32) return true;  // written by the program
  WAVEFORMATEX pcm = pcm16Format(format.rate(), format.channels());
  // The record with its cbSize bounded to the buffer.
  WavFormat target = format;
  target.setCbSize(static_cast<uint16_t>(format.recordSize() - kWavFormatHeaderSize));
  auto* to = reinterpret_cast<WAVEFORMATEX*>(target.bytes.data());
  return acmStreamOpen(nullptr, nullptr, &pcm, to, nullptr, 0, 0, ACM_STREAMOPENF_QUERY) == 0 ||
         acmStreamOpen(nullptr, nullptr, &pcm, to, nullptr, 0, 0, ACM_STREAMOPENF_QUERY | ACM_STREAMOPENF_NONREALTIME) == 0;
}

bool showAcmFormatChooser(WavFormat& format, HWND owner) {
  // The system chooser writes at most the buffer's size; it starts from the record given.
  WavFormat edited = format;
  edited.setCbSize(static_cast<uint16_t>(format.recordSize() - kWavFormatHeaderSize));
  ACMFORMATCHOOSEA choose = {};
  choose.cbStruct = sizeof choose;
  choose.fdwStyle = ACMFORMATCHOOSE_STYLEF_INITTOWFXSTRUCT;
  choose.hwndOwner = owner;
  choose.pwfx = reinterpret_cast<WAVEFORMATEX*>(edited.bytes.data());
  choose.cbwfx = static_cast<DWORD>(edited.bytes.size());
  // The title is ANSI text: the French letters in the system's code page.
  const std::string title = toAnsi(kChooserTitle);
  choose.pszTitle = title.c_str();
  const std::wstring wideTitle = wide(kChooserTitle);
  t_title = wideTitle.c_str();
  t_titleHook = SetWindowsHookExW(WH_CBT, titleHook, nullptr, GetCurrentThreadId());
  const MMRESULT r = acmFormatChooseA(&choose);
  if (t_titleHook) UnhookWindowsHookEx(t_titleHook);
  t_titleHook = nullptr;
  t_title = nullptr;
  if (r != MMSYSERR_NOERROR) return false;
  format = edited;
  return true;
}

bool ChooseWavFormat(WavFormat& format, HWND owner) {
  return chooseWavFormatWith(
      format, [owner](WavFormat& f) { return showAcmFormatChooser(f, owner); }, CanEncodeFromPcm16,
      [owner] {
        MessageBoxW(owner, wide(kFormatUnavailableMessage).c_str(), wide(kFormatUnavailableTitle).c_str(),
                    MB_OK | MB_ICONERROR);
      });
}

}  // namespace tv

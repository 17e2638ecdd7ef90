#include "cd/win32/BurnDialog.h"

#include <objbase.h>

#include <string>

#include "cd/BurnChoices.h"
#include "cd/DiscRecord.h"
#include "cd/win32/CdDialogIds.h"
#include "core/win32/WideText.h"

namespace tv {
namespace {

// The system's CD-burning object, declared here as its three methods are all this program uses.
struct ICDBurnCalls : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetRecorderDriveLetter(LPWSTR drive, UINT chars) = 0;
  virtual HRESULT STDMETHODCALLTYPE Burn(HWND window) = 0;
  virtual HRESULT STDMETHODCALLTYPE HasRecordableDrive(BOOL* has) = 0;
};
const CLSID kCdBurnClass = {0xfbeb8a05, 0xbeee, 0x4442, {0x80, 0x4e, 0x40, 0x9d, 0x6c, 0x45, 0x15, 0xe9}};
const IID kCdBurnInterface = {0x3d73a659, 0xe5d0, 0x4d42, {0xaf, 0xc0, 0x51, 0x21, 0xba, 0x42, 0x5c, 0x8d}};

struct DialogState {
  ICdDrives& drives;
  bool systemAvailable;
  RecorderSettings& settings;
};

DialogState* stateOf(HWND dlg) { return reinterpret_cast<DialogState*>(GetWindowLongPtrW(dlg, DWLP_USER)); }

void enableOwnControls(HWND dlg) {
  const bool own = IsDlgButtonChecked(dlg, IDC_BURN_INTERNAL) == BST_CHECKED;
  for (int id : {IDC_BURN_DRIVES, IDC_BURN_SPEED, IDC_BURN_ERASE, IDC_BURN_OVERBURN})
    EnableWindow(GetDlgItem(dlg, id), own);
}

void fill(HWND dlg, DialogState& s) {
  const RecorderSettings shown = effectiveSettings(s.settings, s.systemAvailable);
  CheckRadioButton(dlg, IDC_BURN_INTERNAL, IDC_BURN_SYSTEM, shown.internal ? IDC_BURN_INTERNAL : IDC_BURN_SYSTEM);
  EnableWindow(GetDlgItem(dlg, IDC_BURN_SYSTEM), s.systemAvailable);
  HWND drives = GetDlgItem(dlg, IDC_BURN_DRIVES);
  const int count = s.drives.count();
  for (int i = 0; i < count; ++i)
    SendMessageW(drives, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(driveLabel(i)).c_str()));
  SendMessageW(drives, CB_SETCURSEL, shown.drive < count ? shown.drive : 0, 0);
  HWND speeds = GetDlgItem(dlg, IDC_BURN_SPEED);
  for (size_t i = 0; i < burnSpeeds().size(); ++i)
    SendMessageW(speeds, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(burnSpeedLabel(i)).c_str()));
  SendMessageW(speeds, CB_SETCURSEL, burnSpeedIndex(shown.speed), 0);
  CheckDlgButton(dlg, IDC_BURN_ERASE, shown.eraseCdRw ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dlg, IDC_BURN_OVERBURN, shown.overburn ? BST_CHECKED : BST_UNCHECKED);
  enableOwnControls(dlg);
}

void store(HWND dlg, DialogState& s) {
  RecorderSettings& r = s.settings;
  r.internal = IsDlgButtonChecked(dlg, IDC_BURN_INTERNAL) == BST_CHECKED;
  const LRESULT drive = SendDlgItemMessageW(dlg, IDC_BURN_DRIVES, CB_GETCURSEL, 0, 0);
  r.drive = drive == CB_ERR ? 0 : static_cast<int>(drive);
  const LRESULT speed = SendDlgItemMessageW(dlg, IDC_BURN_SPEED, CB_GETCURSEL, 0, 0);
  r.speed = speed == CB_ERR ? -1 : burnSpeeds()[static_cast<size_t>(speed)];
  r.eraseCdRw = IsDlgButtonChecked(dlg, IDC_BURN_ERASE) == BST_CHECKED;
  r.overburn = IsDlgButtonChecked(dlg, IDC_BURN_OVERBURN) == BST_CHECKED;
}

INT_PTR CALLBACK burnDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dlg, DWLP_USER, lp);
      fill(dlg, *reinterpret_cast<DialogState*>(lp));
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDC_BURN_INTERNAL:
        case IDC_BURN_SYSTEM:
          enableOwnControls(dlg);
          return TRUE;
        case IDOK:
          store(dlg, *stateOf(dlg));
          EndDialog(dlg, IDOK);
          return TRUE;
        case IDCANCEL:
          EndDialog(dlg, IDCANCEL);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

}  // namespace

bool systemBurnerAvailable() {
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ICDBurnCalls* burn = nullptr;
  BOOL has = FALSE;
  if (SUCCEEDED(CoCreateInstance(kCdBurnClass, nullptr, CLSCTX_INPROC_SERVER, kCdBurnInterface,
                                 reinterpret_cast<void**>(&burn))) && burn) {
    if (FAILED(burn->HasRecordableDrive(&has))) has = FALSE;
    burn->Release();
  }
  if (SUCCEEDED(init)) CoUninitialize();
  return has != FALSE;
}

bool runBurnDialog(HWND parent, HINSTANCE instance, ICdDrives& drives, bool systemAvailable, RecorderSettings& settings) {
  DialogState state{drives, systemAvailable, settings};
  return DialogBoxParamW(instance, L"LCDAudioBurnDlg", parent, burnDialogProc, reinterpret_cast<LPARAM>(&state)) == IDOK;
}

}  // namespace tv

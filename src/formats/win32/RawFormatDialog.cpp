#include "formats/win32/RawFormatDialog.h"

#include "core/win32/DialogValues.h"
#include "core/win32/WideText.h"
#include "formats/RawCodecs.h"

namespace tv {

namespace {

constexpr int kCodecList = 101;
constexpr int kRateBox = 102;
constexpr int kChannelList = 103;

struct RawDialogState {
  RawSettings& raw;
};

void fillList(HWND dialog, int item, int count, const char* (*name)(int)) {
  for (int i = 0; i < count; ++i) addComboRow(GetDlgItem(dialog, item), name(i));
}

INT_PTR CALLBACK rawDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<RawDialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      state = reinterpret_cast<RawDialogState*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      const RawDialogChoice shown = rawDialogChoiceFor(state->raw);
      fillList(dialog, kCodecList, kRawCodecCount, [](int i) { return rawCodecName(i); });
      for (const std::string& rate : rawDialogRates())
        SendDlgItemMessageW(dialog, kRateBox, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(rate).c_str()));
      for (const std::string& ch : rawDialogChannels())
        SendDlgItemMessageW(dialog, kChannelList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(ch).c_str()));
      SendDlgItemMessageW(dialog, kCodecList, CB_SETCURSEL, static_cast<WPARAM>(shown.codecIndex), 0);
      SetDlgItemTextW(dialog, kRateBox, wide(shown.rateText).c_str());
      SendDlgItemMessageW(dialog, kChannelList, CB_SETCURSEL, static_cast<WPARAM>(shown.channelIndex), 0);
      return TRUE;
    }
    case WM_COMMAND:
      if (!state) break;
      if (LOWORD(wParam) == IDOK) {
        RawDialogChoice choice;
        choice.codecIndex = static_cast<int>(SendDlgItemMessageW(dialog, kCodecList, CB_GETCURSEL, 0, 0));
        choice.rateText = windowText(GetDlgItem(dialog, kRateBox));
        choice.channelIndex = static_cast<int>(SendDlgItemMessageW(dialog, kChannelList, CB_GETCURSEL, 0, 0));
        std::optional<RawSettings> accepted = validateRawDialog(choice);
        if (!accepted) {
          refuseDialogValue(dialog, kRateBox, kRawRateMessage);
          return TRUE;
        }
        state->raw = *accepted;
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

}  // namespace

bool ShowRawFormatDialog(ISettings& settings, RawSettings& raw, const std::string& section, HWND owner) {
  RawSettings edited = raw;
  RawDialogState state{edited};
  if (DialogBoxParamW(GetModuleHandleW(nullptr), L"LRawDlg", owner, rawDialogProc, reinterpret_cast<LPARAM>(&state)) != IDOK)
    return false;
  raw = edited;
  StoreRawSettings(settings, raw, section);
  return true;
}

}  // namespace tv

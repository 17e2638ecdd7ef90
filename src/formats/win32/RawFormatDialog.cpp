#include "formats/win32/RawFormatDialog.h"

#include "core/win32/DialogValues.h"
#include "core/win32/FormDialog.h"
#include "core/win32/WideText.h"
#include "formats/RawCodecs.h"
#include "formats/win32/RawFormatDialogIds.h"

namespace tv {

namespace {

void fillList(HWND dialog, int item, int count, const char* (*name)(int)) {
  for (int i = 0; i < count; ++i) addComboRow(GetDlgItem(dialog, item), name(i));
}

}  // namespace

bool ShowRawFormatDialog(ISettings& settings, RawSettings& raw, const std::string& section, HWND owner) {
  RawSettings edited = raw;
  FormDialog form;
  form.init = [&](HWND dialog) {
    const RawDialogChoice shown = rawDialogChoiceFor(edited);
    fillList(dialog, TV_RAW_CODEC, kRawCodecCount, [](int i) { return rawCodecName(i); });
    for (const std::string& rate : rawDialogRates())
      SendDlgItemMessageW(dialog, TV_RAW_RATE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(rate).c_str()));
    for (const std::string& ch : rawDialogChannels())
      SendDlgItemMessageW(dialog, TV_RAW_CHANNELS, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(ch).c_str()));
    SendDlgItemMessageW(dialog, TV_RAW_CODEC, CB_SETCURSEL, static_cast<WPARAM>(shown.codecIndex), 0);
    SetDlgItemTextW(dialog, TV_RAW_RATE, wide(shown.rateText).c_str());
    SendDlgItemMessageW(dialog, TV_RAW_CHANNELS, CB_SETCURSEL, static_cast<WPARAM>(shown.channelIndex), 0);
  };
  form.accept = [&](HWND dialog) -> std::optional<FieldRefusal> {
    RawDialogChoice choice;
    choice.codecIndex = static_cast<int>(SendDlgItemMessageW(dialog, TV_RAW_CODEC, CB_GETCURSEL, 0, 0));
    choice.rateText = windowText(GetDlgItem(dialog, TV_RAW_RATE));
    choice.channelIndex = static_cast<int>(SendDlgItemMessageW(dialog, TV_RAW_CHANNELS, CB_GETCURSEL, 0, 0));
    std::optional<RawSettings> accepted = validateRawDialog(choice);
    if (!accepted) return FieldRefusal{TV_RAW_RATE, kRawRateMessage};
    edited = *accepted;
    return std::nullopt;
  };
  if (runFormDialog(owner, L"LRawDlg", form) != IDOK) return false;
  raw = edited;
  StoreRawSettings(settings, raw, section);
  return true;
}

}  // namespace tv

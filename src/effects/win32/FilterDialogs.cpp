#include "effects/win32/FilterDialogs.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "core/win32/DialogValues.h"
#include "core/win32/FormDialog.h"
#include "effects/CompressorEffect.h"
#include "effects/win32/EffectRefusal.h"
#include "effects/win32/FilterDialogIds.h"

namespace tv {

namespace {

// ---- Compressor ----

void showCompressor(HWND dialog, int32_t threshold, int32_t ratio, int32_t limit) {
  SetDlgItemInt(dialog, TV_FD_FIRST, static_cast<UINT>(threshold < -127 ? -127 : threshold), TRUE);
  SendDlgItemMessageW(dialog, TV_FD_RATIO, CB_SETCURSEL, static_cast<WPARAM>(ratio), 0);
  SetDlgItemInt(dialog, TV_FD_SECOND, static_cast<UINT>(limit), TRUE);
}

// ---- Distortion ----

std::wstring degreeText(int32_t milli) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", milli / 1000.0);
  if (milli % 100 != 0) std::snprintf(text, sizeof text, "%g", milli / 1000.0);
  return wide(text);
}

}  // namespace

bool runCompressorDialog(HWND parent, const EffectEntry& entry, EffectArgs& args) {
  EffectArgs working = args;
  FormDialog form;
  form.init = [&](HWND dialog) {
    HWND ratios = GetDlgItem(dialog, TV_FD_RATIO);
    for (int i = 0; i < kCompressorRatios; ++i) addComboRow(ratios, compressorRatio(i).label);
    HWND presets = GetDlgItem(dialog, TV_FD_PRESETS);
    addComboRow(presets, kPresetHeader);
    for (const CompressorPreset& p : kCompressorPresets) addComboRow(presets, p.name);
    SendMessageW(presets, CB_SETCURSEL, 0, 0);
    showCompressor(dialog, working.values[0], working.values[1], working.values[2]);
  };
  form.command = [](HWND dialog, int id, int code) {
    if (id != TV_FD_PRESETS || code != CBN_SELCHANGE) return false;
    const LRESULT row = SendDlgItemMessageW(dialog, TV_FD_PRESETS, CB_GETCURSEL, 0, 0);
    if (row >= 1 && row <= static_cast<LRESULT>(std::size(kCompressorPresets))) {
      const CompressorPreset& p = kCompressorPresets[row - 1];
      showCompressor(dialog, p.threshold, p.ratio, p.limit);
    }
    return true;
  };
  form.accept = [&](HWND dialog) -> std::optional<FieldRefusal> {
    EffectArgs typed = working;
    typed.values[0] = signedIntField(dialog, TV_FD_FIRST);
    typed.values[1] = static_cast<int32_t>(SendDlgItemMessageW(dialog, TV_FD_RATIO, CB_GETCURSEL, 0, 0));
    typed.values[2] = signedIntField(dialog, TV_FD_SECOND);
    if (auto refusal = validate(entry, typed)) return effectRefusal(TV_FD_FIRST, *refusal);
    sanitize(entry, typed);  // the controls' ranges
    working = typed;
    return std::nullopt;
  };
  if (runFormDialog(parent, wide(entry.dialog.resource).c_str(), form) != IDOK) return false;
  args = working;
  return true;
}

bool runDistortionDialog(HWND parent, const EffectEntry& entry, EffectArgs& args) {
  EffectArgs working = args;
  FormDialog form;
  form.init = [&](HWND dialog) {
    HWND presets = GetDlgItem(dialog, TV_FD_PRESETS);
    addComboRow(presets, kPresetHeader);
    for (const PresetRow& p : entry.presets) addComboRow(presets, p.name);
    SendMessageW(presets, CB_SETCURSEL, 0, 0);
    SetDlgItemTextW(dialog, TV_FD_FIRST, degreeText(working.values[0]).c_str());
    SetDlgItemInt(dialog, TV_FD_SECOND, static_cast<UINT>(working.values[1]), TRUE);
  };
  form.command = [&](HWND dialog, int id, int code) {
    if (id != TV_FD_PRESETS || code != CBN_SELCHANGE) return false;
    const LRESULT row = SendDlgItemMessageW(dialog, TV_FD_PRESETS, CB_GETCURSEL, 0, 0);
    if (row >= 1 && static_cast<size_t>(row) <= entry.presets.size())
      SetDlgItemTextW(dialog, TV_FD_FIRST, degreeText(entry.presets[static_cast<size_t>(row) - 1].value).c_str());
    return true;
  };
  form.accept = [&](HWND dialog) -> std::optional<FieldRefusal> {
    const ParamSpec& degree = entry.params[0];
    const auto d = parseScaledText(windowText(GetDlgItem(dialog, TV_FD_FIRST)), degree.textScale);
    // Text that is no finite number is refused like a degree out of range.
    if (!d || *d < degree.min || *d > degree.max) return effectRefusal(TV_FD_FIRST, degree.tooHigh);
    EffectArgs typed = working;
    typed.values[0] = *d;
    typed.values[1] = signedIntField(dialog, TV_FD_SECOND);
    sanitize(entry, typed);  // the level control's range
    working = typed;
    return std::nullopt;
  };
  if (runFormDialog(parent, wide(entry.dialog.resource).c_str(), form) != IDOK) return false;
  args = working;
  return true;
}

}  // namespace tv

#include "effects/win32/FilterDialogs.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "core/win32/DialogValues.h"
#include "core/win32/FormDialog.h"
#include "core/win32/WideText.h"
#include "effects/CompressorEffect.h"
#include "effects/win32/EffectRefusal.h"
#include "effects/win32/EffectDialogIds.h"
#include "effects/win32/FilterDialogIds.h"
#include "effects/win32/PreviewButton.h"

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

namespace {

// The compressor's controls as they stand (the preview plays them; OK checks them first).
EffectArgs typedCompressor(HWND dialog, const EffectArgs& working) {
  EffectArgs typed = working;
  typed.values[0] = signedIntField(dialog, TV_FD_FIRST);
  typed.values[1] = static_cast<int32_t>(SendDlgItemMessageW(dialog, TV_FD_RATIO, CB_GETCURSEL, 0, 0));
  typed.values[2] = signedIntField(dialog, TV_FD_SECOND);
  return typed;
}

// The distortion's controls; a degree that is no number yet keeps the last accepted one.
EffectArgs typedDistortion(HWND dialog, const EffectEntry& entry, const EffectArgs& working) {
  EffectArgs typed = working;
  if (const auto d = parseScaledText(windowText(GetDlgItem(dialog, TV_FD_FIRST)), entry.params[0].textScale)) typed.values[0] = *d;
  typed.values[1] = signedIntField(dialog, TV_FD_SECOND);
  return typed;
}

// A field typed or a list row chosen: the values the preview plays change.
bool valueControlChanged(int id, int code) {
  return ((id == TV_FD_FIRST || id == TV_FD_SECOND) && code == EN_CHANGE) ||
         ((id == TV_FD_RATIO || id == TV_FD_PRESETS) && code == CBN_SELCHANGE);
}

}  // namespace

bool runCompressorDialog(HWND parent, const EffectEntry& entry, EffectArgs& args, const Sound& previewCopy,
                         IPreviewPlayer* player) {
  EffectArgs working = args;
  PreviewButton preview(entry, previewCopy, player);
  bool filling = true;
  FormDialog form;
  form.init = [&](HWND dialog) {
    HWND ratios = GetDlgItem(dialog, TV_FD_RATIO);
    for (int i = 0; i < kCompressorRatios; ++i) addComboRow(ratios, compressorRatio(i).label);
    HWND presets = GetDlgItem(dialog, TV_FD_PRESETS);
    addComboRow(presets, kPresetHeader);
    for (const CompressorPreset& p : kCompressorPresets) addComboRow(presets, p.name);
    SendMessageW(presets, CB_SETCURSEL, 0, 0);
    showCompressor(dialog, working.values[0], working.values[1], working.values[2]);
    preview.attach(dialog);
    filling = false;
  };
  form.command = [&](HWND dialog, int id, int code) {
    if (id == TV_FX_PREVIEW && code == BN_CLICKED) {
      preview.press(typedCompressor(dialog, working));
      return true;
    }
    if (id == TV_FD_PRESETS && code == CBN_SELCHANGE) {
      const LRESULT row = SendDlgItemMessageW(dialog, TV_FD_PRESETS, CB_GETCURSEL, 0, 0);
      if (row >= 1 && row <= static_cast<LRESULT>(std::size(kCompressorPresets))) {
        const CompressorPreset& p = kCompressorPresets[row - 1];
        showCompressor(dialog, p.threshold, p.ratio, p.limit);
      }
    }
    if (!filling && valueControlChanged(id, code)) preview.changed(typedCompressor(dialog, working));
    return id == TV_FD_PRESETS && code == CBN_SELCHANGE;
  };
  form.accept = [&](HWND dialog) -> std::optional<FieldRefusal> {
    EffectArgs typed = typedCompressor(dialog, working);
    if (auto refusal = validate(entry, typed)) return effectRefusal(TV_FD_FIRST, *refusal);
    sanitize(entry, typed);  // the controls' ranges
    working = typed;
    return std::nullopt;
  };
  form.message = [&](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_DESTROY) preview.detach();
    return FALSE;
  };
  if (runFormDialog(parent, wide(entry.dialog.resource).c_str(), form) != IDOK) return false;
  args = working;
  return true;
}

bool runDistortionDialog(HWND parent, const EffectEntry& entry, EffectArgs& args, const Sound& previewCopy,
                         IPreviewPlayer* player) {
  EffectArgs working = args;
  PreviewButton preview(entry, previewCopy, player);
  bool filling = true;
  FormDialog form;
  form.init = [&](HWND dialog) {
    HWND presets = GetDlgItem(dialog, TV_FD_PRESETS);
    addComboRow(presets, kPresetHeader);
    for (const PresetRow& p : entry.presets) addComboRow(presets, p.name);
    SendMessageW(presets, CB_SETCURSEL, 0, 0);
    SetDlgItemTextW(dialog, TV_FD_FIRST, degreeText(working.values[0]).c_str());
    SetDlgItemInt(dialog, TV_FD_SECOND, static_cast<UINT>(working.values[1]), TRUE);
    preview.attach(dialog);
    filling = false;
  };
  form.command = [&](HWND dialog, int id, int code) {
    if (id == TV_FX_PREVIEW && code == BN_CLICKED) {
      preview.press(typedDistortion(dialog, entry, working));
      return true;
    }
    if (id == TV_FD_PRESETS && code == CBN_SELCHANGE) {
      const LRESULT row = SendDlgItemMessageW(dialog, TV_FD_PRESETS, CB_GETCURSEL, 0, 0);
      if (row >= 1 && static_cast<size_t>(row) <= entry.presets.size())
        SetDlgItemTextW(dialog, TV_FD_FIRST, degreeText(entry.presets[static_cast<size_t>(row) - 1].value).c_str());
    }
    if (!filling && valueControlChanged(id, code)) preview.changed(typedDistortion(dialog, entry, working));
    return id == TV_FD_PRESETS && code == CBN_SELCHANGE;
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
  form.message = [&](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_DESTROY) preview.detach();
    return FALSE;
  };
  if (runFormDialog(parent, wide(entry.dialog.resource).c_str(), form) != IDOK) return false;
  args = working;
  return true;
}

}  // namespace tv

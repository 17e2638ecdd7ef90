#include "effects/win32/FilterDialogs.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/win32/DialogValues.h"
#include "effects/CompressorEffect.h"
#include "effects/win32/FilterDialogIds.h"

namespace tv {

namespace {

struct FilterDialogState {
  const EffectEntry& entry;
  EffectArgs& args;
};

bool refuse(HWND dialog, int item, const std::string& reason) {
  refuseDialogValue(dialog, item, reason, MB_ICONINFORMATION);
  return true;
}

// ---- Compressor ----

void showCompressor(HWND dialog, int32_t threshold, int32_t ratio, int32_t limit) {
  SetDlgItemInt(dialog, TV_FD_FIRST, static_cast<UINT>(threshold < -127 ? -127 : threshold), TRUE);
  SendDlgItemMessageW(dialog, TV_FD_RATIO, CB_SETCURSEL, static_cast<WPARAM>(ratio), 0);
  SetDlgItemInt(dialog, TV_FD_SECOND, static_cast<UINT>(limit), TRUE);
}

INT_PTR CALLBACK compressorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = reinterpret_cast<FilterDialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      s = reinterpret_cast<FilterDialogState*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      HWND ratios = GetDlgItem(dialog, TV_FD_RATIO);
      for (int i = 0; i < kCompressorRatios; ++i) addComboRow(ratios, compressorRatio(i).label);
      HWND presets = GetDlgItem(dialog, TV_FD_PRESETS);
      addComboRow(presets, kPresetHeader);
      for (const CompressorPreset& p : kCompressorPresets) addComboRow(presets, p.name);
      SendMessageW(presets, CB_SETCURSEL, 0, 0);
      showCompressor(dialog, s->args.values[0], s->args.values[1], s->args.values[2]);
      return TRUE;
    }
    case WM_COMMAND: {
      if (!s) break;
      const int id = LOWORD(wParam);
      if (id == TV_FD_PRESETS && HIWORD(wParam) == CBN_SELCHANGE) {
        const LRESULT row = SendDlgItemMessageW(dialog, TV_FD_PRESETS, CB_GETCURSEL, 0, 0);
        if (row >= 1 && row <= static_cast<LRESULT>(std::size(kCompressorPresets))) {
          const CompressorPreset& p = kCompressorPresets[row - 1];
          showCompressor(dialog, p.threshold, p.ratio, p.limit);
        }
        return TRUE;
      }
      if (id == IDOK) {
        EffectArgs typed = s->args;
        typed.values[0] = signedIntField(dialog, TV_FD_FIRST);
        typed.values[1] = static_cast<int32_t>(SendDlgItemMessageW(dialog, TV_FD_RATIO, CB_GETCURSEL, 0, 0));
        typed.values[2] = signedIntField(dialog, TV_FD_SECOND);
        if (auto refusal = validate(s->entry, typed)) return refuse(dialog, TV_FD_FIRST, *refusal);
        sanitize(s->entry, typed);  // the controls' ranges
        s->args = typed;
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
    }
    default:
      break;
  }
  return FALSE;
}

// ---- Distortion ----

std::wstring degreeText(int32_t milli) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", milli / 1000.0);
  if (milli % 100 != 0) std::snprintf(text, sizeof text, "%g", milli / 1000.0);
  return wide(text);
}

INT_PTR CALLBACK distortionProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = reinterpret_cast<FilterDialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      s = reinterpret_cast<FilterDialogState*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      HWND presets = GetDlgItem(dialog, TV_FD_PRESETS);
      addComboRow(presets, kPresetHeader);
      for (const PresetRow& p : s->entry.presets) addComboRow(presets, p.name);
      SendMessageW(presets, CB_SETCURSEL, 0, 0);
      SetDlgItemTextW(dialog, TV_FD_FIRST, degreeText(s->args.values[0]).c_str());
      SetDlgItemInt(dialog, TV_FD_SECOND, static_cast<UINT>(s->args.values[1]), TRUE);
      return TRUE;
    }
    case WM_COMMAND: {
      if (!s) break;
      const int id = LOWORD(wParam);
      if (id == TV_FD_PRESETS && HIWORD(wParam) == CBN_SELCHANGE) {
        const LRESULT row = SendDlgItemMessageW(dialog, TV_FD_PRESETS, CB_GETCURSEL, 0, 0);
        if (row >= 1 && static_cast<size_t>(row) <= s->entry.presets.size())
          SetDlgItemTextW(dialog, TV_FD_FIRST, degreeText(s->entry.presets[static_cast<size_t>(row) - 1].value).c_str());
        return TRUE;
      }
      if (id == IDOK) {
        const ParamSpec& degree = s->entry.params[0];
        const auto d = parseScaledText(windowText(GetDlgItem(dialog, TV_FD_FIRST)), degree.textScale);
        // Text that is no finite number is refused like a degree out of range.
        if (!d || *d < degree.min || *d > degree.max) return refuse(dialog, TV_FD_FIRST, degree.tooHigh);
        EffectArgs typed = s->args;
        typed.values[0] = *d;
        typed.values[1] = signedIntField(dialog, TV_FD_SECOND);
        sanitize(s->entry, typed);  // the level control's range
        s->args = typed;
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
    }
    default:
      break;
  }
  return FALSE;
}

bool run(HWND parent, DLGPROC proc, const EffectEntry& entry, EffectArgs& args) {
  EffectArgs working = args;
  FilterDialogState s{entry, working};
  if (DialogBoxParamW(GetModuleHandleW(nullptr), wide(entry.dialog.resource).c_str(), parent, proc,
                      reinterpret_cast<LPARAM>(&s)) != IDOK)
    return false;
  args = working;
  return true;
}

}  // namespace

bool runCompressorDialog(HWND parent, const EffectEntry& entry, EffectArgs& args) {
  return run(parent, compressorProc, entry, args);
}

bool runDistortionDialog(HWND parent, const EffectEntry& entry, EffectArgs& args) {
  return run(parent, distortionProc, entry, args);
}

}  // namespace tv

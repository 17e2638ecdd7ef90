#include "effects/win32/NoiseReductionDialog.h"

#include <cstdlib>
#include <string>

#include "core/win32/DialogValues.h"
#include "core/win32/WideText.h"
#include "effects/NoiseReduction.h"
#include "effects/win32/NoiseReductionDialogIds.h"
#include "store/BlockStreams.h"

namespace tv {

namespace {

struct NrState {
  const EffectEntry& entry;
  EffectArgs& args;
  const Sound& selection;
};

// The selection as the noise sample: refused above 8 seconds.
bool takeSample(HWND dialog, const Sound& selection) {
  const int64_t length = soundLength(selection);
  if (length > int64_t{selection.sampleRate} * kNoiseSampleMaxSeconds) {
    MessageBoxW(dialog, wide(kNoiseSampleTooLong).c_str(), wide(kNoiseSampleTitle).c_str(), MB_OK | MB_ICONERROR);
    return false;
  }
  HeadlessProgress progress;
  NoiseProfile profile;
  if (takeNoiseProfile(openBlockReader(selection), 0, static_cast<int32_t>(length), 90, progress, profile) != 0) return false;
  sharedNoiseProfile() = profile;
  return true;
}

INT_PTR CALLBACK nrProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = reinterpret_cast<NrState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      s = reinterpret_cast<NrState*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      SetDlgItemTextW(dialog, TV_NR_THRESHOLD, std::to_wstring(s->args.values[0]).c_str());
      HWND combo = GetDlgItem(dialog, TV_NR_PRESETS);
      addComboRow(combo, kPresetHeader);
      for (const PresetRow& row : s->entry.presets) addComboRow(combo, row.name);
      SendMessageW(combo, CB_SETCURSEL, 0, 0);
      return TRUE;
    }
    case WM_COMMAND: {
      if (!s) break;
      const int id = LOWORD(wParam);
      if (id == TV_NR_PRESETS && HIWORD(wParam) == CBN_SELCHANGE) {
        const LRESULT row = SendDlgItemMessageW(dialog, TV_NR_PRESETS, CB_GETCURSEL, 0, 0);
        if (row >= 1 && static_cast<size_t>(row) <= s->entry.presets.size())
          SetDlgItemTextW(dialog, TV_NR_THRESHOLD, std::to_wstring(s->entry.presets[static_cast<size_t>(row) - 1].value).c_str());
        return TRUE;
      }
      if (id == TV_NR_SAMPLE) {
        if (takeSample(dialog, s->selection)) EndDialog(dialog, IDCANCEL);  // nothing to render
        return TRUE;
      }
      if (id == IDOK) {
        EffectArgs typed = s->args;
        typed.values[0] = signedIntField(dialog, TV_NR_THRESHOLD);
        if (auto refusal = validate(s->entry, typed)) {
          refuseDialogValue(dialog, TV_NR_THRESHOLD, *refusal, MB_ICONINFORMATION);
          return TRUE;
        }
        sanitize(s->entry, typed);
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

}  // namespace

bool runNoiseReductionDialog(HWND parent, const EffectEntry& entry, EffectArgs& args, const Sound& selection) {
  EffectArgs working = args;
  NrState s{entry, working, selection};
  if (DialogBoxParamW(GetModuleHandleW(nullptr), wide(entry.dialog.resource).c_str(), parent, nrProc,
                      reinterpret_cast<LPARAM>(&s)) != IDOK)
    return false;
  args = working;
  return true;
}

}  // namespace tv

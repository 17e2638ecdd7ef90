#include "effects/win32/NoiseReductionDialog.h"

#include <cstdlib>
#include <string>

#include "core/win32/DialogValues.h"
#include "core/win32/FormDialog.h"
#include "core/win32/TaskProgress.h"
#include "core/win32/WideText.h"
#include "effects/NoiseReduction.h"
#include "effects/win32/EffectRefusal.h"
#include "effects/win32/EffectDialogIds.h"
#include "effects/win32/NoiseReductionDialogIds.h"
#include "effects/win32/PreviewButton.h"
#include "store/BlockStreams.h"

namespace tv {

namespace {

// The selection as the noise sample: refused above 8 seconds.
bool takeSample(HWND dialog, const Sound& selection) {
  const int64_t length = soundLength(selection);
  if (length > int64_t{selection.sampleRate} * kNoiseSampleMaxSeconds) {
    MessageBoxW(dialog, wide(kNoiseSampleTooLong).c_str(), wide(kNoiseSampleTitle).c_str(), MB_OK | MB_ICONERROR);
    return false;
  }
  // In the progress dialog, where Cancel keeps the sample taken before.
  NoiseProfile profile;
  const TaskResult r = RunProgressJob(kTakeNoiseSampleTitle, dialog, [&](IProgress& progress) {
    return takeNoiseProfile(openBlockReader(selection), 0, static_cast<int32_t>(length), 90, progress, profile);
  });
  if (r != TaskResult::Done || !profile.valid()) return false;
  sharedNoiseProfile() = std::move(profile);
  return true;
}

}  // namespace

bool runNoiseReductionDialog(HWND parent, const EffectEntry& entry, EffectArgs& args, const Sound& selection,
                             IPreviewPlayer* player) {
  EffectArgs working = args;
  PreviewButton preview(entry, selection, player);
  bool filling = true;
  auto typed = [&](HWND dialog) {
    EffectArgs a = working;
    a.values[0] = signedIntField(dialog, TV_NR_THRESHOLD);
    return a;
  };
  FormDialog form;
  form.message = [&](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_DESTROY) preview.detach();
    return FALSE;
  };
  form.init = [&](HWND dialog) {
    SetDlgItemTextW(dialog, TV_NR_THRESHOLD, std::to_wstring(working.values[0]).c_str());
    HWND combo = GetDlgItem(dialog, TV_NR_PRESETS);
    addComboRow(combo, kPresetHeader);
    for (const PresetRow& row : entry.presets) addComboRow(combo, row.name);
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
    preview.attach(dialog);
    filling = false;
  };
  form.command = [&](HWND dialog, int id, int code) {
    if (id == TV_FX_PREVIEW && code == BN_CLICKED) {
      preview.press(typed(dialog));
      return true;
    }
    if (id == TV_NR_THRESHOLD && code == EN_CHANGE && !filling) {
      preview.changed(typed(dialog));
      return false;
    }
    if (id == TV_NR_PRESETS && code == CBN_SELCHANGE) {
      const LRESULT row = SendDlgItemMessageW(dialog, TV_NR_PRESETS, CB_GETCURSEL, 0, 0);
      if (row >= 1 && static_cast<size_t>(row) <= entry.presets.size())
        SetDlgItemTextW(dialog, TV_NR_THRESHOLD, std::to_wstring(entry.presets[static_cast<size_t>(row) - 1].value).c_str());
      return true;
    }
    if (id == TV_NR_SAMPLE) {
      if (takeSample(dialog, selection)) EndDialog(dialog, IDCANCEL);  // nothing to render
      return true;
    }
    return false;
  };
  form.accept = [&](HWND dialog) -> std::optional<FieldRefusal> {
    EffectArgs typed = working;
    typed.values[0] = signedIntField(dialog, TV_NR_THRESHOLD);
    if (auto refusal = validate(entry, typed)) return effectRefusal(TV_NR_THRESHOLD, *refusal);
    sanitize(entry, typed);
    working = typed;
    return std::nullopt;
  };
  if (runFormDialog(parent, wide(entry.dialog.resource).c_str(), form) != IDOK) return false;
  args = working;
  return true;
}

}  // namespace tv

#include "effects/win32/EffectDialogs.h"

#include <windowsx.h>

#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "core/win32/DialogValues.h"
#include "core/win32/FormDialog.h"
#include "core/win32/Handles.h"
#include "core/win32/WideText.h"
#include "effects/SpeedPitchEffects.h"
#include "effects/win32/EffectDialogIds.h"
#include "effects/win32/EffectRefusal.h"
#include "effects/win32/EqualizerDialog.h"
#include "effects/win32/FilterDialogs.h"
#include "effects/win32/NoiseReductionDialog.h"
#include "effects/win32/PointGraphWindow.h"

namespace tv {

namespace {

struct DialogState {
  const EffectEntry& entry;
  EffectArgs& args;
  EffectPreview& preview;
  bool filling = true;  // the values set at start are not user edits
  HWND dialog = nullptr;
  std::unique_ptr<PointGraphWindow> graph;  // the point editor's, while the dialog is up
};

// ---- the point editor control ("LPointGraph"): draws the list and feeds the PointGraph model ----

class EnvelopeGraph final : public PointGraphWindow {
 public:
  EnvelopeGraph(EnvelopePoints& points, int width, int height) : points_(points), model_(points, width, height) {}

 protected:
  PointGraph* model() override { return &model_; }

  void pointerMoved(HWND graph, int x, int y) override {
    wchar_t text[64];
    swprintf(text, 64, L"Position %d, Niveau %d %%", model_.positionAt(x) * 100 / 255, model_.levelAt(y) * 100 / 128);
    SetDlgItemTextW(GetParent(graph), TV_FX_GRAPH_TEXT, text);
  }

  void paint(HWND h, HDC dc) override {
    RECT rc;
    GetClientRect(h, &rc);
    const int width = std::min<int>(rc.right, 2048), height = rc.bottom;
    if (!IsWindowEnabled(h)) {
      FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
      return;
    }
    FillRect(dc, &rc, UniqueBrush(CreateSolidBrush(RGB(64, 64, 64))).get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT caption = rc;
    caption.right -= 4;
    DrawTextW(dc, L"Enveloppe", -1, &caption, DT_RIGHT | DT_TOP | DT_SINGLELINE);
    UniquePen pen(CreatePen(PS_SOLID, 1, RGB(255, 255, 0)));
    UniqueBrush dot(CreateSolidBrush(RGB(255, 255, 0)));
    SelectScope selected(dc, pen.get());
    for (size_t i = 0; i < points_.size(); ++i) {
      const int x = points_[i].position * width >> 8, y = (255 - points_[i].level) * height >> 8;
      if (i == 0) MoveToEx(dc, x, y, nullptr);
      else LineTo(dc, x, y);
      RECT square = {x - 4, y - 4, x + 4, y + 4};
      FillRect(dc, &square, dot.get());
    }
  }

 private:
  EnvelopePoints& points_;
  PointGraph model_;
};

// ---- the dialog shared by every effect with fields ----

int32_t fieldValue(HWND dialog, int item, const ParamSpec& spec) {
  // Decimal text ("0.5"); text that is no finite number is out of every range, so refused.
  if (spec.textScale != 0) return parseParamText(spec, windowText(GetDlgItem(dialog, item))).value_or(INT32_MAX);
  return signedIntField(dialog, item);
}

// The values in the dialog's controls.
EffectArgs typedArgs(HWND dialog, const DialogState& state) {
  EffectArgs typed = state.args;
  for (size_t i = 0; i < state.entry.params.size(); ++i)
    typed.values[i] = fieldValue(dialog, TV_FX_VALUE_FIRST + static_cast<int>(i), state.entry.params[i]);
  return typed;
}

void showValues(HWND dialog, const EffectEntry& e, const EffectArgs& args) {
  for (size_t i = 0; i < e.params.size() && i < args.values.size(); ++i)
    SetDlgItemTextW(dialog, TV_FX_VALUE_FIRST + static_cast<int>(i), wide(paramText(e.params[i], args.values[i])).c_str());
}

// The three speed and pitch commands share one template; the title and label are the command's.
std::optional<SpeedMode> speedModeOf(const EffectEntry& e) { return tv::speedModeOf(std::string(e.cliName)); }

void showPreviewState(HWND dialog, const DialogState& state) {
  HWND button = GetDlgItem(dialog, TV_FX_PREVIEW);
  EnableWindow(button, state.preview.enabled());
  SetWindowTextW(button, wide(state.preview.label()).c_str());
}

void initEffectDialog(HWND dialog, DialogState& state) {
  state.dialog = dialog;
  const EffectEntry& e = state.entry;
  showValues(dialog, e, state.args);
  if (const auto mode = speedModeOf(e)) {
    const SpeedDialogText t = speedDialogText(*mode);
    SetWindowTextW(dialog, wide(t.title).c_str());
    SetDlgItemTextW(dialog, TV_FX_LABEL, wide(t.label).c_str());
  }
  if (HWND combo = GetDlgItem(dialog, TV_FX_PRESETS)) {
    addComboRow(combo, kPresetHeader);
    for (const PresetRow& row : e.presets)
      addComboRow(combo, row.name);
    SendMessageW(combo, CB_SETCURSEL, 0, 0);
  }
  if (HWND graph = GetDlgItem(dialog, TV_FX_GRAPH)) {
    RECT rc;
    GetClientRect(graph, &rc);
    state.graph = std::make_unique<EnvelopeGraph>(state.args.points, rc.right, rc.bottom);
    PointGraphWindow::attach(graph, state.graph.get());
  }
  showPreviewState(dialog, state);
  state.filling = false;
}

// The presets, the fields as they are typed and the preview button.
bool effectCommand(HWND dialog, DialogState& state, int id, int code) {
  if (id == TV_FX_PRESETS && code == CBN_SELCHANGE) {
    const LRESULT row = SendMessageW(GetDlgItem(dialog, TV_FX_PRESETS), CB_GETCURSEL, 0, 0);
    if (row >= 1 && static_cast<size_t>(row) <= state.entry.presets.size()) {  // row 0: no action
      // Every value the row gives; the others stay as typed.
      const EffectArgs typed = typedArgs(dialog, state);
      const EffectArgs chosen = applyPreset(state.entry, static_cast<size_t>(row) - 1, typed);
      for (size_t i = 0; i < chosen.values.size(); ++i)
        if (chosen.values[i] != typed.values[i] || i == 0)
          SetDlgItemTextW(dialog, TV_FX_VALUE_FIRST + static_cast<int>(i),
                          wide(paramText(state.entry.params[i], chosen.values[i])).c_str());
    }
    return true;
  }
  if (id >= TV_FX_VALUE_FIRST && id < TV_FX_VALUE_FIRST + static_cast<int>(state.entry.params.size()) &&
      code == EN_CHANGE && !state.filling) {
    state.preview.valuesChanged(typedArgs(dialog, state));
    showPreviewState(dialog, state);
    return true;
  }
  if (id == TV_FX_PREVIEW && code == BN_CLICKED) {
    const EffectArgs typed = typedArgs(dialog, state);
    if (!state.preview.playing()) {
      if (auto refusal = previewRefusal(state.entry.cliName, typed.values)) {
        refuseEffectValue(dialog, TV_FX_VALUE_FIRST, *refusal);
        return true;
      }
    }
    state.preview.press(typed);
    showPreviewState(dialog, state);
    return true;
  }
  return false;
}

std::optional<FieldRefusal> acceptEffectValues(HWND dialog, DialogState& state) {
  EffectArgs typed = typedArgs(dialog, state);
  if (auto refusal = validate(state.entry, typed)) {
    // The first refused field gets the focus back.
    int item = TV_FX_VALUE_FIRST;
    for (size_t i = 0; i < state.entry.params.size(); ++i) {
      EffectArgs one = state.args;
      one.values[i] = typed.values[i];
      if (validate(state.entry, one)) {
        item = TV_FX_VALUE_FIRST + static_cast<int>(i);
        break;
      }
    }
    return effectRefusal(item, *refusal);
  }
  state.args = typed;
  return std::nullopt;
}

void closeEffectDialog(HWND dialog, DialogState& state) {
  state.dialog = nullptr;
  if (HWND graph = GetDlgItem(dialog, TV_FX_GRAPH)) PointGraphWindow::attach(graph, nullptr);
  state.graph.reset();
}

}  // namespace

namespace {

constexpr int32_t kConvertRates[] = {6000, 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 88200, 96000, 176400, 192000};

}  // namespace

bool runConvertRateDialog(HWND parent, int32_t& rate) {
  int32_t chosen = rate;
  FormDialog form;
  form.init = [&](HWND dialog) {
    HWND combo = GetDlgItem(dialog, TV_CONVERT_RATE);
    int selected = 8;  // 44100 unless the remembered rate is in the list
    for (size_t i = 0; i < std::size(kConvertRates); ++i) {
      SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_wstring(kConvertRates[i]).c_str()));
      if (kConvertRates[i] == chosen) selected = static_cast<int>(i);
    }
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  };
  form.accept = [&](HWND dialog) -> std::optional<FieldRefusal> {
    const LRESULT row = SendMessageW(GetDlgItem(dialog, TV_CONVERT_RATE), CB_GETCURSEL, 0, 0);
    if (row >= 0 && static_cast<size_t>(row) < std::size(kConvertRates)) chosen = kConvertRates[row];
    return std::nullopt;
  };
  if (runFormDialog(parent, L"LConvertRateDlg", form) != IDOK) return false;
  rate = chosen;
  return true;
}

bool runEffectDialog(HWND parent, const EffectEntry& entry, EffectArgs& args, const Sound& previewCopy,
                     IPreviewPlayer* player) {
  if (!entry.hasDialog()) return true;  // nothing to ask
  switch (entry.dialog.procedure) {
    case DialogProcedure::Equalizer: return runEqualizerDialog(parent, entry, args, previewCopy, player);
    case DialogProcedure::NoiseReduction: return runNoiseReductionDialog(parent, entry, args, previewCopy, player);
    case DialogProcedure::Compressor: return runCompressorDialog(parent, entry, args, previewCopy, player);
    case DialogProcedure::Distortion: return runDistortionDialog(parent, entry, args, previewCopy, player);
    case DialogProcedure::Fields: break;
  }
  PointGraphWindow::registerClass(L"LPointGraph");
  EffectArgs working = args;
  EffectPreview preview(entry, previewCopy, player, settingsStore());  // stops its playback when it goes
  DialogState state{entry, working, preview};
  // The preview played to its end: the button reads "Précédent" again.
  if (player)
    player->onFinished([&state] {
      state.preview.finished();
      if (state.dialog) showPreviewState(state.dialog, state);
    });
  FormDialog form;
  form.init = [&state](HWND dialog) { initEffectDialog(dialog, state); };
  form.command = [&state](HWND dialog, int id, int code) { return effectCommand(dialog, state, id, code); };
  form.accept = [&state](HWND dialog) { return acceptEffectValues(dialog, state); };
  form.message = [&state](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_DESTROY) closeEffectDialog(dialog, state);
    return FALSE;
  };
  const std::wstring templ = wide(entry.dialog.resource);
  const INT_PTR r = runFormDialog(parent, templ.c_str(), form);
  if (player) player->onFinished(nullptr);
  if (r != IDOK) return false;
  args = working;
  return true;
}

}  // namespace tv

#include "effects/win32/EqualizerDialog.h"

#include "effects/win32/EffectDialogIds.h"
#include "effects/win32/PreviewButton.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/win32/DialogValues.h"
#include "core/win32/FormDialog.h"
#include "core/win32/Handles.h"
#include "core/win32/WideText.h"
#include "effects/EqCurve.h"
#include "effects/win32/EqualizerDialogIds.h"
#include "effects/win32/PointGraphWindow.h"
#include "settings/Settings.h"

namespace tv {

namespace {

struct EqState;
int linearX(const EqState& s, int x, int width);
int drawX(const EqState& s, int position, int width);

// The dialog's values, and the curve's editor ("LEqGraph").
struct EqState final : PointGraphWindow {
  EnvelopePoints points;
  int row = 0;
  bool linear = true;
  std::unique_ptr<PointGraph> graph;  // works on `points` in linear pixels of the graph's width

 protected:
  PointGraph* model() override { return graph.get(); }

  // The model works in linear pixels; the mouse is on the axis shown.
  int modelX(HWND window, int x) override {
    RECT rc;
    GetClientRect(window, &rc);
    return linearX(*this, x, rc.right);
  }

  void pointerMoved(HWND window, int x, int y) override {
    RECT rc;
    GetClientRect(window, &rc);
    if (rc.right <= 0 || rc.bottom <= 0) return;
    const double f = eqFrequencyFromAxis(static_cast<double>(x) / rc.right, linear);
    const int level = std::clamp(255 - y * 256 / static_cast<int>(rc.bottom), 0, 255);
    wchar_t text[64];
    swprintf(text, 64, L"%d Hz, %d %%", static_cast<int>(f * 20000), level * 200 / 256);
    SetDlgItemTextW(GetParent(window), TV_EQ_GRAPH_TEXT, text);
  }

  void dragEnded(HWND window) override {
    row = 0;  // a drawn curve is no generator's any more
    SendDlgItemMessageW(GetParent(window), TV_EQ_GENERATOR, CB_SETCURSEL, 0, 0);
  }

  void paint(HWND h, HDC dc) override {
    RECT rc;
    GetClientRect(h, &rc);
    FillRect(dc, &rc, UniqueBrush(CreateSolidBrush(RGB(64, 64, 64))).get());
    const int width = std::min<int>(rc.right, 2048), height = rc.bottom;
    // Unity (level 128) as a guide line.
    {
      UniquePen guide(CreatePen(PS_DOT, 1, RGB(128, 128, 128)));
      SelectScope selected(dc, guide.get());
      MoveToEx(dc, 0, (255 - 128) * height >> 8, nullptr);
      LineTo(dc, width, (255 - 128) * height >> 8);
    }
    UniquePen pen(CreatePen(PS_SOLID, 1, RGB(0, 255, 0)));
    UniqueBrush dot(CreateSolidBrush(RGB(0, 255, 0)));
    SelectScope selected(dc, pen.get());
    for (size_t i = 0; i < points.size(); ++i) {
      const int x = drawX(*this, points[i].position, width), y = (255 - points[i].level) * height >> 8;
      if (i == 0) MoveToEx(dc, x, y, nullptr);
      else LineTo(dc, x, y);
      RECT square = {x - 3, y - 3, x + 4, y + 4};
      FillRect(dc, &square, dot.get());
    }
  }
};

// The graph's pixel column for a mouse x, in the linear scale the model (and the filter) use.
int linearX(const EqState& s, int x, int width) {
  if (s.linear || width <= 0) return x;
  const double f = eqFrequencyFromAxis(static_cast<double>(x) / width, false);
  return static_cast<int>(f * width + 0.5);
}

int drawX(const EqState& s, int position, int width) {
  const double f = position / 256.0;
  return static_cast<int>(eqAxisFromFrequency(f, s.linear) * width);
}

// ---- a generator row's settings ----

void showGeneratorValues(HWND dialog, const EqGeneratorSettings& v) {
  SetDlgItemInt(dialog, TV_EQG_START, static_cast<UINT>(v.start), TRUE);
  SetDlgItemInt(dialog, TV_EQG_END, static_cast<UINT>(v.end), TRUE);
  SetDlgItemInt(dialog, TV_EQG_SLOPE, static_cast<UINT>(v.slope), TRUE);
  SetDlgItemInt(dialog, TV_EQG_AMP, static_cast<UINT>(v.amp), TRUE);
}

// The settings of generator `row`, stored by OK or Apply (Apply also regenerates the curve of the
// dialog below): true when either stored them.
bool runGeneratorSettings(HWND owner, int row) {
  bool applied = false;
  // Stored as typed: the generator clamps what it reads, never refuses.
  auto store = [&](HWND dialog) {
    writeEqGeneratorSettings(row, {signedIntField(dialog, TV_EQG_START), signedIntField(dialog, TV_EQG_END),
                                   signedIntField(dialog, TV_EQG_SLOPE), signedIntField(dialog, TV_EQG_AMP)},
                             settingsStore());
    applied = true;
  };
  FormDialog form;
  form.init = [&](HWND dialog) {
    const EqGeneratorInfo* info = eqGenerator(row);
    SetWindowTextW(dialog, wide(std::string(info->label) + " " + "Réglages").c_str());
    showGeneratorValues(dialog, readEqGeneratorSettings(row, settingsStore()));
    EnableWindow(GetDlgItem(dialog, TV_EQG_END), info->twoFrequencies);
    EnableWindow(GetDlgItem(dialog, TV_EQG_SLOPE), row != kEqNotch);
  };
  form.command = [&](HWND dialog, int id, int) {
    if (id == TV_EQG_RESET) {
      showGeneratorValues(dialog, eqGenerator(row)->reset);
      return true;
    }
    if (id == TV_EQG_APPLY) {
      store(dialog);
      SendMessageW(GetParent(dialog), WM_COMMAND, MAKEWPARAM(TV_EQ_GENERATOR, CBN_SELCHANGE), 0);
      return true;
    }
    return false;
  };
  form.accept = [&](HWND dialog) -> std::optional<FieldRefusal> {
    store(dialog);
    return std::nullopt;
  };
  runFormDialog(owner, L"LEqGeneratorDlg", form);
  return applied;
}

// ---- the Equaliser dialog ----

void regenerate(HWND dialog, EqState& s) {
  if (s.row <= 0) return;
  s.points = generateEqCurve(s.row, readEqGeneratorSettings(s.row, settingsStore()));
  InvalidateRect(GetDlgItem(dialog, TV_EQ_GRAPH), nullptr, TRUE);
}

}  // namespace

bool runEqualizerDialog(HWND parent, const EffectEntry& entry, EffectArgs& args, const Sound& previewCopy,
                        IPreviewPlayer* player) {
  PointGraphWindow::registerClass(L"LEqGraph");
  PreviewButton preview(entry, previewCopy, player);
  EqState s;
  s.points = args.points;
  s.row = args.values.empty() ? 0 : std::clamp(args.values[0], 0, kEqGeneratorRows - 1);
  s.linear = settingsStore().readUserInt("StoredValues", "EQLinearView", 1) != 0;
  FormDialog form;
  form.init = [&](HWND dialog) {
    HWND combo = GetDlgItem(dialog, TV_EQ_GENERATOR);
    addComboRow(combo, kEqGeneratorHeader);
    for (int row = 1; row < kEqGeneratorRows; ++row)
      addComboRow(combo, eqGenerator(row)->label);
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(s.row), 0);
    CheckDlgButton(dialog, TV_EQ_LINEAR, s.linear ? BST_CHECKED : BST_UNCHECKED);
    HWND graph = GetDlgItem(dialog, TV_EQ_GRAPH);
    RECT rc;
    GetClientRect(graph, &rc);
    s.graph = std::make_unique<PointGraph>(s.points, rc.right, rc.bottom);
    PointGraphWindow::attach(graph, &s);
    preview.attach(dialog);
  };
  // The curve as it stands, for the preview.
  auto current = [&] {
    EffectArgs a = args;
    a.points = s.points;
    if (!a.values.empty()) a.values[0] = s.row;
    return a;
  };
  form.message = [&](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
    if (message == WM_DESTROY) {
      preview.detach();
      if (HWND graph = GetDlgItem(dialog, TV_EQ_GRAPH)) PointGraphWindow::attach(graph, nullptr);
      s.graph.reset();
    }
    return FALSE;
  };
  form.command = [&](HWND dialog, int id, int code) {
    if (id == TV_FX_PREVIEW && code == BN_CLICKED) {
      preview.press(current());
      return true;
    }
    if (id == TV_EQ_GENERATOR && code == CBN_SELCHANGE) {
      const LRESULT row = SendDlgItemMessageW(dialog, TV_EQ_GENERATOR, CB_GETCURSEL, 0, 0);
      if (row >= 1 && row < kEqGeneratorRows) {  // row 0 does nothing
        s.row = static_cast<int>(row);
        regenerate(dialog, s);
        preview.changed(current());
      }
      return true;
    }
    if (id == TV_EQ_SETTINGS) {
      const LRESULT row = SendDlgItemMessageW(dialog, TV_EQ_GENERATOR, CB_GETCURSEL, 0, 0);
      if (row < 1 || row >= kEqGeneratorRows) return true;
      if (runGeneratorSettings(dialog, static_cast<int>(row))) {
        s.row = static_cast<int>(row);
        regenerate(dialog, s);
        preview.changed(current());
      }
      return true;
    }
    if (id == TV_EQ_RESET) {
      s.points = defaultEnvelope();
      s.row = 0;
      SendDlgItemMessageW(dialog, TV_EQ_GENERATOR, CB_SETCURSEL, 0, 0);
      InvalidateRect(GetDlgItem(dialog, TV_EQ_GRAPH), nullptr, TRUE);
      preview.changed(current());
      return true;
    }
    if (id == TV_EQ_LINEAR) {
      s.linear = IsDlgButtonChecked(dialog, TV_EQ_LINEAR) == BST_CHECKED;
      InvalidateRect(GetDlgItem(dialog, TV_EQ_GRAPH), nullptr, TRUE);
      return true;
    }
    return false;
  };
  if (runFormDialog(parent, wide(entry.dialog.resource).c_str(), form) != IDOK) return false;
  args.points = s.points;
  if (!args.values.empty()) args.values[0] = s.row;
  settingsStore().writeUserInt("StoredValues", "EQLinearView", s.linear ? 1 : 0);
  return true;
}

}  // namespace tv

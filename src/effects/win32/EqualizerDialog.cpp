#include "effects/win32/EqualizerDialog.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/win32/DialogValues.h"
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

struct GeneratorState {
  int row;
  bool applied = false;  // OK or Apply stored values: the curve is regenerated
};

int32_t field(HWND dialog, int item) {
  const long long v = std::strtoll(windowText(GetDlgItem(dialog, item)).c_str(), nullptr, 10);
  return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

void showGeneratorValues(HWND dialog, const EqGeneratorSettings& v) {
  SetDlgItemInt(dialog, TV_EQG_START, static_cast<UINT>(v.start), TRUE);
  SetDlgItemInt(dialog, TV_EQG_END, static_cast<UINT>(v.end), TRUE);
  SetDlgItemInt(dialog, TV_EQG_SLOPE, static_cast<UINT>(v.slope), TRUE);
  SetDlgItemInt(dialog, TV_EQG_AMP, static_cast<UINT>(v.amp), TRUE);
}

INT_PTR CALLBACK generatorProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* g = reinterpret_cast<GeneratorState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      g = reinterpret_cast<GeneratorState*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      const EqGeneratorInfo* info = eqGenerator(g->row);
      SetWindowTextW(dialog, wide(std::string(info->label) + " " + "Réglages").c_str());
      showGeneratorValues(dialog, readEqGeneratorSettings(g->row, settingsStore()));
      EnableWindow(GetDlgItem(dialog, TV_EQG_END), info->twoFrequencies);
      EnableWindow(GetDlgItem(dialog, TV_EQG_SLOPE), g->row != kEqNotch);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == TV_EQG_RESET) {
        showGeneratorValues(dialog, eqGenerator(g->row)->reset);
        return TRUE;
      }
      if (id == IDOK || id == TV_EQG_APPLY) {
        // Stored as typed: the generator clamps what it reads, never refuses.
        writeEqGeneratorSettings(g->row, {field(dialog, TV_EQG_START), field(dialog, TV_EQG_END), field(dialog, TV_EQG_SLOPE),
                                          field(dialog, TV_EQG_AMP)},
                                 settingsStore());
        g->applied = true;
        if (id == IDOK) EndDialog(dialog, IDOK);
        else SendMessageW(GetParent(dialog), WM_COMMAND, MAKEWPARAM(TV_EQ_GENERATOR, CBN_SELCHANGE), 0);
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

// ---- the Equaliser dialog ----

void regenerate(HWND dialog, EqState& s) {
  if (s.row <= 0) return;
  s.points = generateEqCurve(s.row, readEqGeneratorSettings(s.row, settingsStore()));
  InvalidateRect(GetDlgItem(dialog, TV_EQ_GRAPH), nullptr, TRUE);
}

INT_PTR CALLBACK equalizerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* s = reinterpret_cast<EqState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      s = reinterpret_cast<EqState*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      HWND combo = GetDlgItem(dialog, TV_EQ_GENERATOR);
      addComboRow(combo, kEqGeneratorHeader);
      for (int row = 1; row < kEqGeneratorRows; ++row)
        addComboRow(combo, eqGenerator(row)->label);
      SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(s->row), 0);
      CheckDlgButton(dialog, TV_EQ_LINEAR, s->linear ? BST_CHECKED : BST_UNCHECKED);
      HWND graph = GetDlgItem(dialog, TV_EQ_GRAPH);
      RECT rc;
      GetClientRect(graph, &rc);
      s->graph = std::make_unique<PointGraph>(s->points, rc.right, rc.bottom);
      PointGraphWindow::attach(graph, s);
      return TRUE;
    }
    case WM_DESTROY:
      if (HWND graph = GetDlgItem(dialog, TV_EQ_GRAPH)) PointGraphWindow::attach(graph, nullptr);
      if (s) s->graph.reset();
      return FALSE;
    case WM_COMMAND: {
      if (!s) break;
      const int id = LOWORD(wParam);
      if (id == TV_EQ_GENERATOR && HIWORD(wParam) == CBN_SELCHANGE) {
        const LRESULT row = SendDlgItemMessageW(dialog, TV_EQ_GENERATOR, CB_GETCURSEL, 0, 0);
        if (row >= 1 && row < kEqGeneratorRows) {  // row 0 does nothing
          s->row = static_cast<int>(row);
          regenerate(dialog, *s);
        }
        return TRUE;
      }
      if (id == TV_EQ_SETTINGS) {
        const LRESULT row = SendDlgItemMessageW(dialog, TV_EQ_GENERATOR, CB_GETCURSEL, 0, 0);
        if (row < 1 || row >= kEqGeneratorRows) return TRUE;
        GeneratorState g{static_cast<int>(row)};
        DialogBoxParamW(GetModuleHandleW(nullptr), L"LEqGeneratorDlg", dialog, generatorProc, reinterpret_cast<LPARAM>(&g));
        if (g.applied) {
          s->row = g.row;
          regenerate(dialog, *s);
        }
        return TRUE;
      }
      if (id == TV_EQ_RESET) {
        s->points = defaultEnvelope();
        s->row = 0;
        SendDlgItemMessageW(dialog, TV_EQ_GENERATOR, CB_SETCURSEL, 0, 0);
        InvalidateRect(GetDlgItem(dialog, TV_EQ_GRAPH), nullptr, TRUE);
        return TRUE;
      }
      if (id == TV_EQ_LINEAR) {
        s->linear = IsDlgButtonChecked(dialog, TV_EQ_LINEAR) == BST_CHECKED;
        InvalidateRect(GetDlgItem(dialog, TV_EQ_GRAPH), nullptr, TRUE);
        return TRUE;
      }
      if (id == IDOK || id == IDCANCEL) {
        EndDialog(dialog, id);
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

bool runEqualizerDialog(HWND parent, const EffectEntry& entry, EffectArgs& args) {
  PointGraphWindow::registerClass(L"LEqGraph");
  EqState s;
  s.points = args.points;
  s.row = args.values.empty() ? 0 : std::clamp(args.values[0], 0, kEqGeneratorRows - 1);
  s.linear = settingsStore().readUserInt("StoredValues", "EQLinearView", 1) != 0;
  const INT_PTR r = DialogBoxParamW(GetModuleHandleW(nullptr), wide(entry.dialog.resource).c_str(), parent, equalizerProc,
                                    reinterpret_cast<LPARAM>(&s));
  if (r != IDOK) return false;
  args.points = s.points;
  if (!args.values.empty()) args.values[0] = s.row;
  settingsStore().writeUserInt("StoredValues", "EQLinearView", s.linear ? 1 : 0);
  return true;
}

}  // namespace tv

/*
 * Win32 front ends for the document's dialogs. Each fills a FormDialog with callbacks and runs it.
 * The callbacks read and write the controls, while the decisions stay in the portable models. The
 * range dialog forwards each field edit to SpecifiedRangeDialog, which writes it into the
 * document, and calls `changed` so the window follows.
 */
#include "document/win32/DocumentDialogs.h"

#include "core/win32/FormDialog.h"
#include "core/win32/WideText.h"
#include "document/win32/DocumentDialogIds.h"

namespace tv {

namespace {

std::string itemText(HWND dialog, int item) { return windowText(GetDlgItem(dialog, item)); }

}  // namespace

bool runNewFileDialog(HWND parent, NewFileDialogModel& model) {
  FormDialog form;
  form.init = [&](HWND dialog) {
    SetWindowTextW(dialog, wide(model.title()).c_str());
    SetDlgItemTextW(dialog, TV_NEW_RATE, std::to_wstring(model.sampleRate()).c_str());
    CheckRadioButton(dialog, TV_NEW_MONO, TV_NEW_STEREO, model.channels() == 2 ? TV_NEW_STEREO : TV_NEW_MONO);
  };
  form.accept = [&](HWND dialog) -> std::optional<FieldRefusal> {
    const int channels = IsDlgButtonChecked(dialog, TV_NEW_STEREO) == BST_CHECKED ? 2 : 1;
    // Any refusal from the model is attached to the rate field, since that is the only typed
    // value.
    if (auto refusal = model.accept(itemText(dialog, TV_NEW_RATE), channels)) return FieldRefusal{TV_NEW_RATE, *refusal};
    return std::nullopt;
  };
  return runFormDialog(parent, L"LNewFileDialog", form) == IDOK;
}

bool runSpecifiedRangeDialog(HWND parent, AudioDocument& doc, const std::function<void()>& changed) {
  SpecifiedRangeDialog model(doc);
  // SetDlgItemTextW on an edit control sends EN_CHANGE, so without this flag init's own texts
  // would be stored as edits.
  bool filling = true;  // the texts set at start are not user edits
  FormDialog form;
  form.init = [&](HWND dialog) {
    SetDlgItemTextW(dialog, TV_RANGE_START, wide(model.startText()).c_str());
    SetDlgItemTextW(dialog, TV_RANGE_END, wide(model.endText()).c_str());
    filling = false;
  };
  form.command = [&](HWND dialog, int id, int code) {
    // Returning false leaves every other notification to the default handling.
    if (code != EN_CHANGE || filling || (id != TV_RANGE_START && id != TV_RANGE_END)) return false;
    model.fieldChanged(id == TV_RANGE_START ? SpecifiedRangeDialog::Field::Start : SpecifiedRangeDialog::Field::End,
                       itemText(dialog, id));
    if (changed) changed();
    return true;
  };
  form.accept = [&](HWND dialog) -> std::optional<FieldRefusal> {
    model.ok(itemText(dialog, TV_RANGE_START), itemText(dialog, TV_RANGE_END));
    return std::nullopt;
  };
  form.cancelled = [&] { model.cancel(); };
  const INT_PTR result = runFormDialog(parent, L"LSelectTimeDialog", form);
  if (result != IDOK && result != IDCANCEL) model.cancel();  // the dialog could not open
  // After a cancel the selection was put back, so the window is told to redraw it.
  if (changed && result == IDCANCEL) changed();
  return result == IDOK;
}

}  // namespace tv

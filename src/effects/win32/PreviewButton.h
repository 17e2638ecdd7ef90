// The preview button (control 140, "Précédent" / "Stop") of the dialogs that have a procedure of
// their own (Equaliser, Compressor, Distortion, noise reduction): the same EffectPreview and
// player as the dialogs with fields. The dialog hands it the values in its controls when the button
// is pressed and whenever a control changes.
#pragma once
#include <windows.h>

#include "effects/EffectCatalog.h"
#include "effects/EffectPreview.h"

namespace tv {

class PreviewButton {
 public:
  // `player` may be null (the button stays disabled); `copy` is the cropped selection.
  PreviewButton(const EffectEntry& entry, const Sound& copy, IPreviewPlayer* player);
  ~PreviewButton();
  PreviewButton(const PreviewButton&) = delete;
  PreviewButton& operator=(const PreviewButton&) = delete;

  // WM_INITDIALOG and WM_DESTROY of the dialog.
  void attach(HWND dialog);
  void detach() { dialog_ = nullptr; }
  // A click of the button: plays the values, or stops.
  void press(const EffectArgs& current);
  // A control changed: a running preview restarts with the new values.
  void changed(const EffectArgs& current);

 private:
  void show();

  EffectPreview preview_;
  IPreviewPlayer* player_;
  HWND dialog_ = nullptr;
};

}  // namespace tv

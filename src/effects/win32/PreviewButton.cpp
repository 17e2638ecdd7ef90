#include "effects/win32/PreviewButton.h"

#include "core/win32/WideText.h"
#include "effects/win32/EffectDialogIds.h"
#include "settings/Settings.h"

namespace tv {

PreviewButton::PreviewButton(const EffectEntry& entry, const Sound& copy, IPreviewPlayer* player)
    : preview_(entry, copy, player, settingsStore()), player_(player) {
  // The preview played to its end: the button reads "Précédent" again.
  if (player_)
    player_->onFinished([this] {
      preview_.finished();
      show();
    });
}

PreviewButton::~PreviewButton() {
  if (player_) player_->onFinished(nullptr);
}

void PreviewButton::attach(HWND dialog) {
  dialog_ = dialog;
  show();
}

void PreviewButton::press(const EffectArgs& current) {
  preview_.press(current);
  show();
}

void PreviewButton::changed(const EffectArgs& current) {
  preview_.valuesChanged(current);
  show();
}

void PreviewButton::show() {
  if (!dialog_) return;
  HWND button = GetDlgItem(dialog_, TV_FX_PREVIEW);
  if (!button) return;
  EnableWindow(button, preview_.enabled());
  SetWindowTextW(button, wide(preview_.label()).c_str());
}

}  // namespace tv

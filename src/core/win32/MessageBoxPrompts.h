// The one Win32 face of IPrompts: every kind of prompt has one message box style (buttons and icon)
// and every button one answer, whoever owns the box.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "core/Prompts.h"

namespace tv {

// The buttons and icon of a kind's box.
UINT messageBoxStyle(BoxKind kind);
// The answer a box's result stands for (IDOK, IDYES, IDNO, IDCANCEL…).
BoxAnswer boxAnswer(int pressed);

class MessageBoxPrompts : public IPrompts {
 public:
  // How a box gets on screen, as MessageBoxW is called: the main frame's own way marks it busy
  // while the box runs its loop.
  using ShowBox = std::function<int(const std::string& text, const std::string& caption, UINT style)>;

  explicit MessageBoxPrompts(HWND owner);
  explicit MessageBoxPrompts(ShowBox showBox) : showBox_(std::move(showBox)) {}
  BoxAnswer show(const std::string& caption, const std::string& text, BoxKind kind) override;

 private:
  ShowBox showBox_;
};

}  // namespace tv

#include "core/win32/MessageBoxPrompts.h"

#include "core/win32/WideText.h"

namespace tv {

UINT messageBoxStyle(BoxKind kind) {
  switch (kind) {
    case BoxKind::Information: return MB_OK | MB_ICONINFORMATION;
    case BoxKind::Warning: return MB_OK | MB_ICONWARNING;
    case BoxKind::Error: return MB_OK | MB_ICONERROR;
    case BoxKind::OkCancel: return MB_OKCANCEL | MB_ICONQUESTION;
    case BoxKind::YesNo: return MB_YESNO | MB_ICONQUESTION;
    case BoxKind::YesNoCancel: return MB_YESNOCANCEL | MB_ICONQUESTION;
  }
  return MB_OK;
}

BoxAnswer boxAnswer(int pressed) {
  switch (pressed) {
    case IDYES: return BoxAnswer::Yes;
    case IDNO: return BoxAnswer::No;
    case IDCANCEL: return BoxAnswer::Cancel;
    default: return BoxAnswer::Ok;
  }
}

MessageBoxPrompts::MessageBoxPrompts(HWND owner)
    : showBox_([owner](const std::string& text, const std::string& caption, UINT style) {
        return MessageBoxW(owner, wide(text).c_str(), wide(caption).c_str(), style);
      }) {}

BoxAnswer MessageBoxPrompts::show(const std::string& caption, const std::string& text, BoxKind kind) {
  return boxAnswer(showBox_(text, caption, messageBoxStyle(kind)));
}

}  // namespace tv

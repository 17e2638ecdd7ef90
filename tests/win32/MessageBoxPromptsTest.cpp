// The prompt adapter every window uses: the style each kind of prompt shows (the e2e tests and the
// users see these buttons and icons) and the answer each pressed button gives back.
#include <gtest/gtest.h>

#include "core/win32/MessageBoxPrompts.h"

using tv::BoxAnswer;
using tv::BoxKind;

TEST(MessageBoxPrompts, EachKindShowsItsButtonsAndIconAndReadsTheButtonPressed) {
  struct Case {
    const char* name;
    BoxKind kind;
    UINT style;
    int pressed;
    BoxAnswer answer;
  };
  const Case cases[] = {
      {"information", BoxKind::Information, MB_OK | MB_ICONINFORMATION, IDOK, BoxAnswer::Ok},
      {"warning", BoxKind::Warning, MB_OK | MB_ICONWARNING, IDOK, BoxAnswer::Ok},
      {"error", BoxKind::Error, MB_OK | MB_ICONERROR, IDOK, BoxAnswer::Ok},
      {"notice accepted", BoxKind::OkCancel, MB_OKCANCEL | MB_ICONQUESTION, IDOK, BoxAnswer::Ok},
      {"notice declined", BoxKind::OkCancel, MB_OKCANCEL | MB_ICONQUESTION, IDCANCEL, BoxAnswer::Cancel},
      {"yes", BoxKind::YesNo, MB_YESNO | MB_ICONQUESTION, IDYES, BoxAnswer::Yes},
      {"no", BoxKind::YesNo, MB_YESNO | MB_ICONQUESTION, IDNO, BoxAnswer::No},
      {"three ways, no", BoxKind::YesNoCancel, MB_YESNOCANCEL | MB_ICONQUESTION, IDNO, BoxAnswer::No},
      {"three ways, cancel", BoxKind::YesNoCancel, MB_YESNOCANCEL | MB_ICONQUESTION, IDCANCEL, BoxAnswer::Cancel},
  };
  for (const Case& c : cases) {
    std::string shownText, shownCaption;
    UINT shownStyle = 0;
    tv::MessageBoxPrompts prompts([&](const std::string& text, const std::string& caption, UINT style) {
      shownText = text;
      shownCaption = caption;
      shownStyle = style;
      return c.pressed;
    });
    EXPECT_EQ(prompts.show("Légende", "Le texte é", c.kind), c.answer) << c.name;
    EXPECT_EQ(shownStyle, c.style) << c.name;
    EXPECT_EQ(shownCaption, "Légende") << c.name;  // the caption and text are not swapped
    EXPECT_EQ(shownText, "Le texte é") << c.name;
  }
}

// Message boxes as the engine asks for them. The Win32 layer shows MessageBox; tests and the CLI use
// a recording implementation.
#pragma once
#include <string>
#include <vector>

namespace tv {

// What a box asks: a notice (information, warning or error) the user acknowledges with OK; a notice
// the user may also decline (OK or Cancel, the answer tells which); or a question with Yes and No,
// and Cancel as a third way out.
enum class BoxKind { Information, Warning, Error, OkCancel, YesNo, YesNoCancel };
enum class BoxAnswer { Ok, Yes, No, Cancel };

class IPrompts {
 public:
  virtual ~IPrompts() = default;
  virtual BoxAnswer show(const std::string& caption, const std::string& text, BoxKind kind) = 0;
};

// Records every box and answers with a fixed reply.
class RecordingPrompts : public IPrompts {
 public:
  struct Box {
    std::string caption, text;
    BoxKind kind;
  };
  std::vector<Box> shown;
  BoxAnswer reply = BoxAnswer::Ok;
  BoxAnswer show(const std::string& caption, const std::string& text, BoxKind kind) override {
    shown.push_back({caption, text, kind});
    return reply;
  }
};

}  // namespace tv

// Message boxes as the engine asks for them. The Win32 layer shows MessageBox; tests and the CLI use
// a recording implementation.
#pragma once
#include <string>
#include <vector>

namespace tv {

enum class BoxKind { Information, Warning, Error, YesNo, YesNoCancel };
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

// Command lines and the arguments Windows programs see in them (CommandLineToArgvW): shared by
// the splitter's table and, under Wine, the check against the system's own splitter.
#pragma once
#include <string>
#include <vector>

namespace tvtest {

struct CommandLineCase {
  const char* line;
  std::vector<std::string> args;
};

inline const std::vector<CommandLineCase>& commandLineCases() {
  static const std::vector<CommandLineCase> cases = {
      // The codec programs' lines: quoted paths with blanks, two blanks between arguments.
      {R"("C:\Program Files\Codecs\flac.exe" -d -f -o "C:\Temp\Temp1.wav" "D:\Mes sons\été.flac")",
       {R"(C:\Program Files\Codecs\flac.exe)", "-d", "-f", "-o", R"(C:\Temp\Temp1.wav)", R"(D:\Mes sons\été.flac)"}},
      {R"("/usr/bin/faad" -d  -o "/tmp/Temp2.wav" "/tmp/a b.m4a")",
       {"/usr/bin/faad", "-d", "-o", "/tmp/Temp2.wav", "/tmp/a b.m4a"}},
      // The program name: up to the closing quote whatever follows, or up to the first blank;
      // neither backslashes nor quotes inside it are special.
      {R"("C:\dir\"x y)", {R"(C:\dir\)", "x", "y"}},
      {R"("C:\a b"c d)", {R"(C:\a b)", "c", "d"}},
      {R"(C:\a"b c)", {R"(C:\a"b)", "c"}},
      {R"(prog)", {"prog"}},
      {R"("prog)", {"prog"}},
      {R"("")", {""}},
      {"\tprog a", {"", "prog", "a"}},
      // Blanks (spaces and tabs) separate arguments outside quotes; trailing blanks add nothing.
      {"p \t a\tb  \t ", {"p", "a", "b"}},
      {R"(p a"b c"d)", {"p", "ab cd"}},
      {R"(p "" x)", {"p", "", "x"}},
      {R"(p "abc)", {"p", "abc"}},
      // Backslashes are literal unless a quote follows: pairs give one each, an odd one makes the
      // quote literal.
      {R"(p a\b\\c\)", {"p", R"(a\b\\c\)"}},
      {R"(p a\"b)", {"p", R"(a"b)"}},
      {R"(p a\\"b c")", {"p", R"(a\b c)"}},
      {R"(p a\\\"b)", {"p", R"(a\"b)"}},
      {R"(p a\\\\"b c")", {"p", R"(a\\b c)"}},
      {R"(p "a b\\" c)", {"p", R"(a b\)", "c"}},
      {R"(p "C:\Temp\" x)", {"p", R"(C:\Temp" x)"}},
      // A doubled quote inside quotes is one quote, and the quotes end there.
      {R"(p "a""b")", {"p", R"(a"b)"}},
      {R"(p "a""b c" d)", {"p", R"(a"b)", "c d"}},
      {R"(p "a"""b c")", {"p", R"(a"b c)"}},
      {R"(p """")", {"p", R"(")"}},
      {R"(p a""b "a"b")", {"p", "ab", "ab"}},
  };
  return cases;
}

}  // namespace tvtest

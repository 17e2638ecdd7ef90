// The portable splitter against the system's CommandLineToArgvW on the same lines.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include "core/Process.h"
#include "core/win32/WideText.h"
#include "support/CommandLineCases.h"

// Each shared case line is split both by the system's CommandLineToArgvW and by
// tv::splitCommandLine, and the two argument lists must match element for element.
TEST(CommandLineSplitWin32, SplitsAsTheSystemDoes) {
  for (const tvtest::CommandLineCase& c : tvtest::commandLineCases()) {
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(tv::wide(c.line).c_str(), &count);
    ASSERT_NE(argv, nullptr) << c.line;
    std::vector<std::string> system;
    for (int i = 0; i < count; ++i) system.push_back(tv::narrow(argv[i], wcslen(argv[i])));
    // The array and its strings come back as one block freed by a single LocalFree, so the strings
    // are narrowed into copies first.
    LocalFree(argv);
    EXPECT_EQ(tv::splitCommandLine(c.line), system) << c.line;
  }
}

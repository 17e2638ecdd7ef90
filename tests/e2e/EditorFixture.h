// Every scenario starts from no running editor, no settings, no keys.dat and no recovery journal
// (an editor killed by an earlier scenario, or ended by force after a time-out, would otherwise
// make the next start ask its question), and leaves none. A scenario that kills the editor and
// wants the question starts the editor again itself.
#pragma once
#include <gtest/gtest.h>

#include "Driver.h"

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    e2e::closeAllEditors();
    e2e::clearRecoveryJournals();
    e2e::clearSettings();
  }
  void TearDown() override {
    if (HasFailure()) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      e2e::screenshot(L"failed-" + e2e::wideOf(info->name()));
    }
    e2e::closeAllEditors();
    e2e::clearRecoveryJournals();
  }

  // Starts the editor and waits for its frame (after any restart).
  HWND startEditor(const std::wstring& args = L"") {
    e2e::Started s = e2e::start(args);
    EXPECT_NE(s.process, nullptr) << "cannot start " << e2e::utf8Of(e2e::editorPath());
    HWND frame = e2e::waitFrame();
    if (s.process) CloseHandle(s.process);
    e2e::settle();
    return frame;
  }
};

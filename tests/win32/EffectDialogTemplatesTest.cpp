// The effect catalog names each effect's dialog template: every name must be a dialog of the
// program's resources, or the command would open nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include "core/win32/WideText.h"
#include "effects/EffectCatalog.h"

TEST(EffectDialogTemplates, EveryTemplateTheCatalogNamesIsADialogResource) {
  for (const tv::EffectEntry& e : tv::effectCatalog()) {
    if (!e.hasDialog()) continue;
    EXPECT_NE(FindResourceW(GetModuleHandleW(nullptr), tv::wide(e.dialog.resource).c_str(), RT_DIALOG), nullptr)
        << e.dialog.resource;
  }
}

// The test programs run in a scratch working folder (support/TestMain.cpp): a test that writes
// through a relative path must never leave files in the source tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

bool isInside(const fs::path& inner, const fs::path& outer) {
  const fs::path a = fs::weakly_canonical(inner), b = fs::weakly_canonical(outer);
  auto [end, rest] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
  return end == b.end();
}

}  // namespace

TEST(WorkingFolder, IsAScratchFolderOutsideTheSources) {
  const fs::path here = fs::current_path();
  const fs::path sources = fs::path(TV_TEST_DATA_DIR).parent_path().parent_path();
  EXPECT_TRUE(isInside(here, fs::temp_directory_path())) << here;
  EXPECT_FALSE(isInside(here, sources)) << here;
}

// The test programs' entry point: every test runs with a scratch folder of its own as the working
// folder, so that whatever a test writes through a relative path lands there and goes with it, never
// in the folder the program was started from (the source tree, when run by hand).
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Made under the system temporary folder, entered for the run, left and removed at the end.
class ScratchWorkingFolder {
 public:
  ScratchWorkingFolder() : previous_(fs::current_path()) {
    std::random_device rd;
    for (int attempt = 0;; ++attempt) {
      fs::path p = fs::temp_directory_path() / ("tvtest-cwd-" + std::to_string(rd() % 100000000) + "-" + std::to_string(attempt));
      std::error_code ec;
      if (fs::create_directory(p, ec)) {
        path_ = p;
        break;
      }
    }
    fs::current_path(path_);
  }
  ~ScratchWorkingFolder() {
    std::error_code ec;
    fs::current_path(previous_, ec);
    fs::remove_all(path_, ec);
  }
  ScratchWorkingFolder(const ScratchWorkingFolder&) = delete;
  ScratchWorkingFolder& operator=(const ScratchWorkingFolder&) = delete;

 private:
  fs::path previous_;
  fs::path path_;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  ScratchWorkingFolder folder;
  return RUN_ALL_TESTS();
}

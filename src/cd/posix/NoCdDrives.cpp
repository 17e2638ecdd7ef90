// Natively there is no drive access: the drive list is empty (CUE images serve instead).
#include "cd/CdDrives.h"

namespace tv {
namespace {
class NoDrives final : public ICdDrives {
 public:
  int count() override { return 0; }
  std::unique_ptr<IScsiDevice> open(int) override { return nullptr; }
};
}  // namespace

std::unique_ptr<ICdDrives> systemCdDrives() { return std::make_unique<NoDrives>(); }

}  // namespace tv

// The CD import's work without the dialog: every track of a CUE/BIN image read through the
// simulated drive (table of contents, double-buffered READ CD) into a new sound of the block store,
// block and peak files included, as "Charger" does. Timed by bench/cd.sh.
// Usage: tv_cd_bench DISC.cue
#include <cstdio>
#include <filesystem>
#include <string>

#include "cd/CdRead.h"
#include "cd/SimulatedDrive.h"
#include "store/BlockStore.h"
#include "store/BlockStreams.h"

int main(int argc, char** argv) {
  using namespace tv;
  if (argc != 2) {
    std::fprintf(stderr, "usage: tv_cd_bench DISC.cue\n");
    return 2;
  }
  std::string reason;
  auto drive = SimulatedDrive::open(argv[1], reason);
  if (!drive) {
    std::fprintf(stderr, "%s\n", reason.c_str());
    return 2;
  }
  std::error_code ec;
  const std::string folder = (std::filesystem::temp_directory_path(ec) / "tv-cd-bench").string();
  std::string error;
  if (!blockStore().open(folder, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  int failed = 0;
  {
    HeadlessProgress progress;
    DiscRecord disc;
    if (readTableOfContents(*drive, progress, disc) != TaskResult::Done) failed = 1;
    for (size_t t = 0; !failed && t < disc.tracks.size(); ++t) {
      Sound sound;
      SinkRef sink = openBlockWriter(sound, 44100, 2);
      if (ripTrack(*drive, progress, disc, t, *sink) != TaskResult::Done || !sink->finish()) failed = 1;
    }
  }
  purgeWorkingFolder();
  return failed ? 2 : 0;
}

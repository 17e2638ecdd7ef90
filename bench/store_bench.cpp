// The editor's own path for a file, without the window: load it into the block store (as opening a
// document does), or load it and save it again (as Save As does). Timed by bench/convert.sh.
// Usage: tv_store_bench load|roundtrip IN.wav [OUT.wav]
#include <cstdio>
#include <filesystem>
#include <string>

#include "formats/AudioFile.h"
#include "store/BlockStore.h"
#include "store/BlockStreams.h"
#include "pipeline/Pump.h"

int main(int argc, char** argv) {
  using namespace tv;
  const std::string mode = argc > 2 ? argv[1] : "";
  if ((mode != "load" && mode != "roundtrip") || (mode == "roundtrip" && argc < 4)) {
    std::fprintf(stderr, "usage: tv_store_bench load|roundtrip IN.wav [OUT.wav]\n");
    return 2;
  }
  std::error_code ec;
  const std::string folder = (std::filesystem::temp_directory_path(ec) / "tv-store-bench").string();
  std::string error;
  if (!blockStore().open(folder, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  TaskResult result = TaskResult::Done;
  {
    HeadlessProgress progress;
    Sound sound;
    result = pumpIntoSound("load", sound, openAudioSource(argv[2], AudioFileOptions{}), progress);
    if (result == TaskResult::Done && mode == "roundtrip") {
      SinkRef sink = createAudioSink(argv[3], sound.sampleRate, sound.channels, AudioFileOptions{});
      result = pumpStream("save", openBlockReader(sound), sink, progress);
      if (!sink->finish() && result == TaskResult::Done) result = TaskResult::Failed;
    }
  }
  purgeWorkingFolder();
  return result == TaskResult::Done ? 0 : result == TaskResult::Cancelled ? 1 : 2;
}

// Project files at scale (bench/project.sh): "save" makes a document of `seconds` of stereo noise
// in a block store and writes it as a project; "read" reads a project into a fresh block store.
// Each prints the seconds the project step itself took; the script measures peak memory.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Progress.h"
#include "document/ProjectFile.h"
#include "store/BlockStore.h"
#include "store/BlockStreams.h"

using namespace tv;

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s save STORE PROJECT SECONDS | read STORE PROJECT\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1], store = argv[2], project = argv[3];
  std::string error;
  if (!blockStore().open(store, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  HeadlessProgress progress;
  Workspace ws;
  int rc = 0;
  if (mode == "save" && argc >= 5) {
    const int64_t frames = int64_t{44100} * std::atoi(argv[4]);
    DocumentRef d = DocumentRef::create();
    d->name = "C:\\bench\\une-heure.wav";
    {
      // Noise written straight into one block, 8192 frames at a time.
      SinkRef writer = openBlockWriter(d->sound, 44100, 2);
      std::vector<int32_t> chunk(2 * 8192);
      uint32_t x = 1;
      for (int64_t at = 0; at < frames; at += 8192) {
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(8192, frames - at));
        for (int32_t i = 0; i < 2 * n; ++i) {
          x = x * 1664525u + 1013904223u;
          chunk[static_cast<size_t>(i)] = static_cast<int32_t>(x >> 13) - 262144;
        }
        writer->write(chunk.data(), n);
      }
      if (!writer->finish()) return 2;
    }
    ws.documents.push_back(d);
    const auto t0 = std::chrono::steady_clock::now();
    const TaskResult r = writeProject(project, ws, progress, &error);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%.2f\n", s);
    rc = r == TaskResult::Done ? 0 : 1;
  } else if (mode == "read") {
    const auto t0 = std::chrono::steady_clock::now();
    const TaskResult r = readProject(project, ws, progress, &error);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%.2f\n", s);
    rc = r == TaskResult::Done ? 0 : 1;
  } else {
    return 2;
  }
  if (rc) std::fprintf(stderr, "%s\n", error.c_str());
  ws.documents.clear();
  purgeWorkingFolder();
  return rc;
}

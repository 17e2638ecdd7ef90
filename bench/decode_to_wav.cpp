// A benchmark helper (never shipped): reads any file the engine opens and writes its samples to a
// 16-bit WAV through the engine's writer, in chunks of 8192 frames, with nothing in between. It times
// a reader on its own, apart from the block store and the copy loop of `trelvox-cli convert`.
// Usage: tv_decode_to_wav IN OUT.wav   (exit code 0 done, 2 failed)
#include <cstdio>
#include <vector>

#include "formats/AudioFile.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tv_decode_to_wav IN OUT.wav\n");
    return 2;
  }
  tv::SourceRef source = tv::openAudioSource(argv[1]);
  if (source->status != 0) {
    std::fprintf(stderr, "%s\n", tv::sourceStatusMessage(source->status, argv[1]).c_str());
    return 2;
  }
  tv::SinkRef sink = tv::createAudioSink(argv[2], source->sampleRate, source->channels);
  if (sink->status != 0) return 2;
  constexpr int32_t kChunk = 8192;
  std::vector<int32_t> buffer(static_cast<size_t>(kChunk) * source->channels);
  for (;;) {
    const int32_t left = source->length() - source->position();
    if (left <= 0) break;
    const int32_t n = left < kChunk ? left : kChunk;
    source->read(buffer.data(), n);
    sink->write(buffer.data(), n);
  }
  sink->finish();
  return sink->failed() ? 2 : 0;
}

// Times the edit commands that only rebuild segment chains, and undo/redo, on a long stereo
// document made of many segments (built by repeating a minute of noise and then cutting and
// pasting at random): the same commands on a 1-hour and a 10-hour document, side by side.
// Usage: tv_bench_edits [working folder]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "document/EditCommands.h"
#include "document/Selection.h"
#include "document/Undo.h"
#include "settings/Settings.h"
#include "store/BlockStore.h"
#include "store/BlockStreams.h"
#include "pipeline/Pump.h"
#include "support/EditFakes.h"

using namespace tv;

namespace {

constexpr int32_t kRate = 44100;
constexpr int kRuns = 21;

class NoiseSource : public SampleSource {
 public:
  explicit NoiseSource(int32_t frames) : SampleSource(kRate, 2, kFullScale), frames_(frames) {}
  void read(int32_t* b, int32_t n) override {
    for (int64_t i = 0; i < int64_t{n} * 2; ++i) {
      seed_ = seed_ * 1664525u + 1013904223u;
      b[i] = pos_ < frames_ ? static_cast<int32_t>(seed_ >> 13) - 262144 : 0;
    }
    pos_ += n;
  }
  int32_t position() override { return pos_; }
  int32_t length() override { return frames_; }

 private:
  int32_t frames_, pos_ = 0;
  uint32_t seed_ = 1;
};

// A document of `hours` hours: one minute of noise repeated, then 1000 random cuts and pastes.
DocumentRef buildDocument(int hours, std::mt19937& rng) {
  DocumentRef doc = DocumentRef::create();
  doc->name = "/bench/long.wav";
  HeadlessProgress p;
  Sound minute;
  pumpIntoSound("", minute, SourceRef(new NoiseSource(60 * kRate)), p);
  doc->sound = Sound(kRate, 2);
  insertSound(doc->sound, 0, minute);
  repeatRange(doc->sound, 0, 60 * kRate, hours * 60 - 1);
  for (int i = 0; i < 1000; ++i) {
    const int32_t length = soundLength(doc->sound);
    const int32_t s = std::uniform_int_distribution<int32_t>(0, length - 1)(rng);
    const int32_t n = std::uniform_int_distribution<int32_t>(1, 10 * kRate)(rng);
    Sound piece;
    cutRange(doc->sound, piece, s, std::min(length, s + n));
    insertSound(doc->sound, std::uniform_int_distribution<int32_t>(0, soundLength(doc->sound))(rng), piece);
  }
  return doc;
}

double medianMicros(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Row {
  const char* name;
  int32_t id;  // 0: undo/redo rows
};

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "/tmp/tv-bench-edits";
  std::string error;
  if (!blockStore().open(folder, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  MemorySettings settings;
  settings.writeUserBool("Settings", "AutoPlaybackAfterEffects", false);
  settings.writeUserBool("Settings", "AutoArrangeWindows", false);
  settings.writeUserInt("StoredValues", "SilenceTimes", 1000);
  settings.writeUserInt("StoredValues", "RepeatNumTimes", 2);
  tvtest::FakeEditHost host(folder);
  tvtest::FakeSystemClipboard system;
  AppClipboard clipboard;
  EditCommands commands(host, clipboard, system, settings);

  const std::vector<Row> rows = {
      {"Couper (cut)", IDM_CUT},         {"Copier (copy)", IDM_COPY},
      {"Coller (paste)", IDM_PASTE},     {"Supprimer (delete)", IDM_DELETE},
      {"Couper Ctrl+T (crop)", IDM_CROP}, {"Couper le Début", IDM_TRIM_START},
      {"Couper la Fin", IDM_TRIM_END},    {"Mettre sous silence", IDM_SILENCE_SELECTION},
      {"Insérer Silence (cursor)", IDM_INSERT_SILENCE_CURSOR}, {"Rejouer en Boucle (x2)", IDM_REPEAT},
      {"Séparer (split)", IDM_SPLIT_AT_CURSOR}, {"Copier Vers Nouveau", IDM_COPY_TO_NEW},
      {"Annuler (undo)", 0},              {"Rétablir (redo)", 0},
  };
  std::vector<std::vector<double>> table(rows.size());
  std::vector<int32_t> segments;
  for (int hours : {1, 10}) {
    std::mt19937 rng(12345);
    DocumentRef doc = buildDocument(hours, rng);
    segments.push_back(segmentCount(doc->sound));
    const int32_t length = soundLength(doc->sound);
    std::vector<double> undoTimes, redoTimes;
    for (size_t r = 0; r < rows.size(); ++r) {
      if (!rows[r].id) continue;
      std::vector<double> times;
      for (int run = 0; run < kRuns; ++run) {
        // A 30-second selection somewhere in the middle; the clipboard holds 10 seconds.
        const int32_t s = length / 3 + run * 4410;
        setSelection(*doc, s, s + 30 * kRate, s + 15 * kRate);
        copyRange(doc->sound, clipboard.sound, s, s + 10 * kRate);
        const auto t0 = std::chrono::steady_clock::now();
        commands.run(rows[r].id, doc);
        const auto t1 = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        host.created.clear();
        if (canUndo(*doc) && rows[r].id != IDM_COPY && rows[r].id != IDM_COPY_TO_NEW) {
          const auto u0 = std::chrono::steady_clock::now();
          undo(*doc);
          const auto u1 = std::chrono::steady_clock::now();
          redo(*doc);
          const auto u2 = std::chrono::steady_clock::now();
          undo(*doc);  // back to the document as built
          undoTimes.push_back(std::chrono::duration<double, std::micro>(u1 - u0).count());
          redoTimes.push_back(std::chrono::duration<double, std::micro>(u2 - u1).count());
        }
      }
      table[r].push_back(medianMicros(times));
    }
    table[rows.size() - 2].push_back(medianMicros(undoTimes));
    table[rows.size() - 1].push_back(medianMicros(redoTimes));
  }
  struct rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("Stereo 44.1 kHz documents after 1000 random cuts and pastes: 1 h = %d segments, 10 h = %d segments\n",
              segments[0], segments[1]);
  std::printf("%-28s %12s %12s\n", "command (median of 21)", "1 h (µs)", "10 h (µs)");
  for (size_t r = 0; r < rows.size(); ++r)
    std::printf("%-28s %12.1f %12.1f\n", rows[r].name, table[r][0], table[r][1]);
  std::printf("peak memory: %ld KiB\n", usage.ru_maxrss);
  blockStore().purgeWorkingFolder();
  return 0;
}

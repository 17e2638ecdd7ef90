// The recovery journal of a 10-hour stereo document after 1,000 random cuts and pastes: the time of
// one journal rewrite (median of many, temporary + flush + rename) and of the recovery at the next
// start (taking the crashed folder over, reading the journal, rebuilding the document, settling the
// blocks). The audio is one sparse block file of the document's length: the journal never reads it.
// Usage: tv_recovery_bench WORK_FOLDER [hours]   (prints "segments N", "write-ms X", "recover-ms Y")
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/File.h"
#include "core/Prompts.h"
#include "document/RecoveryJournal.h"
#include "document/SessionRecovery.h"
#include "store/BlockStore.h"
#include "store/Sound.h"

using namespace tv;
using Clock = std::chrono::steady_clock;

static double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s WORK_FOLDER [hours]\n", argv[0]);
    return 2;
  }
  const std::string work = argv[1];
  const int hours = argc > 2 ? std::atoi(argv[2]) : 10;
  const int32_t frames = 44100 * 3600 * hours;
  const pid_t child = fork();
  if (child == 0) {
    std::string error;
    if (!blockStore().open(work, &error)) return 3;
    const BlockId id = allocateBlock();
    {
      File f(sampleFilePath(id), File::Mode::CreateAlways);
      if (!f.truncate(int64_t{frames} * 2 * 4)) return 4;  // sparse: no audio is written
    }
    DocumentRef d = DocumentRef::create();
    d->name = "/musique/dix heures.wav";
    d->sound = Sound(44100, 2);
    d->sound.first = new Segment{nullptr, id, frames, UNITY_GAIN, 0};
    std::mt19937 rng(31);
    for (int i = 0; i < 1000; ++i) {
      const int32_t len = soundLength(d->sound);
      const int32_t a = static_cast<int32_t>(rng() % static_cast<uint32_t>(len - 44100));
      const int32_t b = a + 1 + static_cast<int32_t>(rng() % 44100);
      Sound piece;
      cutRange(d->sound, piece, a, b);
      insertSound(d->sound, static_cast<int32_t>(rng() % static_cast<uint32_t>(soundLength(d->sound))), piece);
    }
    Workspace ws;
    ws.documents = {d};
    RecoveryJournal journal;
    journal.setPath(blockStore().folder() + "/" + kRecoveryJournalName);
    std::vector<double> times;
    for (int i = 0; i < 101; ++i) {
      d->cursor = i;  // a different journal each time
      const auto t = Clock::now();
      if (!journal.write(ws)) return 5;
      times.push_back(msSince(t));
    }
    std::sort(times.begin(), times.end());
    std::printf("segments %d\nwrite-ms %.3f\n", segmentCount(d->sound), times[times.size() / 2]);
    std::fflush(stdout);
    _exit(0);  // a crash: no purge, the lock goes with the process
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 6;
  const auto t = Clock::now();
  std::string error;
  if (!blockStore().open(work, &error)) return 7;
  RecordingPrompts prompts;
  prompts.reply = BoxAnswer::Yes;
  Workspace back;
  if (offerRecovery(blockStore(), prompts, back) != RecoveryOutcome::Recovered || back.documents.size() != 1) return 8;
  std::printf("recover-ms %.3f\nrecovered-frames %d\n", msSince(t), soundLength(back.documents[0]->sound));
  back = Workspace{};
  purgeWorkingFolder();
  return 0;
}

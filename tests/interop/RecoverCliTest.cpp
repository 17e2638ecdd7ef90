// trelvox-cli recover over the folder of an editor session that was really killed: a child process
// loads two files, cuts from one and pastes into the other, keeps its journal and is killed with
// SIGKILL. The tool lists the session and writes both documents, which Python's own wave reader
// must find equal, frame for frame, to the same edit done on the original files.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/Progress.h"
#include "document/DocumentCreate.h"
#include "document/RecoveryJournal.h"
#include "store/BlockStore.h"
#include "store/Sound.h"
#include "support/TestSupport.h"

using tvtest::ScratchDir;

namespace {

std::string cli() {
  const char* exe = std::getenv("TV_CLI");
  return exe ? exe : "trelvox-cli";
}

std::string run(const std::string& command, int* code) {
  ScratchDir tmp;
  *code = tvtest::runCommand(command + " >" + tmp.file("out.txt") + " 2>&1");
  const auto b = tvtest::readFileBytes(tmp.file("out.txt"));
  return std::string(b.begin(), b.end());
}

// The session a killed editor leaves: documents A (cut [1000, 9000)) and B (A's piece pasted at 5000).
void sessionThenDie(const std::string& work, const std::string& a, const std::string& b) {
  std::string error;
  if (!tv::blockStore().open(work, &error)) _exit(3);
  tv::HeadlessProgress progress;
  tv::DocumentRef da = tv::DocumentRef::create(), db = tv::DocumentRef::create();
  da->name = a;
  db->name = b;
  if (tv::readFileIntoSound(a, da->sound, progress, &error) != tv::TaskResult::Done) _exit(4);
  if (tv::readFileIntoSound(b, db->sound, progress, &error) != tv::TaskResult::Done) _exit(5);
  tv::Sound piece;
  tv::cutRange(da->sound, piece, 1000, 9000);
  tv::insertSound(db->sound, 5000, piece);
  tv::Workspace ws;
  ws.documents = {da, db};
  tv::RecoveryJournal journal;
  journal.setPath(tv::blockStore().folder() + "/" + tv::kRecoveryJournalName);
  if (!journal.write(ws)) _exit(6);
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) pause();
}

}  // namespace

TEST(RecoverCli, ListsAndWritesTheDocumentsOfAKilledSession) {
  if (!tvtest::haveTool("sox") || !tvtest::haveTool("python3")) GTEST_SKIP();
  ScratchDir files, work, outs;
  const std::string a = files.file("a.wav"), b = files.file("b.wav");
  ASSERT_EQ(tvtest::runCommand("sox -D -R -n -r 44100 -c 2 -b 16 " + a + " synth 1 whitenoise gain 6 2>/dev/null"), 0);
  ASSERT_EQ(tvtest::runCommand("sox -D -R -n -r 44100 -c 2 -b 16 " + b + " synth 0.5 pinknoise gain 8 2>/dev/null"), 0);
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    dup2(pipeFds[1], 1);
    sessionThenDie(work.path(), a, b);
  }
  close(pipeFds[1]);
  char ready[6] = {};
  ASSERT_EQ(read(pipeFds[0], ready, 5), 5) << "the session never started";
  close(pipeFds[0]);
  std::string folder;
  for (const auto& e : std::filesystem::directory_iterator(work.path())) folder = e.path().string();
  int code = 0;
  // While the editor lives, its folder is refused.
  std::string said = run(cli() + " recover " + folder + " " + outs.file("x.wav"), &code);
  EXPECT_EQ(code, 2) << said;
  EXPECT_NE(said.find("en cours d'exécution"), std::string::npos) << said;
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);

  said = run(cli() + " recover --list " + work.path(), &code);
  EXPECT_EQ(code, 0) << said;
  EXPECT_NE(said.find("1. " + a + " (44100 Hz, stéréo, 0:00:00.818)"), std::string::npos) << said;
  EXPECT_NE(said.find("2. " + b), std::string::npos) << said;

  const std::string ra = outs.file("ra.wav"), rb = outs.file("rb.wav");
  said = run(cli() + " recover " + folder + " " + ra + " " + rb, &code);
  ASSERT_EQ(code, 0) << said;
  const std::string check =
      "import wave,sys\n"
      "def fr(p):\n"
      "  w=wave.open(p); n=w.getnframes(); d=w.readframes(n); return [d[i:i+4] for i in range(0,len(d),4)], w.getframerate(), w.getnchannels()\n"
      "a,_,_=fr(sys.argv[1]); b,_,_=fr(sys.argv[2]); ra,r1,c1=fr(sys.argv[3]); rb,r2,c2=fr(sys.argv[4])\n"
      "assert (r1,c1,r2,c2)==(44100,2,44100,2)\n"
      "assert ra==a[:1000]+a[9000:], 'document A'\n"
      "assert rb==b[:5000]+a[1000:9000]+b[5000:], 'document B'\n";
  ScratchDir py;
  tvtest::writeFileBytes(py.file("check.py"), std::vector<uint8_t>(check.begin(), check.end()));
  said = run("python3 " + py.file("check.py") + " " + a + " " + b + " " + ra + " " + rb, &code);
  EXPECT_EQ(code, 0) << said;
  // The folder is left as it was: the editor can still offer it back.
  EXPECT_TRUE(std::filesystem::exists(folder + "/" + tv::kRecoveryJournalName));
  // Too few outputs: what was written is kept, the rest is named.
  said = run(cli() + " recover " + folder + " " + outs.file("only.wav"), &code);
  EXPECT_EQ(code, 2);
  EXPECT_NE(said.find("Non écrit"), std::string::npos) << said;
  EXPECT_TRUE(std::filesystem::exists(outs.file("only.wav")));
}

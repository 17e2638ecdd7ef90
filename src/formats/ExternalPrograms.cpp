/*
 * Runs the external codec programs against a steady-clock budget. runProgram starts a child and
 * waits in waitForChild, which alternates short waits on the child with pumps of the progress
 * dialog. A Cancel or an exhausted budget ends the child through endChild; otherwise judgeEnd
 * requires exit code 0 and a non-empty output file. EncoderPipeSink starts an encoder with piped
 * input, converts each written block to 16-bit PCM in chunks and pushes it through feed. Its
 * finish closes the input and waits under the same budget; fail records the first reason and ends
 * the child.
 */
#include "formats/ExternalPrograms.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "core/File.h"
#include "core/Int.h"
#include "core/Process.h"

namespace tv {

namespace {

using Clock = std::chrono::steady_clock;

// Longest the interface goes without a pump while a program runs or a pipe is full.
constexpr int kPumpMs = 50;
// How long an ended child is given to go after terminate().
constexpr int kEndMs = 5000;

// A steady clock, so a change of the system clock neither shortens nor stretches a budget.
int64_t millisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

std::string quotedName(const std::string& commandLine) { return "« " + programName(commandLine) + " »"; }

// "6 minutes", "1 heure", "0,3 seconde": the budget as the messages say it.
std::string durationText(int64_t ms) {
  char text[64];
  // Whole hours are tested before whole minutes, so 3600000 reads as one hour, not 60 minutes.
  if (ms >= 3600000 && ms % 3600000 == 0) {
    const long long h = ms / 3600000;
    std::snprintf(text, sizeof text, "%lld heure%s", h, h > 1 ? "s" : "");
  } else if (ms >= 60000 && ms % 60000 == 0) {
    const long long m = ms / 60000;
    std::snprintf(text, sizeof text, "%lld minute%s", m, m > 1 ? "s" : "");
  } else {
    const long long tenths = (ms + 50) / 100;
    if (tenths % 10 == 0)
      std::snprintf(text, sizeof text, "%lld seconde%s", tenths / 10, tenths >= 20 ? "s" : "");
    else
      std::snprintf(text, sizeof text, "%lld,%lld seconde%s", tenths / 10, tenths % 10, tenths >= 20 ? "s" : "");
  }
  return text;
}

std::string timeoutMessage(const std::string& commandLine, int64_t budgetMs) {
  // The message gives the budget, not the time actually spent.
  return "Le programme " + quotedName(commandLine) + " ne s'est pas terminé dans le délai de " +
         durationText(budgetMs) + " : il a été arrêté.";
}

enum class WaitEnd { Ended, Cancelled, TimedOut };

// Waits for the child to end within what is left of the budget, in slices of budget.sliceMs, each
// made of short waits with a pump between them; `afterSlice` runs after every whole slice.
WaitEnd waitForChild(ChildProcess& child, IProgress* progress, const ProgramBudget& budget,
                     Clock::time_point start, const std::function<void()>& afterSlice) {
  // Each outer pass is one slice; afterSlice runs only when a slice is used up, not when the wait
  // returns early.
  for (;;) {
    const Clock::time_point sliceStart = Clock::now();
    for (;;) {
      // The total is measured from `start`, which the caller takes, so time spent before the call
      // (such as starting the process) counts against it.
      const int64_t left = budget.totalMs - millisecondsSince(start);
      // A sliceMs of zero or less is treated as 1 ms, so the inner loop always ends.
      const int64_t sliceLeft = int64_t{std::max(budget.sliceMs, 1)} - millisecondsSince(sliceStart);
      // Once the budget is spent, a zero wait still reports a child that ended right at the limit
      // as Ended rather than TimedOut.
      if (left <= 0) return child.wait(0) ? WaitEnd::Ended : WaitEnd::TimedOut;
      if (sliceLeft <= 0) break;
      // Each wait is the shortest of 50 ms, the rest of the slice and the rest of the budget; a
      // 500 ms slice is about ten waits, each followed by a pump.
      if (child.wait(static_cast<int>(std::min<int64_t>({kPumpMs, sliceLeft, left})))) return WaitEnd::Ended;
      // A pump that returns true is taken as Cancel; with a null progress there is no pumping and
      // the wait cannot be cancelled.
      if (progress && progress->pump()) return WaitEnd::Cancelled;
    }
    if (afterSlice) afterSlice();
  }
}

void endChild(ChildProcess& child) {
  // The child gets up to kEndMs to go after terminate(); whether it went is not checked.
  child.terminate();
  child.wait(kEndMs);
}

// The size of the file, -1 when it cannot be opened.
int64_t outputSize(const std::string& path) {
  File f(path, File::Mode::Read);
  // -1 and 0 both fail judgeEnd, so a missing file and an empty one are both refused.
  return f.isOpen() ? f.size() : -1;
}

// Done when the program ended well and left output, else Failed with the message.
TaskResult judgeEnd(const ChildProcess& child, const std::string& commandLine, const std::string& output,
             std::string* error) {
  // The exit code is checked before the output, so a nonzero exit is reported even when a file was
  // written.
  if (child.exitCode() != 0) {
    if (error)
      *error = "Le programme " + quotedName(commandLine) + " a échoué (code de sortie " +
               std::to_string(child.exitCode()) + ").";
    return TaskResult::Failed;
  }
  if (outputSize(output) <= 0) {
    if (error)
      *error = "Le programme " + quotedName(commandLine) + " n'a rien produit : le fichier « " + output +
               " » est absent ou vide.";
    return TaskResult::Failed;
  }
  return TaskResult::Done;
}

TaskResult runProgram(const std::string& commandLine, const std::string& output, IProgress& progress, std::string* error,
               const ProgramBudget& budget, bool showProgress) {
  // Taken before startProcess, so start-up time is part of the budget.
  const Clock::time_point start = Clock::now();
  std::unique_ptr<ChildProcess> child = startProcess(commandLine, ProcessOptions{}, error);
  // *error is left to whatever startProcess reported.
  if (!child) return TaskResult::Failed;
  // The bar creeps towards the end without reaching it: 1 − 0.97 · 0.99^slices.
  double remaining = 0.97;
  if (showProgress) progress.setProgress(1 - remaining);
  // The lambda captures `remaining` by reference, so each slice compounds the previous one;
  // RunCodecProgram passes showProgress false and never moves the bar.
  const WaitEnd end = waitForChild(*child, &progress, budget, start, [&] {
    if (!showProgress) return;
    remaining *= 0.99;
    progress.setProgress(1 - remaining);
  });
  // Cancel ends the child but leaves *error untouched; a timeout fills it.
  if (end == WaitEnd::Cancelled) {
    endChild(*child);
    return TaskResult::Cancelled;
  }
  if (end == WaitEnd::TimedOut) {
    endChild(*child);
    if (error) *error = timeoutMessage(commandLine, budget.totalMs);
    return TaskResult::Failed;
  }
  return judgeEnd(*child, commandLine, output, error);
}

// 16-bit little-endian PCM from the internal scale: (v + 8) >> 4, saturated.
void toPcm16(const int32_t* samples, size_t count, uint8_t* out) {
  for (size_t i = 0; i < count; ++i) {
    // The internal scale is 16 times the 16-bit one: 16 gives 1, 7 gives 0, 24 gives 2, -9 gives
    // -1, and 600000 saturates at 32767.
    const int64_t v = clamp64((int64_t{samples[i]} + 8) >> 4, -32768, 32767);
    // Going through int16_t keeps negative samples as their two's-complement bits before the low
    // and high bytes are stored.
    const uint16_t u = static_cast<uint16_t>(static_cast<int16_t>(v));
    out[2 * i] = static_cast<uint8_t>(u & 0xFF);
    out[2 * i + 1] = static_cast<uint8_t>(u >> 8);
  }
}

class EncoderPipeSink final : public SampleSink {
 public:
  EncoderPipeSink(int32_t rate, int channelCount, const std::string& commandLine, const std::string& output,
                  IProgress* progress, const ProgramBudget& budget)
      : SampleSink(rate, channelCount), commandLine_(commandLine), output_(output), progress_(progress),
        budget_(budget) {
    // A non-positive rate marks status bit 0, so the sink reports unusable and no encoder is
    // started.
    if (rate <= 0) status |= 1;
    if (!usable()) {
      failed_ = true;
      message_ = "Format incorrect pour l'encodeur " + quotedName(commandLine) + ".";
      return;
    }
    ProcessOptions options;
    options.pipeInput = true;
    // On failure, message_ holds what startProcess reported.
    child_ = startProcess(commandLine, options, &message_);
    if (!child_) {
      status |= 1;
      failed_ = true;
    }
  }

  // finish() is called again here but does nothing after a first call, because of finished_.
  ~EncoderPipeSink() override { finish(); }  // and child_ ends an encoder still running

  void write(const int32_t* buffer, int32_t count) override {
    // Writes after a failure, after finish(), or with no frames are silently dropped.
    if (failed_ || finished_ || count <= 0) return;
    // Samples are interleaved, so a frame is `channels` samples of two bytes each.
    const size_t perFrame = channels;
    for (int32_t done = 0; done < count && !failed_;) {
      // Converting at most kFramesPerChunk frames at a time bounds bytes_, which is reused across
      // writes.
      const int32_t n = std::min(count - done, kFramesPerChunk);
      bytes_.resize(static_cast<size_t>(n) * perFrame * 2);
      toPcm16(buffer + static_cast<size_t>(done) * perFrame, static_cast<size_t>(n) * perFrame, bytes_.data());
      // feed has already called fail and set the message, so the loop just stops.
      if (!feed(bytes_.data(), bytes_.size())) return;
      done += n;
      // Counts only frames fed to the encoder, saturated at the int32 range.
      framesWritten = saturate32(int64_t{framesWritten} + n);
    }
  }

  bool finish() override {
    // A second call returns the first outcome without waiting again.
    if (finished_) return !failed_;
    finished_ = true;
    if (!child_) return false;
    if (failed_) return false;  // the encoder was already ended, and why is said
    child_->closeInput();
    // The budget restarts when the input is closed, and no afterSlice is given, so the bar is not
    // moved here.
    const WaitEnd end = waitForChild(*child_, progress_, budget_, Clock::now(), nullptr);
    if (end == WaitEnd::Cancelled) {
      cancelled_ = true;
      // A cancel leaves the message empty unless an earlier reason was already kept.
      fail("");
    } else if (end == WaitEnd::TimedOut) {
      fail(timeoutMessage(commandLine_, budget_.totalMs));
    } else {
      std::string why;
      if (judgeEnd(*child_, commandLine_, output_, &why) != TaskResult::Done) fail(why);
    }
    return !failed_;
  }

  bool failed() const override { return failed_; }
  int32_t ceiling() const override { return kPeakCeiling; }  // 16 bits go down the pipe

  const std::string& message() const { return message_; }
  bool cancelled() const { return cancelled_; }

 private:
  // Gives all of `data` to the encoder, pumping the interface while the pipe is full.
  bool feed(const uint8_t* data, size_t size) {
    size_t done = 0;
    Clock::time_point stalled = Clock::now();
    while (done < size) {
      const int64_t n = child_->writeInput(data + done, size - done, kPumpMs);
      if (n < 0) {
        // The encoder ended, or closed its input, before the end of the audio.
        const bool ended = child_->wait(1000);
        fail("L'encodeur " + quotedName(commandLine_) + " s'est arrêté avant la fin des données" +
             (ended ? " (code de sortie " + std::to_string(child_->exitCode()) + ")." : "."));
        return false;
      }
      if (n > 0) {
        done += static_cast<size_t>(n);
        stalled = Clock::now();
        continue;
      }
      if (progress_ && progress_->pump()) {
        cancelled_ = true;
        fail("");
        return false;
      }
      // The limit counts from the last byte taken, not from the start: with kCodecBudget the
      // encoder is ended after six minutes without taking a byte.
      if (millisecondsSince(stalled) >= budget_.totalMs) {
        fail("L'encodeur " + quotedName(commandLine_) + " ne prend plus de données depuis " +
             durationText(budget_.totalMs) + " : il a été arrêté.");
        return false;
      }
    }
    return true;
  }

  // Marks the sink failed (keeping the first reason) and ends the encoder.
  void fail(const std::string& why) {
    // A message already set, such as a start error or an earlier failure, is kept.
    if (!failed_ && message_.empty()) message_ = why;
    failed_ = true;
    if (child_) endChild(*child_);
  }

  std::string commandLine_, output_;
  IProgress* progress_;
  ProgramBudget budget_;
  std::unique_ptr<ChildProcess> child_;
  std::vector<uint8_t> bytes_;
  std::string message_;
  bool failed_ = false, finished_ = false, cancelled_ = false;
};

}  // namespace

// The decoder run moves the progress bar; RunCodecProgram below does not.
TaskResult RunDecoderProgram(const std::string& commandLine, const std::string& output, IProgress& progress,
                      std::string* error, const ProgramBudget& budget) {
  return runProgram(commandLine, output, progress, error, budget, true);
}

TaskResult RunCodecProgram(const std::string& commandLine, const std::string& output, IProgress& progress,
                    std::string* error, const ProgramBudget& budget) {
  return runProgram(commandLine, output, progress, error, budget, false);
}

SinkRef CreateEncoderPipeSink(int32_t rate, int channels, const std::string& commandLine, const std::string& output,
                              IProgress* progress, const ProgramBudget& budget) {
  return makeSink<EncoderPipeSink>(rate, channels, commandLine, output, progress, budget);
}

std::string EncoderSinkMessage(const SampleSink& sink) {
  // The cast gives other sink types "" and false rather than an error.
  const auto* pipe = dynamic_cast<const EncoderPipeSink*>(&sink);
  return pipe ? pipe->message() : std::string();
}

bool EncoderSinkCancelled(const SampleSink& sink) {
  const auto* pipe = dynamic_cast<const EncoderPipeSink*>(&sink);
  return pipe && pipe->cancelled();
}

}  // namespace tv

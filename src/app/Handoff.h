// Starting the editor a second time: the record that carries the command line to the running
// instance (WM_COPYDATA), and the rules that decide whether a start restarts itself or which window
// is a running editor.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tv {

constexpr int kHandoffSlots = 128;
constexpr int kHandoffSlotBytes = 260;
constexpr uint32_t kHandoffBytes = 4 + kHandoffSlots * kHandoffSlotBytes;  // 33284

// The payload: count (int32, program path included, at most 128: later arguments are left out) and
// 128 zero-filled slots of 260 bytes, each holding one NUL-terminated argument. An argument is never
// cut: when one of the first 128 is longer than 259 bytes the result is empty (see
// overlongHandoffArgument).
std::vector<uint8_t> encodeHandoff(const std::vector<std::string>& args);
// The index of the first of the first 128 arguments that does not fit a slot, or -1.
int overlongHandoffArgument(const std::vector<std::string>& args);

// The arguments of a received record (index 0 the sender's program path). Refuses (false) anything
// but exactly 33284 bytes of data, a count of 0 or less, or a used slot without its terminator (an
// argument cut short would name another file); a larger count is taken as 128.
bool decodeHandoff(const void* data, uint32_t size, std::vector<std::string>& args);

// A start with arguments restarts itself with " -block" once: when there is more than one argument,
// the last is not exactly "-block" and the first not exactly "-install" (both case-sensitive).
// `alreadyRestarted` is the mark the restarting start gives its child, so that a command line the
// run-time splits differently (an open quote swallowing " -block") cannot restart forever.
bool shouldSelfRestart(const std::vector<std::string>& args, bool alreadyRestarted);

// A window title that may belong to a running editor: non-empty and beginning with "Trelvox".
bool isInstanceTitle(const std::string& title);

// The mode an executable trailer selects: 0x0F0FF0F0 installer, 0xF0F00F0F uninstaller.
enum class RunMode { Editor, Installer, Uninstaller };
RunMode classifyTrailer(uint32_t trailer);
// The executable's name without its last extension, upper-cased, contains "SETUP".
bool isInstallerName(const std::string& exePath);

}  // namespace tv

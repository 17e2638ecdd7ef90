// The synthesis window of the polyphase filter bank, as data (see Mp3SynthesisWindow.cpp).
#pragma once
#include <cstdint>

namespace tv::mp3 {

// D[0..256] × 65536; the rest follows by symmetry.
extern const int32_t kSynthesisWindowHalf[257];

}  // namespace tv::mp3

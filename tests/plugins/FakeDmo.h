// A media object in memory for the DirectX host's tests: halves 16-bit PCM, in place or through
// input and output calls, answers output in pieces of a chosen size, and fails on demand.
#pragma once
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "plugins/DmoFilter.h"

namespace tvtest {

class FakeDmo : public tv::IDmo {
 public:
  bool inPlace = true;
  bool failPrepare = false;
  int failInPlaceAt = -1;  // call index (0-based) that fails; -1: none
  int failInputAt = -1;
  int failOutputAt = -1;
  size_t outputPiece = 0;      // bytes per output round; 0: everything at once
  long outputShift = 0;        // bytes added to (positive) or taken from (negative) what the input gives
  bool neverComplete = false;  // flags more output for ever
  bool endlessOutput = false;  // gives output (fillByte) in every round and flags more for ever
  uint8_t fillByte = 0x55;     // what lies beyond the real output when the object claims more

  std::vector<tv::DmoPcmType> prepared;
  int inPlaceCalls = 0, inputCalls = 0, outputCalls = 0;

  bool prepare(const tv::DmoPcmType& type) override {
    prepared.push_back(type);
    pending_.clear();
    return !failPrepare;
  }
  bool hasInPlace() const override { return inPlace; }
  bool processInPlace(uint8_t* data, size_t bytes) override {
    if (inPlaceCalls++ == failInPlaceAt) {
      std::memset(data, 0x7F, bytes);  // a half-done block must not reach the document
      return false;
    }
    halve(data, bytes);
    return true;
  }
  bool processInput(const uint8_t* data, size_t bytes) override {
    if (inputCalls++ == failInputAt) return false;
    pending_.assign(data, data + bytes);
    halve(pending_.data(), pending_.size());
    if (outputShift < 0) {
      const size_t cut = std::min<size_t>(pending_.size(), size_t(-outputShift));
      pending_.erase(pending_.end() - static_cast<std::ptrdiff_t>(cut), pending_.end());
    }
    if (outputShift > 0) pending_.insert(pending_.end(), size_t(outputShift), fillByte);
    return true;
  }
  bool processOutput(uint8_t* out, size_t capacity, size_t& produced, bool& incomplete) override {
    if (outputCalls++ == failOutputAt) return false;
    if (endlessOutput) {
      produced = outputPiece ? std::min(outputPiece, capacity) : capacity;
      std::memset(out, fillByte, produced);
      incomplete = true;
      return true;
    }
    size_t n = std::min(capacity, pending_.size());
    if (outputPiece) n = std::min(n, outputPiece);
    std::memcpy(out, pending_.data(), n);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
    produced = n;
    incomplete = neverComplete || !pending_.empty();
    return true;
  }

  // Halving of little-endian 16-bit samples, rounding towards minus infinity.
  static void halve(uint8_t* data, size_t bytes) {
    for (size_t i = 0; i + 1 < bytes; i += 2) {
      const int16_t s = static_cast<int16_t>(data[i] | (data[i + 1] << 8));
      const uint16_t h = static_cast<uint16_t>(s >> 1);
      data[i] = static_cast<uint8_t>(h);
      data[i + 1] = static_cast<uint8_t>(h >> 8);
    }
  }

 private:
  std::vector<uint8_t> pending_;
};

// Pink noise (the sum of octave-spaced held random values), interleaved, on the 16-bit grid of
// the internal scale, reaching both 16-bit ends: the material a 16-bit document holds.
inline std::vector<int32_t> pinkNoise16(int32_t frames, int channels, uint32_t seed) {
  std::vector<int32_t> out(size_t(frames) * channels);
  uint32_t state = seed * 2654435761u + 1;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<int32_t>(state % 8192) - 4096;
  };
  for (int c = 0; c < channels; ++c) {
    int32_t rows[8] = {};
    for (int32_t i = 0; i < frames; ++i) {
      int32_t sum = 0;
      for (int r = 0; r < 8; ++r) {
        if ((i & ((1 << r) - 1)) == 0) rows[r] = next();
        sum += rows[r];
      }
      const int32_t s = std::clamp(sum + next(), -32768, 32767);
      out[size_t(i) * channels + c] = s * 16;
    }
  }
  // Both ends of the 16-bit range, so the conversions meet them.
  out[0] = 32767 * 16;
  out[out.size() - 1] = -32768 * 16;
  return out;
}

}  // namespace tvtest

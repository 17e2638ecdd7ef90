// A sound is a rate, a channel count and a chain of segments, each naming a range of frames of a
// block (or silence) with a gain. Editing rebuilds chains and never touches samples; every node
// holds one reference on its block.
//
// Operations that would make a sound longer than INT32_MAX frames change nothing and return false.
#pragma once
#include <cstdint>

#include "store/BlockStore.h"

namespace tv {

constexpr int32_t UNITY_GAIN = 0x1000000;  // 8.24 fixed point

struct Segment {
  Segment* next = nullptr;
  BlockId block = NO_BLOCK;
  int32_t length = 0;
  int32_t gain = UNITY_GAIN;
  int32_t offset = 0;
};

struct Sound {
  int32_t sampleRate = 44100;
  uint8_t channels = 1;
  Segment* first = nullptr;

  Sound() = default;
  Sound(int32_t rate, uint8_t ch) : sampleRate(rate), channels(ch) {}
  ~Sound();
  Sound(const Sound& other);  // deep: every node copied, every block referenced again
  Sound& operator=(const Sound& other);
  Sound(Sound&& other) noexcept;
  Sound& operator=(Sound&& other) noexcept;
};

// A new node like `from` (next left null) that takes its own reference on the block.
Segment* segmentCopy(const Segment& from);

void clearSound(Sound& sound);
void copySound(const Sound& from, Sound& to);
void assignSound(Sound& to, Sound& from);
int32_t soundLength(const Sound& sound);
int32_t segmentCount(const Sound& sound);

void deleteRange(Sound& sound, int32_t a, int32_t b);
void deleteHead(Sound& sound, int32_t a);
void deleteTail(Sound& sound, int32_t a);
void keepRange(Sound& sound, int32_t start, int32_t end);
bool copyRange(const Sound& from, Sound& to, int32_t start, int32_t end);
bool cutRange(Sound& sound, Sound& to, int32_t start, int32_t end);
bool insertSound(Sound& target, int32_t position, const Sound& piece);
bool replaceRange(Sound& target, int32_t start, int32_t end, const Sound& piece);
bool insertSilence(Sound& sound, int32_t position, int32_t count);
bool repeatRange(Sound& sound, int32_t start, int32_t end, int32_t times);
void scaleRangeVolume(Sound& sound, int32_t percent, int32_t start, int32_t end);
void scaleGains(Sound& sound, int32_t percent);
// One segment gain scaled by percent / 100 as scaleGains does it: gain × percent / 100 in 64 bits
// (truncated towards zero); gains at or above 2147483647 / percent × 100 saturate for percentages
// above 100; anything else is clamped to ±2147483647 (negative percentages invert the polarity).
int32_t scaledGain(int32_t gain, int32_t percent);

}  // namespace tv

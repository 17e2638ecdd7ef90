// What the stand-in decoder libraries report to the tests about the calls they received, and the
// audio they make: sample i of a buffer k is standinSample(k, i) (16-bit, little-endian).
#pragma once
#include <cstdint>

struct DssReport {
  int initCalls;
  int initArg;
  unsigned long optionsAtInit;
  unsigned long optionsAtStart;      // read through the address given to DSSInitDecoder
  unsigned long optionsAtFirstFrame;
  char folder[300];
  int folderArg;
  char file[300];
  int startArg;
  int decodeCalls;
};

struct SriReport {
  int calls;
  char src[300];
  char wav[300];
};

struct RealAudioReport {
  int createEngine;
  int closeEngine;
  int comReady;  // COM was initialised on the calling thread before CreateEngine
  int createPlayer;
  int closePlayer;
  int addSink;
  int removeSink;
  int begin;
  int stop;
  int buffersDelivered;
  int stopBeforeRemove;  // Stop came before RemoveSink
  char url[300];
};

inline int16_t standinSample(int buffer, int i) {
  // Full range, both signs, the most negative value included.
  const uint32_t v = static_cast<uint32_t>(buffer) * 7919u + static_cast<uint32_t>(i) * 2654435761u;
  return static_cast<int16_t>(static_cast<uint16_t>(v >> 16));
}

// Input files of the stand-ins (little-endian):
//   DSS:  "SDSS", mode (1), length in ms (4), frame count (4), start result (1), then one byte per
//         frame: 0 short frame, 1 long frame, 2 a call that returns no buffer.
//   SRI:  "SRI!" and a frame count (4): an 8000 Hz mono WAV of that many samples;
//         "SRI0": success without writing anything; anything else: failure 5.
//   Real: "RAS1", rate (4), channels (2), bits (2), frames (4), frames per buffer (4), ms per
//         buffer (4).

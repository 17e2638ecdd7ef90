#include "cd/SimulatedRecorder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "cd/Mmc.h"
#include "cd/SimulatedDrive.h"
#include "core/File.h"
#include "core/Path.h"

namespace tv {
namespace {

uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
void put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
void put32(uint8_t* p, uint32_t v) {
  put16(p, v >> 16);
  put16(p + 2, v);
}

bool writeWhole(const std::string& path, const void* data, size_t bytes) {
  File f;
  return f.open(path, File::Mode::CreateAlways) && f.write(data, bytes) && f.close();
}

std::string msf(uint32_t sectors) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", sectors / 4500, sectors / 75 % 60, sectors % 75);
  return text;
}

}  // namespace

SimulatedRecorder::~SimulatedRecorder() {
  abortAndDrain();
  if (!exportFolder.empty()) exportTo(exportFolder);
}

void SimulatedRecorder::failNext(uint8_t opcode, ScriptedSense sense, int times) {
  for (int i = 0; i < times; ++i) scripted_[opcode].push_back(sense);
}

bool SimulatedRecorder::start(const ScsiCommand& command) {
  if (pending_) return false;
  log.emplace_back(command.cdb, command.cdb + command.cdbLength);
  command_ = command;
  pending_ = true;
  return true;
}

ScsiWait SimulatedRecorder::wait(IProgress&, uint32_t, ScsiOutcome& outcome) {
  outcome = ScsiOutcome{};
  if (!pending_) {
    outcome.failedAtTransport = true;
    return ScsiWait::Done;
  }
  pending_ = false;
  execute(outcome);
  return ScsiWait::Done;
}

void SimulatedRecorder::abortAndDrain() { pending_ = false; }

uint32_t SimulatedRecorder::nextWritable() const {
  if (tracks.empty()) return 0;
  const SimulatedTrack& t = tracks.back();
  return t.start + std::max(t.sectors(), t.reserved);
}

bool SimulatedRecorder::openTrackUnfilled() const {
  return !tracks.empty() && tracks.back().reserved > tracks.back().sectors();
}

void SimulatedRecorder::answer(ScsiOutcome& outcome, const std::vector<uint8_t>& data) {
  const size_t n = std::min<size_t>(data.size(), command_.length);
  if (command_.buffer && n) std::memcpy(command_.buffer, data.data(), n);
  outcome.transferred = static_cast<uint32_t>(n);
}

void SimulatedRecorder::execute(ScsiOutcome& outcome) {
  const uint8_t op = command_.cdb[0];
  auto s = scripted_.find(op);
  if (s != scripted_.end() && !s->second.empty()) {
    const ScriptedSense sense = s->second.front();
    s->second.pop_front();
    return setSense(outcome, sense.key, sense.asc, sense.ascq);
  }
  static const uint8_t needsMedium[] = {0x00, 0x51, 0x52, 0x53, 0x2A, 0xAA, 0x35, 0x5B, 0xA1};
  if (!medium.present && std::find(std::begin(needsMedium), std::end(needsMedium), op) != std::end(needsMedium))
    return setSense(outcome, 2, 0x3A, 0x00);
  switch (op) {
    case 0x00:
      if (busyPolls_ > 0) {
        --busyPolls_;
        return setSense(outcome, 2, 0x04, 0x07);
      }
      return;
    case 0x1B:
      if ((command_.cdb[4] & 0x03) == 0x03) medium.present = true;
      if ((command_.cdb[4] & 0x03) == 0x02) medium.present = false;
      return;
    case 0x5A: return modeSense(outcome);
    case 0x55: return modeSelect(outcome);
    case 0x46: return getConfiguration(outcome);
    case 0xBB: speedKBps = be16(command_.cdb + 4); return;
    case 0x51: return discInformation(outcome);
    case 0x52: return trackInformation(outcome);
    case 0x53: return reserve(outcome);
    case 0xAA:
      if (!caps.write12) return setSense(outcome, 5, 0x20, 0x00);
      return write(outcome);
    case 0x2A: return write(outcome);
    case 0x35: return;
    case 0x5B: return close(outcome);
    case 0xA1: return blank(outcome);
    default: return setSense(outcome, 5, 0x20, 0x00);
  }
}

void SimulatedRecorder::modeSense(ScsiOutcome& outcome) {
  const uint8_t page = command_.cdb[2] & 0x3F;
  std::vector<uint8_t> data(8);
  data[2] = medium.rewritable ? 0x20 : 0x10;  // a medium type byte the burner copies back
  if (page == 0x05) {
    if (!caps.page5) return setSense(outcome, 5, 0x24, 0x00);
    std::vector<uint8_t> p(52);
    p[0] = 0x05;
    p[1] = 0x32;
    data.insert(data.end(), p.begin(), p.end());
  } else if (page == 0x2A) {
    std::vector<uint8_t> p(28);
    p[0] = 0x2A;
    p[1] = 26;
    p[3] = static_cast<uint8_t>((caps.writesCdR ? 1 : 0) | (caps.writesCdRw ? 2 : 0));
    put16(&p[18], caps.maxWriteKBps);
    data.insert(data.end(), p.begin(), p.end());
  } else {
    return setSense(outcome, 5, 0x24, 0x00);
  }
  put16(data.data(), static_cast<uint32_t>(data.size() - 2));
  answer(outcome, data);
}

void SimulatedRecorder::modeSelect(ScsiOutcome& outcome) {
  const uint8_t* p = command_.buffer;
  if (!p || command_.length != 60 || be16(command_.cdb + 7) != 60 || (command_.cdb[1] & 0x10) == 0)
    return setSense(outcome, 5, 0x24, 0x00);
  const uint8_t* page = p + 8;
  const uint8_t writeType = page[2] & 0x0F, trackMode = page[3] & 0x0F, blockType = page[4] & 0x0F;
  const bool audio = trackMode == 0 && blockType == 0;
  const bool data = (trackMode == 4 || trackMode == 6) && blockType == 8;
  if (page[0] != 0x05 || page[1] != 0x32 || writeType != 1 || (!audio && !data) || be16(page + 14) != 150)
    return setSense(outcome, 5, 0x26, 0x00);  // invalid field in the parameter list
  audioMode_ = audio;
  multiSession_ = (page[3] >> 6) != 0;
  parametersSet_ = true;
}

void SimulatedRecorder::getConfiguration(ScsiOutcome& outcome) {
  std::vector<uint8_t> data(8);
  if (caps.trackAtOnceFeature && be16(command_.cdb + 2) == 0x2D) {
    const uint8_t feature[8] = {0x00, 0x2D, 0x01, 0x04, 0x46, 0, 0, 0};
    data.insert(data.end(), feature, feature + 8);
  }
  put32(data.data(), static_cast<uint32_t>(data.size() - 4));
  answer(outcome, data);
}

void SimulatedRecorder::discInformation(ScsiOutcome& outcome) {
  std::vector<uint8_t> d(34);
  put16(d.data(), 32);
  uint8_t status = medium.status;
  if (status == 0 && !tracks.empty()) status = 1;
  d[2] = static_cast<uint8_t>(status | (medium.rewritable ? 0x10 : 0) | (status == 0 ? 0 : status == 1 ? 0x04 : 0x0C));
  d[3] = 1;
  const uint32_t capacity = uint32_t(medium.capacitySeconds) * 75;
  d[21] = static_cast<uint8_t>(capacity / 4500);
  d[22] = static_cast<uint8_t>(capacity / 75 % 60);
  d[23] = static_cast<uint8_t>(capacity % 75);
  answer(outcome, d);
}

void SimulatedRecorder::trackInformation(ScsiOutcome& outcome) {
  if ((command_.cdb[1] & 0x03) != 1 || be32(command_.cdb + 2) != 0xFF) return setSense(outcome, 5, 0x24, 0x00);
  if (medium.status == 2) return setSense(outcome, 5, 0x24, 0x00);
  std::vector<uint8_t> d(std::max<uint32_t>(trackInfoLength, 4));
  put16(d.data(), static_cast<uint32_t>(d.size() - 2));
  if (d.size() >= 16) {
    d[2] = static_cast<uint8_t>(tracks.size() + 1);
    d[7] = nextWritableValid ? 0x01 : 0x00;
    put32(&d[12], nextWritable());
  }
  answer(outcome, d);
}

void SimulatedRecorder::reserve(ScsiOutcome& outcome) {
  if (openTrackUnfilled()) return setSense(outcome, 5, 0x2C, 0x00);  // command sequence error
  SimulatedTrack t;
  t.start = nextWritable();
  t.reserved = be32(command_.cdb + 5);
  t.audio = audioMode_;
  t.blockBytes = audioMode_ ? 2352 : 2048;
  if (t.reserved == 0) return setSense(outcome, 5, 0x24, 0x00);
  tracks.push_back(std::move(t));
}

void SimulatedRecorder::write(ScsiOutcome& outcome) {
  if (!parametersSet_ || medium.status == 2) return setSense(outcome, 5, 0x2C, 0x00);
  const uint32_t lba = be32(command_.cdb + 2);
  const uint32_t count = command_.cdb[0] == 0xAA ? be32(command_.cdb + 6) : be16(command_.cdb + 7);
  const uint32_t block = audioMode_ ? 2352 : 2048;
  if (!command_.buffer || count == 0 || uint64_t(count) * block != command_.length) return setSense(outcome, 5, 0x24, 0x00);
  if (lba != nextWritable() && !openTrackUnfilled()) return setSense(outcome, 5, 0x21, 0x00);
  if (openTrackUnfilled()) {
    const SimulatedTrack& t = tracks.back();
    if (lba != t.start + t.sectors() || t.sectors() + count > t.reserved || t.blockBytes != block)
      return setSense(outcome, 5, 0x21, 0x00);
  }
  if (uint64_t(lba) + count > uint64_t(medium.capacitySeconds) * 75 + kOverburnSectors)
    return setSense(outcome, 5, 0x21, 0x00);  // beyond the end of the medium
  if (!openTrackUnfilled() && (tracks.empty() || tracks.back().reserved != 0 || tracks.back().blockBytes != block)) {
    SimulatedTrack t;
    t.start = lba;
    t.audio = audioMode_;
    t.blockBytes = block;
    tracks.push_back(std::move(t));
  }
  std::vector<uint8_t>& bytes = tracks.back().bytes;
  bytes.insert(bytes.end(), command_.buffer, command_.buffer + command_.length);
  outcome.transferred = command_.length;
  ++writes_;
}

void SimulatedRecorder::close(ScsiOutcome& outcome) {
  if (command_.cdb[2] != 0x02) return setSense(outcome, 5, 0x24, 0x00);
  if (openTrackUnfilled() || tracks.empty()) return setSense(outcome, 5, 0x2C, 0x00);
  medium.status = multiSession_ ? 1 : 2;
  busyPolls_ = (command_.cdb[1] & 0x01) ? pollsInProgress : 0;
  if (!exportFolder.empty()) exportTo(exportFolder);
}

void SimulatedRecorder::blank(ScsiOutcome& outcome) {
  if (!medium.rewritable) return setSense(outcome, 5, 0x64, 0x00);
  if ((command_.cdb[1] & 0x07) != 1) return setSense(outcome, 5, 0x24, 0x00);
  tracks.clear();
  medium.status = 0;
  busyPolls_ = (command_.cdb[1] & 0x10) ? pollsInProgress : 0;
}

bool SimulatedRecorder::exportTo(const std::string& folder) const {
  std::vector<uint8_t> bin;
  std::string cue = "FILE \"disc.bin\" BINARY\n";
  const SimulatedTrack* data = nullptr;
  int number = 0;
  for (const SimulatedTrack& t : tracks) {
    if (!t.audio) {
      if (!data) data = &t;
      continue;
    }
    char line[64];
    std::snprintf(line, sizeof line, "  TRACK %02d AUDIO\n    INDEX 01 %s\n", ++number,
                  msf(static_cast<uint32_t>(bin.size() / 2352)).c_str());
    cue += line;
    bin.insert(bin.end(), t.bytes.begin(), t.bytes.end());
  }
  bool any = false;
  if (number > 0) {
    auto cuePath = joinPath(folder, "disc.cue"), binPath = joinPath(folder, "disc.bin");
    if (!cuePath || !binPath || !writeWhole(*binPath, bin.data(), bin.size()) || !writeWhole(*cuePath, cue.data(), cue.size()))
      return false;
    any = true;
  }
  if (data) {
    auto isoPath = joinPath(folder, "disc.iso");
    if (!isoPath || !writeWhole(*isoPath, data->bytes.data(), data->bytes.size())) return false;
    any = true;
  }
  return any;
}

}  // namespace tv

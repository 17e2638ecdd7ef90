#include "cd/IsoRecords.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tv {
namespace {

void put16le(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put16be(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
void put32le(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void put32be(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * (3 - i)));
}
void putBoth16(uint8_t* p, uint16_t v) {
  put16le(p, v);
  put16be(p + 2, v);
}
void putBoth32(uint8_t* p, uint32_t v) {
  put32le(p, v);
  put32be(p + 4, v);
}

int clampInt(int v, int low, int high) { return std::max(low, std::min(high, v)); }

// A text field of a descriptor: ASCII blank-padded (tree 0), or UCS-2 big-endian padded with
// U+0020; an odd field's last byte is 0 in the Joliet descriptor (no half character).
void putText(uint8_t* field, size_t bytes, int tree, const std::u16string& text) {
  if (tree == 0) {
    for (size_t i = 0; i < bytes; ++i) field[i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
    return;
  }
  const size_t chars = bytes / 2;
  for (size_t i = 0; i < chars; ++i) put16be(field + 2 * i, i < text.size() ? text[i] : u' ');
  if (bytes % 2) field[bytes - 1] = 0;
}

std::u16string widened(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

}  // namespace

void putRecordDate(uint8_t* out, const IsoDate& d) {
  out[0] = static_cast<uint8_t>(clampInt(d.year - 1900, 0, 255));
  out[1] = static_cast<uint8_t>(clampInt(d.month, 1, 12));
  out[2] = static_cast<uint8_t>(clampInt(d.day, 1, 31));
  out[3] = static_cast<uint8_t>(clampInt(d.hour, 0, 23));
  out[4] = static_cast<uint8_t>(clampInt(d.minute, 0, 59));
  out[5] = static_cast<uint8_t>(clampInt(d.second, 0, 59));
  out[6] = static_cast<uint8_t>(static_cast<int8_t>(clampInt(d.offsetQuarterHours, -48, 52)));
}

void putDescriptorDate(uint8_t* out, const IsoDate& d) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4d%.2d%.2d%.2d%.2d%.2d00", clampInt(d.year, 1, 9999), clampInt(d.month, 1, 12),
                clampInt(d.day, 1, 31), clampInt(d.hour, 0, 23), clampInt(d.minute, 0, 59), clampInt(d.second, 0, 59));
  std::memcpy(out, text, 16);
  out[16] = static_cast<uint8_t>(static_cast<int8_t>(clampInt(d.offsetQuarterHours, -48, 52)));
}

void putUnspecifiedDate(uint8_t* out) {
  std::memset(out, '0', 16);
  out[16] = 0;
}

void appendDirectoryRecord(std::vector<uint8_t>& out, uint32_t extent, uint32_t bytes, const IsoDate& date,
                           bool folder, const std::string& name) {
  const uint32_t length = directoryRecordLength(name.size());
  const size_t at = out.size();
  out.resize(at + length, 0);
  uint8_t* r = out.data() + at;
  r[0] = static_cast<uint8_t>(length);
  r[1] = 0;  // extended attribute record length
  putBoth32(r + 2, extent);
  putBoth32(r + 10, bytes);
  putRecordDate(r + 18, date);
  r[25] = folder ? 2 : 0;
  r[26] = 0;  // file unit size
  r[27] = 0;  // interleave gap
  putBoth16(r + 28, 1);
  r[32] = static_cast<uint8_t>(name.size());
  std::memcpy(r + 33, name.data(), name.size());
}

std::string identifierBytes(const IsoNode& node, int tree) {
  if (tree == 0) return node.primaryName;
  std::string out;
  out.reserve(node.jolietName.size() * 2);
  for (char16_t c : node.jolietName) {
    out += static_cast<char>(c >> 8);
    out += static_cast<char>(c & 0xFF);
  }
  return out;
}

namespace {

// Walks the records of a folder's extent, calling `emit(offset, child or -1/-2)` for ".", "..",
// then each child; returns the extent's bytes (whole sectors).
template <typename Emit>
uint32_t walkExtent(const std::vector<IsoNode>& nodes, int folder, int tree, Emit emit) {
  uint64_t offset = 0;
  const auto place = [&](uint32_t length) {
    const uint64_t room = kIsoSectorBytes - offset % kIsoSectorBytes;
    if (length > room) offset += room;
    const uint64_t at = offset;
    offset += length;
    return at;
  };
  emit(place(34), -1);
  emit(place(34), -2);
  for (int child : nodes[folder].children)
    emit(place(directoryRecordLength(identifierBytes(nodes[child], tree).size())), child);
  const uint64_t sectors = (offset + kIsoSectorBytes - 1) / kIsoSectorBytes;
  return static_cast<uint32_t>(std::min<uint64_t>(sectors * kIsoSectorBytes, 0xFFFFF800u));
}

uint32_t extentOf(const IsoNode& n, int tree) { return tree == 0 ? n.primaryExtent : n.jolietExtent; }
uint32_t bytesOf(const IsoNode& n, int tree) { return tree == 0 ? n.primaryBytes : n.jolietBytes; }

}  // namespace

uint32_t directoryExtentBytes(const std::vector<IsoNode>& nodes, int folder, int tree) {
  return walkExtent(nodes, folder, tree, [](uint64_t, int) {});
}

std::vector<uint8_t> directoryExtent(const std::vector<IsoNode>& nodes, int folder, int tree) {
  const IsoNode& self = nodes[folder];
  const IsoNode& parent = nodes[self.parent];
  std::vector<uint8_t> out;
  const uint32_t total = walkExtent(nodes, folder, tree, [&](uint64_t at, int child) {
    out.resize(at, 0);
    if (child == -1) {
      appendDirectoryRecord(out, extentOf(self, tree), bytesOf(self, tree), self.date, true, std::string(1, '\0'));
    } else if (child == -2) {
      appendDirectoryRecord(out, extentOf(parent, tree), bytesOf(parent, tree), parent.date, true, std::string(1, '\1'));
    } else {
      const IsoNode& n = nodes[child];
      if (n.folder)
        appendDirectoryRecord(out, extentOf(n, tree), bytesOf(n, tree), n.date, true, identifierBytes(n, tree));
      else
        appendDirectoryRecord(out, n.dataExtent, static_cast<uint32_t>(n.size), n.date, false, identifierBytes(n, tree));
    }
  });
  out.resize(total, 0);
  return out;
}

uint32_t pathTableBytes(const std::vector<IsoNode>& nodes, const std::vector<int>& folders, int tree) {
  uint64_t bytes = 0;
  for (int f : folders) {
    const size_t name = f == 0 ? 1 : identifierBytes(nodes[f], tree).size();
    bytes += 8 + name + (name % 2);
  }
  return static_cast<uint32_t>(std::min<uint64_t>(bytes, 0xFFFFFFFFu));
}

std::vector<uint8_t> pathTable(const IsoLayout& layout, int tree, bool bigEndian) {
  const std::vector<IsoNode>& nodes = layout.nodes();
  std::vector<uint8_t> out;
  for (int f : layout.folders()) {
    const IsoNode& n = nodes[f];
    const std::string name = f == 0 ? std::string(1, '\0') : identifierBytes(n, tree);
    const size_t at = out.size();
    out.resize(at + 8 + name.size() + name.size() % 2, 0);
    uint8_t* r = out.data() + at;
    r[0] = static_cast<uint8_t>(name.size());
    r[1] = 0;
    const uint16_t parentNumber = nodes[n.parent].number;
    if (bigEndian) {
      put32be(r + 2, extentOf(n, tree));
      put16be(r + 6, parentNumber);
    } else {
      put32le(r + 2, extentOf(n, tree));
      put16le(r + 6, parentNumber);
    }
    std::memcpy(r + 8, name.data(), name.size());
  }
  return out;
}

void volumeDescriptor(const IsoLayout& layout, int tree, uint8_t* s) {
  std::memset(s, 0, kIsoSectorBytes);
  s[0] = tree < 0 ? 255 : tree == 0 ? 1 : 2;
  std::memcpy(s + 1, "CD001", 5);
  s[6] = 1;
  if (tree < 0) return;
  const IsoNode& root = layout.nodes()[0];
  putText(s + 8, 32, tree, u"");  // system identifier
  if (tree == 0)
    putText(s + 40, 32, 0, widened(layout.primaryLabel()));
  else
    putText(s + 40, 32, 1, layout.jolietLabel());
  putBoth32(s + 80, layout.firstSector() + layout.totalSectors());
  if (tree == 1) {
    s[88] = 0x25;  // escape sequence: UCS-2 level 3
    s[89] = 0x2F;
    s[90] = 0x45;
  }
  putBoth16(s + 120, 1);  // volume set size
  putBoth16(s + 124, 1);  // volume sequence number
  putBoth16(s + 128, kIsoSectorBytes);
  putBoth32(s + 132, tree == 0 ? layout.primaryPathTableBytes() : layout.jolietPathTableBytes());
  put32le(s + 140, layout.pathTableL(tree));
  put32be(s + 148, layout.pathTableM(tree));
  std::vector<uint8_t> rootRecord;
  appendDirectoryRecord(rootRecord, tree == 0 ? root.primaryExtent : root.jolietExtent,
                        tree == 0 ? root.primaryBytes : root.jolietBytes, root.date, true, std::string(1, '\0'));
  std::memcpy(s + 156, rootRecord.data(), 34);
  for (size_t at : {190, 318, 446, 574}) putText(s + at, 128, tree, u"");  // set, publisher, preparer, application
  for (size_t at : {702, 739, 776}) putText(s + at, 37, tree, u"");        // copyright, abstract, bibliography
  putDescriptorDate(s + 813, layout.created());
  putDescriptorDate(s + 830, layout.created());
  putUnspecifiedDate(s + 847);
  putUnspecifiedDate(s + 864);
  s[881] = 1;  // file structure version
}

}  // namespace tv

// The bytes of an ISO 9660 image's structures: directory records and extents, path tables, volume
// descriptors and dates. Tree 0 is the primary tree, tree 1 the Joliet tree (names in UCS-2
// big-endian).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "cd/IsoImage.h"

namespace tv {

// 33 bytes and the name, plus a pad byte after an even name length.
inline uint32_t directoryRecordLength(size_t nameBytes) {
  return static_cast<uint32_t>(33 + nameBytes + (nameBytes % 2 == 0 ? 1 : 0));
}

// The recording date of a directory record: years since 1900, month, day, hour, minute, second and
// the offset from Greenwich time in 15-minute steps (signed).
void putRecordDate(uint8_t* out, const IsoDate& date);
// A descriptor's date: "YYYYMMDDHHMMSS00" and the offset byte.
void putDescriptorDate(uint8_t* out, const IsoDate& date);
// ISO 9660's date "not specified": sixteen "0" digits and a zero offset.
void putUnspecifiedDate(uint8_t* out);

// Appends one directory record. `name` holds the identifier's bytes ("\0" for ".", "\1" for "..").
void appendDirectoryRecord(std::vector<uint8_t>& out, uint32_t extent, uint32_t bytes, const IsoDate& date,
                           bool folder, const std::string& name);

// The identifier bytes of a node in a tree (ASCII, or UCS-2 big-endian).
std::string identifierBytes(const IsoNode& node, int tree);

// Bytes of a folder's extent in a tree: "." and "..", then one record per child, a record that
// would cross a sector's end moved to the next sector; whole sectors.
uint32_t directoryExtentBytes(const std::vector<IsoNode>& nodes, int folder, int tree);
// The extent itself (the layout's extents and sizes must be set).
std::vector<uint8_t> directoryExtent(const std::vector<IsoNode>& nodes, int folder, int tree);

// A path table of a tree over the folders in path-table order; type M when `bigEndian`.
std::vector<uint8_t> pathTable(const IsoLayout& layout, int tree, bool bigEndian);
uint32_t pathTableBytes(const std::vector<IsoNode>& nodes, const std::vector<int>& folders, int tree);

// Sector 16 (tree 0), 17 (tree 1: the Joliet descriptor) or the terminator (tree -1).
void volumeDescriptor(const IsoLayout& layout, int tree, uint8_t* sector);

}  // namespace tv

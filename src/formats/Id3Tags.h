// ID3 tags of MP3 files: the ID3v1.1 block (the last 128 bytes), read and written, and the text
// frames of an ID3v2.2/2.3/2.4 tag at the start of the file, read only (for files without an ID3v1
// block). All sizes come from untrusted bytes and are checked against what is there.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/Tags.h"

namespace tv {

inline constexpr size_t kId3v1Size = 128;

// Sets the tags of a 128-byte block that starts with "TAG"; false (nothing set) otherwise.
bool parseId3v1(const uint8_t* block, TagList& tags);
// Writes the tags into a block (a zeroed one, or the file's own to be rewritten): an empty value
// leaves that field's bytes as they were (apart from its terminating zero), an unknown genre name
// the genre byte. Numbers above 255 are stored as 255.
void fillId3v1(const TagList& tags, uint8_t* block);

// Sets the text frames of an ID3v2 tag whose bytes (header included) are `data`, of which `size`
// are present; false when it is no ID3v2 tag or holds none of the frames read.
bool parseId3v2(const uint8_t* data, size_t size, TagList& tags);

// The file's ID3v1 block, else its ID3v2 tag; the file is opened read-only.
bool readMp3Tags(TagList& tags, const std::string& path);
// Rewrites the file's ID3v1 block in place, or appends one when the file has none (or is shorter
// than a block). The file must exist; false when it cannot be opened or written.
bool writeId3v1File(const TagList& tags, const std::string& path);

}  // namespace tv

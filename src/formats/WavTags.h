// Tags of WAV files: RIFF "LIST"/"INFO" entries and the "DISP" title chunk after the audio.
//
// INFO identifiers and tag names: IART ARTIST, INAM ALBUM, ICOP DATE, IGNR GENRE, ITRK TRACKNUMBER,
// ICMT COMMENT, and IPRD read as TITLE; the title is written into a DISP chunk of type 1 (text),
// the only DISP type read (others hold pictures or other clipboard data).
//
// Every size is checked against the file: a chunk or entry that runs past its container ends the
// walk there; texts stop at their zero and are cut to the tag length limit.
#pragma once
#include <string>

#include "core/File.h"
#include "formats/Tags.h"

namespace tv {

// Reads the INFO and DISP tags of an open WAV file. With `overwrite` clear, only names the list has
// no value for are set. True when any tag was found.
bool readWavTags(File& file, TagList& tags, bool overwrite);
bool readWavFileTags(TagList& tags, const std::string& path, bool overwrite);

// Writes the tags into an existing WAV file, touching only tag chunks: the file's own tags are
// merged first (the list's values win); INFO entries of the known identifiers are blanked ("    ")
// and reused in place for a value of the same length, as is a DISP chunk for a title of the same
// length; what did not fit goes into a new LIST/INFO chunk and a DISP chunk at the end (after a pad
// byte when the file's length is odd), and the RIFF size is updated. False when the file is no
// RIFF WAVE file or cannot be opened or written.
bool writeWavFileTags(const TagList& tags, const std::string& path);

}  // namespace tv

// DCT dictation containers: every header layout, each refusal with its message, and the embedded
// WAV copied out whole.
#include <gtest/gtest.h>

#include "formats/DctFormat.h"
#include "formats/LoadDispatch.h"
#include "LoadTestFiles.h"
#include "support/TestSupport.h"

using namespace tv;
using namespace loadtest;
using tvtest::ScratchDir;

namespace {

// One attachment record as build() lays it out: a one-byte name length, the name, a four-byte size
// and the data; `declared` writes some other size while the data itself is still appended whole.
struct Attachment {
  std::string name;
  Bytes data;
  int64_t declared = -1;  // -1: the real size
};

// A DCT file built field by field; the total size is the real one plus `sizeError`.
struct DctFixture {
  // Chooses the layout in build(): 3 adds the extension block, 1 and up add the channel byte and
  // audio size, and 0 leaves every byte after the notes and attachments as audio.
  uint16_t version = 2;
  uint32_t flags = 0;
  Bytes extension = {9, 9, 9};  // version 3 only
  // Like notesDeclared, audioDeclared and Attachment::declared, -1 writes the true length, and any
  // other value is written in its place without changing the bytes that follow.
  int64_t extensionDeclared = -1;
  // Eleven strings, each written after a one-byte length, so each must stay under 256 bytes for
  // its prefix to match it.
  std::vector<std::string> texts = {"Dr A", "", "Cardiology", "", "", "", "", "", "", "", "x"};
  Bytes notes = {'n', 'o', 't', 'e'};
  int64_t notesDeclared = -1;
  std::vector<Attachment> attachments;
  uint8_t channels = 1;
  Bytes audio = wavBytes(8000, 1, {100, -200, 300, -32768, 32767});
  int64_t audioDeclared = -1;
  int64_t sizeError = 0;

  Bytes build() const {
    Bytes b;
    put16(b, version);
    // Four bytes held for the total at offsets 2 to 5, filled in once the whole file has been laid
    // out.
    put32(b, 0);  // total size, patched below
    put32(b, flags);
    for (int i = 0; i < 8; ++i) b.push_back(0xEE);
    if (version == 3) {
      put32(b, static_cast<uint32_t>(extensionDeclared >= 0 ? extensionDeclared : extension.size()));
      b.insert(b.end(), extension.begin(), extension.end());
    }
    put32(b, 0xDDDDDDDD);
    for (const auto& t : texts) {
      b.push_back(static_cast<uint8_t>(t.size()));
      b.insert(b.end(), t.begin(), t.end());
    }
    b.push_back(0xCC);
    put32(b, static_cast<uint32_t>(notesDeclared >= 0 ? notesDeclared : notes.size()));
    b.insert(b.end(), notes.begin(), notes.end());
    // Only the flag bit of value 4 brings in the attachment block, which starts with a one-byte
    // count.
    if (flags & 4) {
      b.push_back(static_cast<uint8_t>(attachments.size()));
      for (const auto& a : attachments) {
        b.push_back(static_cast<uint8_t>(a.name.size()));
        b.insert(b.end(), a.name.begin(), a.name.end());
        put32(b, static_cast<uint32_t>(a.declared >= 0 ? a.declared : a.data.size()));
        b.insert(b.end(), a.data.begin(), a.data.end());
      }
    }
    // Version 0 files carry neither the channel byte nor the audio size.
    if (version >= 1) {
      b.push_back(channels);
      put32(b, static_cast<uint32_t>(audioDeclared >= 0 ? audioDeclared : audio.size()));
    }
    b.insert(b.end(), audio.begin(), audio.end());
    // Example: a 300-byte file declares 301 bytes with sizeError 1 and 299 with -1, and the reader
    // must refuse both.
    const uint32_t total = static_cast<uint32_t>(static_cast<int64_t>(b.size()) + sizeError);
    // Little-endian, lowest byte at offset 2.
    for (int i = 0; i < 4; ++i) b[2 + i] = static_cast<uint8_t>(total >> (8 * i));
    return b;
  }
};

struct Extracted {
  TaskResult result;
  std::string error;
  Bytes wav;
};

// Writes the fixture to a scratch file and extracts it, reading the output back only when
// extraction reports Done; without a progress object a local one is used.
Extracted extract(const DctFixture& f, HeadlessProgress* progress = nullptr) {
  ScratchDir dir;
  tvtest::writeFileBytes(dir.file("in.dct"), f.build());
  HeadlessProgress local;
  Extracted e;
  e.result = ExtractDct(dir.file("in.dct"), dir.file("out.wav"), progress ? *progress : local, &e.error);
  if (e.result == TaskResult::Done) e.wav = tvtest::readFileBytes(dir.file("out.wav"));
  return e;
}

}  // namespace

TEST(Dct, EveryVersionYieldsTheEmbeddedWavWhole) {
  Bytes big(100000);
  // A varied byte pattern rather than zeros, so the reader has to skip exactly the declared length
  // of the attachment to reach the audio.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 + 3);
  struct Case {
    const char* what;
    uint16_t version;
    uint32_t flags;
    std::vector<Attachment> attachments;
  };
  const Case cases[] = {
      {"version 0: no channel byte, the rest is audio", 0, 0, {}},
      {"version 0 with attachments", 0, 4, {{"a.txt", {1, 2, 3}}}},
      {"version 1 (encrypted flag has no meaning yet)", 1, 2, {}},
      {"version 2 with two attachments", 2, 4, {{"scan.jpg", big}, {"", {}}}},
      {"version 3 with its extension block", 3, 4, {{"x", {5}}}},
  };
  for (const Case& c : cases) {
    DctFixture f;
    f.version = c.version;
    f.flags = c.flags;
    f.attachments = c.attachments;
    const Extracted e = extract(f);
    EXPECT_EQ(e.result, TaskResult::Done) << c.what << ": " << e.error;
    EXPECT_EQ(e.wav, f.audio) << c.what;
  }
}

TEST(Dct, RefusalsAndTheirMessages) {
  const std::string corrupt = "DCT File is corrupt";
  struct Case {
    const char* what;
    std::function<void(DctFixture&)> change;
    std::string message;  // the whole message, or its beginning for the encrypted one
  };
  const Case cases[] = {
      {"version 4", [](DctFixture& f) { f.version = 4; }, "DCT File load error"},
      {"total size one byte more than the file", [](DctFixture& f) { f.sizeError = 1; }, corrupt},
      {"total size one byte less than the file", [](DctFixture& f) { f.sizeError = -1; }, corrupt},
      {"encrypted, version 2", [](DctFixture& f) { f.flags = 2; }, "You cannot load encrypted files with this software."},
      {"encrypted, version 3", [](DctFixture& f) { f.version = 3, f.flags = 6; }, "You cannot load encrypted files with this software."},
      {"extension block as large as the file", [](DctFixture& f) { f.version = 3, f.extensionDeclared = 100000; }, corrupt},
      {"notes larger than the file",
       [](DctFixture& f) { f.notesDeclared = 0x7FFFFFF0; },
       "Unable to load dct file because of file corruption (notes error)."},
      {"attachment larger than the file",
       [](DctFixture& f) {
         // The first attachment is well formed; the second declares 0x10000000 bytes while
         // carrying only one.
         f.flags = 4;
         f.attachments = {{"a", {1}}, {"b", {2}, 0x10000000}};
       },
       "Unable to load dct file because of file corruption (attachment too large)."},
      {"zero channels",
       [](DctFixture& f) { f.channels = 0; },
       "Unable to load dct file because of file corruption (zero channels error). Please ask the dictator to send it again."},
      {"audio size beyond the end", [](DctFixture& f) { f.audioDeclared = static_cast<int64_t>(f.audio.size()) + 1; }, corrupt},
      // Notes within the total size but beyond the end of the file: a short skip is corruption.
      {"notes running past the end",
       [](DctFixture& f) {
         // With no audio and version 0 the file ends right after the notes; setting the notes'
         // declared length to the file's own length passes the size check, yet the notes then run
         // past the end.
         f.audio.clear();
         f.version = 0;
         f.notesDeclared = static_cast<int64_t>(f.build().size());  // as large as the file: allowed
       },
       corrupt},
  };
  for (const Case& c : cases) {
    DctFixture f;
    c.change(f);
    const Extracted e = extract(f);
    EXPECT_EQ(e.result, TaskResult::Failed) << c.what;
    // Only the first c.message.size() characters are compared, so the longer encrypted-file
    // message still matches its beginning.
    EXPECT_EQ(e.error.substr(0, c.message.size()), c.message) << c.what;
  }
}

TEST(Dct, TruncatedHeadersAreCorruptAtEveryLength) {
  DctFixture f;
  f.flags = 4;
  f.attachments = {{"a.txt", {1, 2, 3}}};
  const Bytes whole = f.build();
  ScratchDir dir;
  // Every cut through the header, with the total size made to match the cut file.
  for (size_t cut = 0; cut < whole.size() - f.audio.size(); ++cut) {
    Bytes b(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    // Cuts shorter than six bytes hold at most part of the size field and are written as they are;
    // longer ones get their own length written over that field.
    if (b.size() >= 6)
      for (int i = 0; i < 4; ++i) b[2 + i] = static_cast<uint8_t>(cut >> (8 * i));
    tvtest::writeFileBytes(dir.file("cut.dct"), b);
    HeadlessProgress p;
    std::string error;
    EXPECT_EQ(ExtractDct(dir.file("cut.dct"), dir.file("out.wav"), p, &error), TaskResult::Failed) << cut;
    // Every refusal must come with a message.
    EXPECT_FALSE(error.empty()) << cut;
  }
}

TEST(Dct, ProgressAndCancel) {
  DctFixture f;
  // Three full 32768-byte blocks plus five bytes, so the copy reports progress several times.
  f.audio = Bytes(32768 * 3 + 5, 0x11);
  HeadlessProgress p;
  std::vector<double> seen;
  p.onProgress = [&](double v) { seen.push_back(v); };
  Extracted e = extract(f, &p);
  ASSERT_EQ(e.result, TaskResult::Done);
  EXPECT_EQ(e.wav, f.audio);
  ASSERT_GE(seen.size(), 4u);
  // The first three reports are fixed values; the fourth adds the share copied after one block,
  // 0.1 + 32768 / 98309, about 0.4333.
  EXPECT_DOUBLE_EQ(seen[0], 0.03);
  EXPECT_DOUBLE_EQ(seen[1], 0.06);
  EXPECT_DOUBLE_EQ(seen[2], 0.1);
  EXPECT_NEAR(seen[3], 0.1 + 32768.0 / (32768 * 3 + 5), 1e-12);
  EXPECT_LE(seen.back(), 1.0);

  HeadlessProgress cancelling;
  // Cancellation is requested on the second pump of the progress object.
  cancelling.cancelWhen = [](int pumps) { return pumps == 2; };
  e = extract(f, &cancelling);
  EXPECT_EQ(e.result, TaskResult::Cancelled);

  // No audio at all: nothing to divide by, and loading reports the empty WAV as a failure.
  DctFixture empty;
  empty.audio.clear();
  e = extract(empty);
  // Extraction itself succeeds, leaving an empty output file.
  EXPECT_EQ(e.result, TaskResult::Done);
  EXPECT_TRUE(e.wav.empty());
}

TEST(Dct, LoadsThroughTheDispatcher) {
  ScratchDir dir, temp;
  DctFixture f;
  f.version = 0;
  // The upper-case extension is still taken as DCT by the dispatcher.
  tvtest::writeFileBytes(dir.file("Memo.DCT"), f.build());
  LoadRequest r;
  r.path = dir.file("Memo.DCT");
  r.tempFolder = temp.path();
  ASSERT_EQ(openFileSource(r), TaskResult::Done) << r.error;
  EXPECT_EQ(r.source->sampleRate, 8000);
  // The source yields each 16-bit sample multiplied by 16.
  EXPECT_EQ(tvtest::readAll(*r.source), (std::vector<int32_t>{100 * 16, -200 * 16, 300 * 16, -32768 * 16, 32767 * 16}));
  // The extracted WAV stays in the temporary folder as Temp1.wav, byte for byte the embedded one.
  EXPECT_EQ(tvtest::readFileBytes(temp.file("Temp1.wav")), f.audio);

  DctFixture empty;
  empty.audio.clear();
  tvtest::writeFileBytes(dir.file("empty.dct"), empty.build());
  LoadRequest e;
  e.path = dir.file("empty.dct");
  e.tempFolder = temp.path();
  EXPECT_EQ(openFileSource(e), TaskResult::Failed);
  EXPECT_EQ(e.error, "Cannot open the file \"" + e.path + "\".");
  // A failed load still leaves a source behind, marked as a placeholder.
  EXPECT_EQ(e.source->status, kSourcePlaceholder);
}

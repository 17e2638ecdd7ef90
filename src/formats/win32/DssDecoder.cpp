// DSS dictation files through the `dss32` decoder library. The library keeps the address of the
// option word given to DSSInitDecoder and reads it while decoding, so the word lives until the
// library is unloaded. Its exports are WINAPI functions.
#include <windows.h>

#include <algorithm>

#include "core/Path.h"
#include "formats/Components.h"
#include "formats/DecodedWavFile.h"
#include "formats/SystemDecoders.h"
#include "formats/win32/SystemDecoderLibraries.h"
#include "formats/win32/SystemLibrary.h"

namespace tv {

namespace {

using InitDecoderFn = int(WINAPI*)(int, unsigned long* options);
using StartDecodingFn = int(WINAPI*)(int);
using DecodeToPcmFn = int(WINAPI*)(unsigned char** buffer, int* longFrame);
using ActiveFolderFn = int(WINAPI*)(const char* folder, int);
using ActiveFileFn = int(WINAPI*)(const char* path, long* length, long* mode);

// Option word handed to DSSInitDecoder. After initialisation the decoder below sets or clears
// kLongFrameOption in it, according to the file's mode.
constexpr unsigned long kInitialOptions = 0xA0065;
constexpr unsigned long kLongFrameOption = 0x40;

// Bytes and milliseconds of one decoded frame: long frames hold 30 ms (660 bytes at 11025 Hz in
// mode 3, 480 bytes at 8000 Hz otherwise), short ones 24 ms at 11025 Hz.
int frameBytes(bool longFrame, long mode) { return longFrame ? (mode == 3 ? 660 : 480) : 528; }
// Added to the running time for each decoded buffer, so progress and the stop test count
// milliseconds of audio, not bytes.
int frameMs(bool longFrame) { return longFrame ? 30 : 24; }

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

// Loads the named library and checks its five exports, then opens the file by its ANSI path. It
// then feeds frames into tmp until the decoder reports no more, the summed time reaches the file's
// length, or the user cancels.
TaskResult DecodeDssWithLibrary(const std::string& library, const std::string& src, const std::string& tmp,
                         IProgress& progress, std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return TaskResult::Failed;
  };
  progress.setText(0, "Decoding DSS File");
  progress.setText(1, src);
  // Declared before the library, which reads it until it is unloaded.
  unsigned long options = kInitialOptions;
  LoadedLibrary lib(library);
  if (!lib) return fail("Impossible de charger la bibliothèque DSS " + quoted(library) + ".");
  InitDecoderFn initDecoder;
  StartDecodingFn startDecoding;
  DecodeToPcmFn decodeToPcm;
  ActiveFolderFn activeFolder;
  ActiveFileFn activeFile;
  // Resolves the exports in order and stops at the first one that is absent, so the message names
  // only that one.
  const char* missing = !lib.find("DSSInitDecoder", &initDecoder)       ? "DSSInitDecoder"
                        : !lib.find("DSSStartDecoding", &startDecoding) ? "DSSStartDecoding"
                        : !lib.find("DSSDecodeToPCM", &decodeToPcm)     ? "DSSDecodeToPCM"
                        : !lib.find("DSSActiveFolder", &activeFolder)   ? "DSSActiveFolder"
                        : !lib.find("DSSActiveFile", &activeFile)       ? "DSSActiveFile"
                                                                        : nullptr;
  if (missing)
    return fail("La bibliothèque DSS " + quoted(library) + " ne contient pas la fonction " + quoted(missing) + ".");

  // The library takes narrow paths; a source with no ANSI form gets the same message as a missing
  // file.
  const auto srcAnsi = ansiPath(src);
  if (!srcAnsi) return fail("Cannot open the file \"" + src + "\". Check it exists and you have read access.");

  TaskResult result = TaskResult::Failed;
  {
    if (initDecoder(0, &options) != 0) {
      return fail("Le décodeur DSS " + quoted(library) + " ne peut pas démarrer.");
    }
    activeFolder(folderOf(*srcAnsi).c_str(), 0);
    long length = 0, mode = 0;
    if (activeFile(srcAnsi->c_str(), &length, &mode) != 0)
      return fail("Unable to open DSS file.\r\nThis means the file might not be a true DSS file or the file is corrupt.");

    DecodedWavFile out;
    if (!out.create(tmp)) return fail("Impossible de créer le fichier temporaire \"" + tmp + "\".");
    // Mode 2 clears the long-frame bit and mode 3 sets it; other modes keep the bit from the
    // initial word. The library reads the word while decoding, so changes made after
    // DSSInitDecoder still take effect.
    if (mode == 2) options &= ~kLongFrameOption;
    // Mode 2 is 8000 Hz and every other mode is 11025 Hz, always mono 16-bit.
    const uint32_t rate = mode == 2 ? 8000 : 11025;
    out.writeHeader(WavFormat::pcm(rate, 1, 16), 38, 0);
    if (mode == 3) options |= kLongFrameOption;

    if (startDecoding(0) != 0) {
      out.finish();
      return fail("Unable to start decoding DSS file.");
    }
    // At least 1, so a zero or negative length cannot divide by zero below. Time is compared with
    // it directly: with length 3000 and 30 ms frames, progress is 0.5 after 50 buffers and the
    // loop stops after 100.
    const long total = std::max(length, 1L);
    int64_t time = 0;
    result = TaskResult::Done;
    for (;;) {
      unsigned char* buffer = nullptr;
      int longFrame = 0;
      // A buffer that comes with the final call is still written before the loop ends. A call that
      // returns no buffer advances neither the time nor the file.
      const bool more = decodeToPcm(&buffer, &longFrame) != 0;
      if (buffer) {
        time += frameMs(longFrame != 0);
        out.append(buffer, static_cast<size_t>(frameBytes(longFrame != 0, mode)));
      }
      if (!more) break;
      if (progress.pump()) {
        result = TaskResult::Cancelled;
        break;
      }
      if (time >= total) break;
      progress.setProgress(static_cast<double>(time) / static_cast<double>(total));
    }
    // A write failure only turns Done into Failed; a cancelled run stays Cancelled.
    if (!out.finish() && result == TaskResult::Done)
      result = fail("Impossible d'écrire le fichier temporaire \"" + tmp + "\".");
  }
  return result;
}

// Any result other than Done from EnsureComponent is returned unchanged, before the source or tmp
// is touched.
TaskResult DecodeDss(const std::string& src, const std::string& tmp, IProgress& progress, std::string* error) {
  std::string library;
  const TaskResult found = EnsureComponent("dss32", &library, error);
  if (found != TaskResult::Done) return found;
  return DecodeDssWithLibrary(library, src, tmp, progress, error);
}

}  // namespace tv

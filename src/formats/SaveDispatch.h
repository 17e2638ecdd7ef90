// Saving audio: the writer chosen by the target's extension, the external encoders (fed 16-bit PCM
// through a pipe, or for AMR a temporary WAV file) and the copy into them with progress.
//
// A save never writes the target in place: the audio goes to a temporary file beside it (keeping
// its extension, which chooses the writer and names the encoder's output), and that file replaces
// the target only once complete. A failure or a Cancel leaves the target as it was.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/Progress.h"
#include "core/TaskResult.h"
#include "formats/Tags.h"
#include "formats/TempWav.h"
#include "settings/Settings.h"
#include "store/SampleStream.h"

namespace tv {

// The message of every failed save ("Incapable de créer le fichier "%s"pour l'enregistrement.").
std::string cannotCreateMessage(const std::string& path);

// The outside world a save reaches: encoder programs and their paths. The defaults are the real
// ones (Components.h, ExternalPrograms.h); tests put fakes in.
struct SaveTools {
  std::function<std::optional<std::string>(const std::string& name)> findComponent;
  std::function<TaskResult(const std::string& name, std::string* path, std::string* error)> ensureComponent;
  std::function<TaskResult(const std::string& line, const std::string& output, IProgress& progress, std::string* error)>
      runCodecProgram;
  std::function<SinkRef(int32_t rate, int channels, const std::string& line, const std::string& output,
                        IProgress* progress)>
      createEncoderPipeSink;
  static const SaveTools& system();
};

// The encoder component of an extension ("mp3el", "oggenc", "flacenc", "aacenc", "amrenc"), or
// nullptr for the formats the program writes itself (the playlists included) and for those it
// cannot write. All three read the format table (FormatTable.h).
const char* encoderComponentFor(const std::string& extension);
// True for what the editor saves with its own writers: ".wav", ".au", ".aif", ".aiff", ".gsm",
// ".vox", ".raw" and the playlists.
bool isWrittenByProgram(const std::string& extension);
bool isPlaylistExtension(const std::string& extension);  // ".rss", ".m3u", ".pls", ".wpl"

// True when the extension can be saved: written by the program, or its encoder is there (the user
// may be asked to locate it). The playlists need the MP3 encoder. *declined is set when the user
// declined to locate a missing encoder; *error says what is missing otherwise.
bool CanSaveFormat(const std::string& extension, std::string* error = nullptr, bool* declined = nullptr,
                   const SaveTools& tools = SaveTools::system());

// The writer for `path` (chosen by its extension) of a document at `rate` and `channels`; the sink
// states the rate and channel count the document must be converted to. A NullSink when nothing can
// be written (unknown extension, encoder not found). `progress` keeps the interface alive while an
// encoder's pipe is full.
SinkRef CreateSinkForExtension(const std::string& path, int32_t rate, int channels, IProgress* progress = nullptr,
                               const SaveTools& tools = SaveTools::system());

// The same for a save whose data goes to `path`, a temporary standing for `target`: a playlist
// names its MP3 after the target, not after the temporary.
SinkRef CreateSinkForTarget(const std::string& path, const std::string& target, int32_t rate, int channels,
                            IProgress* progress = nullptr, const SaveTools& tools = SaveTools::system());

// Playlists and feeds: an MP3 file beside the target (the target's name with ".mp3") and a small
// text file at the target naming it. The text is written once the MP3 is complete, by the writer
// installed here or else by writePlaylistText (Playlist.h). When the text cannot be written the
// save fails and its message says the MP3 was written.
struct PlaylistEntry {
  std::string extension;  // ".m3u", ".pls", ".wpl", ".rss"
  std::string textPath;   // where the text file goes (the target's temporary)
  std::string target;     // the playlist's own name as the user chose it
  std::string mp3Path;    // the MP3 file it points to
  int64_t seconds = 0;    // the MP3's duration
};
using PlaylistTextWriter = std::function<bool(const PlaylistEntry&)>;
void setPlaylistTextWriter(PlaylistTextWriter writer);

struct SaveRequest {
  SourceRef source;    // the document's audio
  std::string target;  // the file to write
  // Asked before anything is written when set (the options step); false stops the save with 2
  // and no message.
  std::function<bool()> showOptions;
  const SaveTools* tools = nullptr;  // null: the system's
  // The document's tags, written into the temporary (MP3: ID3v1.1, WAV: INFO and DISP) before it
  // replaces the target; other formats keep none. Null: no tags are written.
  const TagList* tags = nullptr;
};

// What the options step does before its dialog shows: the Ogg channel count, the FLAC rate and
// channels and the raw rate and channels become the document's. A caller with no dialog (the
// command-line tool) calls this and keeps the result, as if the dialog had been confirmed.
void presetSaveOptions(const std::string& extension, int32_t rate, int channels, ISettings& settings);

// On Failed, *error holds the message to show.
TaskResult SaveAudioFile(const SaveRequest& request, IProgress& progress, std::string* error);

// The AMR save in its parts: the temporary WAV's path for a target ("<name>.wav" in the temporary
// folder, made unique and created exclusively by the caller's Replacement) and the whole sequence,
// writing `output` (the target's temporary).
TaskResult saveAmr(SourceRef source, const std::string& output, IProgress& progress, std::string* error,
            const SaveTools& tools, const std::string& tempFolder = systemTempFolder());

}  // namespace tv

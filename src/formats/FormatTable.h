// Every file format the program knows, one row per extension: how a file of that extension is
// read (a built-in reader, a decoder program, a system decoder), how it is written (a built-in
// writer, an encoder program, a playlist), the options step before a save, and where it appears
// in the Open and Save As dialogs. The command-line tool, the load and save dispatchers, the
// built-in reader and writer choice (AudioFile.h) and the file dialogs all look formats up here,
// so a new format is one new row. Extensions compare without regard to case.
#pragma once
#include <span>
#include <string>
#include <vector>

namespace tv {

// How a file is read. The first seven are the program's own readers (see isBuiltInReader).
enum class LoadWay {
  Wav, Mp3, Aiff, Au, Gsm, Vox, Raw,
  Program,     // a decoder program writes a temporary WAV (or raw file, for Amr)
  Amr,         // amrdec writes a raw file the raw reader takes
  Dct,         // the WAV a DCT dictation holds is extracted
  DirectShow, Dss, Sri, RealAudio,  // the system decoders (SystemDecoders.h)
  NotRead,     // a row only written (playlists): reading falls to the row for unknown extensions
};
bool isBuiltInReader(LoadWay way);

struct LoadRow {
  LoadWay way;
  const char* caption;    // the progress dialog's title while decoding; "" for the built-in readers
  const char* component;  // the decoder program (LoadWay::Program, Amr), else ""
};

// How a file is written.
enum class FileWriter {
  None,                                // not written
  Wav, Aiff, Au, Gsm, Vox, Raw,        // the program's own writers
  Encoder,                             // an encoder program fed 16-bit PCM through a pipe
  Amr,                                 // amrenc run on a temporary 8 kHz mono WAV
  Playlist,                            // an MP3 beside the target and a text file naming it
};

// What each extension's options step is before the editor saves it; NotSaved: the editor's save
// refuses the extension (the command-line tool may still write it with its own writer).
enum class SaveOptionsKind { None, WavFormat, Mp3, Ogg, Flac, Aac, Amr, Vox, Raw, Podcast, Playlist, NotSaved };

struct FormatRow {
  const char* extension;   // lower case, with its dot
  const char* name;        // the short name `trelvox-cli info` gives a file the program reads itself
  LoadRow load;
  bool inOpenDialog;       // listed under "Fichiers audio" in the Open dialog
  FileWriter writer;
  const char* encoder;     // the encoder program (writer Encoder, Amr, Playlist), else nullptr
  SaveOptionsKind options;
  const char* saveType;    // the Save As dialog's type; consecutive rows of one type share it; nullptr: none
};

// Every row, in the order of the Save As dialog's types, then the formats only read.
std::span<const FormatRow> formatTable();

// The row of an extension (".mp3", any case) or of a path's extension; nullptr when none.
const FormatRow* formatForExtension(const std::string& extension);
const FormatRow* formatForPath(const std::string& path);

// The way a path is read: its extension's row, or, for a name without a known extension (none, an
// unknown one, or only a leading dot), the DirectShow row "Loading with DirectX".
const LoadRow& loadRowFor(const std::string& path);

// One type of a file dialog: its label and its patterns ("*.aif;*.aiff").
struct FileDialogType {
  std::string label;
  std::string patterns;
};
// The Open dialog's types: every audio format it lists, then every file.
const std::vector<FileDialogType>& openFileTypes();
// The Save As dialog's types, in order, ending with every file.
const std::vector<FileDialogType>& saveFileTypes();
// The position (from 1, as the dialog counts) of the save type whose patterns name `extension`; 1 if none.
int saveFileTypeIndex(const std::string& extension);
// The types as a file dialog's filter: "label\0patterns\0" for each, then the closing "\0".
std::string fileDialogFilter(const std::vector<FileDialogType>& types);

}  // namespace tv

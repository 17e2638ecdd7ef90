/*
 * Describes every known extension in one constant table of FormatRow entries, and derives from it
 * the extension lookup, the way each path is read and the Win32 file-dialog type lists. Lookups
 * lower-case the extension and return the first row that matches. The open list joins every row
 * shown in the Open dialog into one audio type. The save list merges consecutive rows that share a
 * saveType pointer. Both lists are built once, on first use, in function-local statics, and
 * fileDialogFilter turns either into the null-separated filter string.
 */
#include "formats/FormatTable.h"

#include "core/Path.h"

namespace tv {

namespace {

using W = FileWriter;
using O = SaveOptionsKind;
using L = LoadWay;

// Named so that rows sharing a save type share one pointer: saveFileTypes compares pointers, and
// two identical literals are not guaranteed to share an address.
constexpr const char* kAac = "Fichiers AAC (*.m4a;*.aac)";
constexpr const char* kAiff = "Fichiers AIFF (*.aif;*.aiff)";
constexpr const char* kPlaylists = "Listes d'écoute (*.m3u;*.pls;*.wpl)";
constexpr const char* kRealAudio = "Loading RealAudio file";
constexpr const char* kRecord = "Loading Record file";

// extension, name, {read way, caption, decoder}, in the Open dialog, writer, encoder, options, save type
constexpr FormatRow kFormats[] = {
    {".wav", "WAV", {L::Wav, "", ""}, true, W::Wav, nullptr, O::WavFormat, "Fichiers WAV (*.wav)"},
    {".mp3", "MP3", {L::Mp3, "", ""}, true, W::Encoder, "mp3el", O::Mp3, "Fichiers MP3 (*.mp3)"},
    {".ogg", "", {L::Program, "Loading OGG file", "oggdec"}, true, W::Encoder, "oggenc", O::Ogg,
     "Fichiers Ogg Vorbis (*.ogg)"},
    {".flac", "", {L::Program, "Loading FLAC file", "flacdec"}, true, W::Encoder, "flacenc", O::Flac,
     "Fichiers FLAC (*.flac)"},
    {".m4a", "", {L::Program, "Loading AAC file", "aacdec"}, true, W::Encoder, "aacenc", O::Aac, kAac},
    {".aac", "", {L::Program, "Loading AAC file", "aacdec"}, true, W::Encoder, "aacenc", O::Aac, kAac},
    {".amr", "", {L::Amr, "Télécharger le fichier AMR", "amrdec"}, true, W::Amr, "amrenc", O::Amr,
     "Fichiers AMR (*.amr)"},
    {".aif", "AIFF", {L::Aiff, "", ""}, true, W::Aiff, nullptr, O::None, kAiff},
    {".aiff", "AIFF", {L::Aiff, "", ""}, true, W::Aiff, nullptr, O::None, kAiff},
    {".au", "AU", {L::Au, "", ""}, true, W::Au, nullptr, O::None, "Fichiers AU (*.au)"},
    {".gsm", "GSM 6.10", {L::Gsm, "", ""}, true, W::Gsm, nullptr, O::None, "Fichiers GSM 6.10 (*.gsm)"},
    {".vox", "VOX", {L::Vox, "", ""}, true, W::Vox, nullptr, O::Vox, "Fichiers VOX (*.vox)"},
    {".raw", "RAW", {L::Raw, "", ""}, true, W::Raw, nullptr, O::Raw, "Fichiers RAW (*.raw)"},
    {".m3u", "", {L::NotRead, "", ""}, false, W::Playlist, "mp3el", O::Playlist, kPlaylists},
    {".pls", "", {L::NotRead, "", ""}, false, W::Playlist, "mp3el", O::Playlist, kPlaylists},
    {".wpl", "", {L::NotRead, "", ""}, false, W::Playlist, "mp3el", O::Playlist, kPlaylists},
    {".rss", "", {L::NotRead, "", ""}, false, W::Playlist, "mp3el", O::Podcast, "Fichiers Balado RSS (*.rss)"},
    // Read only by the editor. The AIFF writer makes plain AIFF, which an ".aifc" name would
    // mislabel; ".snd" is written as raw audio by the command-line tool alone.
    {".aifc", "AIFF", {L::Aiff, "", ""}, false, W::None, nullptr, O::NotSaved, nullptr},
    {".snd", "RAW", {L::Raw, "", ""}, true, W::Raw, nullptr, O::NotSaved, nullptr},
    {".wma", "", {L::DirectShow, "Loading WMA file", ""}, true, W::None, nullptr, O::NotSaved, nullptr},
    {".dct", "", {L::Dct, "Loading DCT file", ""}, true, W::None, nullptr, O::NotSaved, nullptr},
    {".dss", "", {L::Dss, "Loading DSS file", ""}, true, W::None, nullptr, O::NotSaved, nullptr},
    {".sri", "", {L::Sri, "Loading SRI file", ""}, true, W::None, nullptr, O::NotSaved, nullptr},
    {".ra", "", {L::RealAudio, kRealAudio, ""}, true, W::None, nullptr, O::NotSaved, nullptr},
    {".ram", "", {L::RealAudio, kRealAudio, ""}, true, W::None, nullptr, O::NotSaved, nullptr},
    {".rm", "", {L::RealAudio, kRealAudio, ""}, true, W::None, nullptr, O::NotSaved, nullptr},
    {".rmj", "", {L::RealAudio, kRealAudio, ""}, true, W::None, nullptr, O::NotSaved, nullptr},
    {".act", "", {L::Program, kRecord, "actdec"}, true, W::None, nullptr, O::NotSaved, nullptr},
    {".rec", "", {L::Program, kRecord, "actdec"}, true, W::None, nullptr, O::NotSaved, nullptr},
    {".rcd", "", {L::Program, kRecord, "actdec"}, true, W::None, nullptr, O::NotSaved, nullptr},
    {".shn", "", {L::Program, "Loading Shorten file", "shndec"}, true, W::None, nullptr, O::NotSaved, nullptr},
};

// Every path no row reads: DirectShow may know it.
constexpr LoadRow kOtherExtensions = {L::DirectShow, "Loading with DirectX", ""};

// ".m4a" gives "*.m4a".
std::string patternsOf(const FormatRow& row) { return std::string("*") + row.extension; }

}  // namespace

// Seven ways return true; every other way, NotRead included, returns false.
bool isBuiltInReader(LoadWay way) {
  switch (way) {
    case LoadWay::Wav:
    case LoadWay::Mp3:
    case LoadWay::Aiff:
    case LoadWay::Au:
    case LoadWay::Gsm:
    case LoadWay::Vox:
    case LoadWay::Raw: return true;
    default: return false;
  }
}

// A view of the static table, valid for the whole program.
std::span<const FormatRow> formatTable() { return kFormats; }

const FormatRow* formatForExtension(const std::string& extension) {
  const std::string ext = asciiLower(extension);
  // An empty extension is refused before the scan. Otherwise the dot takes part in the compare, so
  // "mp3" matches no row while ".MP3" matches the MP3 row.
  if (ext.empty()) return nullptr;
  for (const FormatRow& row : kFormats)
    if (ext == row.extension) return &row;
  return nullptr;
}

const FormatRow* formatForPath(const std::string& path) { return formatForExtension(extensionOf(path)); }

const LoadRow& loadRowFor(const std::string& path) {
  const FormatRow* row = formatForPath(path);
  // Playlist rows (NotRead) and unknown extensions share the DirectShow row, so "x.m3u" and
  // "x.xyz" both get it; the reference is to static storage.
  return row && row->load.way != LoadWay::NotRead ? row->load : kOtherExtensions;
}

const std::vector<FileDialogType>& openFileTypes() {
  // Function-local static initialization is done once, even with concurrent callers. Patterns are
  // joined with ';' only between rows, giving "*.wav;*.mp3;…".
  static const std::vector<FileDialogType> types = [] {
    FileDialogType audio{"Fichiers audio", ""};
    for (const FormatRow& row : kFormats) {
      if (!row.inOpenDialog) continue;
      if (!audio.patterns.empty()) audio.patterns += ';';
      audio.patterns += patternsOf(row);
    }
    return std::vector<FileDialogType>{audio, {"Tous les fichiers (*.*)", "*.*"}};
  }();
  return types;
}

const std::vector<FileDialogType>& saveFileTypes() {
  // Rows without a save type are skipped without resetting `last`. Consecutive rows with the same
  // pointer merge: ".m4a" and ".aac" become one "*.m4a;*.aac" entry, and the three playlist rows
  // become one.
  static const std::vector<FileDialogType> types = [] {
    std::vector<FileDialogType> v;
    const char* last = nullptr;
    for (const FormatRow& row : kFormats) {
      if (!row.saveType) continue;
      if (row.saveType == last) {
        v.back().patterns += ';' + patternsOf(row);
      } else {
        v.push_back({row.saveType, patternsOf(row)});
        last = row.saveType;
      }
    }
    v.push_back({"Tous les fichiers (*.*)", "*.*"});
    return v;
  }();
  return types;
}

// The result counts from 1, as Win32's filter index does; 1 (the first type, WAV) is also the
// fallback for an empty or unsaved extension such as ".aifc".
int saveFileTypeIndex(const std::string& extension) {
  const std::string ext = asciiLower(extension);
  if (ext.empty()) return 1;
  const auto& types = saveFileTypes();
  // The last type ("*.*") is left out of the search.
  for (size_t i = 0; i + 1 < types.size(); ++i) {
    const std::string patterns = types[i].patterns + ";";
    // The trailing ';' stops prefix matches: ".aif" finds "*.aif;" but not "*.aiff;", and ".aac"
    // is found in "*.m4a;*.aac;".
    if (patterns.find("*" + ext + ";") != std::string::npos) return static_cast<int>(i) + 1;
  }
  return 1;
}

std::string fileDialogFilter(const std::vector<FileDialogType>& types) {
  std::string filter;
  for (const FileDialogType& type : types) {
    filter += type.label;
    filter += '\0';
    filter += type.patterns;
    filter += '\0';
  }
  // Each label and pattern list is ended by a '\0', and this extra '\0' closes the list, as a
  // Win32 filter requires; std::string holds the embedded nulls.
  filter += '\0';
  return filter;
}

}  // namespace tv

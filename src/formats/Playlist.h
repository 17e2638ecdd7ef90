// The text files of the publishing formats: a one-entry ".m3u", ".pls" or ".wpl" playlist, or an
// ".rss" podcast feed, naming the MP3 file written beside them. Names and the root URL are escaped
// for XML in ".wpl" and ".rss", and the MP3's name is percent-encoded in the feed's enclosure URL
// (M3U and PLS take them as they are).
#pragma once
#include <cstdint>
#include <string>

#include "formats/SaveDispatch.h"
#include "settings/Settings.h"

namespace tv {

inline constexpr const char* kPlaylistSection = "RSSEncode";
inline constexpr const char* kRootUrlKey = "RootURL";

std::string loadRootUrl(ISettings& settings);
void storeRootUrl(ISettings& settings, const std::string& url);

// The root URL followed by "/" unless it is empty or already ends in "/".
std::string rootWithSlash(const std::string& rootUrl);
std::string xmlEscaped(const std::string& text);
// Every byte outside the unreserved characters (letters, digits, "-", ".", "_", "~") as %XX.
std::string percentEncoded(const std::string& text);

// The text for `entry` (extension, target, MP3 path, seconds); `mp3Bytes` is the MP3 file's size.
std::string playlistText(const PlaylistEntry& entry, const std::string& rootUrl, int64_t mp3Bytes);

// Writes the text of `entry` into entry.textPath with the stored root URL; false when it cannot.
bool writePlaylistText(const PlaylistEntry& entry);

// The title of "LPlaylistEncodeDlg" for ".rss" and for the playlists.
std::string playlistDialogTitle(const std::string& extension);

// The MP3 file a playlist or feed at `target` names: the target with ".mp3" for its extension.
std::string playlistMp3Path(const std::string& target);

}  // namespace tv

#include "formats/Playlist.h"

#include <cstdio>
#include <filesystem>

#include "core/File.h"
#include "core/Path.h"

namespace tv {

namespace {

std::string stemOf(const std::string& path) {
  const std::string name = fileNameOf(path);
  return name.substr(0, name.size() - extensionOf(name).size());
}

int64_t sizeOfFile(const std::string& path) {
  File f;
  return f.open(path, File::Mode::Read) ? f.size() : 0;
}

}  // namespace

std::string loadRootUrl(ISettings& settings) { return settings.readUserString(kPlaylistSection, kRootUrlKey, ""); }
void storeRootUrl(ISettings& settings, const std::string& url) {
  settings.writeUserString(kPlaylistSection, kRootUrlKey, url);
}

std::string rootWithSlash(const std::string& rootUrl) {
  return rootUrl.empty() || rootUrl.back() == '/' ? rootUrl : rootUrl + "/";
}

std::string xmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string percentEncoded(const std::string& text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string playlistText(const PlaylistEntry& entry, const std::string& rootUrl, int64_t mp3Bytes) {
  const std::string name = fileNameOf(entry.mp3Path);
  const std::string title = stemOf(entry.mp3Path);
  const std::string seconds = std::to_string(entry.seconds);
  const std::string ext = asciiLower(entry.extension);
  if (ext == ".m3u") return "#EXTM3U\r\n#EXTINF:" + seconds + "," + title + "\r\n" + rootWithSlash(rootUrl) + name + "\r\n";
  if (ext == ".pls")
    return "[playlist]\r\nFile1=" + rootWithSlash(rootUrl) + name + "\r\nTitle1=" + title + "\r\nLength1=" + seconds +
           "\r\nNumberOfEntries=1\r\nVersion=2\r\n";
  if (ext == ".wpl")
    return "<?wpl version=\"1.0\"?>\r\n<smil>\r\n    <head>\r\n        <title>" + xmlEscaped(title) +
           "</title>\r\n    </head>\r\n    <body>\r\n        <seq>\r\n            <media src=\"" +
           xmlEscaped(rootWithSlash(rootUrl) + name) +
           "\"/>\r\n        </seq>\r\n    </body>\r\n</smil>\r\n";
  // ".rss": the feed is named after the target, the item after it too, the enclosure is the MP3.
  const std::string feed = xmlEscaped(stemOf(entry.target));
  return "<?xml version=\"1.0\" ?>\r\n<rss version=\"2.0\">\r\n  <channel>\r\n      <title>" + feed +
         "</title>\r\n      <description>" + feed + "</description>\r\n      <link>" + xmlEscaped(rootUrl) +
         "</link>\r\n      <item>\r\n         <title>" + feed + "</title>\r\n         <description>" + feed +
         "</description>\r\n         <enclosure url=\"" + xmlEscaped(rootWithSlash(rootUrl) + percentEncoded(name)) +
         "\" length=\"" + std::to_string(mp3Bytes) +
         "\" type=\"audio/mpeg\" />\r\n      </item>\r\n  </channel>\r\n</rss>\r\n";
}

bool writePlaylistText(const PlaylistEntry& entry) {
  const std::string text = playlistText(entry, loadRootUrl(settingsStore()), sizeOfFile(entry.mp3Path));
  File f;
  return f.open(entry.textPath, File::Mode::CreateAlways) && f.write(text.data(), text.size()) && f.close();
}

std::string playlistDialogTitle(const std::string& extension) {
  return asciiLower(extension) == ".rss" ? "Paramètres du Fichier Balado au format RSS"
                                         : "Paramètres du Fichier de liste d'écoute";
}

std::string playlistMp3Path(const std::string& target) {
  return target.substr(0, target.size() - extensionOf(target).size()) + ".mp3";
}

}  // namespace tv

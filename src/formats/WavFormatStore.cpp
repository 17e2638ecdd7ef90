#include "formats/WavFormatStore.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "core/File.h"
#include "core/Path.h"

namespace tv {

const char* const kFormatUnavailableMessage =
    "Le format requis n’est pas disponible car le CODEC nécessaire n’est pas installé sur cet ordinateur.";
const char* const kFormatUnavailableTitle = "Format Non Disponible";

namespace platform {
// The program's data folder where the registry rule does not apply ("" on Windows: it does).
std::string defaultUserDataFolder();
}  // namespace platform

namespace {

constexpr const char* kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

std::mutex g_folderLock;
std::string g_folder;  // set by setUserDataFolder

std::string pathFor(const std::string& folder) {
  auto p = joinPath(folder, kWavFormatFile);
  return p ? *p : std::string();
}

}  // namespace

std::string appDataBase(ISettings& settings) {
  if (auto v = settings.getValue(SettingsRoot::User, kShellFolders, "AppData"); v && !v->empty()) return *v;
  if (auto v = settings.getValue(SettingsRoot::Machine, kShellFolders, "Common AppData"); v && !v->empty()) return *v;
  return "C:\\";
}

std::string userDataFolder(ISettings& settings) {
  {
    std::lock_guard<std::mutex> lock(g_folderLock);
    if (!g_folder.empty()) return g_folder;
  }
  std::string native = platform::defaultUserDataFolder();
  if (!native.empty()) return native;
  auto holvane = joinPath(appDataBase(settings), "Holvane");
  auto folder = holvane ? joinPath(*holvane, "Trelvox") : std::nullopt;
  return folder ? *folder : std::string();
}

void setUserDataFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_folderLock);
  g_folder = folder;
}

bool loadWavFormatFrom(const std::string& folder, WavFormat& buffer) {
  const std::string path = pathFor(folder);
  if (path.empty()) return false;
  // Another instance may be writing the file at this moment: it is tried again for up to 100 ms.
  File file;
  for (int waited = 0; !file.open(path, File::Mode::Read); waited += 10) {
    if (waited >= 100 || !fileExists(path)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  WavFormat read;
  if (file.read(read.bytes.data(), read.bytes.size()) != read.bytes.size()) return false;
  buffer = read;
  return true;
}

bool storeWavFormatIn(const std::string& folder, const WavFormat& buffer) {
  const std::string path = pathFor(folder);
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(std::u8string(folder.begin(), folder.end())), ec);
  File file;
  if (!file.open(path, File::Mode::CreateAlways)) return false;
  const bool written = file.write(buffer.bytes.data(), buffer.bytes.size());
  return file.close() && written;
}

bool LoadStoredWavFormat(WavFormat& buffer) { return loadWavFormatFrom(userDataFolder(settingsStore()), buffer); }
bool StoreWavFormat(const WavFormat& buffer) { return storeWavFormatIn(userDataFolder(settingsStore()), buffer); }

WavFormat defaultSaveFormat(int32_t rate, int channels) {
  return WavFormat::pcm(static_cast<uint32_t>(rate), static_cast<uint16_t>(channels), 16);
}

WavFormat wavSaveFormat(int32_t rate, int channels) {
  WavFormat f = defaultSaveFormat(rate, channels);
  LoadStoredWavFormat(f);  // the whole buffer, as stored, when there is one
  if (f.tag() == kWaveFormatPcm) {
    // A PCM choice is a sample width: the document keeps its own rate and channels (a save is
    // never resampled or mixed down because some earlier file was chosen at another rate).
    const uint32_t r = rate > 0 ? static_cast<uint32_t>(rate) : f.rate();
    const uint16_t c = channels > 0 ? static_cast<uint16_t>(channels) : f.channels();
    const uint16_t align = static_cast<uint16_t>(c * pcmBytesPerSample(f.bitsPerSample()));
    f.setRate(r);
    f.setChannels(c);
    f.setBlockAlign(align);
    f.setAvgBytesPerSecond(r * align);
  }
  return f;
}

WavFormat wavChooserStart(int32_t rate, int channels) { return wavSaveFormat(rate, channels); }

bool chooseWavFormatWith(WavFormat& format, const std::function<bool(WavFormat&)>& choose,
                         const std::function<bool(const WavFormat&)>& canEncode, const std::function<void()>& refuse) {
  WavFormat edited = format;
  for (;;) {
    if (!choose(edited)) return false;
    if (canEncode(edited)) break;
    refuse();
  }
  format = edited;
  StoreWavFormat(format);
  return true;
}

}  // namespace tv

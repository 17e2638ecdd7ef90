// The WAV save format: the default one, the one last chosen in the format chooser (kept as the raw
// 1024-byte buffer in "WavCodec.wff" in the program's folder of the user's application data), and
// whether the system can encode it.
#pragma once
#include <functional>
#include <string>

#include "formats/WavFormat.h"
#include "settings/Settings.h"

namespace tv {

inline constexpr const char* kWavFormatFile = "WavCodec.wff";

// The application-data folder: "AppData" of the user's Shell Folders key, else "Common AppData"
// of the machine's, else "C:\".
std::string appDataBase(ISettings& settings);
// The program's own folder under it ("<AppData>\Holvane\Trelvox"), or the folder given to
// setUserDataFolder. Natively the registry rule has nothing to read: the default is
// $XDG_CONFIG_HOME/trelvox (or ~/.config/trelvox).
std::string userDataFolder(ISettings& settings);
void setUserDataFolder(const std::string& folder);  // "" goes back to the default

// Reads or writes the whole 1024-byte buffer. Loading retries for up to 100 ms while another
// process holds the file, and succeeds only when 1024 bytes are read (`buffer` is then replaced).
bool LoadStoredWavFormat(WavFormat& buffer);
bool StoreWavFormat(const WavFormat& buffer);
// Same, in an explicit folder (tests).
bool loadWavFormatFrom(const std::string& folder, WavFormat& buffer);
bool storeWavFormatIn(const std::string& folder, const WavFormat& buffer);

// PCM, 16 bits, the document's rate and channel count.
WavFormat defaultSaveFormat(int32_t rate, int channels);
// What a ".wav" save writes and the chooser starts from: the default format overlaid with the
// stored one when there is one; a PCM format takes the document's rate and channels (where those
// are non-zero), keeping its sample width.
WavFormat wavSaveFormat(int32_t rate, int channels);
WavFormat wavChooserStart(int32_t rate, int channels);

// True for PCM; otherwise whether the system opens a conversion from 16-bit PCM at the format's
// rate and channels into it (natively: only PCM and 32-bit float, which the program writes itself).
bool CanEncodeFromPcm16(const WavFormat& format);

// The chooser loop: `choose` shows the system's format chooser on the record (false: cancelled);
// a chosen format that cannot be encoded is refused through `refuse` and the chooser shown again.
// An accepted format is stored in "WavCodec.wff". False when the user cancelled.
extern const char* const kFormatUnavailableMessage;  // "Le format requis n’est pas disponible car …"
extern const char* const kFormatUnavailableTitle;    // "Format Non Disponible"
bool chooseWavFormatWith(WavFormat& format, const std::function<bool(WavFormat&)>& choose,
                         const std::function<bool(const WavFormat&)>& canEncode, const std::function<void()>& refuse);

}  // namespace tv

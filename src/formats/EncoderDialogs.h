// What the encoder option dialogs show and what their OK stores: their lists, the control states
// for given settings, the defaults button, and the settings read back from the controls. The Win32
// dialogs (formats/win32/EncoderDialogs.cpp) only fill and read controls through these.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "formats/EncoderSettings.h"
#include "formats/FormatTable.h"

namespace tv {

// Window titles, as the dialogs show them.
extern const char* const kMp3DialogTitle;   // "Pamètres de l'Encodeur MP3"
extern const char* const kOggDialogTitle;   // "Paramètres de l'Encodeur Ogg"
extern const char* const kFlacDialogTitle;  // "Paramètres de l'Encodeur Flac"
extern const char* const kAacDialogTitle;   // "Réglage automatique d'amplitude / Paramètres de l'Encodeur M4A"
extern const char* const kAmrDialogTitle;   // "AMR Encoder Settings"

const std::vector<std::string>& mp3BitRateList();     // "8" … "320"
const std::vector<std::string>& mp3QualityList();     // "0 (Highest)", "1" … "8", "9 (Lowest)"
const std::vector<std::string>& mp3ChannelModeList(); // "Stereo", "Joint", "Force", "Mono"
const std::vector<std::string>& oggQualityList();     // "0 (Lowest)", "1" … "9", "10 (Highest)"
const std::vector<std::string>& oggBitRateList();     // "32" … "224"
const std::vector<std::string>& channelList();        // "Mono", "Stereo"
const std::vector<std::string>& flacCompressionList(); // "0 (fastest)", "1" … "7", "8 (best)"
const std::vector<std::string>& flacRateList();       // the raw-format dialog's rates
std::vector<std::string> amrModeList();               // "4.75" … "12.2"

// The list position of a number in a list of numbers (the nearest one when it is not listed).
int nearestListIndex(const std::vector<std::string>& list, int value);

struct Mp3DialogState {
  bool constantBitRate = true;
  int cbrIndex = 0, vbrMinIndex = 0, vbrMaxIndex = 0;  // in mp3BitRateList
  bool highQuality = true;
  int qualityIndex = 4;
  bool errorProtection = false;
  int channelModeIndex = 1;
};
Mp3DialogState mp3DialogStateFor(const Mp3Settings& s);
Mp3Settings mp3SettingsFrom(const Mp3DialogState& state);

struct OggDialogState {
  bool qualityMode = true;
  int qualityIndex = 4;
  int minIndex = 0, maxIndex = 0;  // in oggBitRateList
  int channelIndex = 0;            // 0 mono, 1 stereo
  bool stripComments = false;
};
OggDialogState oggDialogStateFor(const OggSettings& s);
// The defaults button: quality mode, quality 4, 96 … 128 kbit/s, stereo.
OggDialogState oggDefaultState();
OggSettings oggSettingsFrom(const OggDialogState& state);

struct FlacDialogState {
  int compressionIndex = 4;
  std::string rateText = "44100";
  int channelIndex = 0;
};
FlacDialogState flacDialogStateFor(const FlacSettings& s);
// nullopt when the typed rate is refused (shown with kRawRateMessage); "0" reads as 44100.
std::optional<FlacSettings> flacSettingsFrom(const FlacDialogState& state);

struct AacDialogState {
  bool averageBitRate = false;
  std::string bitRateText = "128";
  std::string qualityText = "100";
  bool forceMpeg2 = false;
  bool disableTns = false;
};
AacDialogState aacDialogStateFor(const AacSettings& s);
// nullopt with *reason (and *field: 0 bit rate, 1 quality) when a typed value is refused.
std::optional<AacSettings> aacSettingsFrom(const AacDialogState& state, std::string* reason, int* field);

// The AMR list always opens on "7.4"; OK stores the chosen index.
constexpr int kAmrDialogInitialIndex = 4;
AmrSettings amrSettingsFrom(int listIndex);

// What each extension's options step is (its row's options in FormatTable.h).
SaveOptionsKind saveOptionsKindFor(const std::string& extension);

}  // namespace tv

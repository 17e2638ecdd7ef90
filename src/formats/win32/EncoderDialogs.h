// The encoder option dialogs ("LMp3EncodeDlg", "OggEncodeDlg", "FlacEncodeDlg", "LAACEncodeDlg",
// "LAMREncodeDlg") and the options step of a save, chosen by the target's extension. Each dialog
// shows the stored settings; OK stores what the dialog model reads from the controls, Cancel keeps
// them.
#pragma once
#include <windows.h>

#include <string>

#include "settings/Settings.h"

namespace tv {

bool ShowMp3EncodeDialog(ISettings& settings, HWND owner);
// "LPlaylistEncodeDlg": the root URL of a playlist or feed, and its MP3 settings.
bool ShowPlaylistEncodeDialog(ISettings& settings, const std::string& extension, HWND owner);
// The channel setting is first set to the document's channel count.
bool ShowOggEncodeDialog(ISettings& settings, int documentChannels, HWND owner);
// The rate and channels are first set to the document's.
bool ShowFlacEncodeDialog(ISettings& settings, int32_t documentRate, int documentChannels, HWND owner);
bool ShowAacEncodeDialog(ISettings& settings, HWND owner);
bool ShowAmrEncodeDialog(ISettings& settings, HWND owner);

// The options step of saving to `extension`: true to go on, false when cancelled or when the
// extension cannot be saved.
bool ShowSaveOptions(const std::string& extension, int32_t documentRate, int documentChannels, HWND owner);

}  // namespace tv

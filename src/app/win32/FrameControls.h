// The frame's child controls: toolbars, transport panel, command bar, MDI client background.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "app/CommandTable.h"
#include "core/win32/Handles.h"

namespace tv {

struct AudioDocument;

constexpr COLORREF kFrameColour = 0xF1E3E7;
constexpr COLORREF kPanelColour = 0xDDD2D0;
// A brush of kFrameColour, made once, for the frame, the command bar and the statics on them.
HBRUSH frameColourBrush();
constexpr int kTransportHeight = 64;
constexpr int kCommandBarWidth = 168;

inline int GET_X_LPARAM_COMPAT(LPARAM l) { return static_cast<short>(LOWORD(l)); }
inline int GET_Y_LPARAM_COMPAT(LPARAM l) { return static_cast<short>(HIWORD(l)); }

void registerFrameControlClasses();
HWND createCommandToolbar(HWND frame, int id, const std::vector<ToolButton>& buttons, HIMAGELIST& images);
bool handleToolbarNotify(NMHDR* header, LRESULT& result);
// The toolbar context menu at a screen point; the command chosen (0: none), for the caller to run.
int showToolbarContextMenu(HWND frame, int x, int y);
void subclassMdiClient(HWND client);

// The transport panel (IDC_TRANSPORT_PANEL) with the transport buttons (IDC_TRANSPORT_PLAY …
// IDC_TRANSPORT_RECORD), the volume slider, the level meter, the time fields and their labels. `bitmaps` receives the 16 bitmaps
// (8 enabled, 8 disabled) the buttons switch between.
HWND createTransportPanel(HWND frame, HFONT font, HFONT bold, UniqueBitmap* bitmaps);
void layoutTransport(HWND frame, int x, int y, int width);
void setTransportEnabled(HWND frame, bool enabled, const UniqueBitmap* bitmaps);
// The glyph of button IDC_TRANSPORT_PLAY + `which` in its highlighted state ("PlayActiveBitmap", "StopActiveBitmap").
UniqueBitmap createTransportActiveBitmap(int which);
// The level meter (IDC_LEVEL_METER): `levels` is the channel count, then one level byte per channel.
void setLevelMeter(HWND meter, const uint8_t* levels);

// The command bar: topics "Informations", "Fichiers Ouverts" (IDC_DOC_ENTRY_FIRST … IDC_DOC_ENTRY_LAST) and
// "Outils" (IDC_BAR_TOOL_FIRST … IDC_BAR_TOOL_LAST); its commands reach the frame.
HWND createCommandBarWindow(HWND frame, HFONT font, HFONT bold);
void setCommandBarInfo(HWND bar, const std::string& name, const std::string& format, const std::string& space);
// `tips`: the tooltip of each entry (the document's full name).
void setCommandBarDocuments(HWND bar, const std::vector<std::string>& names, const std::vector<std::string>& tips,
                            int activeIndex);
void saveCommandBarTopics(HWND bar);

void clampSelectionToLength(AudioDocument& doc);
// Adds the document's file to the recent files and rebuilds the recent items of `frame`'s File menu.
void AddRecentFileFor(const AudioDocument& doc, HWND frame);

}  // namespace tv

// The end-to-end test driver: starts trelvox.exe in the test prefix, finds its windows, sends it
// commands, keys and hand-off records, reads what it shows and writes, and takes screenshots.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TestQuery.h"
#include "core/CommandIds.h"

namespace e2e {

// The editor under test (TV_TRELVOX, a Unix path made into a Wine one).
std::wstring editorPath();
// A folder for files the tests make (under the system temporary folder), emptied at first use.
std::wstring scratchFolder();
// Where screenshots go (TV_SHOTS, else the scratch folder).
std::wstring shotFolder();

struct Started {
  DWORD pid = 0;
  HANDLE process = nullptr;
};
// Starts the editor with `args` (already quoted as needed), in `folder` (empty: the scratch folder).
Started start(const std::wstring& args, const std::wstring& folder = L"");
// Waits for a process to end; false on time-out.
bool waitExit(HANDLE process, DWORD ms);
DWORD exitCode(HANDLE process);

// The running editor's frame, waited for up to `ms`.
HWND waitFrame(DWORD ms = 20000);
HWND findFrame();
DWORD windowPid(HWND h);
// Ends every running editor without questions and waits for it.
void closeAllEditors();

// A top-level window of the given class and title (empty: any title), waited for.
HWND waitWindow(const wchar_t* cls, const std::wstring& title, DWORD ms = 10000);
HWND findDialog(const std::wstring& title);  // class "#32770"
HWND waitDialog(const std::wstring& title, DWORD ms = 10000);
bool waitGone(HWND h, DWORD ms = 10000);
// The text of a message box (its static with the message).
std::string messageBoxText(HWND box);
std::string text(HWND h);  // WM_GETTEXT, as UTF-8

LRESULT query(HWND frame, int what, LPARAM arg = 0);
// Polls a query until it gives `expected` (a load may still run when the frame answers); the last
// answer.
LRESULT waitQuery(HWND frame, int what, LRESULT expected, DWORD ms = 15000);
void command(HWND frame, int id);      // posted: a command may open a modal dialog
void sendCommand(HWND frame, int id);  // sent: returns when the command is done
// Changes the active document through the editor's own commands: "Tout Sélectionner", then
// "Supprimer" (the whole sound goes; undoable). True when the document is modified afterwards.
bool modifyByDeletingAll(HWND frame);
// "Tout Sélectionner", then "Copier Vers Nouveau": a new untitled, modified document holding the
// active one's sound. True when one more document is open afterwards.
bool copyAllToNewDocument(HWND frame);
HWND mdiClient(HWND frame);
std::vector<std::string> childTitles(HWND frame);
// Lets the editor handle what was sent; `ms` at least.
void settle(DWORD ms = 300);
// "Enregistrer" (IDM_SAVE): returns when the active document reads as saved.
void saveInPlace(HWND frame);
// Types a selection in "Sélectionner le Délai Spécifié" (IDM_SELECT_TIME), in seconds, and confirms it.
void selectTimes(HWND frame, const wchar_t* from, const wchar_t* to);
// A dialog's controls changed as the user would: an edit's text; a list's row with the
// notification the dialog listens for.
void setField(HWND dialog, int item, const wchar_t* value);
void chooseRow(HWND dialog, int combo, int row);
// Save As (IDM_SAVE_AS) through the file dialog, then confirms the format's options dialog of
// that title ("Sélectionner Fichier au Format Wave" for WAV) as it opens.
void saveAsThroughDialogs(HWND frame, const std::wstring& path, const std::wstring& optionsTitle);

// Keys through the system's input queue, to the foreground window.
void focus(HWND h);
void keyDown(WORD vk, bool repeat = false);
void keyUp(WORD vk);
void tap(WORD vk);

// The hand-off record a second start would send, or any malformed one.
LRESULT sendCopyData(HWND frame, const void* data, DWORD size, ULONG_PTR dwData = 0);

// Frame i of the files writeWav makes: noise within ±10000 from a bijective hash of i, so no stretch
// of the file repeats and a splice or a paste off by any number of frames changes the samples.
int16_t fixtureSample(int32_t i);
// A mono 16-bit WAV of `frames` frames at `rate` holding fixtureSample(0 … frames − 1) (WavFiles.h
// writes any samples).
std::wstring writeWav(const std::wstring& name, int32_t rate, int32_t frames);
std::string readFile(const std::wstring& path);
bool writeFile(const std::wstring& path, const std::string& bytes);
std::wstring appDataFolder();  // <AppData>\Holvane\Trelvox, where keys.dat lives
// The recovery journals that killed editors left in their working folders (the default one, under
// appDataFolder()), removed with their temporaries while no editor runs, so that the next start
// clears those folders instead of asking; how many journals there were.
int clearRecoveryJournals();
std::string readSetting(const std::wstring& section, const std::wstring& value);
void clearSettings();
void writeSetting(const std::wstring& section, const std::wstring& value, const std::wstring& text);

// Saves the whole screen as <shotFolder>\<name>.bmp.
void screenshot(const std::wstring& name);

std::wstring wideOf(const std::string& utf8);
std::string utf8Of(const std::wstring& w);

}  // namespace e2e

// The Edit menu's audio commands on the active document: each one stops playback, asks what it
// needs (dialog or file), saves an undo state under its label (beginEdit), changes the sound
// through range operations, sets the selection and cursor, and ends with finishEdit. Cut, copy,
// paste without conversion, delete, trims, silence, repeat, split and copy-to-new only rebuild
// segment chains: they touch no audio.
#pragma once
#include <cstdint>
#include <string>

#include "core/CommandIds.h"
#include "document/EditDialogs.h"
#include "document/EditHost.h"
#include "settings/Settings.h"

namespace tv {

// The label a command gives beginEdit ("" for the commands that do not change the document).
const char* editCommandLabel(int32_t id);

// "La dernière action que vous avez appliquée au fichier \"%s\" …" for the document's name.
std::string lowSpaceMessage(const AudioDocument& doc);

class EditCommands {
 public:
  EditCommands(EditHost& host, AppClipboard& clipboard, SystemClipboard& system, ISettings& settings);

  static bool handles(int32_t id);
  // Runs command `id` on `doc`; an empty handle does nothing.
  void run(int32_t id, const DocumentRef& doc);

  // Paste and paste-mix are offered when the application clipboard holds data; their system
  // variants when the system clipboard holds wave data.
  bool canPaste() const { return clipboard_.hasData(); }
  bool canPasteSystem() { return system_.hasWave(); }

  // The step every changing command (and every effect) ends with: the low-space check (nothing
  // more when it fails), the cursor at `position`, the redraw, and playback from
  // max(0, position − preroll) when "AutoPlaybackAfterEffects" is on.
  void finishEdit(AudioDocument& doc, int32_t position, int32_t preroll);

 private:
  void cut(AudioDocument& doc);
  void copy(AudioDocument& doc);
  void paste(const DocumentRef& doc, bool fromSystem);
  void pasteMix(const DocumentRef& doc, bool fromSystem);
  void mixFile(const DocumentRef& doc);
  void rangeEdit(int32_t id, AudioDocument& doc);
  void autoTrim(AudioDocument& doc);
  void insertSilence(int32_t id, const DocumentRef& doc);
  void insertFile(int32_t id, const DocumentRef& doc);
  void repeat(const DocumentRef& doc);
  void splitAtCursor(AudioDocument& doc);
  void copyToNew(AudioDocument& doc);
  void saveSelection(const DocumentRef& doc);
  void autoSplit(const DocumentRef& doc);

  // Takes the system clipboard's wave data into `out`: false when there is none or it cannot be read.
  bool takeSystemWave(Sound& out);
  // What Coller and Coller le Mixage insert: the application clipboard's sound, or the system
  // clipboard's wave data read into a new sound. False (the view redrawn) when that fails or the
  // document was closed meanwhile.
  bool pasteSource(AudioDocument& doc, bool fromSystem, Sound& out);
  // Loads a chosen file under the progress window; false (after the message) on failure or cancel.
  bool loadFile(const std::string& path, Sound& out);
  void mixFrom(AudioDocument& doc, const Sound& piece, const MixParams& params, const std::string& title);
  void selectAllWhenEmpty(AudioDocument& doc);

  EditHost& host_;
  AppClipboard& clipboard_;
  SystemClipboard& system_;
  ISettings& settings_;
};

}  // namespace tv

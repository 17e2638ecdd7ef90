// What the edit commands need from the program around them: the player, the window showing the
// document, message boxes, the progress window, new document windows, file choices and the
// dialogs; and the system clipboard. The editor implements them over Win32; the tests script them.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Progress.h"
#include "core/TaskResult.h"
#include "core/Prompts.h"
#include "document/AudioDocument.h"
#include "document/Time.h"

namespace tv {

class MixDialogModel;
class SilenceDialogModel;
class RepeatDialogModel;
class AutoSplitDialogModel;

// The application clipboard: one sound sharing blocks with the documents, owned by the frame for
// the whole run. It holds data when its length is at least one millisecond.
struct AppClipboard {
  Sound sound{44100, 1};
  bool hasData() const { return framesToMs(soundLength(sound), sound.sampleRate) > 0; }
};

// A file to choose: the dialog's title, its filter ("name\0pattern\0" pairs as one text with '|'
// between the parts), the default extension and the stored folder it starts in (stored back).
struct FileChoice {
  bool save = false;
  std::string title;
  std::string filter;  // "All Files|*.*"
  std::string defaultExtension;
  std::string folderKey;  // in section "Settings"
  // The Save As dialog's types (the filter above lists them): the name follows the chosen type.
  bool saveTypes = false;
};

class EditHost {
 public:
  virtual ~EditHost() = default;
  virtual void stopPlayback() = 0;
  virtual void play(AudioDocument& doc, int32_t from) = 0;
  // Shows the document's new state: its window, the times, the menus and the title.
  virtual void redraw(AudioDocument& doc) = 0;
  // The low-space check after an edit; shows `message` and returns false when space is short.
  virtual bool checkWorkingSpace(const std::string& message) = 0;
  virtual IPrompts& prompts() = 0;
  // Runs a long step inside the progress window.
  virtual TaskResult runTask(const std::string& title, const std::function<TaskResult(IProgress&)>& job) = 0;
  // Opens a window on a new modified document that takes over `sound` (left empty); `name` empty
  // gives the next untitled name.
  virtual bool newDocument(Sound& sound, const std::string& name) = 0;
  virtual void arrangeWindows() = 0;
  // Save, or Save As when the document has no file name; true when it was saved.
  virtual bool saveDocument(AudioDocument& doc) = 0;
  // False when the document was closed while a dialog or task ran.
  virtual bool isOpen(const AudioDocument& doc) = 0;
  virtual std::optional<std::string> chooseFile(const FileChoice& choice) = 0;
  // Before audio is saved to `path`, as Save As does: the format's encoder must be there and its
  // options dialog is shown. False when the format cannot be written (the user has been told) or
  // the options were cancelled.
  virtual bool prepareSave(const std::string& path, int32_t rate, int channels) = 0;
  // The dialogs: each calls the model's accept until it takes the values or the user cancels.
  virtual bool runMixDialog(MixDialogModel& model) = 0;
  virtual bool runSilenceDialog(SilenceDialogModel& model) = 0;
  virtual bool runRepeatDialog(RepeatDialogModel& model) = 0;
  virtual bool runAutoSplitDialog(AutoSplitDialogModel& model) = 0;
  // The folder of the clipboard exchange files (the default folder, not the working folder).
  virtual std::string exchangeFolder() = 0;
};

// The system clipboard's wave format (a whole RIFF WAVE file image).
class SystemClipboard {
 public:
  using Renderer = std::function<bool(std::vector<uint8_t>& bytes)>;
  virtual ~SystemClipboard() = default;
  // Empties the clipboard and announces wave data that `render` produces only when another program
  // asks for it (false from render: nothing is given).
  virtual bool announceWave(Renderer render) = 0;
  virtual bool hasWave() = 0;
  // The wave data on the clipboard; nothing when there is none.
  virtual std::optional<std::vector<uint8_t>> getWave() = 0;
};

}  // namespace tv

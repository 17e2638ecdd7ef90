#include "app/win32/FrameEdits.h"

#include <commdlg.h>

#include <cwchar>

#include "app/win32/BusyScope.h"
#include "audio/Transport.h"
#include "core/win32/ProgressTask.h"
#include "core/Path.h"
#include "core/win32/WideText.h"
#include "document/DocumentCreate.h"
#include "document/win32/EditDialogsWin32.h"
#include "settings/ShellSettings.h"
#include "store/FreeSpace.h"
#include "app/win32/SaveAsDialog.h"
#include "formats/SaveDispatch.h"
#include "formats/win32/EncoderDialogs.h"

namespace tv {

FrameEdits::FrameEdits(FrameEditsHost& frame)
    : frame_(frame), prompts_(frame.prompts()), commands_(*this, clipboard_, system_, settingsStore()) {}

void FrameEdits::stopPlayback() {
  if (Transport* t = frame_.transport()) t->Stop();
}

// The cursor is already where playback starts (the edit's position less its preroll).
void FrameEdits::play(AudioDocument&, int32_t) {
  if (Transport* t = frame_.transport()) t->Play(PlayCause::Automatic);
}

void FrameEdits::redraw(AudioDocument& doc) {
  frame_.redrawDocument(doc);
}

bool FrameEdits::checkWorkingSpace(const std::string& message) { return tv::checkWorkingSpace(prompts_, message); }

IPrompts& FrameEdits::prompts() { return prompts_; }

TaskResult FrameEdits::runTask(const std::string& title, const std::function<TaskResult(IProgress&)>& job) {
  return frame_.RunTask(title, job);
}

bool FrameEdits::newDocument(Sound& sound, const std::string& name) {
  DocumentRef doc = documentFromSound(sound, frame_.documentNames());
  if (!name.empty()) doc->name = name;
  return frame_.addDocumentWindow(doc);
}

void FrameEdits::arrangeWindows() {
  frame_.tileWindowsHorizontally();
}

bool FrameEdits::saveDocument(AudioDocument& doc) {
  return frame_.saveOpenDocument(doc);
}

bool FrameEdits::isOpen(const AudioDocument& doc) {
  return frame_.IsDocumentOpen(&doc);
}

std::optional<std::string> FrameEdits::chooseFile(const FileChoice& choice) {
  // The command asks itself before replacing a file.
  if (choice.save && choice.saveTypes) return askSaveAsPath(frame_.frameWindow(), "", wide(choice.title).c_str(), false);
  std::wstring filter = wide(choice.filter);
  for (auto& c : filter)
    if (c == L'|') c = L'\0';
  filter.push_back(L'\0');
  filter.push_back(L'\0');
  const std::wstring title = wide(choice.title), ext = wide(choice.defaultExtension);
  const std::wstring dir = wide(ReadUserString(kSettingsSection, choice.folderKey, ""));
  std::vector<wchar_t> file(32768, L'\0');
  OPENFILENAMEW ofn = {sizeof(ofn)};
  ofn.hwndOwner = frame_.frameWindow();
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = dir.empty() ? nullptr : dir.c_str();
  ofn.lpstrTitle = title.c_str();
  ofn.lpstrDefExt = ext.c_str();
  // The command asks itself before replacing a file.
  ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_EXPLORER | (choice.save ? 0 : OFN_FILEMUSTEXIST);
  BOOL ok;
  {
    BusyScope busy;
    ok = choice.save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  }
  if (!ok) return std::nullopt;
  std::string path = narrow(file.data(), wcslen(file.data()));
  WriteUserString(kSettingsSection, choice.folderKey, path.substr(0, path.size() - fileNameOf(path).size()));
  return path;
}

bool FrameEdits::prepareSave(const std::string& path, int32_t rate, int channels) {
  const std::string ext = asciiLower(extensionOf(path));
  std::string why;
  bool declined = false;
  if (!CanSaveFormat(ext, &why, &declined)) {
    if (!declined)
      prompts_.show("Erreur", cannotCreateMessage(path) + (why.empty() ? "" : "\n\n" + why), BoxKind::Warning);
    return false;
  }
  BusyScope busy;
  return ShowSaveOptions(ext, rate, channels, frame_.frameWindow());
}

bool FrameEdits::runMixDialog(MixDialogModel& model) {
  BusyScope busy;
  return tv::runMixDialog(frame_.frameWindow(), model);
}

bool FrameEdits::runSilenceDialog(SilenceDialogModel& model) {
  BusyScope busy;
  return tv::runSilenceDialog(frame_.frameWindow(), model);
}

bool FrameEdits::runRepeatDialog(RepeatDialogModel& model) {
  BusyScope busy;
  return tv::runRepeatDialog(frame_.frameWindow(), model);
}

bool FrameEdits::runAutoSplitDialog(AutoSplitDialogModel& model) {
  BusyScope busy;
  return tv::runAutoSplitDialog(frame_.frameWindow(), model);
}

std::string FrameEdits::exchangeFolder() { return frame_.defaultFolder(); }

}  // namespace tv

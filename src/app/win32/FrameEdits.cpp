#include "app/win32/FrameEdits.h"

#include <commdlg.h>

#include <cwchar>

#include "app/win32/MainFrame.h"
#include "core/Path.h"
#include "core/win32/WideText.h"
#include "document/DocumentCreate.h"
#include "document/win32/EditDialogsWin32.h"
#include "settings/ShellSettings.h"
#include "store/FreeSpace.h"

namespace tv {

FrameEdits::FrameEdits(MainFrame& frame)
    : frame_(frame), prompts_(frame.prompts()), commands_(*this, clipboard_, system_, settingsStore()) {}

void FrameEdits::stopPlayback() {
  if (Transport* t = frame_.transport()) t->Stop();
}

// The cursor is already where playback starts (the edit's position less its preroll).
void FrameEdits::play(AudioDocument&, int32_t) {
  if (Transport* t = frame_.transport()) t->Play();
}

void FrameEdits::redraw(AudioDocument& doc) {
  for (auto& e : frame_.docs_)
    if (e.doc.get() == &doc) frame_.showChild(e.child, true);
  frame_.UpdateUserInterface(false);
}

bool FrameEdits::checkWorkingSpace(const std::string& message) { return tv::checkWorkingSpace(prompts_, message); }

IPrompts& FrameEdits::prompts() { return prompts_; }

TaskResult FrameEdits::runTask(const std::string& title, const std::function<TaskResult(IProgress&)>& job) {
  return frame_.RunTask(title, job);
}

bool FrameEdits::newDocument(Sound& sound, const std::string& name) {
  std::vector<std::string> names;
  for (auto& e : frame_.docs_) names.push_back(displayName(*e.doc));
  DocumentRef doc = documentFromSound(sound, names);
  if (!name.empty()) doc->name = name;
  if (!frame_.createChild(displayName(*doc), doc)) return false;
  frame_.UpdateUserInterface(true);
  return true;
}

void FrameEdits::arrangeWindows() {
  frame_.layout();
  SendMessageW(frame_.mdiClient_, WM_MDITILE, MDITILE_HORIZONTAL, 0);
}

bool FrameEdits::saveDocument(AudioDocument& doc) {
  for (auto& e : frame_.docs_)
    if (e.doc.get() == &doc) return frame_.SaveDocument(e, false);
  return false;
}

bool FrameEdits::isOpen(const AudioDocument& doc) {
  for (auto& e : frame_.docs_)
    if (e.doc.get() == &doc) return true;
  return false;
}

std::optional<std::string> FrameEdits::chooseFile(const FileChoice& choice) {
  std::wstring filter = wide(choice.filter);
  for (auto& c : filter)
    if (c == L'|') c = L'\0';
  filter.push_back(L'\0');
  filter.push_back(L'\0');
  const std::wstring title = wide(choice.title), ext = wide(choice.defaultExtension);
  const std::wstring dir = wide(ReadUserString(kSettingsSection, choice.folderKey, ""));
  std::vector<wchar_t> file(32768, L'\0');
  OPENFILENAMEW ofn = {sizeof(ofn)};
  ofn.hwndOwner = frame_.hwnd;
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
    MainFrame::BusyScope busy(frame_);
    ok = choice.save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  }
  if (!ok) return std::nullopt;
  std::string path = narrow(file.data(), wcslen(file.data()));
  WriteUserString(kSettingsSection, choice.folderKey, path.substr(0, path.size() - fileNameOf(path).size()));
  return path;
}

bool FrameEdits::runMixDialog(MixDialogModel& model) {
  MainFrame::BusyScope busy(frame_);
  return tv::runMixDialog(frame_.hwnd, model);
}

bool FrameEdits::runSilenceDialog(SilenceDialogModel& model) {
  MainFrame::BusyScope busy(frame_);
  return tv::runSilenceDialog(frame_.hwnd, model);
}

bool FrameEdits::runRepeatDialog(RepeatDialogModel& model) {
  MainFrame::BusyScope busy(frame_);
  return tv::runRepeatDialog(frame_.hwnd, model);
}

bool FrameEdits::runAutoSplitDialog(AutoSplitDialogModel& model) {
  MainFrame::BusyScope busy(frame_);
  return tv::runAutoSplitDialog(frame_.hwnd, model);
}

std::string FrameEdits::exchangeFolder() { return frame_.defaultFolder(); }

void MainFrame::FinishEdit(AudioDocument& doc, int32_t position, int32_t preroll) {
  edits().commands().finishEdit(doc, position, preroll);
}

}  // namespace tv

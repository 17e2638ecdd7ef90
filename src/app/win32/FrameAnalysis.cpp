// The frame's side of the analysis windows: "Analyse de Fréquence (TFR)" opens the spectrum at the
// cursor, which follows every position change; "Analyse de Fréquence Temporelle (TFRT)" computes
// the spectrogram of the selection (of the whole sound when nothing is selected).
#include <windows.h>

#include "analysis/win32/AnalysisWindows.h"
#include "app/win32/MainFrame.h"
#include "core/CommandIds.h"
#include "document/Selection.h"
#include "settings/Settings.h"
#include "settings/ShellSettings.h"
#include "store/BlockStreams.h"

namespace tv {

AnalysisFrame MainFrame::analysisFrame() { return AnalysisFrame{hwnd, mdiClient_, &settingsStore()}; }

void MainFrame::registerAnalysisCommands() {
  commands_.add(IDM_SPECTRUM, [this](int32_t) { ShowSpectrum(true); });
  commands_.add(IDM_SPECTROGRAM, [this](int32_t) { ShowSpectrogram(); });
}

void MainFrame::ShowSpectrum(bool create) {
  if (DocEntry* e = active()) showSpectrumOf(*e->doc, create);
}

void MainFrame::showSpectrumOf(const AudioDocument& d, bool create) {
  SourceRef reader = openBlockReader(d.sound);
  if (!openSpectrumWindow(analysisFrame(), *reader, d.cursor, create, create)) return;
  if (ReadUserBool(kSettingsSection, kAutoArrangeWindows.key, kAutoArrangeWindows.fallback)) {
    layout();
    SendMessageW(mdiClient_, WM_MDITILE, MDITILE_HORIZONTAL, 0);
  }
  UpdateUserInterface(false);
}

void MainFrame::ShowSpectrogram() {
  DocEntry* e = active();
  if (!e) return;
  DocumentRef keep = e->doc;  // held across the question and the computation
  if (selectionLength(*keep) == 0) {
    selectAll(*keep);
    showChild(e->child, false);
    refreshTimes();
  }
  if (Transport* t = transport()) t->Stop();
  const FrameRange range = selectedRange(*keep);
  SourceRef reader = openBlockReader(keep->sound);
  BusyScope loop(*this);  // the question and the progress task run loops of their own
  openSpectrogramWindow(analysisFrame(), *reader, range.start, range.end - range.start, keep->cursor);
}

// Every position change of a document: the spectrum shows the new place, the spectrogram's line moves.
void MainFrame::followPositionInAnalysis(const AudioDocument& d) {
  if (spectrumWindow()) showSpectrumOf(d, false);
  if (spectrogramWindow()) moveSpectrogramPosition(d.cursor);
}

}  // namespace tv

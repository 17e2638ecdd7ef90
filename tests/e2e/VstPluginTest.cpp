// "Plugiciel VST" under Wine with the test modules of tests/win32/vst: the folder chosen in the
// chooser, the gain module applied and saved, a parameter changed by double-clicking its row, undo,
// and a module that faults inside its processing: the editor runs on, the document and its undo
// history stay as they were, the failure message shows, and the good module still works after.
// The module with its own editor: its window in "LVSTEditor" at the size it asks for, its button
// clicked for real, the gain it sets applied on close, Cancel applying nothing, and the editor
// closed by the plug-in while the dialog still holds its window.
#include <windows.h>

#include <commctrl.h>

#include <vector>

#include "EditorFixture.h"
#include "WaveViewInput.h"
#include "WavFiles.h"
#include "effects/win32/VstDialogIds.h"

using namespace e2e;

namespace {

constexpr int32_t kRate = 22050, kFrames = 30000;

std::vector<int16_t> noiseSamples() {
  std::vector<int16_t> s;
  for (int32_t i = 0; i < kFrames; ++i) s.push_back(fixtureSample(i));
  return s;
}

// The chooser: the test modules' folder typed in, the module named `name` chosen, OK.
void choosePlugin(HWND frame, const wchar_t* name) {
  command(frame, IDM_VST);  // what the effects toolbar's "Plugiciel VST" button sends
  HWND chooser = waitDialog(L"Plugiciel VST");
  ASSERT_NE(chooser, nullptr);
  setField(chooser, TV_VST_FOLDER, TV_VST_PLUGINS_W);
  SendMessageW(chooser, WM_COMMAND, MAKEWPARAM(TV_VST_FOLDER, EN_KILLFOCUS), 0);
  HWND combo = GetDlgItem(chooser, TV_VST_LIST);
  const LRESULT row = SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
  ASSERT_GE(row, 0) << "not listed";
  chooseRow(chooser, TV_VST_LIST, static_cast<int>(row));
  screenshot(L"vst-chooser");
  PostMessageW(chooser, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(chooser));
}

HWND waitEditor() {
  for (int i = 0; i < 100; ++i) {
    HWND d = findDialog(L"Plugiciel VST");
    if (d && GetDlgItem(d, TV_VST_PARAMS)) return d;
    Sleep(100);
  }
  return nullptr;
}

// The calls the own-editor module wrote beside itself, one a line.
const std::wstring kEditorCalls = std::wstring(TV_VST_PLUGINS_W) + L"/editor-calls.txt";

std::vector<std::string> editorCalls() {
  std::vector<std::string> lines;
  std::string all = readFile(kEditorCalls), line;
  for (char c : all) {
    if (c == '\n') lines.push_back(line), line.clear();
    else if (c != '\r') line += c;
  }
  return lines;
}

// The plug-in's own window inside the dialog, and its button "Quart".
HWND pluginWindow(HWND dialog) { return FindWindowExW(dialog, nullptr, L"TvTestVstEditor", nullptr); }

void clickQuart(HWND dialog) {
  HWND button = FindWindowExW(pluginWindow(dialog), nullptr, L"Button", L"Quart");
  ASSERT_NE(button, nullptr) << "no button in the plug-in's window";
  RECT r = {};
  GetClientRect(button, &r);
  const int x = r.right / 2, y = r.bottom / 2;
  sendInputs({mouseAt(button, x, y, 0)});
  sendInputs({mouseAt(button, x, y, MOUSEEVENTF_LEFTDOWN), mouseAt(button, x, y, MOUSEEVENTF_LEFTUP)});
  settle();
}

bool undoEnabled(HWND frame) { return (query(frame, kQueryMenuState, IDM_UNDO) & (MF_GRAYED | MF_DISABLED)) == 0; }

}  // namespace

TEST_F(EditorTest, VstGainModuleHalvesAndAnEditedParameterChangesTheResult) {
  const std::vector<int16_t> in = noiseSamples();
  const std::wstring file = writePcm16Wav(L"vst.wav", kRate, 1, in);
  HWND frame = startEditor(L"\"" + file + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryLength, kFrames), kFrames);

  choosePlugin(frame, L"Test Half Gain");
  HWND editor = waitEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(SendMessageW(GetDlgItem(editor, TV_VST_PARAMS), LVM_GETITEMCOUNT, 0, 0), 1);
  screenshot(L"vst-parameters");
  PostMessageW(editor, WM_COMMAND, IDOK, 0);
  ASSERT_EQ(waitQuery(frame, kQueryModified, 1, 30000), 1);
  ASSERT_EQ(waitQuery(frame, kQueryBusy, 0, 60000), 0);
  saveInPlace(frame);
  std::vector<int16_t> out = wavSamples(file);
  ASSERT_EQ(out.size(), in.size());
  for (size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(out[i], in[i] * 0.5, 1.0) << i;

  // Undo gives the samples back exactly.
  command(frame, IDM_UNDO);
  settle();
  saveInPlace(frame);
  ASSERT_TRUE(wavSamples(file) == in) << "undo did not restore the samples";

  // The gain row double-clicked, 0.25 typed in the value box: a quarter.
  choosePlugin(frame, L"Test Half Gain");
  editor = waitEditor();
  ASSERT_NE(editor, nullptr);
  HWND list = GetDlgItem(editor, TV_VST_PARAMS);
  RECT header = {};
  GetWindowRect(reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)), &header);
  const int y = (header.bottom - header.top) + 8;  // inside the first row, below the header
  sendInputs({mouseAt(list, 30, y, 0)});
  sendInputs({mouseAt(list, 30, y, MOUSEEVENTF_LEFTDOWN), mouseAt(list, 30, y, MOUSEEVENTF_LEFTUP),
              mouseAt(list, 30, y, MOUSEEVENTF_LEFTDOWN), mouseAt(list, 30, y, MOUSEEVENTF_LEFTUP)});
  HWND valueBox = nullptr;
  for (int i = 0; i < 100 && !valueBox; ++i) {
    HWND d = findDialog(L"Plugiciel VST");
    if (d && GetDlgItem(d, TV_VST_VALUE)) valueBox = d;
    else Sleep(100);
  }
  ASSERT_NE(valueBox, nullptr) << "no value box after the double-click";
  EXPECT_EQ(text(GetDlgItem(valueBox, TV_VST_VALUE)), "0.500000");
  setField(valueBox, TV_VST_VALUE, L"0.25");
  PostMessageW(valueBox, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(valueBox));
  settle();
  screenshot(L"vst-parameter-edited");
  PostMessageW(editor, WM_COMMAND, IDOK, 0);
  ASSERT_EQ(waitQuery(frame, kQueryModified, 1, 30000), 1);
  ASSERT_EQ(waitQuery(frame, kQueryBusy, 0, 60000), 0);
  saveInPlace(frame);
  out = wavSamples(file);
  ASSERT_EQ(out.size(), in.size());
  for (size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(out[i], in[i] * 0.25, 1.0) << i;
}

TEST_F(EditorTest, AFaultingVstModuleLeavesTheEditorAndTheDocumentAsTheyWere) {
  const std::vector<int16_t> in = noiseSamples();
  const std::wstring file = writePcm16Wav(L"vst-fault.wav", kRate, 1, in);
  HWND frame = startEditor(L"\"" + file + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryLength, kFrames), kFrames);
  const LRESULT hash = query(frame, kQuerySoundHash);

  choosePlugin(frame, L"Test Fault");
  HWND editor = waitEditor();
  ASSERT_NE(editor, nullptr);
  PostMessageW(editor, WM_COMMAND, IDOK, 0);
  HWND box = waitDialog(L"Application de l'Effet VST", 30000);
  ASSERT_NE(box, nullptr) << "no failure message";
  EXPECT_EQ(messageBoxText(box), "ECHEC de l'Application de l'Effet VST");
  screenshot(L"vst-fault-message");
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(box));
  ASSERT_EQ(waitQuery(frame, kQueryBusy, 0, 60000), 0);
  EXPECT_TRUE(IsWindow(frame)) << "the editor went down";
  EXPECT_EQ(query(frame, kQueryModified), 0);
  EXPECT_EQ(query(frame, kQuerySoundHash), hash);
  EXPECT_FALSE(undoEnabled(frame)) << "an undo step was recorded";

  // The faulted module is no longer offered; the good one still works in the same session.
  command(frame, IDM_VST);
  HWND chooser = waitDialog(L"Plugiciel VST");
  ASSERT_NE(chooser, nullptr);
  setField(chooser, TV_VST_FOLDER, TV_VST_PLUGINS_W);
  SendMessageW(chooser, WM_COMMAND, MAKEWPARAM(TV_VST_FOLDER, EN_KILLFOCUS), 0);
  EXPECT_EQ(SendMessageW(GetDlgItem(chooser, TV_VST_LIST), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>(L"Test Fault")),
            CB_ERR);
  PostMessageW(chooser, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(waitGone(chooser));
  choosePlugin(frame, L"Test Half Gain");
  editor = waitEditor();
  ASSERT_NE(editor, nullptr);
  PostMessageW(editor, WM_COMMAND, IDOK, 0);
  ASSERT_EQ(waitQuery(frame, kQueryModified, 1, 30000), 1);
  ASSERT_EQ(waitQuery(frame, kQueryBusy, 0, 60000), 0);
  saveInPlace(frame);
  const std::vector<int16_t> out = wavSamples(file);
  ASSERT_EQ(out.size(), in.size());
  for (size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(out[i], in[i] * 0.5, 1.0) << i;
}

TEST_F(EditorTest, VstOwnEditorShowsItsWindowAndItsButtonSetsTheGain) {
  const std::vector<int16_t> in = noiseSamples();
  const std::wstring file = writePcm16Wav(L"vst-own-editor.wav", kRate, 1, in);
  HWND frame = startEditor(L"\"" + file + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryLength, kFrames), kFrames);
  const LRESULT hash = query(frame, kQuerySoundHash);
  DeleteFileW(kEditorCalls.c_str());

  choosePlugin(frame, L"Test Own Editor");
  HWND editor = waitEditor();
  ASSERT_NE(editor, nullptr);
  for (int i = 0; i < 50 && !pluginWindow(editor); ++i) Sleep(100);
  HWND own = pluginWindow(editor);
  ASSERT_NE(own, nullptr) << "the plug-in's window is not in the dialog";
  for (int id : {TV_VST_PARAMS, IDOK, IDCANCEL}) EXPECT_FALSE(IsWindowVisible(GetDlgItem(editor, id))) << id;
  RECT client = {}, ownRect = {};
  GetClientRect(editor, &client);
  GetClientRect(own, &ownRect);
  EXPECT_EQ(client.right, 240);
  EXPECT_EQ(client.bottom, 120);
  EXPECT_EQ(ownRect.right, 240);
  EXPECT_EQ(ownRect.bottom, 120);
  settle(600);  // at least one idle call
  screenshot(L"vst-own-editor");

  // The button clicked, the window closed: the gain it set over the whole file.
  clickQuart(editor);
  PostMessageW(editor, WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_TRUE(waitGone(editor));
  EXPECT_FALSE(IsWindow(own)) << "the plug-in's window outlived the dialog";
  ASSERT_EQ(waitQuery(frame, kQueryModified, 1, 30000), 1);
  ASSERT_EQ(waitQuery(frame, kQueryBusy, 0, 60000), 0);
  saveInPlace(frame);
  std::vector<int16_t> out = wavSamples(file);
  ASSERT_EQ(out.size(), in.size());
  for (size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(out[i], in[i] * 0.25, 1.0) << i;
  EXPECT_EQ(editorCalls(), (std::vector<std::string>{"13", "14", "19", "15 alive"}));

  // Undo ("Annuler") gives the samples back exactly.
  command(frame, IDM_UNDO);
  settle();
  saveInPlace(frame);
  ASSERT_TRUE(wavSamples(file) == in) << "undo did not restore the samples";
  EXPECT_EQ(query(frame, kQuerySoundHash), hash);

  // The button clicked, then Escape: nothing applied, and the plug-in still closes its own window.
  DeleteFileW(kEditorCalls.c_str());
  choosePlugin(frame, L"Test Own Editor");
  editor = waitEditor();
  ASSERT_NE(editor, nullptr);
  for (int i = 0; i < 50 && !pluginWindow(editor); ++i) Sleep(100);
  own = pluginWindow(editor);
  ASSERT_NE(own, nullptr);
  clickQuart(editor);
  sendInputs({keyInput(VK_ESCAPE, false), keyInput(VK_ESCAPE, true)});
  ASSERT_TRUE(waitGone(editor)) << "Escape did not cancel the editor";
  EXPECT_FALSE(IsWindow(own));
  settle(800);
  EXPECT_EQ(query(frame, kQueryBusy), 0);
  EXPECT_EQ(query(frame, kQuerySoundHash), hash);
  const std::vector<std::string> calls = editorCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "15 alive") << "the dialog destroyed the plug-in's window before asking it to close";
}

// Text to speech end to end with the test build's voices (TV_TEST_VOICE names the espeak-ng
// recording the "Voix d'essai" speaks): a new document, command 7004, a sentence typed with real
// keys, the speech pasted as one undo step and no spoken file left behind; a refusing voice shows
// its message and a stalled one is cancelled from the progress window, the dialog staying open.
#include <windows.h>

#include <shlwapi.h>

#include <cstdlib>
#include <cstring>

#include "EditorFixture.h"
#include "speech/win32/SpeechDialogIds.h"

using namespace e2e;

namespace {

const wchar_t kSpeechWav[] = L"Z:" TV_SOURCE_DIR_W L"/tests/data/speech/essai.wav";

struct TestVoice {
  TestVoice() { SetEnvironmentVariableW(L"TV_TEST_VOICE", kSpeechWav); }
  ~TestVoice() { SetEnvironmentVariableW(L"TV_TEST_VOICE", nullptr); }
};

// The 16-bit samples of the recording, read here.
std::vector<int16_t> recording() {
  const std::string wav = readFile(kSpeechWav);
  for (size_t at = 12; at + 8 <= wav.size();) {
    uint32_t size = 0;
    std::memcpy(&size, wav.data() + at + 4, 4);
    if (wav.compare(at, 4, "data") == 0) {
      std::vector<int16_t> out(size / 2);
      std::memcpy(out.data(), wav.data() + at + 8, out.size() * 2);
      return out;
    }
    at += 8 + size + (size & 1);
  }
  return {};
}

// The test query's hash of a document holding exactly these samples (internal scale: × 16).
LRESULT hashOf(const std::vector<int16_t>& samples) {
  uint32_t h = 2166136261u;
  for (int16_t s : samples) h = (h ^ static_cast<uint32_t>(int32_t{s} * 16)) * 16777619u;
  return static_cast<LRESULT>(static_cast<int32_t>(h));
}

void newDocumentWithKeys(HWND frame, const wchar_t* rate) {
  focus(frame);
  keyDown(VK_CONTROL);
  tap('N');
  keyUp(VK_CONTROL);
  HWND dialog = waitDialog(L"Nouveau Fichier");
  ASSERT_NE(dialog, nullptr);
  setField(dialog, 101, rate);
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(dialog));
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);
}

void typeWords(HWND edit, const char* words) {
  focus(GetParent(edit));
  SetFocus(edit);
  for (const char* c = words; *c; ++c) tap(*c == ' ' ? VK_SPACE : static_cast<WORD>(*c - 'a' + 'A'));
}

int selectedVoice(HWND dialog) { return static_cast<int>(SendDlgItemMessageW(dialog, IDC_SPEECH_VOICE, CB_GETCURSEL, 0, 0)); }

void press(HWND dialog, int id) { PostMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// Spoken files of the temporary folder ("Temp<n>.wav" and their locks).
int leftInTemp() {
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  int found = 0;
  for (const wchar_t* pattern : {L"Temp*.wav", L"Temp*.lck"}) {
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW((std::wstring(folder) + pattern).c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) continue;
    do ++found;
    while (FindNextFileW(h, &data));
    FindClose(h);
  }
  return found;
}

// The stand-in speech objects (voice/TestSapiVoice.cpp) put in the place of the system's for as long
// as this object lives: the SAPI 5 voice and stream, with a voice token of their own in the voice
// category, or the SAPI 4 engine enumerator and file audio destination (which Wine does not have).
// The editor's real path speaks through them. What the editor asked of them is in log().
enum class Generation { Sapi5, Sapi4 };

class StandInSpeech {
 public:
  static constexpr const wchar_t* kName = L"Voix SAPI d'essai";
  explicit StandInSpeech(Generation g) {
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring dll(exe);
    dll = dll.substr(0, dll.find_last_of(L'\\') + 1) + L"tv_test_sapi_voice.dll";
    if (g == Generation::Sapi5) {
      // Wine's own server of the voice and stream classes goes back afterwards.
      const wchar_t* wine = L"C:\\windows\\system32\\Speech\\Common\\sapi.dll";
      servers_.push_back({L"{96749377-3391-11D2-9EE3-00C04F797396}", wine});
      servers_.push_back({L"{715D9C59-4442-11D2-9605-00C04F8EE628}", wine});
      writeValue(kToken, nullptr, kName);
      writeValue(kToken, L"CLSID", L"{6E1D2A3B-7F4C-4B8A-9D2E-1C3B5A7F9E0D}");
      writeValue(std::wstring(kToken) + L"\\Attributes", L"Name", kName);
    } else {
      // The engine enumerator and the file audio destination: absent under Wine, removed afterwards.
      servers_.push_back({L"{D67C0280-C743-11CD-80E5-00AA003E4B50}", L""});
      servers_.push_back({L"{D4623720-E4B9-11CF-8D56-00A0C9034A7E}", L""});
    }
    for (Server& s : servers_) {
      writeValue(s.key() + L"\\InprocServer32", nullptr, dll);
      writeValue(s.key() + L"\\InprocServer32", L"ThreadingModel", L"Both");
    }
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    log_ = std::wstring(temp) + L"tv-sapi-voice.log";
    DeleteFileW(log_.c_str());
    SetEnvironmentVariableW(L"TV_TEST_SAPI_LOG", log_.c_str());
    SetEnvironmentVariableW(L"TV_TEST_SAPI_SPEECH", kSpeechWav);
  }
  ~StandInSpeech() {
    for (const Server& s : servers_) {
      if (s.system.empty()) SHDeleteKeyW(HKEY_LOCAL_MACHINE, s.key().c_str());
      else writeValue(s.key() + L"\\InprocServer32", nullptr, s.system);
    }
    SHDeleteKeyW(HKEY_LOCAL_MACHINE, kToken);
    SetEnvironmentVariableW(L"TV_TEST_SAPI_LOG", nullptr);
    SetEnvironmentVariableW(L"TV_TEST_SAPI_SPEECH", nullptr);
    DeleteFileW(log_.c_str());
  }
  std::string log() const { return readFile(log_); }

 private:
  static constexpr const wchar_t* kToken = L"SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\TrelvoxEssai";
  struct Server {
    std::wstring clsid;
    std::wstring system;  // the system's own server, empty where there is none
    std::wstring key() const { return L"Software\\Classes\\CLSID\\" + clsid; }
  };
  static void writeValue(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    HKEY k;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) != ERROR_SUCCESS)
      return;
    RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(k);
  }
  std::vector<Server> servers_;
  std::wstring log_;
};

bool logHas(const std::string& log, const std::string& line) { return log.find(line + "\n") != std::string::npos; }

// The flags of the first Speak call with a text (the log's "speak <hex>" lines).
unsigned long firstSpeakFlags(const std::string& log) {
  const size_t at = log.find("speak ");
  return at == std::string::npos ? 0 : std::strtoul(log.c_str() + at + 6, nullptr, 16);
}

}  // namespace

TEST_F(EditorTest, TypedTextIsSpokenAndPastedAsOneUndoStep) {
  TestVoice voice;
  const std::vector<int16_t> speech = recording();
  ASSERT_GT(speech.size(), 10000u);
  const int tempBefore = leftInTemp();
  HWND frame = startEditor();
  ASSERT_NE(frame, nullptr);
  newDocumentWithKeys(frame, L"22050");
  command(frame, IDM_TEXT_TO_SPEECH);
  HWND dialog = waitDialog(L"Synthétiser Parole");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_SPEECH_VOICE, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(selectedVoice(dialog), 0);
  typeWords(GetDlgItem(dialog, IDC_SPEECH_TEXT), "essai de parole");
  EXPECT_EQ(text(GetDlgItem(dialog, IDC_SPEECH_TEXT)), "essai de parole");
  screenshot(L"speech-dialog");
  press(dialog, IDOK);
  ASSERT_TRUE(waitGone(dialog, 30000));
  EXPECT_EQ(waitQuery(frame, kQueryLength, static_cast<LRESULT>(speech.size())), static_cast<LRESULT>(speech.size()));
  EXPECT_EQ(query(frame, kQueryRate), 22050);
  EXPECT_EQ(query(frame, kQuerySoundHash), hashOf(speech));
  EXPECT_EQ(readSetting(L"Settings", L"TextToSpeechVoice"), "0");
  EXPECT_EQ(leftInTemp(), tempBefore);
  settle(1500);
  screenshot(L"speech-pasted");
  // Annuler takes the whole speech away in one step.
  focus(frame);
  keyDown(VK_CONTROL);
  tap('Z');
  keyUp(VK_CONTROL);
  EXPECT_EQ(waitQuery(frame, kQueryLength, 0), 0);
}

TEST_F(EditorTest, RefusingAndStalledVoicesKeepTheDialogAndTheDocument) {
  TestVoice voice;
  const std::vector<int16_t> speech = recording();
  HWND frame = startEditor();
  ASSERT_NE(frame, nullptr);
  newDocumentWithKeys(frame, L"44100");
  command(frame, IDM_TEXT_TO_SPEECH);
  HWND dialog = waitDialog(L"Synthétiser Parole");
  ASSERT_NE(dialog, nullptr);
  typeWords(GetDlgItem(dialog, IDC_SPEECH_TEXT), "bonjour");

  // A voice that cannot speak: its message, and the dialog is still there.
  chooseRow(dialog, IDC_SPEECH_VOICE, 1);
  press(dialog, IDOK);
  HWND box = waitDialog(L"Erreur");
  ASSERT_NE(box, nullptr);
  EXPECT_NE(messageBoxText(box).find("n'a pas pu prononcer le texte"), std::string::npos) << messageBoxText(box);
  screenshot(L"speech-refused");
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(box));
  EXPECT_TRUE(IsWindow(dialog));

  // A stalled voice: the progress window's Annuler stops it; nothing is inserted.
  chooseRow(dialog, IDC_SPEECH_VOICE, 2);
  press(dialog, IDOK);
  HWND progress = waitDialog(L"Synthétiser Voix");
  ASSERT_NE(progress, nullptr);
  settle(500);
  screenshot(L"speech-progress");
  PostMessageW(progress, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(waitGone(progress));
  settle();
  EXPECT_TRUE(IsWindow(dialog));
  EXPECT_EQ(query(frame, kQueryLength), 0);
  EXPECT_EQ(query(frame, kQueryModified), 0);

  // Annuler closes the dialog; the last choice is offered next time and speaks at 44100 Hz.
  press(dialog, IDCANCEL);
  ASSERT_TRUE(waitGone(dialog));
  command(frame, IDM_TEXT_TO_SPEECH);
  dialog = waitDialog(L"Synthétiser Parole");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(selectedVoice(dialog), 2);
  chooseRow(dialog, IDC_SPEECH_VOICE, 0);
  press(dialog, IDOK);
  ASSERT_TRUE(waitGone(dialog, 30000));
  for (int i = 0; i < 100 && query(frame, kQueryLength) == 0; ++i) settle(100);
  EXPECT_NEAR(query(frame, kQueryLength), 2 * static_cast<LRESULT>(speech.size()), 16);
  EXPECT_EQ(query(frame, kQueryRate), 44100);
  EXPECT_EQ(query(frame, kQueryChannels), 1);
}

// Without the test voices the system's speech interface is used: Wine lists its voice but cannot
// speak with it, which must end in a French message with the dialog still open, never in silence.
TEST_F(EditorTest, SystemVoiceThatCannotSpeakIsReported) {
  HWND frame = startEditor();
  ASSERT_NE(frame, nullptr);
  newDocumentWithKeys(frame, L"44100");
  command(frame, IDM_TEXT_TO_SPEECH);
  HWND dialog = waitDialog(L"Synthétiser Parole");
  ASSERT_NE(dialog, nullptr);
  const LRESULT voices = SendDlgItemMessageW(dialog, IDC_SPEECH_VOICE, CB_GETCOUNT, 0, 0);
  typeWords(GetDlgItem(dialog, IDC_SPEECH_TEXT), "bonjour");
  press(dialog, IDOK);
  HWND box = waitDialog(L"Erreur", 30000);
  ASSERT_NE(box, nullptr) << voices << " voices listed";
  const std::string said = messageBoxText(box);
  EXPECT_TRUE(said.find("Aucun Moteur de Synthèse de Parole Installé.") == 0 ||
              said.find("n'a pas pu prononcer le texte") != std::string::npos)
      << said;
  screenshot(L"speech-system-voice");
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(box));
  EXPECT_TRUE(IsWindow(dialog));
  EXPECT_EQ(query(frame, kQueryLength), 0);
  press(dialog, IDCANCEL);
  EXPECT_TRUE(waitGone(dialog));
}

// The editor's own SAPI 5 sequence against the stand-in voice objects: the voice chosen from the
// system's list, the spoken audio pasted exactly, asked for as 22050 Hz 16-bit mono PCM written into
// a new file, with interest in the end of the input and word boundaries signalled through a Win32
// event, spoken asynchronously; Annuler removes it, no spoken file stays, and Cancel in the middle
// of a slow speech purges the voice and leaves the document as it was.
TEST_F(EditorTest, SapiFiveVoiceSpeaksThroughTheSystemPath) {
  StandInSpeech voice(Generation::Sapi5);
  const std::vector<int16_t> speech = recording();
  ASSERT_GT(speech.size(), 10000u);
  const int tempBefore = leftInTemp();
  HWND frame = startEditor();
  ASSERT_NE(frame, nullptr);
  newDocumentWithKeys(frame, L"22050");
  command(frame, IDM_TEXT_TO_SPEECH);
  HWND dialog = waitDialog(L"Synthétiser Parole");
  ASSERT_NE(dialog, nullptr);
  const LRESULT row = SendDlgItemMessageW(dialog, IDC_SPEECH_VOICE, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                          reinterpret_cast<LPARAM>(StandInSpeech::kName));
  ASSERT_GE(row, 0) << "the test voice's token is not listed";
  chooseRow(dialog, IDC_SPEECH_VOICE, static_cast<int>(row));
  typeWords(GetDlgItem(dialog, IDC_SPEECH_TEXT), "essai de parole");
  press(dialog, IDOK);
  ASSERT_TRUE(waitGone(dialog, 30000)) << voice.log();
  EXPECT_EQ(waitQuery(frame, kQueryLength, static_cast<LRESULT>(speech.size())), static_cast<LRESULT>(speech.size()));
  EXPECT_EQ(query(frame, kQuerySoundHash), hashOf(speech));
  EXPECT_EQ(leftInTemp(), tempBefore);
  const std::string log = voice.log();
  // The chosen token (Wine gives its key name as its id, Windows the whole path).
  EXPECT_NE(log.find("TrelvoxEssai\n"), std::string::npos) << log;
  EXPECT_LT(log.find("voice "), log.find("TrelvoxEssai\n")) << log;
  EXPECT_TRUE(logHas(log, "format 22050 16 1 1")) << log;  // rate, bits, channels, PCM
  EXPECT_TRUE(logHas(log, "mode create-always")) << log;
  EXPECT_TRUE(logHas(log, "notify win32-event")) << log;
  // End of input stream (2), word boundary (5) and the two check bits (30, 33), queued as well.
  EXPECT_TRUE(logHas(log, "interest 240000024 240000024")) << log;
  EXPECT_EQ(firstSpeakFlags(log) & 1u, 1u) << "not asynchronous: " << log;
  EXPECT_NE(log.find("closed "), std::string::npos) << "the stream was never closed: " << log;
  focus(frame);
  keyDown(VK_CONTROL);
  tap('Z');
  keyUp(VK_CONTROL);
  EXPECT_EQ(waitQuery(frame, kQueryLength, 0), 0);

  // A slow speech cancelled from the progress window: the voice is purged, nothing is inserted.
  command(frame, IDM_TEXT_TO_SPEECH);
  dialog = waitDialog(L"Synthétiser Parole");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(selectedVoice(dialog), row) << "the last choice is offered again";
  typeWords(GetDlgItem(dialog, IDC_SPEECH_TEXT), "parle lentement");
  press(dialog, IDOK);
  HWND progress = waitDialog(L"Synthétiser Voix");
  ASSERT_NE(progress, nullptr);
  settle(1000);
  PostMessageW(progress, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(waitGone(progress));
  settle();
  EXPECT_TRUE(IsWindow(dialog));
  EXPECT_EQ(query(frame, kQueryLength), 0);
  EXPECT_TRUE(logHas(voice.log(), "purged")) << voice.log();
  press(dialog, IDCANCEL);
  EXPECT_TRUE(waitGone(dialog));
  EXPECT_EQ(leftInTemp(), tempBefore) << "a spoken file stayed behind";
}

// A SAPI 4 engine beside the system's SAPI 5 voices: listed last with " (SAPI4)", it speaks through
// the editor's SAPI 4 sequence (the text handed over with its terminating zero, the file audio
// destination) and the speech is pasted exactly; a slow one cancelled from the progress window is
// reset and leaves the document and the temporary folder as they were.
TEST_F(EditorTest, SapiFourEngineIsListedAfterTheVoicesAndSpeaks) {
  StandInSpeech engine(Generation::Sapi4);
  const std::vector<int16_t> speech = recording();
  ASSERT_GT(speech.size(), 10000u);
  const int tempBefore = leftInTemp();
  HWND frame = startEditor();
  ASSERT_NE(frame, nullptr);
  newDocumentWithKeys(frame, L"22050");
  command(frame, IDM_TEXT_TO_SPEECH);
  HWND dialog = waitDialog(L"Synthétiser Parole");
  ASSERT_NE(dialog, nullptr);
  const LRESULT count = SendDlgItemMessageW(dialog, IDC_SPEECH_VOICE, CB_GETCOUNT, 0, 0);
  ASSERT_GE(count, 1);
  const LRESULT row = SendDlgItemMessageW(dialog, IDC_SPEECH_VOICE, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                          reinterpret_cast<LPARAM>(L"Orateur d'essai (SAPI4)"));
  EXPECT_EQ(row, count - 1) << "the SAPI 4 engine comes after the SAPI 5 voices";
  ASSERT_GE(row, 0);
  chooseRow(dialog, IDC_SPEECH_VOICE, static_cast<int>(row));
  typeWords(GetDlgItem(dialog, IDC_SPEECH_TEXT), "essai de parole");
  SendDlgItemMessageW(dialog, IDC_SPEECH_VOICE, CB_SHOWDROPDOWN, TRUE, 0);
  settle(300);
  screenshot(L"speech-sapi4-list");
  SendDlgItemMessageW(dialog, IDC_SPEECH_VOICE, CB_SHOWDROPDOWN, FALSE, 0);
  press(dialog, IDOK);
  ASSERT_TRUE(waitGone(dialog, 30000)) << engine.log();
  EXPECT_EQ(waitQuery(frame, kQueryLength, static_cast<LRESULT>(speech.size())), static_cast<LRESULT>(speech.size()));
  EXPECT_EQ(query(frame, kQuerySoundHash), hashOf(speech));
  EXPECT_EQ(leftInTemp(), tempBefore);
  const std::string log = engine.log();
  EXPECT_TRUE(logHas(log, "sapi4 select")) << log;
  EXPECT_TRUE(logHas(log, "sapi4 text 16 zero-terminated")) << log;  // "essai de parole" and its zero
  EXPECT_TRUE(logHas(log, "sapi4 closed " + std::to_string(2 * speech.size()))) << log;
  focus(frame);
  keyDown(VK_CONTROL);
  tap('Z');
  keyUp(VK_CONTROL);
  EXPECT_EQ(waitQuery(frame, kQueryLength, 0), 0);

  command(frame, IDM_TEXT_TO_SPEECH);
  dialog = waitDialog(L"Synthétiser Parole");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(selectedVoice(dialog), row);
  typeWords(GetDlgItem(dialog, IDC_SPEECH_TEXT), "parle lentement");
  press(dialog, IDOK);
  HWND progress = waitDialog(L"Synthétiser Voix");
  ASSERT_NE(progress, nullptr);
  settle(1000);
  PostMessageW(progress, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(waitGone(progress));
  settle();
  EXPECT_TRUE(IsWindow(dialog));
  EXPECT_EQ(query(frame, kQueryLength), 0);
  EXPECT_TRUE(logHas(engine.log(), "sapi4 reset")) << engine.log();
  press(dialog, IDCANCEL);
  EXPECT_TRUE(waitGone(dialog));
  EXPECT_EQ(leftInTemp(), tempBefore) << "a spoken file stayed behind";
}

// Tags from the dialog into the saved files and back, and the publishing formats: a feed with its
// root URL writes both its files, and a refused replacement of a playlist's MP3 changes nothing.
#include <windows.h>

#include <string>
#include <vector>

#include "EditorFixture.h"
#include "app/Handoff.h"
#include "formats/TagDialogIds.h"

using namespace e2e;

namespace {

bool waitIdle(HWND frame, DWORD ms = 60000) {
  settle(300);
  return waitQuery(frame, kQueryBusy, 0, ms) == 0;
}

void openInEditor(HWND frame, const std::wstring& path) {
  const LRESULT before = query(frame, kQueryDocumentCount);
  const std::vector<uint8_t> rec = tv::encodeHandoff({"trelvox-test.exe", utf8Of(path)});
  ASSERT_EQ(sendCopyData(frame, rec.data(), static_cast<DWORD>(rec.size())), TRUE);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, before + 1, 60000), before + 1) << utf8Of(path);
  ASSERT_TRUE(waitIdle(frame));
}

HWND openTagDialog(HWND frame) {
  command(frame, IDM_EDIT_TAGS);
  HWND dialog = waitDialog(L"Edit Audio Tags");
  EXPECT_NE(dialog, nullptr);
  settle();
  return dialog;
}

void closeWith(HWND dialog, int button) {
  PostMessageW(dialog, WM_COMMAND, button, 0);
  ASSERT_TRUE(waitGone(dialog));
  settle();
}

std::string field(HWND dialog, int item) { return text(GetDlgItem(dialog, item)); }

// The Save As dialog given a name; returns with whatever comes next on screen.
void nameInSaveAs(HWND frame, const std::wstring& path) {
  command(frame, IDM_SAVE_AS);
  HWND dialog = waitDialog(L"Enregistrer le Fichier Sous");
  ASSERT_NE(dialog, nullptr);
  settle(500);
  if (!SetDlgItemTextW(dialog, 0x47C, path.c_str())) SetDlgItemTextW(dialog, 0x480, path.c_str());
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(dialog, 20000));
}

}  // namespace

TEST_F(EditorTest, TagsGoFromTheDialogIntoSavedFilesAndBack) {
  const std::wstring source = writeWav(L"tags source.wav", 8000, 8000);
  HWND frame = startEditor(L"\"" + source + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);

  // A track number out of range is refused and the dialog stays; then the tags are stored.
  HWND dialog = openTagDialog(frame);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(field(dialog, IDC_TAG_GENRE), "Blues");
  setField(dialog, IDC_TAG_TITLE, L"Chanson");
  setField(dialog, IDC_TAG_ARTIST, L"Émile");
  setField(dialog, IDC_TAG_ALBUM, L"Disque");
  setField(dialog, IDC_TAG_TRACK, L"300");
  setField(dialog, IDC_TAG_COPYRIGHT, L"2024");
  setField(dialog, IDC_TAG_COMMENT, L"Remarque");
  chooseRow(dialog, IDC_TAG_GENRE, 147);
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  HWND refusal = waitDialog(L"Valeur Invalide");
  ASSERT_NE(refusal, nullptr);
  EXPECT_NE(messageBoxText(refusal).find("255"), std::string::npos) << messageBoxText(refusal);
  closeWith(refusal, IDOK);
  EXPECT_EQ(query(frame, kQueryModified), 0);
  setField(dialog, IDC_TAG_TRACK, L"12");
  screenshot(L"tags-dialog");
  closeWith(dialog, IDOK);
  EXPECT_EQ(query(frame, kQueryModified), 1);

  // WAV and MP3 saves carry them.
  const std::wstring wav = scratchFolder() + L"\\tagged.wav", mp3 = scratchFolder() + L"\\tagged.mp3";
  DeleteFileW(wav.c_str());
  DeleteFileW(mp3.c_str());
  saveAsThroughDialogs(frame, wav, L"Sélectionner Fichier au Format Wave");
  ASSERT_TRUE(waitIdle(frame));
  const std::string wavBytes = readFile(wav);
  EXPECT_NE(wavBytes.find(std::string("IART\x06\0\0\0\xC9mile\0", 14)), std::string::npos);
  EXPECT_NE(wavBytes.find(std::string("DISP\x0c\0\0\0\x01\0\0\0Chanson\0", 20)), std::string::npos);
  saveAsThroughDialogs(frame, mp3, L"Pamètres de l'Encodeur MP3");
  ASSERT_TRUE(waitIdle(frame));
  const std::string mp3Bytes = readFile(mp3);
  ASSERT_GT(mp3Bytes.size(), 128u);
  EXPECT_EQ(mp3Bytes.substr(mp3Bytes.size() - 128, 10), "TAGChanson");
  EXPECT_EQ(static_cast<uint8_t>(mp3Bytes.back()), 147);

  // Both open again with their tags.
  for (const std::wstring& saved : {wav, mp3}) {
    const std::wstring copy = scratchFolder() + L"\\reopened" + saved.substr(saved.rfind(L'.'));
    ASSERT_TRUE(CopyFileW(saved.c_str(), copy.c_str(), FALSE));
    openInEditor(frame, copy);
    dialog = openTagDialog(frame);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(field(dialog, IDC_TAG_TITLE), "Chanson") << utf8Of(copy);
    EXPECT_EQ(field(dialog, IDC_TAG_ARTIST), "Émile") << utf8Of(copy);
    EXPECT_EQ(field(dialog, IDC_TAG_TRACK), "12") << utf8Of(copy);
    EXPECT_EQ(field(dialog, IDC_TAG_GENRE), "Synthpop") << utf8Of(copy);
    closeWith(dialog, IDCANCEL);
    EXPECT_EQ(query(frame, kQueryModified), 0);
  }
}

TEST_F(EditorTest, AFeedWritesItsMp3AndTextAndARefusedReplacementChangesNothing) {
  const std::wstring source = writeWav(L"feed source.wav", 8000, 16000);
  HWND frame = startEditor(L"\"" + source + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);

  const std::wstring rss = scratchFolder() + L"\\Mon & émission.rss", mp3 = scratchFolder() + L"\\Mon & émission.mp3";
  DeleteFileW(rss.c_str());
  DeleteFileW(mp3.c_str());
  nameInSaveAs(frame, rss);
  HWND options = waitDialog(L"Paramètres du Fichier Balado au format RSS");
  ASSERT_NE(options, nullptr);
  settle();
  setField(options, 101, L"http://exemple.fr/balado");
  screenshot(L"tags-feed-options");
  closeWith(options, IDOK);
  ASSERT_TRUE(waitIdle(frame));
  const std::string feed = readFile(rss);
  EXPECT_NE(feed.find("<title>Mon &amp; émission</title>"), std::string::npos) << feed;
  EXPECT_NE(feed.find("url=\"http://exemple.fr/balado/Mon%20%26%20%C3%A9mission.mp3\""), std::string::npos) << feed;
  const std::string mp3Bytes = readFile(mp3);
  ASSERT_GT(mp3Bytes.size(), 1000u);
  EXPECT_NE(feed.find("length=\"" + std::to_string(mp3Bytes.size()) + "\""), std::string::npos) << feed;
  EXPECT_EQ(readSetting(L"RSSEncode", L"RootURL"), "http://exemple.fr/balado");

  // A playlist of the same name would replace that MP3: No leaves every file as it was.
  const std::wstring m3u = scratchFolder() + L"\\Mon & émission.m3u";
  DeleteFileW(m3u.c_str());
  nameInSaveAs(frame, m3u);
  HWND box = waitDialog(L"Trelvox");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(messageBoxText(box), "Ce nom de fichier existe déjà. Voulez-vous le remplacer?");
  closeWith(box, IDNO);
  EXPECT_EQ(findDialog(L"Paramètres du Fichier de liste d'écoute"), nullptr);
  EXPECT_EQ(readFile(mp3), mp3Bytes);
  EXPECT_TRUE(readFile(m3u).empty());
  EXPECT_EQ(GetFileAttributesW(m3u.c_str()), INVALID_FILE_ATTRIBUTES);
}

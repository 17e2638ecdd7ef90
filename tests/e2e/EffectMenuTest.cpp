// The effects of the "Ambiances" menu that have a dialog of their own: the preview button of each
// plays through the editor's player; the stereo-only effects refuse a mono document; the noise
// sample is taken by its own command and then applied; the automatic click repair asks its
// sensitivity and longest click.
#include <random>

#include "EditorFixture.h"
#include "WavFiles.h"

using namespace e2e;

namespace {

constexpr int kPreview = 140;

std::wstring writeNoise(const std::wstring& name, int32_t rate, int channels, int32_t frames) {
  std::mt19937 rng(41);
  std::uniform_int_distribution<int> d(-32767, 32767);
  std::vector<int16_t> pcm;
  for (int32_t i = 0; i < frames * channels; ++i) pcm.push_back(static_cast<int16_t>(d(rng)));
  return writePcm16Wav(name, rate, channels, pcm);
}

void clickButton(HWND dialog, int id) {
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

bool waitLabel(HWND dialog, const std::string& label, DWORD ms) {
  const DWORD end = GetTickCount() + ms;
  while (text(GetDlgItem(dialog, kPreview)) != label) {
    if (GetTickCount() > end) return false;
    Sleep(20);
  }
  return true;
}

}  // namespace

class EffectMenu : public EditorTest {
 protected:
  HWND open(const std::wstring& file, int32_t frames) {
    HWND frame = startEditor(L"\"" + file + L"\"");
    EXPECT_NE(frame, nullptr);
    if (frame) EXPECT_EQ(waitQuery(frame, kQueryLength, frames), frames);
    return frame;
  }
};

// Every dialog with a procedure of its own, and those of the effects the menu now reaches: the
// preview button reads "Précédent", plays through the editor's player ("Stop"), and stops.
TEST_F(EffectMenu, EveryEffectDialogPreviewsThroughThePlayer) {
  const int32_t frames = 22050 * 3;
  HWND frame = open(writeNoise(L"preview-all.wav", 22050, 2, frames), frames);
  ASSERT_NE(frame, nullptr);
  selectTimes(frame, L"0.5", L"2.5");
  const struct {
    int command;
    const wchar_t* title;
    const wchar_t* shot;  // the screenshot of the dialog, to look at its layout
  } dialogs[] = {
      {IDM_EQUALIZER, L"Egalisateur", L"dialog-equalizer"},
      {IDM_COMPRESSOR, L"Compresseur de Gamme d'Amplification", L"dialog-compressor"},
      {IDM_DISTORTION, L"Distorsion", L"dialog-distortion"},
      {IDM_NOISE_REDUCTION, L"Réduction des Bruits", L"dialog-noise-reduction"},
      {IDM_STEREO_PAN, L"Panorama Stéréo", L"dialog-stereo-pan"},
      {IDM_NOISE_GATE, L"Réduction du Bruit", L"dialog-noise-gate"},
      {IDM_LOW_PASS_ONE_POLE, L"Filtre Passe-Bas", L"dialog-low-pass"},
      {IDM_HIGH_PASS_ONE_POLE, L"Filtre Passe-Haut du Premier Ordre", L"dialog-high-pass-one-pole"},
      {IDM_AUTO_CLICK_REPAIR, L"Clic Automatique/Restauration de Claquement", L"dialog-click-repair"},
  };
  for (const auto& d : dialogs) {
    const std::string name = utf8Of(d.title);
    command(frame, d.command);
    HWND dialog = waitDialog(d.title);
    ASSERT_NE(dialog, nullptr) << name;
    HWND button = GetDlgItem(dialog, kPreview);
    ASSERT_NE(button, nullptr) << name << ": no preview button";
    EXPECT_EQ(text(button), "Précédent") << name;
    EXPECT_TRUE(IsWindowEnabled(button)) << name;
    settle();
    screenshot(d.shot);
    clickButton(dialog, kPreview);
    EXPECT_EQ(text(button), "Stop") << name;
    EXPECT_EQ(waitQuery(frame, kQueryPlaying, 1, 3000), 1) << name << ": the player does not play the preview";
    clickButton(dialog, kPreview);
    EXPECT_TRUE(waitLabel(dialog, "Précédent", 3000)) << name;
    EXPECT_EQ(waitQuery(frame, kQueryPlaying, 0, 3000), 0) << name << ": Stop left the player running";
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(waitGone(dialog)) << name;
    settle();
  }
  EXPECT_EQ(query(frame, kQueryModified), 0) << "a previewed and cancelled effect changed the document";
}

// Stereo Pan and vocal reduction need two channels: on a mono document they say so and change
// nothing; the effects without a dialog change the sound at once.
TEST_F(EffectMenu, StereoEffectsRefuseMonoAndTheOthersApplyFromTheMenu) {
  const int32_t frames = 22050 * 2;
  HWND frame = open(writeNoise(L"mono.wav", 22050, 1, frames), frames);
  ASSERT_NE(frame, nullptr);
  for (int id : {IDM_STEREO_PAN, IDM_VOCAL_REDUCTION}) {
    command(frame, id);
    HWND box = waitDialog(L"Conversion en Stéréo Exigée");
    ASSERT_NE(box, nullptr) << id;
    EXPECT_EQ(messageBoxText(box),
              "Cet effet ne peut être appliqué qu'aux fichiers stéréo. Veuillez convertir le fichier en stéréo dans "
              "Fichier->Convertir les Canaux->Stéréo puis réessayez.");
    PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(waitGone(box));
    settle();
    EXPECT_EQ(query(frame, kQueryModified), 0) << id;
  }
  for (int id : {IDM_FADE_OUT_CUT, IDM_AM_RADIO, IDM_TELEPHONE}) {
    const LRESULT before = query(frame, kQuerySoundDigest);
    sendCommand(frame, id);
    waitQuery(frame, kQueryBusy, 0, 15000);
    EXPECT_NE(query(frame, kQuerySoundDigest), before) << id << " changed nothing";
    EXPECT_EQ(query(frame, kQueryModified), 1) << id;
    sendCommand(frame, IDM_UNDO);
    settle();
    EXPECT_EQ(query(frame, kQuerySoundDigest), before) << id << ": undo";
  }
}

// "Échantillon de Bruit" takes the sample (the document stays as it was) and enables "Appliquer
// l'Échantillon de Bruit", which then changes the sound; more than 8 seconds is refused.
TEST_F(EffectMenu, TheNoiseSampleIsTakenByItsOwnCommandThenApplied) {
  const int32_t frames = 22050 * 10;
  HWND frame = open(writeNoise(L"sample.wav", 22050, 2, frames), frames);
  ASSERT_NE(frame, nullptr);
  auto greyed = [&](int id) { return (query(frame, kQueryMenuState, id) & MF_GRAYED) != 0; };
  ASSERT_TRUE(greyed(IDM_NOISE_SAMPLE)) << "no sample taken yet";
  EXPECT_FALSE(greyed(IDM_TAKE_NOISE_SAMPLE));

  selectTimes(frame, L"0.5", L"9.5");  // nine seconds: too long
  command(frame, IDM_TAKE_NOISE_SAMPLE);
  HWND box = waitDialog(L"Erreur de Réduction Manuelle du Bruit");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(messageBoxText(box),
            "Vous ne pouvez pas échantillonner une zone de votre fichier audio supérieure à 8 secondes. Veuillez "
            "sélectionner une zone plus courte.");
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(box));
  settle();
  EXPECT_TRUE(greyed(IDM_NOISE_SAMPLE));

  selectTimes(frame, L"1", L"2");
  const LRESULT before = query(frame, kQuerySoundDigest);
  sendCommand(frame, IDM_TAKE_NOISE_SAMPLE);
  waitQuery(frame, kQueryBusy, 0, 15000);
  EXPECT_FALSE(greyed(IDM_NOISE_SAMPLE)) << "the sample was not taken";
  EXPECT_EQ(query(frame, kQuerySoundDigest), before);
  EXPECT_EQ(query(frame, kQueryModified), 0);

  selectTimes(frame, L"3", L"6");
  sendCommand(frame, IDM_NOISE_SAMPLE);
  waitQuery(frame, kQueryBusy, 0, 30000);
  EXPECT_NE(query(frame, kQuerySoundDigest), before) << "the sample's reduction changed nothing";
  EXPECT_EQ(query(frame, kQueryModified), 1);
}

// The automatic click repair asks its sensitivity and longest click, refuses values out of range,
// and stores what it accepts where it always has (Settings).
TEST_F(EffectMenu, ClickRepairSettingsAreEditedInItsDialog) {
  const int32_t frames = 22050 * 2;
  HWND frame = open(writeNoise(L"clicks.wav", 22050, 1, frames), frames);
  ASSERT_NE(frame, nullptr);
  const LRESULT before = query(frame, kQuerySoundDigest);
  const wchar_t* title = L"Clic Automatique/Restauration de Claquement";
  command(frame, IDM_AUTO_CLICK_REPAIR);
  HWND dialog = waitDialog(title);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(text(GetDlgItem(dialog, 101)), "50");   // nothing stored: the defaults
  EXPECT_EQ(text(GetDlgItem(dialog, 102)), "450");

  const struct {
    const wchar_t *sensitivity, *longest;
    const char* refusal;
  } refused[] = {
      {L"0", L"450", "La sensibilité doit être comprise entre 1 et 100. Veuillez réessayer."},
      {L"101", L"450", "La sensibilité doit être comprise entre 1 et 100. Veuillez réessayer."},
      {L"50", L"0", "La longueur maximale d'un clic doit être comprise entre 1 et 100000 µs. Veuillez réessayer."},
  };
  for (const auto& r : refused) {
    setField(dialog, 101, r.sensitivity);
    setField(dialog, 102, r.longest);
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    HWND box = waitDialog(L"Valeur Invalide");
    ASSERT_NE(box, nullptr) << r.refusal;
    EXPECT_EQ(messageBoxText(box), r.refusal);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(waitGone(box));
    settle();
    ASSERT_TRUE(IsWindowVisible(dialog)) << "a refused value closed the dialog";
  }
  setField(dialog, 101, L"70");
  setField(dialog, 102, L"300");
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(dialog));
  waitQuery(frame, kQueryBusy, 0, 15000);
  EXPECT_EQ(readSetting(L"Settings", L"ClickSensitivity"), "70");
  EXPECT_EQ(readSetting(L"Settings", L"MaxClickLength"), "300");
  EXPECT_NE(query(frame, kQuerySoundDigest), before) << "the repair did not run";

  command(frame, IDM_AUTO_CLICK_REPAIR);
  dialog = waitDialog(title);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(text(GetDlgItem(dialog, 101)), "70");
  EXPECT_EQ(text(GetDlgItem(dialog, 102)), "300");
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(waitGone(dialog));
}

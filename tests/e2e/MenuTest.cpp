// The menu resource against a table of the texts written out here and against the command table
// (in this process: the driver carries the same resources as the editor), and the live frame's
// greying and status help.
#include <windows.h>
#include <commctrl.h>

#include <cstring>

#include "EditorFixture.h"
#include "app/CommandTable.h"

using namespace e2e;

namespace {

std::string menuString(HMENU menu, UINT id, UINT flags) {
  wchar_t buf[512] = {};
  const int n = GetMenuStringW(menu, id, buf, 511, flags);
  return utf8Of(std::wstring(buf, static_cast<size_t>(n > 0 ? n : 0)));
}

// The menu items outside the effects menu: command id, the item's text with its key after a tab,
// and the help text the status line shows for it (null: none is checked). Written out, not taken
// from the program's own table, so that a wrong text in both places is still caught.
struct MenuItem {
  int id;
  const char* text;
  const char* help;
};
const MenuItem kMenuItems[] = {
    {1001, "Nouveau Dossier...\tCtrl+N", "Crée un nouveau fichier audio."},
    {1002, "Ouvrir le Dossier...\tCtrl+O", "Ouvre un fichier existant."},
    {1011, "Charger Piste(s) CD Audio...\tCtrl+L", "Charge les pistes audio depuis les CD."},
    {1003, "Fermer le Dossier", "Ferme le fichier actuel."},
    {1004, "Enregistrer le Fichier\tCtrl+S", "Enregistre le fichier actuel."},
    {1005, "Enregistrer le Fichier Sous...", "Enregistre le fichier actuel sous un nouveau nom ou format."},
    {1009, "Envoyer...", "Envoie le fichier par e-mail."},
    {1006, "Convertir le Taux d'Echantillonnage", "Convertit le taux d'échantillonnage du fichier actuel."},
    {1019, "Editer les Balises ID3...", nullptr},
    {1010, "Options...", "Ajuste les réglages et options Trelvox."},
    {1048, "&Quitter", "Abandon"},
    {2001, "Annuler \tCtrl+Z", "Inverse (annule) la dernière action."},
    {2002, "Couper \tCtrl+X", "Coupe la sélection et la conserve dans le Presse papiers."},
    {2003, "&Copier \tCtrl+C", "Copie la sélection dans le Presse papiers."},
    {2021, "Copier Vers Nouveau", "Copie la zone sélectionnée dans un nouveau fichier."},
    {2004, "&Coller \tCtrl+V", "Insère le contenu du presse papiers."},
    {2025, "Coller Depuis le Presse Papier Windows", "Insère le contenu du presse papiers de la fenêtre."},
    {2005, "Coller le Mixage...", "Mixe le contenu du presse papiers à la zone actuellement sélectionnée."},
    {2026, "Coller le Mixage depuis le Presse Papiers Windows...", "Mixe le contenu du presse papiers de la fenêtre à la zone actuellement sélectionnée."},
    {2007, "Tout Sélectionner\tCtrl+A", "Sélectionne la totalité du dossier."},
    {2022, "Sélectionner depuis le Début\tShift+Début", "Sélectionne tout ce qui précède la position actuelle."},
    {2023, "Sélectionner jusqu'à la Fin\tShift+Fin", "Sélectionne tout au delà de la position actuelle."},
    {2027, "Sélectionner le Délai Spécifié\tCtrl+G", nullptr},
    {2008, "Mixer le Fichier...", "Mixe le fichier actuel à un autre fichier"},
    {2009, "Rejouer en Boucle...", "Rejoue la zone sélectionnée."},
    {2010, "Couper\tCtrl+T", "La zone sélectionnée devient le fichier complet."},
    {2011, "Couper le Début\tCtrl+M", "Supprime tout ce qui précède la position actuelle."},
    {2012, "Couper la Fin\tCtrl+E", "Supprime tout au delà de la position actuelle."},
    {2013, "Coupure Automatique", "Supprime les silences de début et de fin."},
    {2029, "Séparer en Deux à partir de ce Point", "Partage en ce point le fichier actuel en deux fichiers distincts."},
    {2034, "Coupure Auto...", nullptr},
    {2014, "Mettre Sous Silence la Zone Sélectionnée", "Met la zone sélectionnée sous silence."},
    {2028, "Enregistrer la Zone Sélectionnée Sous...", "Enregistre la zone sélectionnée sous un nouveau nom de fichier."},
    {3001, "Enregistrer\tF5", "Enregistre en la position actuelle (ou sur la sélection)."},
    {3002, "Jouer\tF9", "Joue le fichier en cours depuis la position actuelle."},
    {3004, "Jouer à Vitesse Normale\tF10", "Joue le fichier en cours à vitesse normale depuis la position actuelle ."},
    {3003, "Jouer au Ralenti\tF11", "Joue le fichier en cours au ralenti depuis la position actuelle."},
    {3005, "Jouer en Accéléré\tF12", "Joue le fichier en cours à vitesse rapide depuis la position actuelle."},
    {3011, "Jouer en Boucle\tShift+F9", "Rejoue la sélection actuelle."},
    {3006, "Stop\tEchap", "Stoppe la lecture."},
    {3007, "Aller au Début\tDébut", "Retourne au début du fichier."},
    {3008, "Retour Rapide\tF7", "Retour Rapide."},
    {3009, "Avance Rapide\tF8", "Avance rapide"},
    {3010, "Aller à la Fin\tFin", "Avance jusqu'à la fin du fichier en cours."},
    {7001, "Analyse de Fréquence (TFR)", "Visualise la répartition spectrale d'un signal audio."},
    {7005, "Analyse de Fréquence Temporelle (TFRT)", "Visualise la répartition spectrale instationnaire d'une zone sélectionnée de la forme d'onde sonore."},
    {7002, "Générateur de Tonalité", "Crée de nouvelles sonorités."},
    {7004, "Synthèse de Paroles à partir de Texte", "Convertit un format texte en format audio."},
    {7003, "Convertisseur de Lot", "Effectuer plusieurs fonctions d'ambiance ou d'édition en même temps sur le fichier actuel."},
    {8001, "Définir Signet\tCtrl+B", "Conserve la position actuelle du fichier."},
    {8003, "Ouvrir la Liste de Signets\tCtrl+Shift+B", "Place un signet spécifié sur la position actuelle."},
    {8004, "Ajouter Zone\tCtrl+R", "Conserve la sélection actuelle du fichier."},
    {8000, "Ouvrir la Liste des Zones\tCtrl+Shift+R", "Sélectionne une zone spécifiée."},
    {8005, "Assembler les Zones", "Combine les zones en un nouveau fichier."},
    {9001, "Montrer la Barre de Commandes\tCtrl+Shift+A", nullptr},
    {5001, "Zoom Avant\tCtrl+Plus", "Zoom avant."},
    {5002, "Zoom Arrière\tCtrl+Moins", "Zoom arrière."},
    {5003, "Zoom Vers Sélection\tCtrl+Shift+S", "Zoom sur la zone sélectionnée."},
    {5004, "Zoom Maximum\tCtrl+Shift+F", "Affiche la longueur d'onde dans son intégralité."},
    {5005, "Zoom Vertical\tCtrl+Shift+V", "Augmente l'amplitude d'affichage (pour visualiser les sons plus faibles)."},
    {5007, "Afficher la Forme d'Onde en +/-", "Affichage de l'onde + haut / - bas."},
    {5008, "Afficher la Forme d'Onde en L /R", "Affichage de l'onde canal gauche haut / canal droit bas."},
    {5013, "Afficher la Forme d'Onde en doubles canaux G et D", nullptr},
    {5040, "Tout Fermer", "Ferme toutes les Fenêtres."},
    {1012, "Audio", nullptr},
    {1018, "Données", nullptr},
    {1013, "Ouvrir le Projet...", "Ouvre un projet Trelvox."},
    {1014, "Fermer le Projet", "Ferme le projet actuel."},
    {1015, "Enregistrer le Projet", "Enregistre le projet actuel."},
    {1016, "Enregistrer le Projet Sous...", "Enregistre le projet actuel sous un nouveau nom."},
    {1007, "Mono", "Convertit le fichier actuel en mono."},
    {1008, "Stereo", "Convertit le fichier actuel en stéréo."},
    {2015, "Démarrer", "Insère un silence au début."},
    {2016, "Actuel", "Insère un silence à la position actuelle."},
    {2017, "Fin", "Insère un silence à la fin."},
    {2018, "Démarrer", "Insère un autre fichier au début."},
    {2019, "Actuel", "Insère un autre fichier à la position actuelle."},
    {2020, "Fin", "Insère un autre fichier à la fin."},
    {2030, "Marquer la Première Position", nullptr},
    {2031, "Marquer la Seconde Position", nullptr},
    {2032, "Sélection de Marque de Rappel", nullptr},
    {7009, "Clic Automatique/Restauration de Claquement", nullptr},
    {7010, "Clic Manuel/Réparation de Claquement", nullptr},
    {9004, "A Gauche", nullptr},
    {9005, "A Droite", nullptr},
    {9002, "Barre d'Outils Principale", nullptr},
    {9003, "Barre d'Outils des Effets", nullptr},
    {5009, "Cascade", "Fenêtres en cascade sur le Bureau"},
    {5010, "Juxtaposition", "Organise les fenêtres horizontalement sur le Bureau"},
    {5011, "Superposition", "Organise les fenêtres verticalement sur le Bureau"},
    {5012, "Réorganiser les Icones", "Ordonne toutes les Fenêtres réduites"},
};

}  // namespace

TEST(MenuResource, EveryCommandHasItsTextAndPlace) {
  HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  ASSERT_NE(menu, nullptr);
  for (const MenuItem& m : kMenuItems) EXPECT_EQ(menuString(menu, static_cast<UINT>(m.id), MF_BYCOMMAND), m.text) << m.id;
  // And the resource agrees with the command table for every item the table carries.
  for (const tv::CommandEntry& c : tv::commandTable()) {
    if (!c.menuText) continue;
    EXPECT_EQ(menuString(menu, static_cast<UINT>(c.id), MF_BYCOMMAND), tv::menuItemText(c)) << c.id;
  }
  const char* tops[] = {"&Fichier", "&Edition", "&Lecture", "&Ambiances", "&Outils", "&Signets", "&Affichage",
                        "F&enêtre", "&Aide"};
  ASSERT_EQ(GetMenuItemCount(menu), 9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(menuString(menu, static_cast<UINT>(i), MF_BYPOSITION), tops[i]);
  HMENU file = GetSubMenu(menu, 0);
  EXPECT_EQ(GetMenuItemID(file, 23), 1048u) << "the fixed File items take positions 0 to 22";
  EXPECT_EQ(GetMenuItemCount(file), 24);
  EXPECT_EQ(menuString(file, 9, MF_BYPOSITION), "Copier Tous les Fichiers Ouverts vers le CD...");
  EXPECT_EQ(menuString(file, 18, MF_BYPOSITION), "Convertir les Canaux");
  HMENU edit = GetSubMenu(menu, 1);
  bool silence = false, file2 = false;
  for (int i = 0; i < GetMenuItemCount(edit); ++i) {
    silence |= menuString(edit, static_cast<UINT>(i), MF_BYPOSITION) == "Insérer Silence...";
    file2 |= menuString(edit, static_cast<UINT>(i), MF_BYPOSITION) == "Insérer Fichier...";
  }
  EXPECT_TRUE(silence && file2);
  HMENU effects = GetSubMenu(menu, 3);
  std::vector<std::string> subs;
  for (int i = 0; i < GetMenuItemCount(effects); ++i)
    if (GetSubMenu(effects, i)) subs.push_back(menuString(effects, static_cast<UINT>(i), MF_BYPOSITION));
  EXPECT_EQ(subs, (std::vector<std::string>{"Réduction des Bruits", "Effets Spéciaux"}));
  DestroyMenu(menu);
}

TEST_F(EditorTest, GreyingFollowsTheActiveDocumentAndHelpReachesTheStatusLine) {
  HWND frame = startEditor();
  ASSERT_NE(frame, nullptr);
  auto greyed = [&](int id) { return (query(frame, kQueryMenuState, id) & MF_GRAYED) != 0; };
  auto toolbarEnabled = [&](int bar, int id) { return (query(frame, kQueryToolbarState, MAKELPARAM(id, bar)) & TBSTATE_ENABLED) != 0; };
  std::vector<int> needing;
  for (const tv::CommandEntry& c : tv::commandTable())
    if (c.menuText && tv::commandNeedsDocument(c.id)) needing.push_back(c.id);
  for (int id = IDM_AMPLIFY; id <= IDM_DISTORTION; ++id)
    if (id != IDM_COMPRESSOR + 1) needing.push_back(id);  // the one number without an effect
  for (int id : needing) EXPECT_TRUE(greyed(id)) << id << " without a document";
  for (int id : {IDM_NEW, IDM_OPEN, IDM_OPTIONS, IDM_EXIT, IDM_SAVE_SELECTION, IDM_RECORD, IDM_CLOSE_ALL, IDM_SPECTRUM, IDM_ABOUT}) EXPECT_FALSE(greyed(id)) << id;
  for (int id : {IDM_MIX_FILE, IDM_CROP, IDM_INSERT_SILENCE_CURSOR, IDM_COPY_TO_NEW, IDM_SPLIT_AT_CURSOR, IDM_AMPLIFY, IDM_FADE_OUT, IDM_NOISE_REDUCTION, IDM_CROSS_FADE, IDM_SPECTRUM, IDM_SPECTROGRAM}) EXPECT_FALSE(toolbarEnabled(IDC_EFFECTS_TOOLBAR, id)) << id;
  EXPECT_FALSE(toolbarEnabled(IDC_MAIN_TOOLBAR, IDM_BURN_AUDIO_CD));
  EXPECT_FALSE(toolbarEnabled(IDC_MAIN_TOOLBAR, IDM_BOOKMARK_LIST));
  EXPECT_TRUE(toolbarEnabled(IDC_MAIN_TOOLBAR, IDM_NEW));
  for (int id = IDC_TRANSPORT_PLAY; id <= IDC_TRANSPORT_END; ++id) EXPECT_EQ(query(frame, kQueryTransportEnabled, id), 0) << id;
  EXPECT_NE(query(frame, kQueryTransportEnabled, 118), 0);

  const std::wstring a = writeWav(L"grey.wav", 8000, 4000);
  std::vector<uint8_t> rec(33284, 0);
  rec[0] = 2;
  const std::string p = utf8Of(a);
  memcpy(rec.data() + 264, p.data(), p.size());
  sendCopyData(frame, rec.data(), 33284);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);
  // With a document only the commands that wait on the undo history, the clipboards or a noise
  // sample stay grey (the system clipboard is emptied first: it holds no wave data).
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
  for (int id : needing) {
    const bool expectGrey =
        id == IDM_UNDO || id == IDM_REDO || id == IDM_PASTE || id == IDM_PASTE_MIX || id == IDM_PASTE_SYSTEM || id == IDM_PASTE_MIX_SYSTEM || id == IDM_NOISE_SAMPLE;
    EXPECT_EQ(greyed(id), expectGrey) << id << " with a document";
  }
  for (int id : {IDM_MIX_FILE, IDM_CROP, IDM_AMPLIFY, IDM_SPECTROGRAM}) EXPECT_TRUE(toolbarEnabled(IDC_EFFECTS_TOOLBAR, id)) << id;
  for (int id = IDC_TRANSPORT_PLAY; id <= IDC_TRANSPORT_END; ++id) EXPECT_NE(query(frame, kQueryTransportEnabled, id), 0) << id;
  ASSERT_TRUE(modifyByDeletingAll(frame));  // an undoable change
  EXPECT_FALSE(greyed(IDM_UNDO));

  // The help text of every item shows in the status line.
  HWND status = GetDlgItem(frame, IDC_STATUS_BAR);
  ASSERT_NE(status, nullptr);
  for (const MenuItem& m : kMenuItems) {
    if (!m.help) continue;
    SendMessageW(frame, WM_MENUSELECT, MAKEWPARAM(m.id, MF_STRING), 1);
    EXPECT_EQ(text(status), m.help) << m.id;
  }
  for (const tv::CommandEntry& c : tv::commandTable()) {
    if (!c.helpText) continue;
    SendMessageW(frame, WM_MENUSELECT, MAKEWPARAM(c.id, MF_STRING), 1);
    EXPECT_EQ(text(status), c.helpText) << c.id;
  }
  SendMessageW(frame, WM_MENUSELECT, MAKEWPARAM(IDM_RECENT_FIRST, MF_STRING), 1);
  EXPECT_EQ(text(status), "Ouvrir le fichier récemment fermé.");
}

// The Redo item names the state it would bring back, and only while there is one: its text is empty
// when nothing can be redone, also right after switching to a document without that history.
TEST_F(EditorTest, RedoTextIsClearedWhenThereIsNothingToRedo) {
  const std::wstring a = writeWav(L"redo-a.wav", 8000, 4000);
  const std::wstring b = writeWav(L"redo-b.wav", 8000, 4000);
  HWND frame = startEditor(L"\"" + a + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);
  std::vector<uint8_t> rec(33284, 0);
  rec[0] = 2;
  const std::string pb = utf8Of(b);
  memcpy(rec.data() + 264, pb.data(), pb.size());
  ASSERT_EQ(sendCopyData(frame, rec.data(), 33284), TRUE);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 2), 2);
  sendCommand(frame, 134);  // the first document's command-bar entry: "redo-a.wav"
  settle();
  ASSERT_EQ(query(frame, kQueryLength), 4000);
  EXPECT_EQ(query(frame, kQueryMenuTextLength, IDM_REDO), 0) << "a fresh document has nothing to redo";

  ASSERT_TRUE(modifyByDeletingAll(frame));
  EXPECT_EQ(query(frame, kQueryMenuTextLength, IDM_REDO), 0);
  sendCommand(frame, IDM_UNDO);  // Annuler
  ASSERT_EQ(query(frame, kQueryLength), 4000);
  EXPECT_GT(query(frame, kQueryMenuTextLength, IDM_REDO), 0) << "the undone deletion can be redone";
  EXPECT_EQ(query(frame, kQueryMenuState, IDM_REDO) & MF_GRAYED, 0);

  sendCommand(frame, 135);  // the other document, which has no history
  settle();
  EXPECT_EQ(query(frame, kQueryMenuTextLength, IDM_REDO), 0) << "the other document's label stayed";
  EXPECT_NE(query(frame, kQueryMenuState, IDM_REDO) & MF_GRAYED, 0);

  sendCommand(frame, 134);
  settle();
  EXPECT_GT(query(frame, kQueryMenuTextLength, IDM_REDO), 0);
  sendCommand(frame, IDM_REDO);  // Rétablir
  EXPECT_EQ(query(frame, kQueryLength), 0);
  EXPECT_EQ(query(frame, kQueryMenuTextLength, IDM_REDO), 0) << "nothing left to redo";
}

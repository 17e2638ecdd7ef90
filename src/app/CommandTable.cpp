#include "app/CommandTable.h"

namespace tv {

const std::vector<CommandEntry>& commandTable() {
  static const std::vector<CommandEntry> table = {
      // Fichier
      {IDM_NEW, "Nouveau Dossier...\tCtrl+N", "Crée un nouveau fichier audio."},
      {IDM_OPEN, "Ouvrir le Dossier...\tCtrl+O", "Ouvre un fichier existant."},
      {IDM_LOAD_CD, "Charger Piste(s) CD Audio...\tCtrl+L", "Charge les pistes audio depuis les CD."},
      {IDM_CLOSE, "Fermer le Dossier", "Ferme le fichier actuel."},
      {IDM_SAVE, "Enregistrer le Fichier\tCtrl+S", "Enregistre le fichier actuel."},
      {IDM_SAVE_AS, "Enregistrer le Fichier Sous...", "Enregistre le fichier actuel sous un nouveau nom ou format."},
      {IDM_BURN_AUDIO_CD, "Audio", nullptr},
      {IDM_BURN_DATA_CD, "Données", nullptr},
      {IDM_SEND, "Envoyer...", "Envoie le fichier par e-mail."},
      {IDM_OPEN_PROJECT, "Ouvrir le Projet...", "Ouvre un projet Trelvox."},
      {IDM_CLOSE_PROJECT, "Fermer le Projet", "Ferme le projet actuel."},
      {IDM_SAVE_PROJECT, "Enregistrer le Projet", "Enregistre le projet actuel."},
      {IDM_SAVE_PROJECT_AS, "Enregistrer le Projet Sous...", "Enregistre le projet actuel sous un nouveau nom."},
      {IDM_CONVERT_RATE, "Convertir le Taux d'Echantillonnage", "Convertit le taux d'échantillonnage du fichier actuel."},
      {IDM_MONO, "Mono", "Convertit le fichier actuel en mono."},
      {IDM_STEREO, "Stereo", "Convertit le fichier actuel en stéréo."},
      {IDM_EDIT_TAGS, "Editer les Balises ID3...", nullptr},
      {IDM_OPTIONS, "Options...", "Ajuste les réglages et options Trelvox."},
      {IDM_EXIT, "&Quitter", "Abandon"},
      // Edition
      {IDM_UNDO, "Annuler \tCtrl+Z", "Inverse (annule) la dernière action."},
      {IDM_REDO, "Rétablir", nullptr},
      {IDM_CUT, "Couper \tCtrl+X", "Coupe la sélection et la conserve dans le Presse papiers."},
      {IDM_COPY, "&Copier \tCtrl+C", "Copie la sélection dans le Presse papiers."},
      {IDM_COPY_TO_NEW, "Copier Vers Nouveau", "Copie la zone sélectionnée dans un nouveau fichier."},
      {IDM_PASTE, "&Coller \tCtrl+V", "Insère le contenu du presse papiers."},
      {IDM_PASTE_SYSTEM, "Coller Depuis le Presse Papier Windows", "Insère le contenu du presse papiers de la fenêtre."},
      {IDM_PASTE_MIX, "Coller le Mixage...", "Mixe le contenu du presse papiers à la zone actuellement sélectionnée."},
      {IDM_PASTE_MIX_SYSTEM, "Coller le Mixage depuis le Presse Papiers Windows...",
       "Mixe le contenu du presse papiers de la fenêtre à la zone actuellement sélectionnée."},
      {IDM_DELETE, "Supprimer", nullptr},
      {IDM_SELECT_ALL, "Tout Sélectionner\tCtrl+A", "Sélectionne la totalité du dossier."},
      {IDM_SELECT_FROM_START, "Sélectionner depuis le Début\tShift+Début", "Sélectionne tout ce qui précède la position actuelle."},
      {IDM_SELECT_TO_END, "Sélectionner jusqu'à la Fin\tShift+Fin", "Sélectionne tout au delà de la position actuelle."},
      {IDM_SELECT_TIME, "Sélectionner le Délai Spécifié\tCtrl+G", nullptr},
      {IDM_MARK_FIRST, "Marquer la Première Position", nullptr},
      {IDM_MARK_SECOND, "Marquer la Seconde Position", nullptr},
      {IDM_MARK_RECALL, "Sélection de Marque de Rappel", nullptr},
      {IDM_MIX_FILE, "Mixer le Fichier...", "Mixe le fichier actuel à un autre fichier"},
      {IDM_REPEAT, "Rejouer en Boucle...", "Rejoue la zone sélectionnée."},
      {IDM_CROP, "Couper\tCtrl+T", "La zone sélectionnée devient le fichier complet."},
      {IDM_TRIM_START, "Couper le Début\tCtrl+M", "Supprime tout ce qui précède la position actuelle."},
      {IDM_TRIM_END, "Couper la Fin\tCtrl+E", "Supprime tout au delà de la position actuelle."},
      {IDM_AUTO_TRIM, "Coupure Automatique", "Supprime les silences de début et de fin."},
      {IDM_AUTO_SPLIT, "Coupure Auto...", nullptr},
      {IDM_SPLIT_AT_CURSOR, "Séparer en Deux à partir de ce Point", "Partage en ce point le fichier actuel en deux fichiers distincts."},
      {IDM_SILENCE_SELECTION, "Mettre Sous Silence la Zone Sélectionnée", "Met la zone sélectionnée sous silence."},
      {IDM_SAVE_SELECTION, "Enregistrer la Zone Sélectionnée Sous...", "Enregistre la zone sélectionnée sous un nouveau nom de fichier."},
      {IDM_INSERT_SILENCE_START, "Démarrer", "Insère un silence au début."},
      {IDM_INSERT_SILENCE_CURSOR, "Actuel", "Insère un silence à la position actuelle."},
      {IDM_INSERT_SILENCE_END, "Fin", "Insère un silence à la fin."},
      {IDM_INSERT_FILE_START, "Démarrer", "Insère un autre fichier au début."},
      {IDM_INSERT_FILE_CURSOR, "Actuel", "Insère un autre fichier à la position actuelle."},
      {IDM_INSERT_FILE_END, "Fin", "Insère un autre fichier à la fin."},
      // Lecture
      {IDM_RECORD, "Enregistrer\tF5", "Enregistre en la position actuelle (ou sur la sélection)."},
      {IDM_PLAY, "Jouer\tF9", "Joue le fichier en cours depuis la position actuelle."},
      {IDM_PLAY_NORMAL, "Jouer à Vitesse Normale\tF10", "Joue le fichier en cours à vitesse normale depuis la position actuelle ."},
      {IDM_PLAY_SLOW, "Jouer au Ralenti\tF11", "Joue le fichier en cours au ralenti depuis la position actuelle."},
      {IDM_PLAY_FAST, "Jouer en Accéléré\tF12", "Joue le fichier en cours à vitesse rapide depuis la position actuelle."},
      {IDM_LOOP_PLAY, "Jouer en Boucle\tShift+F9", "Rejoue la sélection actuelle."},
      {IDM_STOP, "Stop\tEchap", "Stoppe la lecture."},
      {IDM_GO_START, "Aller au Début\tDébut", "Retourne au début du fichier."},
      {IDM_REWIND, "Retour Rapide\tF7", "Retour Rapide."},
      {IDM_FORWARD, "Avance Rapide\tF8", "Avance rapide"},
      {IDM_GO_END, "Aller à la Fin\tFin", "Avance jusqu'à la fin du fichier en cours."},
      // Outils
      {IDM_SPECTRUM, "Analyse de Fréquence (TFR)", "Visualise la répartition spectrale d'un signal audio."},
      {IDM_SPECTROGRAM, "Analyse de Fréquence Temporelle (TFRT)",
       "Visualise la répartition spectrale instationnaire d'une zone sélectionnée de la forme d'onde sonore."},
      {IDM_AUTO_CLICK_REPAIR, "Clic Automatique/Restauration de Claquement", nullptr},
      {IDM_MANUAL_CLICK_REPAIR, "Clic Manuel/Réparation de Claquement", nullptr},
      {IDM_TONE_GENERATOR, "Générateur de Tonalité", "Crée de nouvelles sonorités."},
      {IDM_TEXT_TO_SPEECH, "Synthèse de Paroles à partir de Texte", "Convertit un format texte en format audio."},
      {IDM_BATCH, "Convertisseur de Lot",
       "Effectuer plusieurs fonctions d'ambiance ou d'édition en même temps sur le fichier actuel."},
      // Signets
      {IDM_BOOKMARK, "Définir Signet\tCtrl+B", "Conserve la position actuelle du fichier."},
      {IDM_BOOKMARK_LIST, "Ouvrir la Liste de Signets\tCtrl+Shift+B", "Place un signet spécifié sur la position actuelle."},
      {IDM_ADD_REGION, "Ajouter Zone\tCtrl+R", "Conserve la sélection actuelle du fichier."},
      {IDM_REGION_LIST, "Ouvrir la Liste des Zones\tCtrl+Shift+R", "Sélectionne une zone spécifiée."},
      {IDM_JOIN_REGIONS, "Assembler les Zones", "Combine les zones en un nouveau fichier."},
      // Affichage
      {IDM_COMMAND_BAR, "Montrer la Barre de Commandes\tCtrl+Shift+A", nullptr},
      {IDM_BAR_LEFT, "A Gauche", nullptr},
      {IDM_BAR_RIGHT, "A Droite", nullptr},
      {IDM_MAIN_TOOLBAR, "Barre d'Outils Principale", nullptr},
      {IDM_EFFECTS_TOOLBAR, "Barre d'Outils des Effets", nullptr},
      {IDM_ZOOM_IN, "Zoom Avant\tCtrl+Plus", "Zoom avant."},
      {IDM_ZOOM_OUT, "Zoom Arrière\tCtrl+Moins", "Zoom arrière."},
      {IDM_ZOOM_SELECTION, "Zoom Vers Sélection\tCtrl+Shift+S", "Zoom sur la zone sélectionnée."},
      {IDM_ZOOM_ALL, "Zoom Maximum\tCtrl+Shift+F", "Affiche la longueur d'onde dans son intégralité."},
      {IDM_ZOOM_VERTICAL, "Zoom Vertical\tCtrl+Shift+V", "Augmente l'amplitude d'affichage (pour visualiser les sons plus faibles)."},
      {IDM_WAVE_PLUS_MINUS, "Afficher la Forme d'Onde en +/-", "Affichage de l'onde + haut / - bas."},
      {IDM_WAVE_LEFT_RIGHT, "Afficher la Forme d'Onde en L /R", "Affichage de l'onde canal gauche haut / canal droit bas."},
      {IDM_WAVE_DUAL_LANES, "Afficher la Forme d'Onde en doubles canaux G et D", nullptr},
      // Fenêtre
      {IDM_CASCADE, "Cascade", "Fenêtres en cascade sur le Bureau"},
      {IDM_TILE_HORIZONTAL, "Juxtaposition", "Organise les fenêtres horizontalement sur le Bureau"},
      {IDM_TILE_VERTICAL, "Superposition", "Organise les fenêtres verticalement sur le Bureau"},
      {IDM_ARRANGE_ICONS, "Réorganiser les Icones", "Ordonne toutes les Fenêtres réduites"},
      {IDM_CLOSE_ALL, "Tout Fermer", "Ferme toutes les Fenêtres."},
      // Aide
      {IDM_HELP_CONTENTS, "&Contenu de l’Aide\tF1", "Affiche le manuel."},
      {IDM_ABOUT, "A propos de", nullptr},
  };
  return table;
}

const CommandEntry* findCommand(int32_t id) {
  for (const CommandEntry& e : commandTable())
    if (e.id == id) return &e;
  return nullptr;
}

const char* commandHelpText(int32_t id) {
  if (id >= IDM_RECENT_FIRST && id <= IDM_RECENT_LAST) return "Ouvrir le fichier récemment fermé.";
  if (id >= IDM_WINDOW_FIRST && id <= IDM_WINDOW_LAST) return "Active la fenêtre sélectionnée.";
  if (id == IDM_ABOUT_HELP) return "Affiche les informations relatives au programme y compris le numéro de version";
  const CommandEntry* e = findCommand(id);
  return e ? e->helpText : nullptr;
}

const std::vector<ToolButton>& mainToolbarButtons() {
  static const std::vector<ToolButton> buttons = {
      {IDM_NEW, "Nouveau"}, {IDM_OPEN, "Ouvrir"}, {IDM_SAVE, "Sauvegarder"}, {0, nullptr},
      {IDM_UNDO, "Annuler"}, {IDM_REDO, "Rétablir"}, {IDM_CUT, "Couper"}, {IDM_COPY, "Copier"}, {IDM_PASTE, "Coller"},
      {IDM_DELETE, "Supprimer"}, {0, nullptr},
      {IDM_LOAD_CD, "Chargement"}, {IDM_BURN_AUDIO_CD, "Gravure du Cd"}, {0, nullptr},
      {IDM_BOOKMARK_LIST, "Signet"}, {IDM_BATCH, "Convertisseur de Lot"}, {0, nullptr},
      {IDM_OPTIONS, "Options"}, {IDM_HELP_BUTTON, "Aide"},
  };
  return buttons;
}

// The click-and-pop button is defined with Copy's identifier; it issues the automatic click repair
// (IDM_AUTO_CLICK_REPAIR) here, which is what its tooltip names.
const std::vector<ToolButton>& effectsToolbarButtons() {
  static const std::vector<ToolButton> buttons = {
      {IDM_COPY_TO_NEW, "Copier dans un Nouveau Dossier"}, {IDM_CROP, "Découper\tCtrl+T"},
      {IDM_SPLIT_AT_CURSOR, "Séparer le Fichier en deux en ce point"}, {IDM_MIX_FILE, "Mixer le Fichier"},
      {IDM_INSERT_SILENCE_CURSOR, "Insérer un Silence à la Position Actuelle"}, {0, nullptr},
      {IDM_AMPLIFY, "Amplifier"}, {IDM_NORMALIZE, "Normaliser"}, {IDM_EQUALIZER, "Egaliseur"}, {IDM_ECHO, "Echo"},
      {IDM_REVERB, "Réverbération"}, {IDM_REVERSE, "Inversion"}, {IDM_FADE_IN, "Ouverture en Fondu"},
      {IDM_FADE_OUT, "Fermeture en Fondu"}, {IDM_CROSS_FADE, "Fondu Enchaîné"}, {IDM_NOISE_REDUCTION, "Réduction des Bruits"},
      {IDM_PITCH, "Modification de Hauteur Tonale"}, {IDM_SPEED, "Modification de Vitesse"},
      {IDM_SPEED_AND_PITCH, "Modification de la Vitesse et de la Hauteur Tonale"}, {IDM_DIRECTX, "DirectX"},
      {IDM_VST, "Plugiciel VST"}, {0, nullptr},
      {IDM_SPECTRUM, "FFT"}, {IDM_AUTO_CLICK_REPAIR, "Cliquetis et Claquements"}, {IDM_SPECTROGRAM, "TFFT"},
  };
  return buttons;
}

bool commandNeedsDocument(int32_t id) {
  return (id >= IDM_CLOSE && id <= IDM_SEND) || (id >= IDM_UNDO && id <= IDM_SELECT_TIME) || (id >= IDM_MARK_FIRST && id <= IDM_REDO) ||
         (id >= IDM_PLAY && id <= IDM_LOOP_PLAY) || (id >= IDM_AMPLIFY && id <= IDM_DISTORTION) || (id >= IDM_ZOOM_IN && id <= IDM_ARRANGE_ICONS) ||
         (id >= IDM_AUTO_CLICK_REPAIR && id <= IDM_MANUAL_CLICK_REPAIR);
}

bool toolbarButtonNeedsDocument(int toolbarId, int32_t command) {
  if (toolbarId == IDC_MAIN_TOOLBAR) return command == IDM_BURN_AUDIO_CD || command == IDM_BOOKMARK_LIST;
  switch (command) {
    case IDM_COPY: case IDM_MIX_FILE: case IDM_CROP: case IDM_INSERT_SILENCE_CURSOR: case IDM_COPY_TO_NEW: case IDM_SPLIT_AT_CURSOR: case IDM_NOISE_REDUCTION: case IDM_SPEED_AND_PITCH:
    case IDM_SPEED: case IDM_PITCH: case IDM_REVERSE: case IDM_DIRECTX: case IDM_VST: case IDM_CROSS_FADE: case IDM_SPECTRUM: case IDM_SPECTROGRAM:
    case IDM_AUTO_CLICK_REPAIR:  // the click-and-pop button, greyed like the Copy-numbered button it stands for
      return true;
    default:
      return command >= IDM_AMPLIFY && command <= IDM_FADE_OUT;
  }
}

}  // namespace tv

/*
 * Describes the frame's commands as data. Single ids carry menu text, shortcut text, help text and
 * an enabling rule, id ranges carry help and a rule for whole groups, and two lists give the main
 * and effects toolbar buttons. Lookups try the single entries first and the ranges second, so an
 * id found in both takes the entry's values. isEnabled turns a rule into yes or no against a
 * CommandState the caller fills. Each table is a function-local static built on first call, so the
 * references and pointers handed out stay valid for the rest of the run.
 */
#include "app/CommandTable.h"

namespace tv {

// The paste, system-paste and noise-sample rules also require an open document, while CanUndo and
// CanRedo use their flag alone. For example, canPaste true with hasDocument false gives false.
bool isEnabled(EnabledWhen rule, const CommandState& s) {
  switch (rule) {
    case EnabledWhen::Always: return true;
    case EnabledWhen::NeedsDocument: return s.hasDocument;
    case EnabledWhen::CanUndo: return s.canUndo;
    case EnabledWhen::CanRedo: return s.canRedo;
    case EnabledWhen::CanPaste: return s.hasDocument && s.canPaste;
    case EnabledWhen::CanPasteSystem: return s.hasDocument && s.canPasteSystem;
    case EnabledWhen::HasNoiseSample: return s.hasDocument && s.hasNoiseSample;
  }
  // Only a value outside the enumerators reaches this line, and it counts as enabled.
  return true;
}

const std::vector<CommandEntry>& commandTable() {
  // Entries are listed menu by menu, and a null menuText marks a command with no menu item of its
  // own. A null keyText or helpText adds nothing. The ampersand in texts such as "&Quitter" makes
  // a Windows menu underline the next letter as its access key.
  static const std::vector<CommandEntry> table = {
      // Fichier
      {IDM_NEW, "Nouveau Dossier...", "Ctrl+N", "Crée un nouveau fichier audio.", EnabledWhen::Always},
      {IDM_OPEN, "Ouvrir le Dossier...", "Ctrl+O", "Ouvre un fichier existant.", EnabledWhen::Always},
      {IDM_LOAD_CD, "Charger Piste(s) CD Audio...", "Ctrl+L", "Charge les pistes audio depuis les CD.", EnabledWhen::Always},
      {IDM_CLOSE, "Fermer le Dossier", nullptr, "Ferme le fichier actuel.", EnabledWhen::NeedsDocument},
      {IDM_SAVE, "Enregistrer le Fichier", "Ctrl+S", "Enregistre le fichier actuel.", EnabledWhen::NeedsDocument},
      {IDM_SAVE_AS, "Enregistrer le Fichier Sous...", nullptr, "Enregistre le fichier actuel sous un nouveau nom ou format.", EnabledWhen::NeedsDocument},
      {IDM_BURN_AUDIO_CD, "Audio", nullptr, nullptr, EnabledWhen::Always},
      {IDM_BURN_DATA_CD, "Données", nullptr, nullptr, EnabledWhen::Always},
      {IDM_SEND, "Envoyer...", nullptr, "Envoie le fichier par e-mail.", EnabledWhen::NeedsDocument},
      {IDM_OPEN_PROJECT, "Ouvrir le Projet...", nullptr, "Ouvre un projet Trelvox.", EnabledWhen::Always},
      {IDM_CLOSE_PROJECT, "Fermer le Projet", nullptr, "Ferme le projet actuel.", EnabledWhen::Always},
      {IDM_SAVE_PROJECT, "Enregistrer le Projet", nullptr, "Enregistre le projet actuel.", EnabledWhen::Always},
      {IDM_SAVE_PROJECT_AS, "Enregistrer le Projet Sous...", nullptr, "Enregistre le projet actuel sous un nouveau nom.", EnabledWhen::Always},
      {IDM_CONVERT_RATE, "Convertir le Taux d'Echantillonnage", nullptr, "Convertit le taux d'échantillonnage du fichier actuel.", EnabledWhen::NeedsDocument},
      {IDM_MONO, "Mono", nullptr, "Convertit le fichier actuel en mono.", EnabledWhen::NeedsDocument},
      {IDM_STEREO, "Stereo", nullptr, "Convertit le fichier actuel en stéréo.", EnabledWhen::NeedsDocument},
      {IDM_EDIT_TAGS, "Editer les Balises ID3...", nullptr, nullptr, EnabledWhen::Always},
      {IDM_OPTIONS, "Options...", nullptr, "Ajuste les réglages et options Trelvox.", EnabledWhen::Always},
      {IDM_EXIT, "&Quitter", nullptr, "Abandon", EnabledWhen::Always},
      // Edition
      {IDM_UNDO, "Annuler ", "Ctrl+Z", "Inverse (annule) la dernière action.", EnabledWhen::CanUndo},
      {IDM_REDO, "Rétablir", nullptr, nullptr, EnabledWhen::CanRedo},
      {IDM_CUT, "Couper ", "Ctrl+X", "Coupe la sélection et la conserve dans le Presse papiers.", EnabledWhen::NeedsDocument},
      {IDM_COPY, "&Copier ", "Ctrl+C", "Copie la sélection dans le Presse papiers.", EnabledWhen::NeedsDocument},
      {IDM_COPY_TO_NEW, "Copier Vers Nouveau", nullptr, "Copie la zone sélectionnée dans un nouveau fichier.", EnabledWhen::NeedsDocument},
      {IDM_PASTE, "&Coller ", "Ctrl+V", "Insère le contenu du presse papiers.", EnabledWhen::CanPaste},
      {IDM_PASTE_SYSTEM, "Coller Depuis le Presse Papier Windows", nullptr, "Insère le contenu du presse papiers de la fenêtre.", EnabledWhen::CanPasteSystem},
      {IDM_PASTE_MIX, "Coller le Mixage...", nullptr, "Mixe le contenu du presse papiers à la zone actuellement sélectionnée.", EnabledWhen::CanPaste},
      {IDM_PASTE_MIX_SYSTEM, "Coller le Mixage depuis le Presse Papiers Windows...", nullptr,
       "Mixe le contenu du presse papiers de la fenêtre à la zone actuellement sélectionnée.", EnabledWhen::CanPasteSystem},
      {IDM_DELETE, "Supprimer", nullptr, nullptr, EnabledWhen::NeedsDocument},
      {IDM_SELECT_ALL, "Tout Sélectionner", "Ctrl+A", "Sélectionne la totalité du dossier.", EnabledWhen::NeedsDocument},
      {IDM_SELECT_FROM_START, "Sélectionner depuis le Début", "Shift+Début", "Sélectionne tout ce qui précède la position actuelle.", EnabledWhen::NeedsDocument},
      {IDM_SELECT_TO_END, "Sélectionner jusqu'à la Fin", "Shift+Fin", "Sélectionne tout au delà de la position actuelle.", EnabledWhen::NeedsDocument},
      {IDM_SELECT_TIME, "Sélectionner le Délai Spécifié", "Ctrl+G", nullptr, EnabledWhen::NeedsDocument},
      {IDM_MARK_FIRST, "Marquer la Première Position", nullptr, nullptr, EnabledWhen::NeedsDocument},
      {IDM_MARK_SECOND, "Marquer la Seconde Position", nullptr, nullptr, EnabledWhen::NeedsDocument},
      {IDM_MARK_RECALL, "Sélection de Marque de Rappel", nullptr, nullptr, EnabledWhen::NeedsDocument},
      {IDM_MIX_FILE, "Mixer le Fichier...", nullptr, "Mixe le fichier actuel à un autre fichier", EnabledWhen::NeedsDocument},
      {IDM_REPEAT, "Rejouer en Boucle...", nullptr, "Rejoue la zone sélectionnée.", EnabledWhen::NeedsDocument},
      {IDM_CROP, "Couper", "Ctrl+T", "La zone sélectionnée devient le fichier complet.", EnabledWhen::NeedsDocument},
      {IDM_TRIM_START, "Couper le Début", "Ctrl+M", "Supprime tout ce qui précède la position actuelle.", EnabledWhen::NeedsDocument},
      {IDM_TRIM_END, "Couper la Fin", "Ctrl+E", "Supprime tout au delà de la position actuelle.", EnabledWhen::NeedsDocument},
      {IDM_AUTO_TRIM, "Coupure Automatique", nullptr, "Supprime les silences de début et de fin.", EnabledWhen::NeedsDocument},
      {IDM_AUTO_SPLIT, "Coupure Auto...", nullptr, nullptr, EnabledWhen::Always},
      {IDM_SPLIT_AT_CURSOR, "Séparer en Deux à partir de ce Point", nullptr, "Partage en ce point le fichier actuel en deux fichiers distincts.", EnabledWhen::Always},
      {IDM_SILENCE_SELECTION, "Mettre Sous Silence la Zone Sélectionnée", nullptr, "Met la zone sélectionnée sous silence.", EnabledWhen::NeedsDocument},
      {IDM_SAVE_SELECTION, "Enregistrer la Zone Sélectionnée Sous...", nullptr, "Enregistre la zone sélectionnée sous un nouveau nom de fichier.", EnabledWhen::Always},
      {IDM_INSERT_SILENCE_START, "Démarrer", nullptr, "Insère un silence au début.", EnabledWhen::NeedsDocument},
      {IDM_INSERT_SILENCE_CURSOR, "Actuel", nullptr, "Insère un silence à la position actuelle.", EnabledWhen::NeedsDocument},
      {IDM_INSERT_SILENCE_END, "Fin", nullptr, "Insère un silence à la fin.", EnabledWhen::NeedsDocument},
      {IDM_INSERT_FILE_START, "Démarrer", nullptr, "Insère un autre fichier au début.", EnabledWhen::NeedsDocument},
      {IDM_INSERT_FILE_CURSOR, "Actuel", nullptr, "Insère un autre fichier à la position actuelle.", EnabledWhen::NeedsDocument},
      {IDM_INSERT_FILE_END, "Fin", nullptr, "Insère un autre fichier à la fin.", EnabledWhen::NeedsDocument},
      // Lecture
      {IDM_RECORD, "Enregistrer", "F5", "Enregistre en la position actuelle (ou sur la sélection).", EnabledWhen::Always},
      {IDM_PLAY, "Jouer", "F9", "Joue le fichier en cours depuis la position actuelle.", EnabledWhen::NeedsDocument},
      {IDM_PLAY_NORMAL, "Jouer à Vitesse Normale", "F10", "Joue le fichier en cours à vitesse normale depuis la position actuelle .", EnabledWhen::NeedsDocument},
      {IDM_PLAY_SLOW, "Jouer au Ralenti", "F11", "Joue le fichier en cours au ralenti depuis la position actuelle.", EnabledWhen::NeedsDocument},
      {IDM_PLAY_FAST, "Jouer en Accéléré", "F12", "Joue le fichier en cours à vitesse rapide depuis la position actuelle.", EnabledWhen::NeedsDocument},
      {IDM_LOOP_PLAY, "Jouer en Boucle", "Shift+F9", "Rejoue la sélection actuelle.", EnabledWhen::NeedsDocument},
      {IDM_STOP, "Stop", "Echap", "Stoppe la lecture.", EnabledWhen::NeedsDocument},
      {IDM_GO_START, "Aller au Début", "Début", "Retourne au début du fichier.", EnabledWhen::NeedsDocument},
      {IDM_REWIND, "Retour Rapide", "F7", "Retour Rapide.", EnabledWhen::NeedsDocument},
      {IDM_FORWARD, "Avance Rapide", "F8", "Avance rapide", EnabledWhen::NeedsDocument},
      {IDM_GO_END, "Aller à la Fin", "Fin", "Avance jusqu'à la fin du fichier en cours.", EnabledWhen::NeedsDocument},
      // Outils
      {IDM_SPECTRUM, "Analyse de Fréquence (TFR)", nullptr, "Visualise la répartition spectrale d'un signal audio.", EnabledWhen::Always},
      {IDM_SPECTROGRAM, "Analyse de Fréquence Temporelle (TFRT)", nullptr,
       "Visualise la répartition spectrale instationnaire d'une zone sélectionnée de la forme d'onde sonore.", EnabledWhen::Always},
      {IDM_AUTO_CLICK_REPAIR, "Clic Automatique/Restauration de Claquement", nullptr, nullptr, EnabledWhen::NeedsDocument},
      {IDM_MANUAL_CLICK_REPAIR, "Clic Manuel/Réparation de Claquement", nullptr, nullptr, EnabledWhen::NeedsDocument},
      {IDM_TONE_GENERATOR, "Générateur de Tonalité", nullptr, "Crée de nouvelles sonorités.", EnabledWhen::Always},
      {IDM_TEXT_TO_SPEECH, "Synthèse de Paroles à partir de Texte", nullptr, "Convertit un format texte en format audio.", EnabledWhen::Always},
      {IDM_BATCH, "Convertisseur de Lot", nullptr,
       "Effectuer plusieurs fonctions d'ambiance ou d'édition en même temps sur le fichier actuel.", EnabledWhen::Always},
      // Signets
      {IDM_BOOKMARK, "Définir Signet", "Ctrl+B", "Conserve la position actuelle du fichier.", EnabledWhen::Always},
      {IDM_BOOKMARK_LIST, "Ouvrir la Liste de Signets", "Ctrl+Shift+B", "Place un signet spécifié sur la position actuelle.", EnabledWhen::Always},
      {IDM_ADD_REGION, "Ajouter Zone", "Ctrl+R", "Conserve la sélection actuelle du fichier.", EnabledWhen::Always},
      {IDM_REGION_LIST, "Ouvrir la Liste des Zones", "Ctrl+Shift+R", "Sélectionne une zone spécifiée.", EnabledWhen::Always},
      {IDM_JOIN_REGIONS, "Assembler les Zones", nullptr, "Combine les zones en un nouveau fichier.", EnabledWhen::Always},
      // Affichage
      {IDM_COMMAND_BAR, "Montrer la Barre de Commandes", "Ctrl+Shift+A", nullptr, EnabledWhen::Always},
      {IDM_BAR_LEFT, "A Gauche", nullptr, nullptr, EnabledWhen::Always},
      {IDM_BAR_RIGHT, "A Droite", nullptr, nullptr, EnabledWhen::Always},
      {IDM_MAIN_TOOLBAR, "Barre d'Outils Principale", nullptr, nullptr, EnabledWhen::Always},
      {IDM_EFFECTS_TOOLBAR, "Barre d'Outils des Effets", nullptr, nullptr, EnabledWhen::Always},
      {IDM_ZOOM_IN, "Zoom Avant", "Ctrl+Plus", "Zoom avant.", EnabledWhen::NeedsDocument},
      {IDM_ZOOM_OUT, "Zoom Arrière", "Ctrl+Moins", "Zoom arrière.", EnabledWhen::NeedsDocument},
      {IDM_ZOOM_SELECTION, "Zoom Vers Sélection", "Ctrl+Shift+S", "Zoom sur la zone sélectionnée.", EnabledWhen::NeedsDocument},
      {IDM_ZOOM_ALL, "Zoom Maximum", "Ctrl+Shift+F", "Affiche la longueur d'onde dans son intégralité.", EnabledWhen::NeedsDocument},
      {IDM_ZOOM_VERTICAL, "Zoom Vertical", "Ctrl+Shift+V", "Augmente l'amplitude d'affichage (pour visualiser les sons plus faibles).", EnabledWhen::NeedsDocument},
      {IDM_WAVE_PLUS_MINUS, "Afficher la Forme d'Onde en +/-", nullptr, "Affichage de l'onde + haut / - bas.", EnabledWhen::NeedsDocument},
      {IDM_WAVE_LEFT_RIGHT, "Afficher la Forme d'Onde en L /R", nullptr, "Affichage de l'onde canal gauche haut / canal droit bas.", EnabledWhen::NeedsDocument},
      {IDM_WAVE_DUAL_LANES, "Afficher la Forme d'Onde en doubles canaux G et D", nullptr, nullptr, EnabledWhen::Always},
      // Fenêtre
      {IDM_CASCADE, "Cascade", nullptr, "Fenêtres en cascade sur le Bureau", EnabledWhen::NeedsDocument},
      {IDM_TILE_HORIZONTAL, "Juxtaposition", nullptr, "Organise les fenêtres horizontalement sur le Bureau", EnabledWhen::NeedsDocument},
      {IDM_TILE_VERTICAL, "Superposition", nullptr, "Organise les fenêtres verticalement sur le Bureau", EnabledWhen::NeedsDocument},
      {IDM_ARRANGE_ICONS, "Réorganiser les Icones", nullptr, "Ordonne toutes les Fenêtres réduites", EnabledWhen::NeedsDocument},
      {IDM_CLOSE_ALL, "Tout Fermer", nullptr, "Ferme toutes les Fenêtres.", EnabledWhen::Always},
      // Aide
      {IDM_HELP_CONTENTS, "&Contenu de l’Aide", "F1", "Affiche le manuel.", EnabledWhen::Always},
      {IDM_ABOUT, "A propos de", nullptr, nullptr, EnabledWhen::Always},
  
      // Without a menu item of their own
      {IDM_NOISE_SAMPLE, nullptr, nullptr, nullptr, EnabledWhen::HasNoiseSample},
      {IDM_ABOUT_HELP, nullptr, nullptr, "Affiche les informations relatives au programme y compris le numéro de version",
       EnabledWhen::Always},
      {IDM_HELP_BUTTON, nullptr, nullptr, nullptr, EnabledWhen::Always},
  };
  // Built once, on the first call, and C++ runs that initialisation only once even with concurrent
  // first callers.
  return table;
}

const std::vector<CommandRange>& commandRanges() {
  // findRange returns the first interval that contains the id, so order decides should two ever
  // overlap. Both ends of each interval are included.
  static const std::vector<CommandRange> ranges = {
      {IDM_RECENT_FIRST, IDM_RECENT_LAST, "Ouvrir le fichier récemment fermé.", EnabledWhen::Always},
      {IDM_WINDOW_FIRST, IDM_WINDOW_LAST, "Active la fenêtre sélectionnée.", EnabledWhen::Always},
      {IDC_DOC_ENTRY_FIRST, IDC_DOC_ENTRY_LAST, nullptr, EnabledWhen::Always},
      // The effect catalog's commands and the taking of a noise sample: those with an effect
      // need a document.
      {IDM_EFFECT_FIRST, IDM_TAKE_NOISE_SAMPLE, nullptr, EnabledWhen::NeedsDocument},
      {IDM_TAKE_NOISE_SAMPLE + 1, IDM_EFFECT_LAST, nullptr, EnabledWhen::Always},
  };
  return ranges;
}

// A linear scan in table order, so if an id appeared twice the first entry would win. It returns
// null for ids found only in a range or nowhere.
const CommandEntry* findCommand(int32_t id) {
  for (const CommandEntry& e : commandTable())
    if (e.id == id) return &e;
  return nullptr;
}

namespace {

// Kept file-local, so the ranges are consulted only through commandHelpText and
// commandEnabledWhen, and only after findCommand fails.
const CommandRange* findRange(int32_t id) {
  for (const CommandRange& r : commandRanges())
    if (id >= r.first && id <= r.last) return &r;
  return nullptr;
}

}  // namespace

// Joins the menu text and the shortcut with a tab, which a Windows menu uses to right-align the
// shortcut. "Nouveau Dossier..." with "Ctrl+N" becomes "Nouveau Dossier...\tCtrl+N". A null
// menuText gives just the tab and key, or "" when there is no key either.
std::string menuItemText(const CommandEntry& e) {
  std::string text = e.menuText ? e.menuText : "";
  if (e.keyText) text.append("\t").append(e.keyText);
  return text;
}

// An entry's help text is returned even when it is null, with no fallback to the ranges, so
// IDM_REDO yields null. Only ids absent from the table reach the ranges, and ids found in neither
// give null.
const char* commandHelpText(int32_t id) {
  if (const CommandEntry* e = findCommand(id)) return e->helpText;
  const CommandRange* r = findRange(id);
  return r ? r->helpText : nullptr;
}

// Ids with no entry and no range default to Always, so an unknown command is never greyed.
EnabledWhen commandEnabledWhen(int32_t id) {
  if (const CommandEntry* e = findCommand(id)) return e->enabledWhen;
  const CommandRange* r = findRange(id);
  return r ? r->enabledWhen : EnabledWhen::Always;
}

// Any rule but Always counts as needing a document, CanUndo and CanRedo included, although
// isEnabled does not test hasDocument for those two.
bool commandNeedsDocument(int32_t id) { return commandEnabledWhen(id) != EnabledWhen::Always; }

const std::vector<ToolButton>& mainToolbarButtons() {
  // Buttons that name no rule take ToolButton's default. A button's rule is its own and is not
  // looked up in commandTable: the CD-burn and bookmark-list buttons need a document while their
  // menu entries are Always. The empty {} entries sit between groups of buttons.
  static const std::vector<ToolButton> buttons = {
      {IDM_NEW, "Nouveau", Pictogram::New},
      {IDM_OPEN, "Ouvrir", Pictogram::Open},
      {IDM_SAVE, "Sauvegarder", Pictogram::Save},
      {},
      {IDM_UNDO, "Annuler", Pictogram::Undo, EnabledWhen::CanUndo},
      {IDM_REDO, "Rétablir", Pictogram::Redo, EnabledWhen::CanRedo},
      {IDM_CUT, "Couper", Pictogram::Cut},
      {IDM_COPY, "Copier", Pictogram::Copy},
      {IDM_PASTE, "Coller", Pictogram::Paste, EnabledWhen::CanPaste},
      {IDM_DELETE, "Supprimer", Pictogram::Delete},
      {},
      {IDM_LOAD_CD, "Chargement", Pictogram::Cd},
      {IDM_BURN_AUDIO_CD, "Gravure du Cd", Pictogram::Cd, EnabledWhen::NeedsDocument},
      {},
      {IDM_BOOKMARK_LIST, "Signet", Pictogram::Bookmark, EnabledWhen::NeedsDocument},
      {IDM_BATCH, "Convertisseur de Lot", Pictogram::Batch},
      {},
      {IDM_OPTIONS, "Options", Pictogram::Options},
      {IDM_HELP_BUTTON, "Aide", Pictogram::Help},
  };
  return buttons;
}

// Every effects-toolbar button needs a document. The click-and-pop button is defined with Copy's
// identifier; it issues the automatic click repair (IDM_AUTO_CLICK_REPAIR) here, which is what its
// tooltip names, and is greyed like the Copy-numbered button it stands for.
const std::vector<ToolButton>& effectsToolbarButtons() {
  // d shortens the one rule that every row of this list repeats.
  constexpr EnabledWhen d = EnabledWhen::NeedsDocument;
  // FFT and TFFT share Pictogram::Spectrum, and DirectX and VST share Pictogram::Plugin, so only
  // their tooltip text tells them apart. The crop tooltip carries a tab and its shortcut inside
  // the string.
  static const std::vector<ToolButton> buttons = {
      {IDM_COPY_TO_NEW, "Copier dans un Nouveau Dossier", Pictogram::Properties, d},
      {IDM_CROP, "Découper\tCtrl+T", Pictogram::Trim, d},
      {IDM_SPLIT_AT_CURSOR, "Séparer le Fichier en deux en ce point", Pictogram::Split, d},
      {IDM_MIX_FILE, "Mixer le Fichier", Pictogram::PasteMix, d},
      {IDM_INSERT_SILENCE_CURSOR, "Insérer un Silence à la Position Actuelle", Pictogram::Silence, d},
      {},
      {IDM_AMPLIFY, "Amplifier", Pictogram::Amplify, d},
      {IDM_NORMALIZE, "Normaliser", Pictogram::Normalize, d},
      {IDM_EQUALIZER, "Egaliseur", Pictogram::Equalizer, d},
      {IDM_ECHO, "Echo", Pictogram::Echo, d},
      {IDM_REVERB, "Réverbération", Pictogram::Reverb, d},
      {IDM_REVERSE, "Inversion", Pictogram::Reverse, d},
      {IDM_FADE_IN, "Ouverture en Fondu", Pictogram::FadeIn, d},
      {IDM_FADE_OUT, "Fermeture en Fondu", Pictogram::FadeOut, d},
      {IDM_CROSS_FADE, "Fondu Enchaîné", Pictogram::Envelope, d},
      {IDM_NOISE_REDUCTION, "Réduction des Bruits", Pictogram::NoiseReduction, d},
      {IDM_PITCH, "Modification de Hauteur Tonale", Pictogram::Pitch, d},
      {IDM_SPEED, "Modification de Vitesse", Pictogram::Speed, d},
      {IDM_SPEED_AND_PITCH, "Modification de la Vitesse et de la Hauteur Tonale", Pictogram::Convert, d},
      {IDM_DIRECTX, "DirectX", Pictogram::Plugin, d},
      {IDM_VST, "Plugiciel VST", Pictogram::Plugin, d},
      {},
      {IDM_SPECTRUM, "FFT", Pictogram::Spectrum, d},
      {IDM_AUTO_CLICK_REPAIR, "Cliquetis et Claquements", Pictogram::Filter, d},
      {IDM_SPECTROGRAM, "TFFT", Pictogram::Spectrum, d},
  };
  return buttons;
}

// Controls numbered from IDC_BAR_TOOL_FIRST map by offset into kCommands, so the first gives
// IDM_BOOKMARK_LIST and the third gives IDM_SPECTRUM. A new control needs its command added at the
// matching position.
int32_t barToolCommand(int32_t controlId) {
  static constexpr int32_t kCommands[] = {IDM_BOOKMARK_LIST, IDM_REGION_LIST, IDM_SPECTRUM, IDM_BATCH};
  // Fails the build when the span of control ids and the array length differ, which would
  // otherwise index past the array or leave a control without a command.
  static_assert(IDC_BAR_TOOL_LAST - IDC_BAR_TOOL_FIRST + 1 == sizeof kCommands / sizeof kCommands[0]);
  // Ids outside the span return 0, meaning no command, and the test also keeps the index inside
  // kCommands.
  if (controlId < IDC_BAR_TOOL_FIRST || controlId > IDC_BAR_TOOL_LAST) return 0;
  return kCommands[controlId - IDC_BAR_TOOL_FIRST];
}

// IDC_MAIN_TOOLBAR selects the main list and any other id selects the effects list. The result
// follows the button's rule, not commandTable's, and is false for a command not on that toolbar.
bool toolbarButtonNeedsDocument(int toolbarId, int32_t command) {
  for (const ToolButton& b : toolbarId == IDC_MAIN_TOOLBAR ? mainToolbarButtons() : effectsToolbarButtons())
    if (b.command && b.command == command) return b.enabledWhen != EnabledWhen::Always;
  return false;
}

}  // namespace tv

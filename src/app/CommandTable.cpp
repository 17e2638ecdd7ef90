#include "app/CommandTable.h"

namespace tv {

const std::vector<CommandEntry>& commandTable() {
  static const std::vector<CommandEntry> table = {
      // Fichier
      {1001, "Nouveau Dossier...\tCtrl+N", "Crée un nouveau fichier audio."},
      {1002, "Ouvrir le Dossier...\tCtrl+O", "Ouvre un fichier existant."},
      {1011, "Charger Piste(s) CD Audio...\tCtrl+L", "Charge les pistes audio depuis les CD."},
      {1003, "Fermer le Dossier", "Ferme le fichier actuel."},
      {1004, "Enregistrer le Fichier\tCtrl+S", "Enregistre le fichier actuel."},
      {1005, "Enregistrer le Fichier Sous...", "Enregistre le fichier actuel sous un nouveau nom ou format."},
      {1012, "Audio", nullptr},
      {1018, "Données", nullptr},
      {1009, "Envoyer...", "Envoie le fichier par e-mail."},
      {1013, "Ouvrir le Projet...", "Ouvre un projet Trelvox."},
      {1014, "Fermer le Projet", "Ferme le projet actuel."},
      {1015, "Enregistrer le Projet", "Enregistre le projet actuel."},
      {1016, "Enregistrer le Projet Sous...", "Enregistre le projet actuel sous un nouveau nom."},
      {1006, "Convertir le Taux d'Echantillonnage", "Convertit le taux d'échantillonnage du fichier actuel."},
      {1007, "Mono", "Convertit le fichier actuel en mono."},
      {1008, "Stereo", "Convertit le fichier actuel en stéréo."},
      {1019, "Editer les Balises ID3...", nullptr},
      {1010, "Options...", "Ajuste les réglages et options Trelvox."},
      {1048, "&Quitter", "Abandon"},
      // Edition
      {2001, "Annuler \tCtrl+Z", "Inverse (annule) la dernière action."},
      {2033, "Rétablir", nullptr},
      {2002, "Couper \tCtrl+X", "Coupe la sélection et la conserve dans le Presse papiers."},
      {2003, "&Copier \tCtrl+C", "Copie la sélection dans le Presse papiers."},
      {2021, "Copier Vers Nouveau", "Copie la zone sélectionnée dans un nouveau fichier."},
      {2004, "&Coller \tCtrl+V", "Insère le contenu du presse papiers."},
      {2025, "Coller Depuis le Presse Papier Windows", "Insère le contenu du presse papiers de la fenêtre."},
      {2005, "Coller le Mixage...", "Mixe le contenu du presse papiers à la zone actuellement sélectionnée."},
      {2026, "Coller le Mixage depuis le Presse Papiers Windows...",
       "Mixe le contenu du presse papiers de la fenêtre à la zone actuellement sélectionnée."},
      {2006, "Supprimer", nullptr},
      {2007, "Tout Sélectionner\tCtrl+A", "Sélectionne la totalité du dossier."},
      {2022, "Sélectionner depuis le Début\tShift+Début", "Sélectionne tout ce qui précède la position actuelle."},
      {2023, "Sélectionner jusqu'à la Fin\tShift+Fin", "Sélectionne tout au delà de la position actuelle."},
      {2027, "Sélectionner le Délai Spécifié\tCtrl+G", nullptr},
      {2030, "Marquer la Première Position", nullptr},
      {2031, "Marquer la Seconde Position", nullptr},
      {2032, "Sélection de Marque de Rappel", nullptr},
      {2008, "Mixer le Fichier...", "Mixe le fichier actuel à un autre fichier"},
      {2009, "Rejouer en Boucle...", "Rejoue la zone sélectionnée."},
      {2010, "Couper\tCtrl+T", "La zone sélectionnée devient le fichier complet."},
      {2011, "Couper le Début\tCtrl+M", "Supprime tout ce qui précède la position actuelle."},
      {2012, "Couper la Fin\tCtrl+E", "Supprime tout au delà de la position actuelle."},
      {2013, "Coupure Automatique", "Supprime les silences de début et de fin."},
      {2034, "Coupure Auto...", nullptr},
      {2029, "Séparer en Deux à partir de ce Point", "Partage en ce point le fichier actuel en deux fichiers distincts."},
      {2014, "Mettre Sous Silence la Zone Sélectionnée", "Met la zone sélectionnée sous silence."},
      {2028, "Enregistrer la Zone Sélectionnée Sous...", "Enregistre la zone sélectionnée sous un nouveau nom de fichier."},
      {2015, "Démarrer", "Insère un silence au début."},
      {2016, "Actuel", "Insère un silence à la position actuelle."},
      {2017, "Fin", "Insère un silence à la fin."},
      {2018, "Démarrer", "Insère un autre fichier au début."},
      {2019, "Actuel", "Insère un autre fichier à la position actuelle."},
      {2020, "Fin", "Insère un autre fichier à la fin."},
      // Lecture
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
      // Outils
      {7001, "Analyse de Fréquence (TFR)", "Visualise la répartition spectrale d'un signal audio."},
      {7005, "Analyse de Fréquence Temporelle (TFRT)",
       "Visualise la répartition spectrale instationnaire d'une zone sélectionnée de la forme d'onde sonore."},
      {7009, "Clic Automatique/Restauration de Claquement", nullptr},
      {7010, "Clic Manuel/Réparation de Claquement", nullptr},
      {7002, "Générateur de Tonalité", "Crée de nouvelles sonorités."},
      {7004, "Synthèse de Paroles à partir de Texte", "Convertit un format texte en format audio."},
      {7003, "Convertisseur de Lot",
       "Effectuer plusieurs fonctions d'ambiance ou d'édition en même temps sur le fichier actuel."},
      // Signets
      {8001, "Définir Signet\tCtrl+B", "Conserve la position actuelle du fichier."},
      {8003, "Ouvrir la Liste de Signets\tCtrl+Shift+B", "Place un signet spécifié sur la position actuelle."},
      {8004, "Ajouter Zone\tCtrl+R", "Conserve la sélection actuelle du fichier."},
      {8000, "Ouvrir la Liste des Zones\tCtrl+Shift+R", "Sélectionne une zone spécifiée."},
      {8005, "Assembler les Zones", "Combine les zones en un nouveau fichier."},
      // Affichage
      {9001, "Montrer la Barre de Commandes\tCtrl+Shift+A", nullptr},
      {9004, "A Gauche", nullptr},
      {9005, "A Droite", nullptr},
      {9002, "Barre d'Outils Principale", nullptr},
      {9003, "Barre d'Outils des Effets", nullptr},
      {5001, "Zoom Avant\tCtrl+Plus", "Zoom avant."},
      {5002, "Zoom Arrière\tCtrl+Moins", "Zoom arrière."},
      {5003, "Zoom Vers Sélection\tCtrl+Shift+S", "Zoom sur la zone sélectionnée."},
      {5004, "Zoom Maximum\tCtrl+Shift+F", "Affiche la longueur d'onde dans son intégralité."},
      {5005, "Zoom Vertical\tCtrl+Shift+V", "Augmente l'amplitude d'affichage (pour visualiser les sons plus faibles)."},
      {5007, "Afficher la Forme d'Onde en +/-", "Affichage de l'onde + haut / - bas."},
      {5008, "Afficher la Forme d'Onde en L /R", "Affichage de l'onde canal gauche haut / canal droit bas."},
      {5013, "Afficher la Forme d'Onde en doubles canaux G et D", nullptr},
      // Fenêtre
      {5009, "Cascade", "Fenêtres en cascade sur le Bureau"},
      {5010, "Juxtaposition", "Organise les fenêtres horizontalement sur le Bureau"},
      {5011, "Superposition", "Organise les fenêtres verticalement sur le Bureau"},
      {5012, "Réorganiser les Icones", "Ordonne toutes les Fenêtres réduites"},
      {5040, "Tout Fermer", "Ferme toutes les Fenêtres."},
      // Aide
      {6000, "&Contenu de l’Aide\tF1", "Affiche le manuel."},
      {9090, "A propos de", nullptr},
  };
  return table;
}

const CommandEntry* findCommand(int32_t id) {
  for (const CommandEntry& e : commandTable())
    if (e.id == id) return &e;
  return nullptr;
}

const char* commandHelpText(int32_t id) {
  if (id >= 1050 && id <= 1060) return "Ouvrir le fichier récemment fermé.";
  if (id >= 5017 && id <= 5036) return "Active la fenêtre sélectionnée.";
  if (id == 6013) return "Affiche les informations relatives au programme y compris le numéro de version";
  const CommandEntry* e = findCommand(id);
  return e ? e->helpText : nullptr;
}

const std::vector<ToolButton>& mainToolbarButtons() {
  static const std::vector<ToolButton> buttons = {
      {1001, "Nouveau"}, {1002, "Ouvrir"}, {1004, "Sauvegarder"}, {0, nullptr},
      {2001, "Annuler"}, {2033, "Rétablir"}, {2002, "Couper"}, {2003, "Copier"}, {2004, "Coller"},
      {2006, "Supprimer"}, {0, nullptr},
      {1011, "Chargement"}, {1012, "Gravure du Cd"}, {0, nullptr},
      {8003, "Signet"}, {7003, "Convertisseur de Lot"}, {0, nullptr},
      {1010, "Options"}, {kCmdHelpButton, "Aide"},
  };
  return buttons;
}

// The click-and-pop button is defined with Copy's identifier; it issues the automatic click repair
// (7009) here, which is what its tooltip names.
const std::vector<ToolButton>& effectsToolbarButtons() {
  static const std::vector<ToolButton> buttons = {
      {2021, "Copier dans un Nouveau Dossier"}, {2010, "Découper\tCtrl+T"},
      {2029, "Séparer le Fichier en deux en ce point"}, {2008, "Mixer le Fichier"},
      {2016, "Insérer un Silence à la Position Actuelle"}, {0, nullptr},
      {4001, "Amplifier"}, {4002, "Normaliser"}, {4003, "Egaliseur"}, {4004, "Echo"},
      {4005, "Réverbération"}, {4018, "Inversion"}, {4006, "Ouverture en Fondu"},
      {4007, "Fermeture en Fondu"}, {4021, "Fondu Enchaîné"}, {4010, "Réduction des Bruits"},
      {4016, "Modification de Hauteur Tonale"}, {4015, "Modification de Vitesse"},
      {4014, "Modification de la Vitesse et de la Hauteur Tonale"}, {4019, "DirectX"},
      {4020, "Plugiciel VST"}, {0, nullptr},
      {7001, "FFT"}, {7009, "Cliquetis et Claquements"}, {7005, "TFFT"},
  };
  return buttons;
}

bool commandNeedsDocument(int32_t id) {
  return (id >= 1003 && id <= 1009) || (id >= 2001 && id <= 2027) || (id >= 2030 && id <= 2033) ||
         (id >= 3002 && id <= 3011) || (id >= 4001 && id <= 4026) || (id >= 5001 && id <= 5012) ||
         (id >= 7009 && id <= 7010);
}

bool toolbarButtonNeedsDocument(int toolbarId, int32_t command) {
  if (toolbarId == 89) return command == 1012 || command == 8003;
  switch (command) {
    case 2003: case 2008: case 2010: case 2016: case 2021: case 2029: case 4010: case 4014:
    case 4015: case 4016: case 4018: case 4019: case 4020: case 4021: case 7001: case 7005:
    case 7009:  // the click-and-pop button, greyed like the Copy-numbered button it stands for
      return true;
    default:
      return command >= 4001 && command <= 4007;
  }
}

}  // namespace tv

// The Save As dialog's name follows its type, as Windows programs do: choosing a type changes the
// typed name's extension, and a name typed with another format's extension is saved in the type the
// user chose (its extension replaced). The type "Tous les fichiers (*.*)" leaves the name to decide.
#pragma once
#include <string>

namespace tv {

// `name` (a file name or a path, possibly empty) made to fit the save type at `typeIndex` (counted
// from 1, as the dialog counts; see saveFileTypes):
// - an extension the type lists (any case), or the last type (every file), or an empty name: as it is;
// - an extension of another format the table knows: replaced by the type's first extension when
//   the user chose the type (`typeChosen`); kept when the type is still the one the dialog opened
//   with, since the typed extension is then the user's choice;
// - no extension, or one no format knows ("prise.2"): the type's first extension is added.
std::string nameForSaveType(const std::string& name, int typeIndex, bool typeChosen = true);

}  // namespace tv

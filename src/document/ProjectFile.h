// Project files (".tvp"): every document of the workspace with its positions, bookmarks and whole
// audio, then every region with its audio. Version 2 is written, versions 1 and 2 are read. The
// audio moves 8192 frames at a time between the block files and the project file, so memory does
// not grow with the project. Saving goes through a temporary beside the project that replaces it
// only when complete; reading checks every length and count against the bytes that remain.
#pragma once
#include <string>

#include "core/Progress.h"
#include "core/TaskResult.h"
#include "document/Workspace.h"

namespace tv {

constexpr uint8_t kProjectVersion = 2;

extern const char* const kProjectDamagedText;      // "Trelvox impossible de charger le projet. …"
extern const char* const kProjectVersionText;      // "Ce fichier ne peut être lu avec cette version …"
extern const char* const kProjectVersionCaption;   // "Erreur Fichier"

// Writes the workspace as version 2. On Done every document's modified flag is cleared; on
// Failed or Cancelled the previous file at `path` is as it was and nothing is marked saved.
// *error: the French message of a failure (not of a cancel).
TaskResult writeProject(const std::string& path, Workspace& ws, IProgress& progress, std::string* error);

// Appends the file's documents and regions to the workspace, each once it is read completely, and
// sets projectPath on success. On Failed, *error and *caption hold the message to show.
TaskResult readProject(const std::string& path, Workspace& ws, IProgress& progress, std::string* error,
                       std::string* caption = nullptr);

}  // namespace tv

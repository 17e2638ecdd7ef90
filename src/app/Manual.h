// The user manual: an HTML file installed beside the editor's program, opened in the system's
// browser by Help ("Contenu de l'Aide", F1, the toolbar's help button, the list windows' "&Aide").
#pragma once
#include <cstdint>
#include <string>

namespace tv {

constexpr const char* kManualFileName = "manual.html";

// The manual beside the program `programPath` ("C:\Trelvox\trelvox.exe" → "C:\Trelvox\manual.html");
// empty when the result would be too long for the file system (a shortened path names another file).
std::string manualPathBeside(const std::string& programPath);

enum class ManualOpen : uint8_t {
  Opened,
  Missing,  // no file at the manual's place
  Failed,   // the system could not open it (no browser, no association, refused)
};

// The message a user gets when the manual does not open ("" for Opened); `path` names the file.
std::string manualMessage(ManualOpen result, const std::string& path);

}  // namespace tv

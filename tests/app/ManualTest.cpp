#include <gtest/gtest.h>

#include <string>

#include "app/Manual.h"

using namespace tv;

// The manual sits beside the program, whatever the program's folder and separators.
TEST(Manual, LivesBesideTheProgram) {
  struct { std::string program, manual; } cases[] = {
      {"C:\\Program Files\\Trelvox\\trelvox.exe", "C:\\Program Files\\Trelvox\\manual.html"},
      {"Z:\\work\\build\\win32\\tests\\e2e\\trelvox-test.exe", "Z:\\work\\build\\win32\\tests\\e2e\\manual.html"},
      {"/opt/tv/trelvox", "/opt/tv/manual.html"},
      {"C:\\trelvox.exe", "C:\\manual.html"},
      {"trelvox.exe", "./manual.html"},
      // A folder so long that the manual's path would not fit: no path rather than a cut one.
      {"C:\\" + std::string(250, 'a') + "\\trelvox.exe", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(manualPathBeside(c.program), c.manual) << c.program;
}

TEST(Manual, MessagesNameTheFileAndWhatWentWrong) {
  const std::string path = "C:\\Trelvox\\manual.html";
  EXPECT_EQ(manualMessage(ManualOpen::Opened, path), "");
  EXPECT_EQ(manualMessage(ManualOpen::Missing, path),
            "Le manuel de Trelvox est introuvable. Le fichier \"C:\\Trelvox\\manual.html\" n'existe pas : "
            "veuillez réinstaller Trelvox.");
  EXPECT_EQ(manualMessage(ManualOpen::Failed, path),
            "Trelvox ne parvient pas à ouvrir le manuel \"C:\\Trelvox\\manual.html\". Aucun navigateur ne semble "
            "associé aux pages HTML ; vous pouvez ouvrir ce fichier vous-même.");
}

// Images written by `trelvox-cli iso` read back by the reference readers (isoinfo, xorriso, 7z,
// iso-info, pycdlib) and compared with genisoimage's image of the same sources
// (iso_reference.py does the reading; this test builds the sources and says what to expect).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/Ci.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using tvtest::ScratchDir;

const std::string kReference = std::string(TV_TEST_DATA_DIR) + "/../interop/iso_reference.py";

std::string cli() {
  const char* exe = std::getenv("TV_CLI");
  return exe ? exe : "trelvox-cli";
}
std::string python() { return tvtest::runCommand("test -x /usr/bin/python3") == 0 ? "/usr/bin/python3" : "python3"; }
std::string quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string run(const std::string& command, int* code) {
  ScratchDir tmp;
  *code = tvtest::runCommand(command + " >" + tmp.file("out.txt") + " 2>&1");
  const auto b = tvtest::readFileBytes(tmp.file("out.txt"));
  return std::string(b.begin(), b.end());
}

std::vector<uint8_t> bytesOf(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    v[i] = static_cast<uint8_t>(seed >> 16);
  }
  return v;
}

bool haveTools() {
  for (const char* t : {"isoinfo", "xorriso", "7z", "iso-info", "genisoimage"})
    if (!tvtest::haveTool(t)) return false;
  if (tvtest::runCommand(python() + " -c 'import pycdlib' 2>/dev/null") != 0) {
    EXPECT_FALSE(tvtest::underCi()) << "python3-pycdlib missing";
    return false;
  }
  return true;
}

// The sources and the image's expected entries, written for iso_reference.py.
class Expectation {
 public:
  explicit Expectation(std::string root) : root_(std::move(root)) {}
  // A file at `source` (relative to the root) shown as `shown` in the Joliet tree.
  void file(const std::string& source, const std::string& shown, const std::vector<uint8_t>& bytes, bool plain = true) {
    const std::string full = root_ + "/" + source;
    fs::create_directories(fs::path(full).parent_path());
    tvtest::writeFileBytes(full, bytes);
    lines_ += "F\t" + shown + "\t" + (plain ? "1" : "0") + "\t" + full + "\n";
  }
  void folder(const std::string& source, const std::string& shown) {
    fs::create_directories(root_ + "/" + source);
    lines_ += "D\t" + shown + "\t1\n";
  }
  void rootEntry(const std::string& source, const std::string& shown) {
    lines_ += "R\t" + root_ + "/" + source + "\t" + shown + "\n";
  }
  void save(const std::string& path) const {
    std::ofstream(path, std::ios::binary) << lines_;
  }

 private:
  std::string root_;
  std::string lines_;
};

TEST(IsoInterop, ReadersSeeTheTreeAndEveryFileByteForByte) {
  if (!haveTools()) GTEST_SKIP();
  ScratchDir dir;
  Expectation e(dir.path() + "/src");
  e.folder("Projet", "/Projet");
  // Nested deeper than ISO 9660's eight levels.
  std::string deep = "Projet", shown = "/Projet";
  for (const char* level : {"a", "b", "c", "d", "e", "f", "g", "h", "i"}) {
    deep += std::string("/") + level;
    shown += std::string("/") + level;
    e.folder(deep, shown);
  }
  e.file(deep + "/profond.txt", shown + "/profond.txt", bytesOf(100, 1));
  e.folder("Projet/vide", "/Projet/vide");
  e.file("Projet/rien.bin", "/Projet/rien.bin", {});
  e.file("Projet/un secteur.bin", "/Projet/un secteur.bin", bytesOf(2048, 2));
  e.file("Projet/plusieurs.bin", "/Projet/plusieurs.bin", bytesOf(3 * 2048 + 100, 3));
  e.file("Projet/grand.bin", "/Projet/grand.bin", bytesOf(1500000, 4));
  e.folder("Projet/Pistes", "/Projet/Pistes");
  for (int i = 1; i <= 300; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "Piste %03d de l'album.wav", i);
    e.file(std::string("Projet/Pistes/") + name, std::string("/Projet/Pistes/") + name, bytesOf(i * 37 % 5000, i));
  }
  // Accented, outside Latin-1, and the code page's own characters.
  for (const char* name : {"Été à la plage – déjà vu.mp3", "日本語.wav", "€uro’s.txt", "Ça ne fait rien.txt"})
    e.file(std::string("Projet/") + name, std::string("/Projet/") + name, bytesOf(500, 5));
  // ';' is the separator of the version: replaced in the Joliet tree.
  e.file("Projet/a;b.txt", "/Projet/a_b.txt", bytesOf(10, 6), false);
  e.file("Projet/version;1", "/Projet/version_1", bytesOf(11, 7), false);
  // Names that differ only by case share one Joliet name on Windows: the later is numbered.
  e.file("Projet/Case.TXT", "/Projet/Case.TXT", bytesOf(12, 8));
  e.file("Projet/case.txt", "/Projet/case~2.txt", bytesOf(13, 9), false);
  // Long names: the base cut to 58 characters; two with the same first 58 are told apart.
  const std::string longBase = "Un nom de fichier vraiment tres long pour voir ce que deviennent les noms";
  e.file("Projet/" + longBase + " bis.txt", "/Projet/" + longBase.substr(0, 58) + ".txt", bytesOf(14, 10), false);
  e.file("Projet/" + longBase + ".txt", "/Projet/" + longBase.substr(0, 56) + "~2.txt", bytesOf(15, 11), false);
  std::string accented, accentedShown;
  for (int i = 0; i < 20; ++i) accented += "Été ";
  for (int i = 0; i < 14; ++i) accentedShown += "Été ";
  e.file("Projet/" + accented + ".wav", "/Projet/" + accentedShown + "Ét.wav", bytesOf(16, 12), false);
  // Root entries: the folder, a file, and a file of the same name from elsewhere.
  e.file("notes.txt", "/notes.txt", bytesOf(3000, 13));
  e.file("ailleurs/notes.txt", "/notes~2.txt", bytesOf(3001, 14), false);
  e.rootEntry("Projet", "/Projet");
  e.rootEntry("notes.txt", "/notes.txt");
  e.rootEntry("ailleurs/notes.txt", "/notes~2.txt");
  e.save(dir.file("expected.txt"));

  const std::string label = "Trelvox Test Label 0123456789 AB";  // 32 characters
  const std::string image = dir.file("out.iso");
  int code = 0;
  const std::string src = dir.path() + "/src/";
  std::string said = run(cli() + " iso " + quoted(image) + " --label " + quoted(label) + " " + quoted(src + "Projet") +
                             " " + quoted(src + "notes.txt") + " " + quoted(src + "ailleurs/notes.txt"),
                         &code);
  ASSERT_EQ(code, 0) << said;
  fs::create_directories(dir.file("work"));
  said = run(python() + " " + kReference + " " + quoted(image) + " " + quoted(dir.file("expected.txt")) + " " +
                 quoted(label) + " " + quoted(dir.file("work")),
             &code);
  EXPECT_EQ(code, 0) << said;
  EXPECT_EQ(said.find("FAIL"), std::string::npos) << said;
}

TEST(IsoInterop, RefusalsLeaveNoImage) {
  ScratchDir dir;
  tvtest::writeFileBytes(dir.file("ok.txt"), bytesOf(10, 1));
  tvtest::writeFileBytes(dir.file("huge.bin"), {});
  fs::resize_file(dir.file("huge.bin"), 0x100000000ull);  // sparse, 4 GiB
  tvtest::writeFileBytes(dir.file("old.iso"), {7, 7, 7});
  tvtest::writeFileBytes(dir.file("big.bin"), bytesOf(1500000, 2));
  struct Case {
    std::string args, message, limits = "";
  };
  const Case cases[] = {
      // The file system refuses to grow the image past 256 KiB, as a full disk would.
      {quoted(dir.file("old.iso")) + " " + quoted(dir.file("big.bin")), "le disque est peut-être plein",
       "trap '' XFSZ; ulimit -f 512; "},
      {quoted(dir.file("new.iso")) + " " + quoted(dir.file("missing.txt")), "missing.txt"},
      {quoted(dir.file("new.iso")) + " " + quoted(dir.file("ok.txt")) + " " + quoted(dir.file("huge.bin")), "4 Go"},
      {quoted(dir.file("new.iso")), "CD Write failed because there are no files to write."},
      {quoted(dir.file("old.iso")) + " " + quoted(dir.file("huge.bin")), "huge.bin"},
      {quoted(dir.file("nofolder/x.iso")) + " " + quoted(dir.file("ok.txt")), "Cannot open the ISO file to write"},
      {quoted(dir.file("new.iso")) + " --label", "--label"},
  };
  for (const Case& c : cases) {
    int code = 0;
    const std::string said = run("sh -c " + quoted(c.limits + "exec " + cli() + " iso " + c.args), &code);
    EXPECT_EQ(code, 2) << c.args << "\n" << said;
    EXPECT_NE(said.find(c.message), std::string::npos) << c.args << "\n" << said;
  }
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"big.bin", "huge.bin", "ok.txt", "old.iso"}));
  EXPECT_EQ(tvtest::readFileBytes(dir.file("old.iso")), (std::vector<uint8_t>{7, 7, 7}));
}

}  // namespace

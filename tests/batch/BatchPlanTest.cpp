// Output paths of a batch, computed for all inputs before anything is written.
#include <gtest/gtest.h>

#include "batch/BatchPlan.h"
#include "settings/Settings.h"

namespace {

using tv::BatchOutputSettings;

TEST(BatchPlan, OutputsFollowTheFolderAndFormatSettings) {
  struct Case {
    const char* what;
    std::vector<std::string> inputs;
    BatchOutputSettings out;
    std::vector<std::string> outputs;
  };
  const Case cases[] = {
      {"defaults: the input itself", {"C:\\a\\x.wav", "/m/y.Mp3"}, {}, {"C:\\a\\x.wav", "/m/y.Mp3"}},
      {"every output .mp3", {"C:\\a\\x.wav", "C:\\b\\y.aiff"}, {false, 1, true, ""}, {"C:\\a\\x.mp3", "C:\\b\\y.mp3"}},
      {"last format of the list", {"x.wav"}, {false, 15, true, ""}, {"x.amr"}},
      {"separate folder", {"C:\\a\\x.wav", "/m/y.au"}, {true, 0, false, "D:\\out"}, {"D:\\out\\x.wav", "D:\\out\\y.au"}},
      {"no extension, dotted name", {"/m/.hidden", "/m/take.1.wav"}, {false, 2, true, ""}, {"/m/.hidden.au", "/m/take.1.au"}},
  };
  for (const Case& c : cases) {
    const tv::BatchPlan plan = tv::planBatchOutputs(c.inputs, c.out);
    EXPECT_EQ(plan.error, "") << c.what;
    EXPECT_EQ(plan.outputs, c.outputs) << c.what;
  }
}

TEST(BatchPlan, ConflictsStopTheWholeBatchBeforeAnyFile) {
  struct Case {
    const char* what;
    std::vector<std::string> inputs;
    BatchOutputSettings out;
    const char* inError;
  };
  const std::string longName(250, 'n');
  const Case cases[] = {
      {"two inputs, one base name, one folder", {"/a/x.wav", "/b/x.wav"}, {true, 0, false, "/out"}, "même fichier"},
      {"case differs only", {"/a/X.WAV", "/b/x.wav"}, {true, 0, false, "/out"}, "même fichier"},
      {"a.mp3 to .wav overwrites the input a.wav", {"/m/a.mp3", "/m/a.wav"}, {false, 0, true, ""}, "doit encore être converti"},
      {"the later input is overwritten too", {"/m/a.wav", "/m/a.mp3"}, {false, 0, true, ""}, "même fichier"},
      {"same input twice", {"/m/a.wav", "/m/a.wav"}, {}, "même fichier"},
      {"format index past the list", {"/m/a.wav"}, {false, 16, true, ""}, "Format de sortie inconnu"},
      {"negative format index", {"/m/a.wav"}, {false, -1, true, ""}, "Format de sortie inconnu"},
      {"separate folder left empty", {"/m/a.wav"}, {true, 0, false, ""}, "Répertoire de destination invalide"},
      {"path over the limit is never cut", {"/m/" + longName + ".wav"}, {true, 0, false, "/a/long/output/folder"}, "trop long"},
  };
  for (const Case& c : cases) {
    const tv::BatchPlan plan = tv::planBatchOutputs(c.inputs, c.out);
    EXPECT_NE(plan.error.find(c.inError), std::string::npos) << c.what << ": " << plan.error;
    EXPECT_TRUE(plan.outputs.empty() || !plan.error.empty()) << c.what;
  }
  // An index beyond the list matters only when the list is used.
  EXPECT_EQ(tv::planBatchOutputs({"/m/a.wav"}, {true, 99, true, ""}).error, "");
}

TEST(BatchPlan, SettingsRoundTripWithTheirDefaults) {
  tv::MemorySettings settings;
  const BatchOutputSettings d = tv::readBatchOutputSettings(settings);
  EXPECT_TRUE(d.sameFormat);
  EXPECT_EQ(d.formatIndex, 0);
  EXPECT_TRUE(d.sameFolder);
  EXPECT_EQ(d.folder, "");
  tv::writeBatchOutputSettings(settings, {false, 8, false, "D:\\sortie"});
  const BatchOutputSettings back = tv::readBatchOutputSettings(settings);
  EXPECT_FALSE(back.sameFormat);
  EXPECT_EQ(back.formatIndex, 8);
  EXPECT_FALSE(back.sameFolder);
  EXPECT_EQ(back.folder, "D:\\sortie");
  EXPECT_EQ(settings.readUserString("BatchConverter", "SaveFileFormat", ""), "8");
}

}  // namespace

// The command types: labels, what a record's data means, the fall-back to remembered values, the
// checks a record's values go through, and the "Réglages" summaries.
#include <gtest/gtest.h>

#include "batch/BatchCommands.h"
#include "effects/EnvelopePoints.h"
#include "support/TestSupport.h"

namespace {

using tv::BatchCommand;
using Bytes = std::vector<uint8_t>;

Bytes le32(int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}
Bytes le16(int16_t v) { return {uint8_t(v), uint8_t(uint16_t(v) >> 8)}; }
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

TEST(BatchCommands, LabelsAndLayoutsOfEveryType) {
  struct Row {
    int32_t type;
    const char* label;
    size_t bytes;
  };
  const Row rows[] = {
      {0, "Coupure Automatique", 0},
      {1, "Insérer Silence Au Début", 4},
      {2, "Insérer Silence à la Fin", 4},
      {3, "Amplifier", 2},
      {4, "Normaliser", 2},
      {5, "Filtre Passe-Haut", 4},
      {6, "Egalisateur", 129},
      {7, "Echo", 6},
      {8, "Reverbération", 6},
      {9, "Enveloppe", 129},
      {10, "Gestion d'accroissement automatique", 0},
      {11, "Réduction du Bruit", 1},
      {12, "Modification de Vitesse et de Hauteur Tonale", 2},
      {13, "Modification de Vitesse", 2},
      {14, "Modification de Hauteur Tonale", 2},
      {15, "Compresseur de Gamme d'Amplification", 3},
      {16, "Convertir le Taux d'Echantillonnage", 4},
      {17, "Convertir le Canal (Mono <-> Stéréo)", 1},
      {18, "Panorama Stéréo", 4},
      {19, "Réduire la Piste Vocale", 0},
  };
  for (const Row& r : rows) {
    const tv::BatchCommandInfo* info = tv::batchCommandInfo(r.type);
    ASSERT_NE(info, nullptr) << r.type;
    EXPECT_STREQ(info->label, r.label);
    EXPECT_EQ(tv::batchDataSize(*info), r.bytes) << r.label;
    if (info->effect) EXPECT_NE(tv::findEffect(info->effect), nullptr) << r.label;
  }
  for (int32_t t : {-1, 20, INT32_MIN, INT32_MAX}) EXPECT_EQ(tv::batchCommandInfo(t), nullptr) << t;
}

struct ResolveCase {
  const char* what;
  BatchCommand command;
  std::vector<int32_t> values;  // expected, in data order
  bool fromData;
};

TEST(BatchCommands, DataWhenWholeElseRememberedValues) {
  tv::MemorySettings settings;
  settings.writeUserInt("StoredValues", "AmplifyGain", 250);
  settings.writeUserInt("StoredValues", "EchoTime", 400);
  settings.writeUserInt("StoredValues", "SilenceTimes", 750);
  settings.writeUserInt("StoredValues", "CompressorRatio", 2);
  const ResolveCase cases[] = {
      {"amplify from data", {3, le16(150)}, {150}, true},
      {"amplify, data one byte short", {3, {150}}, {250}, false},
      {"amplify, no data", {3, {}}, {250}, false},
      {"longer data: the layout's bytes are read", {3, cat({le16(40), {1, 2, 3}})}, {40}, true},
      {"echo ms then %", {7, cat({le32(1200), le16(33)})}, {1200, 33}, true},
      {"echo, short: both remembered", {7, cat({le32(1200), {33}})}, {400, 50}, false},
      {"reverb ms then %", {8, cat({le32(300), le16(80)})}, {300, 80}, true},
      {"reverb remembered defaults", {8, {}}, {50, 100}, false},
      {"silence at start", {1, le32(500)}, {500}, true},
      {"silence remembered", {2, {}}, {750}, false},
      {"noise gate int8", {11, {0xE2}}, {-30}, true},
      {"compressor int8 uint8 int8", {15, {0xF6, 1, 4}}, {-10, 1, 4}, true},
      {"compressor without data: batch defaults where nothing is remembered", {15, {}}, {-20, 2, 3}, false},
      {"rate", {16, le32(22050)}, {22050}, true},
      {"channels", {17, {2}}, {2}, true},
      {"pan clamped into 0 … 100", {18, le32(250)}, {100}, true},
      {"auto trim threshold", {0, {}}, {-20}, false},
  };
  const tv::RememberedValues remembered{settings, ""};
  for (const ResolveCase& c : cases) {
    std::string refusal;
    auto r = tv::resolveBatchCommand(c.command, remembered, &refusal);
    ASSERT_TRUE(r.has_value()) << c.what << ": " << refusal;
    EXPECT_EQ(r->values, c.values) << c.what;
    EXPECT_EQ(r->fromData, c.fromData) << c.what;
  }
}

TEST(BatchCommands, ValuesADialogWouldRefuseStopTheCommandNamingIt) {
  tv::MemorySettings settings;
  const tv::RememberedValues remembered{settings, ""};
  const BatchCommand refused[] = {
      {1, le32(-5)},                      // negative silence
      {2, le32(INT32_MIN)},
      {3, le16(401)},                     // amplify above 400 %
      {4, le16(101)},                     // normalise above 100 %
      {7, cat({le32(5), le16(50)})},      // echo shorter than 10 ms
      {12, le16(0)},                      // 0 % speed
      {13, le16(-100)},
      {14, le16(301)},
      {16, le32(0)},                      // rate
      {16, le32(-44100)},
      {16, le32(800000)},
      {17, {0}},                          // channels
      {17, {3}},
  };
  for (const BatchCommand& c : refused) {
    std::string refusal;
    EXPECT_FALSE(tv::resolveBatchCommand(c, remembered, &refusal).has_value()) << c.type;
    EXPECT_NE(refusal.find(tv::batchCommandInfo(c.type)->label), std::string::npos) << refusal;
  }
  for (int32_t t : {-1, 20, 1000}) EXPECT_FALSE(tv::resolveBatchCommand({t, {}}, remembered, nullptr).has_value());
}

TEST(BatchCommands, PointListsAreCutToSixtyFourPointsInOrder) {
  tv::MemorySettings settings;
  const tv::RememberedValues remembered{settings, ""};
  // A count of 255 in the fixed 129 bytes, positions going backwards.
  Bytes data(129, 0);
  data[0] = 255;
  for (int i = 0; i < 64; ++i) {
    data[1 + 2 * i] = static_cast<uint8_t>(255 - i);
    data[2 + 2 * i] = static_cast<uint8_t>(i);
  }
  auto r = tv::resolveBatchCommand({9, data}, remembered, nullptr);
  ASSERT_TRUE(r.has_value());
  ASSERT_EQ(r->args.points.size(), 64u);
  for (size_t i = 1; i < r->args.points.size(); ++i)
    EXPECT_GE(r->args.points[i].position, r->args.points[i - 1].position);
  // A list of fewer than two points falls back to the remembered (here default) curve.
  Bytes one(129, 0);
  one[0] = 1;
  r = tv::resolveBatchCommand({9, one}, remembered, nullptr);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->args.points, tv::defaultEnvelope());
  EXPECT_FALSE(r->fromData);
  // Written and read back through the record form.
  const tv::EnvelopePoints fade{{0, 0}, {128, 200}, {255, 128}};
  r = tv::resolveBatchCommand({9, tv::batchPointData(fade)}, remembered, nullptr);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->args.points, fade);
}

TEST(BatchCommands, SummariesVerbatim) {
  tv::MemorySettings empty;
  struct Case {
    BatchCommand command;
    const char* text;
  };
  const Case cases[] = {
      {{0, {}}, ""},
      {{1, le32(500)}, "Durée du silence (ms) = 500"},
      {{2, {}}, "Durée du silence (ms) = 0"},
      {{3, le16(150)}, "Gain d'Ampli (%) = 150"},
      {{4, {}}, "Normalisation du Niveau de Crête (%) = 100"},
      {{5, le32(4000)}, "Fréquence (Hz) = 4000"},
      {{6, {}}, "Cliquez sur Réglages pour visualiser ou modifier."},
      {{7, {}}, "Durée de l'Echo (ms) = 800, Amplification de l'Echo (%) = 50"},
      {{8, {}}, "Durée de la Réverbération (ms) = 50, Niveau de Réverbération  (%) = 50"},
      {{9, {}}, "Cliquez sur Réglages pour visualiser ou modifier."},
      {{10, {}}, ""},
      {{11, {0xE2}}, "Niveau de l'Antiparasite (dB) = -30"},
      {{12, le16(120)}, "Ajustement de la Vitesse/Hauteur Tonale (%) = 120"},
      {{13, {}}, "Ajustement de la Vitesse (%) = 100"},
      {{14, {}}, "Ajustement de la Hauteur Tonale (%) = 100"},
      {{15, {}}, "Palier (db) = -20, Ratio = 1:1, Limite (db) = 3"},
      {{15, {0xF6, 6, 4}}, "Palier (db) = -10, Ratio = Limit, Limite (db) = 4"},
      {{15, {0xF6, 7, 4}}, ""},
      {{16, {}}, "Conversion du Taux d'Echantillonnage = 44100"},
      {{17, {}}, "Conversion du Canal = 1"},
      {{18, le32(30)}, "Stereo Pan = 30%"},
      {{19, {}}, ""},
      {{20, {}}, ""},
      {{-1, {}}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(tv::batchSummary(c.command, empty), c.text) << c.command.type;
  // A remembered value is shown where the record has none.
  tv::MemorySettings remembered;
  remembered.writeUserInt("StoredValues", "ReverbLevel", 75);
  EXPECT_EQ(tv::batchSummary({8, {}}, remembered),
            "Durée de la Réverbération (ms) = 50, Niveau de Réverbération  (%) = 75");
}

}  // namespace

namespace {

// What a settings dialog hands back becomes the record's data again: resolving a record and
// writing the accepted arguments back gives the very bytes it came from, for every layout.
TEST(BatchCommands, DialogArgumentsWriteBackTheRecordsLayout) {
  tv::MemorySettings settings;
  const tv::RememberedValues remembered{settings, ""};
  const BatchCommand records[] = {
      {3, le16(150)},  {4, le16(90)},  {5, le32(400)},  {7, cat({le32(1200), le16(33)})},
      {8, cat({le32(300), le16(80)})}, {11, {0xE2}},    {12, le16(120)}, {13, le16(80)},
      {14, le16(110)}, {15, {0xF6, 1, 4}}, {18, le32(30)},
  };
  for (const BatchCommand& c : records) {
    auto r = tv::resolveBatchCommand(c, remembered, nullptr);
    ASSERT_TRUE(r.has_value()) << c.type;
    EXPECT_EQ(tv::batchDataFromArgs(*r->info, r->args), c.data) << c.type;
    EXPECT_EQ(tv::batchSettingsWay(*r->info), tv::BatchSettingsWay::EffectDialog) << c.type;
  }
  // A point list: the record's own 129 bytes come back.
  tv::EnvelopePoints points;
  points.push_back({0, 10});
  points.push_back({50, 90});
  points.push_back({100, 20});
  const BatchCommand eq{6, tv::batchPointData(points)};
  auto r = tv::resolveBatchCommand(eq, remembered, nullptr);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(tv::batchDataFromArgs(*r->info, r->args), eq.data);

  const struct {
    int32_t type;
    tv::BatchSettingsWay way;
  } ways[] = {{0, tv::BatchSettingsWay::None},          {1, tv::BatchSettingsWay::SilenceLength},
              {2, tv::BatchSettingsWay::SilenceLength}, {10, tv::BatchSettingsWay::None},
              {16, tv::BatchSettingsWay::RateList},     {17, tv::BatchSettingsWay::ChannelChoice},
              {19, tv::BatchSettingsWay::None}};
  for (const auto& w : ways) EXPECT_EQ(tv::batchSettingsWay(*tv::batchCommandInfo(w.type)), w.way) << w.type;
}

}  // namespace

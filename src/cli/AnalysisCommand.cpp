#include "cli/AnalysisCommand.h"

#include <cstdlib>
#include <memory>
#include <ostream>

#include "analysis/ImageFile.h"
#include "analysis/Spectrogram.h"
#include "analysis/SpectrogramPicture.h"
#include "analysis/Spectrum.h"
#include "cli/CliCommands.h"
#include "core/Path.h"

namespace tv::cli {

namespace {

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;
constexpr int kLargestSide = 16384;

bool parseNumber(const std::string& text, int64_t lo, int64_t hi, int64_t* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (*end != '\0' || v < lo || v > hi) return false;
  *value = v;
  return true;
}

bool parseSize(const std::string& text, int* width, int* height) {
  const size_t x = text.find('x');
  int64_t w = 0, h = 0;
  if (x == std::string::npos || !parseNumber(text.substr(0, x), 1, kLargestSide, &w) ||
      !parseNumber(text.substr(x + 1), 1, kLargestSide, &h))
    return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

// Options with a value, the flags, and the paths, in any order.
struct Words {
  std::vector<std::string> paths;
  std::vector<std::pair<std::string, std::string>> options;
  std::vector<std::string> flags;
};

bool splitWords(const std::vector<std::string>& args, const std::vector<std::string>& flagNames, Words& words,
                std::ostream& err) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("--", 0) != 0) {
      words.paths.push_back(a);
    } else if (std::find(flagNames.begin(), flagNames.end(), a) != flagNames.end()) {
      words.flags.push_back(a);
    } else if (i + 1 < args.size()) {
      words.options.emplace_back(a, args[++i]);
    } else {
      err << "Valeur manquante après " << a << ".\n";
      return false;
    }
  }
  return true;
}

bool badValue(const std::string& option, const std::string& value, std::ostream& err) {
  err << "Valeur invalide pour " << option << " : \"" << value << "\".\n";
  return false;
}

}  // namespace

int runSpectrumCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Words words;
  if (!splitWords(args, {}, words, err)) return 2;
  int64_t at = -1;
  for (const auto& [option, value] : words.options) {
    if (option != "--at") {
      err << "Option inconnue : " << option << "\n";
      return 2;
    }
    if (!parseNumber(value, 0, INT32_MAX, &at)) return badValue(option, value, err), 2;
  }
  if (words.paths.size() != 1 || at < 0) {
    err << "Utilisation : trelvox-cli spectrum FICHIER --at TRAME\n";
    return 2;
  }
  SourceRef source;
  if (!openInput(words.paths[0], AudioFileOptions(), source, err)) return 2;
  const Spectrum spectrum = spectrumAt(*source, static_cast<int32_t>(at));
  if (source->readStatus() != kSourceReady) {
    err << "Lecture impossible du fichier \"" << words.paths[0] << "\".\n";
    return 2;
  }
  std::string text;
  for (int k = 0; k < kSpectrumBins; ++k) {
    text += std::to_string(k) + ' ' + std::to_string(spectrumBinHz(k, spectrum.rate));
    for (int c = 0; c < spectrum.channels; ++c) text += ' ' + std::to_string(int{spectrum.levels[c][k]});
    text += '\n';
  }
  out << text;
  return 0;
}

int runSpectrogramCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                              bool showProgress) {
  Words words;
  if (!splitWords(args, {"--full", "--grid"}, words, err)) return 2;
  int64_t start = 0, end = -1, slider = kDefaultGainSlider, position = -1;
  PictureOptions picture{kDefaultWidth, kDefaultHeight, kDefaultGainSlider, false};
  for (const auto& [option, value] : words.options) {
    bool ok = true;
    if (option == "--start") {
      ok = parseNumber(value, 0, INT32_MAX, &start);
    } else if (option == "--end") {
      ok = parseNumber(value, 0, INT32_MAX, &end);
    } else if (option == "--gain") {
      ok = parseNumber(value, 0, 100, &slider);
    } else if (option == "--position") {
      ok = parseNumber(value, 0, INT32_MAX, &position);
    } else if (option == "--size") {
      ok = parseSize(value, &picture.width, &picture.height);
    } else {
      err << "Option inconnue : " << option << "\n";
      return 2;
    }
    if (!ok) return badValue(option, value, err), 2;
  }
  const bool grid = std::find(words.flags.begin(), words.flags.end(), "--grid") != words.flags.end();
  picture.fourKHz = std::find(words.flags.begin(), words.flags.end(), "--full") != words.flags.end();
  picture.slider = static_cast<int>(slider);
  if (words.paths.size() != 2) {
    err << "Utilisation : trelvox-cli spectrogram FICHIER SORTIE.png|SORTIE.bmp [--start T] [--end T] [--gain N] "
           "[--full] [--size LxH] [--grid] [--position T]\n";
    return 2;
  }
  const std::string& outPath = words.paths[1];
  const std::string ext = asciiLower(extensionOf(outPath));
  if (ext != ".png" && ext != ".bmp") {
    err << "Format d'image inconnu : \"" << outPath << "\" (.png ou .bmp).\n";
    return 2;
  }
  SourceRef source;
  if (!openInput(words.paths[0], AudioFileOptions(), source, err)) return 2;
  const int64_t length = source->length();
  if (end < 0) end = length;
  if (start >= end) {
    err << "Sélection vide : " << start << " … " << end << ".\n";
    return 2;
  }
  const SpectrogramPlan plan = planSpectrogram(source->sampleRate, static_cast<int32_t>(start),
                                               static_cast<int32_t>(end - start));
  HeadlessProgress progress;
  if (showProgress) {
    auto last = std::make_shared<int>(-1);
    progress.onProgress = [&err, last](double f) {
      const int percent = static_cast<int>(f * 100);
      if (percent != *last) err << "\r" << (*last = percent) << " %" << std::flush;
    };
  }
  Spectrogram data;
  const TaskResult result = computeSpectrogram(*source, plan, progress, data);
  if (showProgress) err << "\n";
  if (result != TaskResult::Done) {
    err << "Lecture impossible du fichier \"" << words.paths[0] << "\".\n";
    return 2;
  }
  std::vector<uint32_t> pixels = spectrogramPixels(data, picture);
  if (grid || position >= 0) rasteriseLines(spectrogramOverlays(data, picture, grid, position), pixels, picture.width, picture.height);
  if (!writeImageFile(outPath, ext == ".png" ? ImageFormat::Png : ImageFormat::Bmp, pixels, picture.width,
                      picture.height)) {
    err << "Impossible de créer le fichier \"" << outPath << "\".\n";
    return 2;
  }
  out << "frames: " << plan.frames << (plan.capped() ? " (réduit)" : "") << "\n"
      << "size: " << plan.size << "\n";
  return 0;
}

}  // namespace tv::cli

/*
 * Reads all arguments in one pass, then either lists the catalogue or renders the chosen clips one
 * after another. Each clip is rendered, encoded and written, and then its samples are measured for
 * a report line. No clip is rendered before the arguments have been accepted, so a usage error
 * writes no files. A failed write ends the run and leaves the files written before it in place.
 */
#include "tools/synth/cli.h"

#include <cstdio>
#include <filesystem>

#include "tools/synth/recipes.h"

namespace ink::synth {

namespace {

constexpr const char* kUsage =
    "usage: inktrail-synth --out DIR [--only NAME]...\n"
    "       inktrail-synth --list\n";

const char* kindName(ClipKind kind) { return kind == ClipKind::Music ? "music" : "effect"; }

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace

int runSynthCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  bool list = false;
  std::string outDir;
  std::vector<const ClipRecipe*> chosen;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--list") {
      list = true;
    } else if ((arg == "--out" || arg == "--only") && i + 1 < args.size()) {
      // Stepping i here keeps the value from being read as an option. An option that comes last
      // has no value and falls through to the usage error below.
      const std::string& value = args[++i];
      if (arg == "--out") {
        outDir = value;
      } else if (const ClipRecipe* r = findClip(value)) {
        // A name given twice is kept twice, so its clip is rendered and written twice.
        chosen.push_back(r);
      } else {
        err << "inktrail-synth: no clip named \"" << value << "\" (see --list)\n";
        return 2;
      }
    } else if (arg == "--help" || arg == "-h") {
      out << kUsage;
      return 0;
    } else {
      err << "inktrail-synth: unexpected \"" << arg << "\"\n" << kUsage;
      return 2;
    }
  }

  // Listing comes before the --out check, so it needs no folder, and it wins when both are given.
  if (list) {
    for (const ClipRecipe& r : clipCatalogue()) {
      out << r.name << "\t" << r.path << ".wav\t" << kindName(r.kind) << "\t" << r.description << "\n";
    }
    return 0;
  }
  if (outDir.empty()) {
    err << kUsage;
    return 2;
  }
  if (chosen.empty()) {
    for (const ClipRecipe& r : clipCatalogue()) chosen.push_back(&r);
  }
  for (const ClipRecipe* r : chosen) {
    const WavClip clip = renderClip(*r);
    const std::vector<uint8_t> bytes = encodeWav(clip);
    const std::filesystem::path file = std::filesystem::path(outDir) / (r->path + ".wav");
    std::string error;
    if (!writeFile(file, bytes, &error)) {
      err << "inktrail-synth: " << error << "\n";
      return 1;
    }
    Buffer samples(clip.samples.size());
    // Dividing by 32768 maps the lowest 16-bit value to exactly -1, so the peak cannot read above
    // 0 dBFS.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = clip.samples[i] / 32768.0;
    const Levels levels = measureLevels(samples, clip.sampleRate);
    out << file.string() << "  " << fixed(clip.seconds(), 3) << " s  " << bytes.size() << " bytes  peak "
        << fixed(levels.peakDb, 1) << " dBFS  loudness "
        << fixed(r->kind == ClipKind::Music ? levels.integratedDb : levels.momentaryDb, 1) << " dB ("
        << (r->kind == ClipKind::Music ? "whole loop" : "loudest 100 ms") << ")\n";
  }
  return 0;
}

}  // namespace ink::synth

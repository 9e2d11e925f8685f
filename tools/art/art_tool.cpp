/*
 * Runs the art command line: it writes the generated asset files, compares them with those on
 * disk, lists their measurements or hands over to the preview. RunArtTool() parses the arguments
 * into folders and names, then calls one function per command and returns its result as the exit
 * code. The commands here walk the same catalogue, and generate() and check() both get their text
 * through textOf(), so they agree on what a file should hold.
 */
#include "tools/art/art_tool.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <ostream>

#include "tools/art/art_preview.h"
#include "tools/art/catalogue.h"
#include "tools/art/inspect.h"
#include "tools/common/asset_files.h"

#ifndef INK_ART_RESOURCES
// Used when the build does not define it. The path is relative, so it depends on the working
// directory.
#define INK_ART_RESOURCES "resources"
#endif
#ifndef INK_ART_PREVIEW_DIR
#define INK_ART_PREVIEW_DIR "art-preview"
#endif

namespace ink::art {

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: inktrail-art generate [--out DIR]\n"
    "       inktrail-art check [--resources DIR]\n"
    "       inktrail-art list\n"
    "       inktrail-art preview [--out DIR] [--resources DIR] [--only NAME]...\n";

// The asset's text, or an error line when its recipe is broken.
bool textOf(const ArtAsset& asset, std::string& text, std::ostream& err) {
  try {
    text = AssetText(asset);
    return true;
  } catch (const std::exception& e) {
    err << "art: " << asset.name << ": the recipe is broken: " << e.what() << "\n";
    return false;
  }
}

int generate(const fs::path& dir, std::ostream& out, std::ostream& err) {
  int written = 0;
  bool ok = true;
  for (const ArtAsset& asset : ArtCatalogue()) {
    std::string text;
    // The order matters: a broken recipe stops before the write, so its file is left alone, and ok
    // comes last so that an earlier failure is kept while later assets are still written.
    ok = textOf(asset, text, err) &&
         tools::WriteIfChanged(dir / (asset.resourcePath + ".json"), text, &written, err, "art") && ok;
  }
  out << "art: " << ArtCatalogue().size() << " assets, " << written << " files written to " << dir.string() << "\n";
  return ok ? 0 : 1;
}

// Writes nothing to disk. Missing and differing files are counted so that one run names them all,
// but a broken recipe ends it at once.
int check(const fs::path& dir, std::ostream& out, std::ostream& err) {
  int stale = 0;
  for (const ArtAsset& asset : ArtCatalogue()) {
    std::string text;
    if (!textOf(asset, text, err)) return 1;
    const fs::path file = dir / (asset.resourcePath + ".json");
    const std::optional<std::string> committed = tools::ReadFileText(file);
    if (!committed) {
      err << file.string() << ": missing\n";
      ++stale;
    } else if (*committed != text) {
      err << file.string() << ": not what the generator makes (run inktrail-art generate)\n";
      ++stale;
    }
  }
  if (stale) return 1;
  out << "art: " << ArtCatalogue().size() << " assets up to date in " << dir.string() << "\n";
  return 0;
}

const char* shownName(Shown s) {
  switch (s) {
    case Shown::Canvas: return "canvas";
    case Shown::World: return "world";
    case Shown::Template: return "template";
  }
  // Reached only by a value outside the enumeration, as every case above returns.
  return "?";
}

int list(std::ostream& out, std::ostream& err) {
  for (const ArtAsset& asset : ArtCatalogue()) {
    out << asset.name << "  " << asset.resourcePath << "  (" << shownName(asset.shown) << ")\n  " << asset.summary << "\n";
    // Templates get their name and summary only; they are neither loaded nor measured.
    if (asset.shown == Shown::Template) continue;
    const engine::anim::SkeletonLoadResult loaded = LoadArt(asset);
    if (!loaded) {
      err << asset.name << ": " << loaded.error << "\n";
      return 1;
    }
    const Box rest = DrawnBox(*PoseAt(loaded.data, "", false, 0));
    const char* unit = asset.shown == Shown::Canvas ? "px" : "units";
    // Boxes are in skeleton units. Canvas art is shown at 100 pixels per unit, so a width of 0.5
    // prints as 50.00 px, while world art keeps its units.
    const float k = asset.shown == Shown::Canvas ? 100.0f : 1.0f;
    // Shared by every formatted line below; snprintf() cuts a longer one at 199 characters.
    char line[200];
    if (rest.empty()) {
      out << "  nothing shows at rest\n";
    } else {
      std::snprintf(line, sizeof line, "  at rest %.2f x %.2f %s, from (%.2f, %.2f) to (%.2f, %.2f) around the origin\n",
                    static_cast<double>(rest.size().x * k), static_cast<double>(rest.size().y * k), unit,
                    static_cast<double>(rest.lo.x * k), static_cast<double>(rest.lo.y * k),
                    static_cast<double>(rest.hi.x * k), static_cast<double>(rest.hi.y * k));
      out << line;
    }
    for (const ArtAsset::Clip& clip : asset.clips) {
      // A clip the skeleton lacks is listed with a duration of 0 and does not fail the command.
      const engine::anim::Animation* a = loaded.data->findAnimation(clip.name);
      const Box box = AnimationBox(loaded.data, clip.name, clip.loop);
      std::snprintf(line, sizeof line, "  %-7s %.2f s %-5s reaches %.2f x %.2f %s, (%.2f, %.2f) to (%.2f, %.2f)\n",
                    clip.name.c_str(), static_cast<double>(a ? a->duration : 0), clip.loop ? "loop" : "once",
                    static_cast<double>(box.size().x * k), static_cast<double>(box.size().y * k), unit,
                    static_cast<double>(box.lo.x * k), static_cast<double>(box.lo.y * k),
                    static_cast<double>(box.hi.x * k), static_cast<double>(box.hi.y * k));
      out << line;
    }
  }
  return 0;
}

}  // namespace

int RunArtTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Exit codes are 0 for success, 1 when a command fails and 2 for wrong usage. Help that was
  // asked for goes to out; a call without arguments prints the same text to err.
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    (args.empty() ? err : out) << kUsage;
    return args.empty() ? 2 : 0;
  }
  const std::string command = args[0];
  fs::path resources = INK_ART_RESOURCES;
  fs::path dir;
  std::vector<std::string> only;
  for (size_t i = 1; i < args.size(); ++i) {
    // An option is taken only with a value after it and only by a command that uses it, and ++i
    // then steps over the value. So "check --out x" and a trailing "--out" both end as unknown
    // arguments with code 2.
    const bool hasValue = i + 1 < args.size();
    if (args[i] == "--out" && hasValue && (command == "generate" || command == "preview")) dir = args[++i];
    else if (args[i] == "--resources" && hasValue && (command == "check" || command == "preview")) resources = args[++i];
    else if (args[i] == "--only" && hasValue && command == "preview") only.push_back(args[++i]);
    else {
      err << "art: unknown argument '" << args[i] << "' for '" << command << "'\n" << kUsage;
      return 2;
    }
  }
  // Without --out the files go straight into the resources folder, the one check() reads by
  // default.
  if (command == "generate") return generate(dir.empty() ? resources : dir, out, err);
  if (command == "check") return check(resources, out, err);
  if (command == "list") return list(out, err);
  if (command == "preview") {
    return RunArtPreview({.resources = resources, .out = dir.empty() ? fs::path(INK_ART_PREVIEW_DIR) : dir, .only = only},
                         out, err);
  }
  err << "art: unknown command '" << command << "'\n" << kUsage;
  return 2;
}

}  // namespace ink::art

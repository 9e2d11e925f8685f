#pragma once
// inktrail-levels: the level tool's command line.
//
//   inktrail-levels validate [--levels LIST] [--resources DIR] [--verbose]
//   inktrail-levels preview  [--out DIR] [--levels LIST] [--resources DIR]
//   inktrail-levels solve N  [--frame-dt SECONDS] [--resources DIR]
//   inktrail-levels generate ...        (when the generator is built in)
//
// Exit codes: 0 good, 1 a check or a step failed, 2 bad usage. The
// resources folder defaults to $INKTRAIL_RESOURCES, else the project's.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace ink::levels {

std::string UsageText();

// `args` without the program name.
int RunLevelTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

struct ValidateOptions {
  std::filesystem::path resources;
  std::vector<int> levels;  // every one must exist
  bool verbose = false;     // a line per level on its stroke
};
// One line per failure on `out`, then a one-line summary; 0 when all good.
int RunValidate(const ValidateOptions& options, std::ostream& out);

// The stroke of `solve`: scripted input lines for a finger through the
// level's hint points in drawing order, without wobble, down at
// `start` seconds, one move per `frameDt`. Empty (and `error` set) when the
// level does not load.
std::string SolveScript(const std::filesystem::path& resources, int level, double frameDt, double start,
                        std::string* error);

}  // namespace ink::levels

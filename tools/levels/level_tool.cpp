/*
 * Runs the level tool's command line. RunLevelTool takes the first argument as the command, has
 * parseArgs read the rest into an Args, and passes the result to RunValidate, RunPreview or
 * SolveScript; generate gets its arguments unparsed. Results go to out and error messages to err,
 * so a solve script can be redirected straight into a file. The answer is the exit code: 0 for
 * success, 1 when the work failed, 2 when the command line was wrong.
 */
#include "tools/levels/level_tool.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>

#include "engine/base/console.h"
#include "gameplay/drawing_physics_2d.h"
#include "gameplay/game_level_controller.h"
#include "gameplay/level_tryout.h"
#include "gameplay/finger_stroke.h"
#include "tools/levels/level_bench.h"
#include "tools/levels/level_checks.h"
#include "tools/levels/level_list.h"
#include "tools/levels/level_preview.h"

#ifdef INK_LEVELS_HAVE_GENERATOR
#include "tools/levels/generator/generate.h"
#endif

#ifndef INK_DEFAULT_RESOURCES
// The build may define this and the preview folder below. Both have to be string literals, because
// UsageText joins them to the literals around them.
#define INK_DEFAULT_RESOURCES "resources"
#endif
#ifndef INK_DEFAULT_PREVIEW_DIR
#define INK_DEFAULT_PREVIEW_DIR "level-preview"
#endif

namespace ink::levels {

namespace {

constexpr double kSolveStart = 1.0;  // seconds: the level is up by then
constexpr double kSolveFrameDt = 1.0 / 60.0;

// What parseArgs read. An unset levels means the option was not given, and each command then picks
// its own default; an empty out likewise means the default folder.
struct Args {
  std::vector<std::string> positional;
  std::filesystem::path resources;
  std::filesystem::path out;
  std::optional<std::vector<int>> levels;
  double frameDt = kSolveFrameDt;
  bool verbose = false;
};

// A variable that is set but empty counts as not set.
std::filesystem::path defaultResources() {
  const char* env = std::getenv("INKTRAIL_RESOURCES");
  return env && *env ? env : INK_DEFAULT_RESOURCES;
}

// Parses the options a command allows; answers an error text, empty when good.
std::string parseArgs(const std::vector<std::string>& args, const std::set<std::string>& allowed, Args& a) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& s = args[i];
    // rfind with position 0 matches only at the start, so this tests for a leading "--".
    // Everything else, a single-dash word included, is positional and left for the command to
    // accept or refuse.
    if (s.rfind("--", 0) != 0) {
      a.positional.push_back(s);
      continue;
    }
    // Checked before a value is read, so an option that belongs to another command is reported as
    // unknown and not as lacking its value.
    if (!allowed.count(s)) return "unknown option " + s;
    if (s == "--verbose") {
      a.verbose = true;
      continue;
    }
    if (i + 1 >= args.size()) return s + " needs a value";
    // Moves i past the value so that the loop does not take it for an argument of its own.
    const std::string& v = args[++i];
    if (s == "--resources") {
      std::error_code ec;
      // The error_code form does not throw, so a path that cannot be looked up ends in this
      // message too.
      if (!std::filesystem::is_directory(v, ec)) return "--resources: no such folder: " + v;
      a.resources = v;
    } else if (s == "--out") {
      a.out = v;
    } else if (s == "--levels") {
      std::string error;
      a.levels = ParseLevelList(v, &error);
      if (!a.levels) return "--levels: " + error;
    } else if (s == "--frame-dt") {
      char* end = nullptr;
      a.frameDt = std::strtod(v.c_str(), &end);
      // A nonzero *end means text was left over, as in 0.02s. Writing !(x > 0) and not x <= 0 also
      // refuses nan, for which both comparisons are false.
      if (v.empty() || *end || !(a.frameDt > 0) || a.frameDt > 1) return "--frame-dt needs seconds per move (above 0, at most 1)";
    }
  }
  if (a.resources.empty()) a.resources = defaultResources();
  return {};
}

// Answers the exit code 2 so that callers can return the call directly.
int usageError(const std::string& message, std::ostream& err) {
  err << "inktrail-levels: " << message << "\n\n" << UsageText();
  return 2;
}

}  // namespace

// The highest level and the default folders come from the code, but the 1 s and 1/60 s in the
// solve text are typed in: change them together with kSolveStart and kSolveFrameDt.
std::string UsageText() {
  return "Usage: inktrail-levels COMMAND [options]\n"
         "\n"
         "Commands:\n"
         "  validate [--levels LIST] [--verbose]\n"
         "                               check level assets (default: all 1-" + std::to_string(MaxLevel()) + ", each must exist)\n"
         "                               and the level table; one line per failure, exit 1 on any\n"
         "                               (--verbose: also each level's stroke)\n"
         "  preview [--out DIR] [--levels LIST]\n"
         "                               draw LV_n_before.png / LV_n_after.png and contact_sheet.png\n"
         "                               (default: every level asset there is, into\n"
         "                               " INK_DEFAULT_PREVIEW_DIR ")\n"
         "  solve N [--frame-dt SECONDS] print the winning stroke of level asset N as scripted input\n"
         "                               for `inktrail --input FILE`: straight through the hint\n"
         "                               points from t = 1 s, one move per 1/60 s by default\n"
         "  generate ...                 write the level assets (when the generator is built in)\n"
         "\n"
         "Options of every command:\n"
         "  --resources DIR              the resources folder (default $INKTRAIL_RESOURCES, else\n"
         "                               " INK_DEFAULT_RESOURCES ")\n"
         "  LIST                         level asset numbers such as 1-3,7\n"
         "\n"
         "Watch a solve:\n"
         "  inktrail-levels solve 2 > /tmp/s.jsonl\n"
         "  inktrail --headless --scene LevelTry --level 2 --input /tmp/s.jsonl --seconds 5 --screenshot /tmp/s.png@5\n";
}

// Prints failures level by level as they are found, then checks the level table, whichever levels
// were asked for, and ends with one summary line.
int RunValidate(const ValidateOptions& options, std::ostream& out) {
  const auto began = std::chrono::steady_clock::now();
  size_t failures = 0;
  std::set<int> failedLevels;
  for (int n : options.levels) {
    const LevelReport report = CheckLevel(options.resources, n);
    for (const Failure& f : report.failures) out << f.Line() << "\n";
    if (options.verbose)
      out << "LV_" << n << ": " << (report.won ? "won" : "not won") << " by a stroke of " << report.strokeLength
          << " (limit " << report.limit << ", " << report.strokePoints << " touches)\n";
    failures += report.failures.size();
    // Kept apart from the failure count: a level that breaks three rules adds 3 to failures but
    // only 1 here.
    if (!report.failures.empty()) failedLevels.insert(n);
  }
  const std::vector<Failure> table = CheckLevelTable(options.resources);
  for (const Failure& f : table) out << f.Line() << "\n";
  failures += table.size();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  // Formatted in a stream of its own so that the fixed one-decimal style does not stick to the
  // caller's out.
  std::ostringstream took;
  took.precision(1);
  took << std::fixed << seconds << " s";
  if (failures == 0) {
    out << "validate: " << options.levels.size() << " level(s) and the level table are good (" << took.str() << ")\n";
    return 0;
  }
  out << "validate: " << failures << " failure(s) in " << failedLevels.size() << " of " << options.levels.size()
      << " level(s)" << (table.empty() ? "" : " and the level table") << " (" << took.str() << ")\n";
  return 1;
}

// Answers the script text, or an empty string with error set when the level is missing, does not
// load or has no route. RunLevelTool tells failure by the empty string alone, so each early return
// has to set error.
std::string SolveScript(const std::filesystem::path& resources, int level, double frameDt, double start, std::string* error) {
  LevelBench bench(BenchOptions::In(resources));
  if (!bench.HasLevelFile(level)) {
    if (error) *error = "no level asset Levels/LV_" + std::to_string(level);
    return {};
  }
  LevelTryout* tryout = bench.Play(level);
  const GameLevelController* ctl = tryout->Level();
  if (!ctl || !tryout->Drawing()) {
    if (error) *error = "Levels/LV_" + std::to_string(level) + " does not load";
    return {};
  }
  // A reference into the level running in bench, so bench has to live until the samples are taken.
  const LevelModel& model = ctl->m_Level;
  FingerOptions o;
  // Samples are spaced by the width of the drawing component in the running level, so the script
  // follows that setting if it changes.
  o.spacing = tryout->Drawing()->width;
  const auto samples = FingerStroke(model.m_ListHintPos, model.m_PathType == LevelModel::PathType::Close, o);
  // A stroke needs a start and an end, so fewer than two samples cannot make one.
  if (samples.size() < 2) {
    if (error) *error = "Levels/LV_" + std::to_string(level) + " has no route to draw";
    return {};
  }
  return StrokeScript(samples, start, frameDt);
}

int RunLevelTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return usageError("no command given", err);
  const std::string& command = args.front();
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "--help" || command == "-h" || command == "help") {
    out << UsageText();
    return 0;
  }
  // Handled before the help scan and parseArgs, so the generator sees all its arguments itself,
  // --help included.
  if (command == "generate") {
#ifdef INK_LEVELS_HAVE_GENERATOR
    return RunGenerate(rest, out, err);
#else
    err << "inktrail-levels: generate is not built in this tree (no tools/levels/generator)\n";
    return 1;
#endif
  }

  // Help anywhere on the line wins over mistakes elsewhere on it, because this runs before
  // anything is parsed.
  for (const std::string& a : rest) {
    if (a == "--help" || a == "-h") {
      out << UsageText();
      return 0;
    }
  }

  Args a;
  if (command == "validate") {
    if (std::string e = parseArgs(rest, {"--levels", "--resources", "--verbose"}, a); !e.empty()) return usageError(e, err);
    if (!a.positional.empty()) return usageError("validate takes no argument '" + a.positional.front() + "'", err);
    engine::console::setEchoToStderr(false);  // console lines are reported as failures
    // Without a list every number up to MaxLevel() is checked, so a gap in the assets shows up as
    // a failure.
    const int rc = RunValidate({a.resources, a.levels ? *a.levels : AllLevels(), a.verbose}, out);
    // The echo is switched back on before returning, which is why the result is held in rc.
    engine::console::setEchoToStderr(true);
    return rc;
  }
  if (command == "preview") {
    if (std::string e = parseArgs(rest, {"--levels", "--resources", "--out"}, a); !e.empty()) return usageError(e, err);
    if (!a.positional.empty()) return usageError("preview takes no argument '" + a.positional.front() + "'", err);
    PreviewOptions p;
    p.resources = a.resources;
    p.out = a.out.empty() ? std::filesystem::path(INK_DEFAULT_PREVIEW_DIR) : a.out;
    if (a.levels) {
      p.levels = *a.levels;
    } else {
      // Only assets with a file are taken by default, since RunPreview counts a missing one as a
      // failure. A list given by the user is passed on whole, so there a missing level is
      // reported.
      for (int n : AllLevels()) {
        if (std::filesystem::exists(p.resources / ("Levels/LV_" + std::to_string(n) + ".json"))) p.levels.push_back(n);
      }
    }
    return RunPreview(p, out, err);
  }
  if (command == "solve") {
    if (std::string e = parseArgs(rest, {"--frame-dt", "--resources"}, a); !e.empty()) return usageError(e, err);
    if (a.positional.size() != 1) return usageError("solve needs one level asset number", err);
    std::string error;
    const auto n = ParseLevelList(a.positional.front(), &error);
    // ParseLevelList also takes 4-4 or 4,4 as the single level 4; the digits-only test refuses
    // those spellings here.
    if (!n || n->size() != 1 || a.positional.front().find_first_not_of("0123456789") != std::string::npos)
      return usageError("solve needs one level asset number, not '" + a.positional.front() + "'", err);
    const std::string script = SolveScript(a.resources, n->front(), a.frameDt, kSolveStart, &error);
    if (script.empty()) {
      err << "inktrail-levels: solve: " << error << "\n";
      return 1;
    }
    out << script;
    return 0;
  }
  return usageError("unknown command '" + command + "'", err);
}

}  // namespace ink::levels

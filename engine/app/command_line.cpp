/*
 * Turns the program's arguments into a Result: the engine options, the leftover positional words,
 * and whether to run, show help or report an error. parse() walks the arguments once from left to
 * right, checks each value with the small number parsers and stops at the first error or at a help
 * request. Options registered through addOption() are matched after the built-in ones and also
 * appear in helpText(), so they must be added before either is called. Defaults that depend on
 * other options are filled in once the walk is over.
 */
#include "engine/app/command_line.h"

#include <cstdlib>
#include <sstream>

namespace engine {

namespace {

// Accepts the text only if all of it is one finite number: "2.5" passes, while "2.5s" stops at
// three of four characters and fails. std::stod also reads "inf" and "nan", which the finite test
// turns away. Text without a number, or out of range, throws and becomes false. `out` may already
// be overwritten when the answer is false, as with "2.5s".
bool parseDouble(const std::string& s, double& out) {
  try {
    size_t used = 0;
    out = std::stod(s, &used);
    return used == s.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}

// The same whole-text rule in base 10. A sign is accepted, so callers check the range themselves.
bool parseLong(const std::string& s, long& out) {
  try {
    size_t used = 0;
    out = std::stol(s, &used);
    return used == s.size();
  } catch (...) {
    return false;
  }
}

bool parseSize(const std::string& s, int& w, int& h) {
  // Splits at the first 'x': "640x1136" gives 640 and 1136. In "640x11x36" the second part is
  // "11x36", which parseLong refuses because text is left over.
  auto x = s.find('x');
  long a = 0, b = 0;
  if (x == std::string::npos || !parseLong(s.substr(0, x), a) || !parseLong(s.substr(x + 1), b)) return false;
  // Both sides must lie in 16 to 8192, which also makes the casts to int lossless. `w` and `h` are
  // written only after every check, so a refused size leaves the caller's values alone.
  if (a < 16 || b < 16 || a > 8192 || b > 8192) return false;
  w = static_cast<int>(a);
  h = static_cast<int>(b);
  return true;
}

}  // namespace

std::filesystem::path defaultDataDir() {
  // An environment variable that is set but empty counts as unset and falls through to the next
  // choice; otherwise the result would be a relative path.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "inktrail";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "inktrail";
  return std::filesystem::temp_directory_path() / "inktrail";
}

CommandLine::CommandLine() = default;

void CommandLine::addOption(Option option) { extra_.push_back(std::move(option)); }

std::string CommandLine::helpText(const std::string& program) const {
  std::ostringstream o;
  o << "Usage: " << program << " [options]\n"
    << "       " << program << " prefs dump [--data-dir DIR]\n\n"
    << "Ink Trail: draw one stroke through the hidden points.\n\n"
    << "Options:\n"
    << "  --help                 show this help and exit\n"
    << "  --headless             run without a window (software rendering offscreen)\n"
    << "  --verbose              also print debug lines (they always go to the log file)\n"
    << "  --editor               run as inside the engine's editor (editor configurations)\n"
    << "  --frames N             stop after N frames\n"
    << "  --seconds S            stop after S seconds of (real or virtual) time\n"
    << "  --fixed-dt S           virtual clock: advance S seconds per frame, never sleep\n"
    << "  --data-dir DIR         persistent data folder (default " << defaultDataDir().string() << ")\n"
    << "  --resources DIR        packaged resources folder\n"
    << "  --scene NAME           first scene to load\n"
    << "  --input FILE           scripted touches (JSON lines)\n"
    << "  --screen WxH           screen size in pixels (default 405x720; headless 640x1136)\n"
    << "  --dpi N                screen dpi\n"
    << "  --safe-area x,y,w,h    safe area in pixels, origin bottom-left\n"
    << "  --screenshot FILE@S    write a PNG screenshot at S seconds (repeatable)\n";
  for (const Option& e : extra_) {
    // Pads the left part to 23 characters to line up with the fixed text above: "--seed N" has 8
    // and gets 15 spaces. A left part of 23 or more still gets one space, so it never runs into
    // its help text.
    std::string left = "--" + e.name + (e.valueName.empty() ? "" : " " + e.valueName);
    o << "  " << left << std::string(left.size() < 23 ? 23 - left.size() : 1, ' ') << e.help << "\n";
  }
  return o.str();
}

CommandLine::Result CommandLine::parse(int argc, const char* const argv[]) const {
  Result r;
  // Returns a copy of the result with the options read so far. The defaults at the end of parse()
  // are not applied on this path, nor for help.
  auto fail = [&](const std::string& message) {
    r.outcome = Outcome::Error;
    r.message = message;
    return r;
  };
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Consumes the next argument by moving the loop's index, so the loop does not see it again as
    // an option. It is taken as it stands, even when it begins with "--". `a` stays valid because
    // `args` does not change during the walk.
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      // Help ends the walk at once: a bad option before it is still reported as an error, one
      // after it is not looked at.
      r.outcome = Outcome::Help;
      r.message = helpText(argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "inktrail");
      return r;
    } else if (a == "--headless") {
      r.options.headless = true;
    } else if (a == "--verbose") {
      r.options.verbose = true;
    } else if (a == "--editor") {
      r.options.editor = true;
    } else if (a == "--frames") {
      long n = 0;
      // Zero is allowed and makes Engine::run() stop before its first frame.
      if (!value(v) || !parseLong(v, n) || n < 0) return fail("--frames needs a whole number of frames (0 or more)");
      r.options.frames = n;
    } else if (a == "--seconds") {
      double s = 0;
      if (!value(v) || !parseDouble(v, s) || s < 0) return fail("--seconds needs a number of seconds (0 or more)");
      r.options.seconds = s;
    } else if (a == "--fixed-dt") {
      double s = 0;
      if (!value(v) || !parseDouble(v, s) || s <= 0 || s > 1) return fail("--fixed-dt needs seconds per frame (above 0, at most 1)");
      r.options.fixedDt = s;
    } else if (a == "--data-dir") {
      if (!value(v) || v.empty()) return fail("--data-dir needs a folder");
      r.options.dataDir = v;
    } else if (a == "--resources") {
      if (!value(v) || v.empty()) return fail("--resources needs a folder");
      // With an error code is_directory() answers false instead of throwing, so a path that cannot
      // be examined is reported like a missing one.
      std::error_code ec;
      if (!std::filesystem::is_directory(v, ec)) return fail("--resources: no such folder: " + v);
      r.options.resourcesDir = v;
    } else if (a == "--scene") {
      if (!value(v) || v.empty()) return fail("--scene needs a scene name");
      r.options.scene = v;
    } else if (a == "--input") {
      if (!value(v) || v.empty()) return fail("--input needs a file of scripted touches");
      r.options.inputScript = v;
    } else if (a == "--screen") {
      if (!value(v) || !parseSize(v, r.options.screenWidth, r.options.screenHeight))
        return fail("--screen needs WIDTHxHEIGHT in pixels, such as 640x1136");
      // Records that the size was asked for, which the numbers cannot tell: an explicit 405x720
      // equals the default, yet must survive the headless default below.
      r.options.screenSet = true;
    } else if (a == "--dpi") {
      double d = 0;
      if (!value(v) || !parseDouble(v, d) || d <= 0) return fail("--dpi needs a positive number");
      r.options.dpi = static_cast<float>(d);
    } else if (a == "--safe-area") {
      if (!value(v)) return fail("--safe-area needs x,y,w,h");
      std::stringstream ss(v);
      std::string part;
      std::vector<double> n;
      // "0,40,640,1056" yields four parts. An empty part in the middle, as in "0,,640,1056", fails
      // to parse. The origin may be negative, but width and height must be above 0.
      while (std::getline(ss, part, ',')) {
        double d = 0;
        if (!parseDouble(part, d)) return fail("--safe-area needs four numbers x,y,w,h");
        n.push_back(d);
      }
      if (n.size() != 4 || n[2] <= 0 || n[3] <= 0) return fail("--safe-area needs four numbers x,y,w,h with w and h above 0");
      r.options.safeArea = Rect{static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]),
                                static_cast<float>(n[3])};
    } else if (a == "--screenshot") {
      if (!value(v)) return fail("--screenshot needs FILE@SECONDS");
      auto at = v.rfind('@');
      double s = 0;
      if (at == std::string::npos || at == 0 || !parseDouble(v.substr(at + 1), s) || s < 0)
        return fail("--screenshot needs FILE@SECONDS, such as shot.png@2.5");
      r.options.screenshots.push_back({v.substr(0, at), s});
    } else if (a.rfind("--", 0) == 0) {
      const std::string name = a.substr(2);
      const Option* opt = nullptr;
      for (const Option& e : extra_) {
        // No break, so of two added options with the same name the later one wins. A name that
        // equals a built-in option never gets here.
        if (e.name == name) opt = &e;
      }
      if (!opt) return fail("unknown option " + a + " (see --help)");
      std::string optValue;
      if (!opt->valueName.empty() && !value(optValue)) return fail(a + " needs " + opt->valueName);
      // The handler runs during the walk, so its effects stay even if a later argument is refused.
      // A flag's handler receives an empty string.
      if (std::string err = opt->handle(optValue); !err.empty()) return fail(a + ": " + err);
    } else {
      r.positional.push_back(a);
    }
  }
  // Empty can only mean "not given", since --data-dir refuses an empty value.
  if (r.options.dataDir.empty()) r.options.dataDir = defaultDataDir();
  // Decided after the walk so that --headless and --screen work in either order.
  if (r.options.headless && !r.options.screenSet) {
    r.options.screenWidth = 640;
    r.options.screenHeight = 1136;
  }
  return r;
}

}  // namespace engine

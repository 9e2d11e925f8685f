#pragma once
// The command line of the game's executable. The engine's own options are
// below; later layers add theirs through CommandLine::addOption.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/math.h"

namespace engine {

struct Screenshot {
  std::filesystem::path file;
  double seconds = 0;  // real time since start
};

struct EngineOptions {
  bool headless = false;
  bool verbose = false;              // debug lines on standard error too
  std::optional<long> frames;        // stop after this many frames
  std::optional<double> seconds;     // stop after this much real time
  std::optional<double> fixedDt;     // virtual clock step
  std::filesystem::path dataDir;     // persistent data folder
  std::filesystem::path resourcesDir;
  std::string scene;                 // first scene to load
  std::filesystem::path inputScript;
  int screenWidth = 405;
  int screenHeight = 720;
  bool screenSet = false;
  std::optional<float> dpi;
  std::optional<Rect> safeArea;
  std::vector<Screenshot> screenshots;
  std::string windowTitle = "Ink Trail";
  // Runs as inside the engine's editor (`--editor`, or set by a test): game
  // code that behaves differently there (editor-only configurations) asks
  // Engine::current()->options().editor.
  bool editor = false;
};

// The default persistent data folder: $XDG_DATA_HOME/inktrail, else ~/.local/share/inktrail.
std::filesystem::path defaultDataDir();

class CommandLine {
 public:
  // An extra option: `--name VALUE` (takes a value) or `--name` (a flag).
  // The handler answers an error text, or empty when the value is good.
  struct Option {
    std::string name;
    std::string valueName;  // empty: a flag
    std::string help;
    std::function<std::string(const std::string& value)> handle;
  };

  CommandLine();
  void addOption(Option option);

  enum class Outcome { Run, Help, Error };
  struct Result {
    Outcome outcome = Outcome::Run;
    std::string message;  // the help text or the error
    EngineOptions options;
    std::vector<std::string> positional;  // sub-commands ("prefs dump")
  };
  Result parse(int argc, const char* const argv[]) const;
  std::string helpText(const std::string& program) const;

 private:
  std::vector<Option> extra_;
};

}  // namespace engine

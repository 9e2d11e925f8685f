// inktrail: the game's executable.
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "engine/app/command_line.h"
#include "engine/app/engine.h"
#include "engine/base/console.h"
#include "engine/core/resources.h"
#include "analytics/analytics_services.h"
#include "analytics/kx_game_log.h"
#include "analytics/my_adjust.h"
#include "app/game_setup.h"
#include "gameplay/level_tryout.h"
#include "gameplay/main_game_autoplay.h"
#include "localization/device_language.h"
#include "gameplay/resource_manager.h"
#include "platform/acquisition_services.h"
#include "platform/sandbox.h"

#ifndef INK_DEFAULT_RESOURCES
#define INK_DEFAULT_RESOURCES "resources"
#endif

namespace {
// The scene a run without --scene shows: the start-up scene, which starts
// the services and then enters the game.
constexpr const char* kFirstScene = "SplashScreen";
// The scene --autoplay plays (directly, or after the start-up scene).
constexpr const char* kAutoplayScene = "MainGame";

std::string parseCount(const std::string& v, std::optional<int>& out, const char* what) {
  try {
    size_t used = 0;
    const int n = std::stoi(v, &used);
    if (used == v.size() && n >= 1) {
      out = n;
      return {};
    }
  } catch (const std::exception&) {
  }
  return std::string("needs ") + what;
}
}  // namespace

int main(int argc, char** argv) {
  engine::CommandLine cli;
  platform::PlatformSettings platformSettings;
  platform::RegisterPlatformOptions(cli, platformSettings);
  ink::LevelTryoutOptions tryout;  // read by the LevelTry scene
  cli.addOption({"level", "N", "level asset the LevelTry scene plays (Levels/LV_N)", [&tryout](const std::string& v) {
                   return parseCount(v, tryout.level, "a level asset number (1 or more)");
                 }});
  std::optional<int> autoplay;  // --autoplay N: wins to play in the main game
  cli.addOption({"autoplay", "N", "play N levels of the main game as a player would, one line per level",
                 [&autoplay](const std::string& v) { return parseCount(v, autoplay, "a number of levels (1 or more)"); }});
  std::optional<std::string> deviceLanguage;  // --language; else the locale
  ink::DeviceLanguage::AddOption(cli, deviceLanguage);
  auto parsed = cli.parse(argc, argv);
  if (parsed.outcome == engine::CommandLine::Outcome::Help) {
    std::cout << parsed.message;
    return 0;
  }
  if (parsed.outcome == engine::CommandLine::Outcome::Error) {
    std::cerr << "inktrail: " << parsed.message << "\n";
    return 2;
  }
  engine::EngineOptions options = parsed.options;
  if (!parsed.positional.empty()) {
    if (parsed.positional.size() == 2 && parsed.positional[0] == "prefs" && parsed.positional[1] == "dump") {
      return engine::runPrefsDump(options.dataDir);
    }
    std::cerr << "inktrail: unknown command '" << parsed.positional[0] << "' (see --help)\n";
    return 2;
  }
  if (options.resourcesDir.empty()) {
    const char* env = std::getenv("INKTRAIL_RESOURCES");
    options.resourcesDir = env && *env ? env : INK_DEFAULT_RESOURCES;
  }
  // Everything the options ask for is checked before the first frame: a
  // run that cannot do it ends with one message and exit code 2.
  engine::Resources resources(options.resourcesDir);
  if (options.scene.empty()) options.scene = kFirstScene;
  if (autoplay && options.scene != kAutoplayScene && options.scene != kFirstScene) {
    std::cerr << "inktrail: --autoplay plays the " << kAutoplayScene << " scene; " << options.scene << " is not it\n";
    return 2;
  }
  if (!resources.exists("Scenes/" + options.scene, {".json"})) {
    std::cerr << "inktrail: no scene named '" << options.scene << "' in " << options.resourcesDir.string() << "\n";
    return 2;
  }
  if (tryout.level) {
    if (!ink::LevelTryout::SceneReadsLevelOption(resources, options.scene)) {
      std::cerr << "inktrail: --level needs a scene that plays a level asset (--scene LevelTry); " << options.scene
                << " does not\n";
      return 2;
    }
    if (!ink::LevelTryout::LevelAssetExists(resources, *tryout.level)) {
      std::cerr << "inktrail: --level " << *tryout.level << ": no level asset "
                << ink::ResourceManager::GetLevelPath(*tryout.level) << " in " << options.resourcesDir.string() << "\n";
      return 2;
    }
  }
  std::optional<engine::Engine> engineSlot;
  try {
    engineSlot.emplace(options);
  } catch (const engine::DataFolderInUse& e) {
    std::cerr << "inktrail: " << e.what() << "\n";
    return 1;
  }
  engine::Engine& eng = *engineSlot;
  if (deviceLanguage) eng.world().device().setSystemLanguage(*deviceLanguage);
  if (!eng.startupError().empty()) return 2;  // the reason is on the console
  ink::SetUpGame(eng, platformSettings);
  eng.world().setService<ink::LevelTryoutOptions>(&tryout);
  // The analytics clients end with the World (a persistent object owns
  // them), so the app's quit hooks, which run as the engine goes, still
  // report to this run's records. The acquisition clients live as long as
  // the engine runs; declared after it, they go first.
  ink::AnalyticsServices::Current();
  platform::AcquisitionServices acquisitionServices(eng.world(), platformSettings);
  if (!eng.loadFirstScene()) {
    std::cerr << "inktrail: the scene '" << options.scene << "' could not be loaded\n";
    return 2;
  }
  if (autoplay) eng.world().createObject("MainGameAutoplay").addComponent<ink::MainGameAutoplay>().m_Levels = *autoplay;
  const int code = eng.run();
  // The event logger's attribution leg holds the attribution client: it is
  // taken away, and the logger finishes, before the client goes.
  ink::MyAdjust::StopAdjust();
  ink::KXGameLog::Flush();
  return code;
}

// inktrail: the game's executable.
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "engine/app/command_line.h"
#include "engine/app/engine.h"
#include "engine/base/console.h"
#include "analytics/analytics_services.h"
#include "app/game_setup.h"
#include "gameplay/level_tryout.h"
#include "platform/acquisition_services.h"
#include "platform/sandbox.h"

#ifndef INK_DEFAULT_RESOURCES
#define INK_DEFAULT_RESOURCES "resources"
#endif

int main(int argc, char** argv) {
  engine::CommandLine cli;
  platform::PlatformSettings platformSettings;
  platform::RegisterPlatformOptions(cli, platformSettings);
  ink::LevelTryoutOptions tryout;  // read by the LevelTry scene
  cli.addOption({"level", "N", "level asset the LevelTry scene plays (Levels/LV_N)", [&tryout](const std::string& v) {
                   try {
                     size_t used = 0;
                     const int n = std::stoi(v, &used);
                     if (used == v.size() && n >= 1) {
                       tryout.level = n;
                       return std::string();
                     }
                   } catch (const std::exception&) {
                   }
                   return std::string("needs a level asset number (1 or more)");
                 }});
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
  std::optional<engine::Engine> engineSlot;
  try {
    engineSlot.emplace(options);
  } catch (const engine::DataFolderInUse& e) {
    std::cerr << "inktrail: " << e.what() << "\n";
    return 1;
  }
  engine::Engine& eng = *engineSlot;
  ink::SetUpGame(eng, platformSettings);
  eng.world().setService<ink::LevelTryoutOptions>(&tryout);
  // The vendor stand-ins' clients live as long as the engine runs; declared
  // after it, they go first.
  ink::AnalyticsServices analyticsServices(eng.world());
  platform::AcquisitionServices acquisitionServices(eng.world(), platformSettings);
  if (!eng.loadFirstScene()) {
    std::cerr << "inktrail: no scene named '" << options.scene << "' in " << options.resourcesDir.string() << "\n";
    return 2;
  }
  return eng.run();
}

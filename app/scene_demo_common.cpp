/*
 * Builds the sample event data and registers the three demo controllers, so one call makes every
 * demo scene's component known to the registry.
 */
#include "app/scene_demo_common.h"

#include "app/scene_demo_game_play.h"
#include "app/scene_demo_home.h"
#include "app/scene_demo_splash.h"

namespace ink {

EventData DemoCustomData() { return EventData{{"string", "abc"}, {"integer", 2}, {"float", 3.0f}}; }

void RegisterDemoScenes(engine::ComponentRegistry& registry) {
  RegisterSceneDemoSplash(registry);
  RegisterSceneDemoHome(registry);
  RegisterSceneDemoGamePlay(registry);
}

}  // namespace ink

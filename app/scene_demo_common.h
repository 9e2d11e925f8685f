#pragma once
// The ad and analytics demo: three scenes that exercise the ad facade and
// the event logger without the puzzle, sharing every service with the game.
//
//   inktrail --scene DemoSplash
//
// "DemoSplash" (SceneDemoSplash, app/scene_demo_splash.h) brings the
// services up the way the game's start-up does and opens "DemoHome"
// (SceneDemoHome, app/scene_demo_home.h): a panel of buttons for every ad
// operation and for event tracking. Its Play button opens "DemoGamePlay"
// (SceneDemoGamePlay, app/scene_demo_game_play.h), a five-second stand-in
// for a game that tries an interstitial on the way out.
//
// The demo home scene is the only writer of the stored integer
// "show_banner" (1 by default) that the start-up sequences read.

#include <string>
#include <string_view>

#include "analytics/kx_game_log.h"

namespace engine {
class Button;
class ComponentRegistry;
class SceneObject;
}  // namespace engine

namespace ink {

// Scene names.
inline constexpr const char* DEMO_SPLASH_SCENE = "DemoSplash";
inline constexpr const char* DEMO_HOME_SCENE = "DemoHome";
inline constexpr const char* DEMO_GAME_PLAY_SCENE = "DemoGamePlay";

// How long, in real seconds, the demo waits for the answer to an advert
// reload before it goes on as if none came: the busy indicator goes and the
// buttons follow the current "can show" answer. The in-house path answers
// every reload within 3 s by itself; the IronSrc path, or a
// "mediation_type" that selects no path, may never answer.
inline constexpr double DEMO_RELOAD_WAIT_SECONDS = 5;

// The custom data the demo sends with its events: "string" = "abc",
// "integer" = 2 (an integer), "float" = 3 (a floating-point number). A new
// table at each call (the rewarded request adds "mediation" to its own).
EventData DemoCustomData();

// Adds `action` to the click listeners of the Button on `object` (nothing
// when there is none); the listener holds a handle of `owner` and does
// nothing once it is gone. Answers whether a button was bound.
template <class Owner>
bool BindDemoButton(engine::SceneObject* object, Owner& owner, void (Owner::*action)());

void RegisterDemoScenes(engine::ComponentRegistry& registry);

}  // namespace ink

// ---------------------------------------------------------------- details

#include "engine/core/scene_object.h"
#include "engine/ui/button.h"

namespace ink {

template <class Owner>
bool BindDemoButton(engine::SceneObject* object, Owner& owner, void (Owner::*action)()) {
  engine::Button* button = object ? object->getComponent<engine::Button>() : nullptr;
  if (!button) return false;
  const engine::Handle<Owner> self = owner.template handle<Owner>();
  button->onClick.add([self, action] {
    if (Owner* o = self.get()) (o->*action)();
  });
  return true;
}

}  // namespace ink

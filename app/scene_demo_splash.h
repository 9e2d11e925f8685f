#pragma once
// SceneDemoSplash: the controller of the demo start-up scene "DemoSplash"
// (inktrail --scene DemoSplash). It brings the services up the way the
// game's start-up does and opens the demo home scene.
//
// When it starts (a routine on real time):
//   1. m_LbState reads "Init firebase...";
//   2. the analytics bridge's initialisation and fetch (MyFirebase::InitAsync,
//      hosted on MyFirebase so that it carries on in the background) is
//      awaited for at most Constants::FIREBASE_LOAD_TIMEOUT real seconds;
//   3. completed: SimpleLog "Firebase: <last fetch status>" and m_LbState
//      "Init firebase complete: <status>"; no result at all (no bridge):
//      "Firebase null". A failure or the time-out is logged (SimpleLog error
//      with its text) and the start-up goes on;
//   4. in every case: the bridge's callback cleared, the fetched values
//      activated, AdMediationMgr::SHOW_BANNER set from the stored
//      "show_banner" (default 1) > 0, AdMediationMgr::InitAds(), attribution
//      (MyAdjust::StartAdjust), push (OneSignalManager::Init), SimpleLog
//      "Saved show Banner <flag>", AdMediationMgr::LoadConfigs(), InitApp().
//
// SHOW_BANNER is set before InitAds, as in the game's start-up: the IronSrc
// path starts its banner unit only when the flag is set by then, so set
// later no banner could ever show in the demo on that path.
//
// Once it has opened "DemoHome" the services it started stay up for the
// whole run, as in the game.

#include <string>
#include <string_view>

#include "app/scene_config.h"
#include "engine/base/handle.h"
#include "engine/core/routine.h"

namespace engine {
class ComponentRegistry;
class Text;
}  // namespace engine

namespace ink {

class SceneDemoSplash : public MyScene {
 public:
  std::string_view typeName() const override { return "SceneDemoSplash"; }

  // The start-up state line (set in the scene).
  engine::Handle<engine::Text> m_LbState;

  // Opens "DemoHome".
  void InitApp();

  // The state line's text.
  std::string State() const;
  // True once the start-up steps have run (the home scene is on its way).
  bool Finished() const { return m_Finished; }

 protected:
  void start() override;

 private:
  engine::Routine StartUp();
  void CompleteStartUp();
  void SetState(const std::string& text);

  bool m_Finished = false;
};

void RegisterSceneDemoSplash(engine::ComponentRegistry& registry);

}  // namespace ink

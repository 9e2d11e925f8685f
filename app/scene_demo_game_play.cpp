/*
 * Plays a countdown and then tries to show an interstitial before loading the next scene. The
 * DemoGame routine drives the number and the switch to the end panel, while update() derives the
 * ring from the clock alone. Both buttons end in TryInterstitial and differ only in the step they
 * pass along; nothing here resets m_Leaving, so that step has to load a scene for the buttons to
 * work again.
 */
#include "app/scene_demo_game_play.h"

#include <algorithm>

#include "ads/ad_utils.h"
#include "app/scene_demo_common.h"
#include "engine/base/console.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/ol_popup_loading.h"
#include "utils/my_utils.h"
#include "utils/simple_log.h"

namespace ink {

namespace {
// Names the wait timer; scheduling and cancelling must use the same text to meet.
constexpr const char* kReloadWait = "reload_wait";
}  // namespace

void SceneDemoGamePlay::start() {
  MyScene::start();
  BindDemoButton(MyUtils::getChildGameObject(&gameObject(), "BtnReplay"), *this, &SceneDemoGamePlay::ClickReplay);
  BindDemoButton(MyUtils::getChildGameObject(&gameObject(), "BtnHome"), *this, &SceneDemoGamePlay::ClickGoHome);
  AdUtils::ReloadInterstitial(
      [](bool ok) { SimpleLog::Log("SceneDemoGamePlayReload interstitial: " + ToLogText(ok)); });
  AdUtils::ReloadRewardedVideo(
      [](bool ok) { SimpleLog::Log("SceneDemoGamePlayReload rewarded video: " + ToLogText(ok)); });
  StartDemoGame();
}

// ------------------------------------------------------------------ the demo game

void SceneDemoGamePlay::StartDemoGame() {
  if (engine::SceneObject* p = m_PanelPlaying.get()) p->setActive(true);
  if (engine::SceneObject* p = m_PanelEndGame.get()) p->setActive(false);
  startRoutine(DemoGame(), "demo_game");
}

engine::Routine SceneDemoGamePlay::DemoGame() {
  m_Playing = true;
  m_StartedAt = world().time().time;
  m_CoolDown = DEMO_GAME_SECONDS;
  ShowCoolDown();
  while (true) {
    co_await engine::WaitSeconds{1};
    // Counts 5, 4, 3, 2, 1: the fifth wait brings the count to 0 and leaves the loop before the
    // label is written, so 0 is never shown.
    --m_CoolDown;
    if (m_CoolDown <= 0) break;
    ShowCoolDown();
  }
  EndDemoGame();
}

void SceneDemoGamePlay::ShowCoolDown() {
  if (engine::Text* t = m_LbCoolDown.get()) t->text = std::to_string(m_CoolDown);
}

void SceneDemoGamePlay::EndDemoGame() {
  m_Playing = false;
  m_Ended = true;
  m_CoolDown = 0;
  if (engine::SceneObject* p = m_PanelPlaying.get()) p->setActive(false);
  if (engine::SceneObject* p = m_PanelEndGame.get()) p->setActive(true);
}

void SceneDemoGamePlay::update() {
  engine::Image* ring = m_RingCoolDown.get();
  if (!ring || !m_Playing) return;
  // Two seconds in, 3 of 5 remain and the ring is 0.6 full. The clamp covers a frame past the end,
  // where the remainder is negative before the routine clears m_Playing.
  const double left = DEMO_GAME_SECONDS - (world().time().time - m_StartedAt);
  ring->fillAmount = static_cast<float>(std::clamp(left / DEMO_GAME_SECONDS, 0.0, 1.0));
}

// ------------------------------------------------------------------ the way out

void SceneDemoGamePlay::ClickReplay() {
  TryInterstitial(PLACE_GAME_TO_HOME, [] { SceneConfig::LoadScene(std::string(DEMO_GAME_PLAY_SCENE), false); });
}

void SceneDemoGamePlay::ClickGoHome() {
  TryInterstitial(PLACE_GAME_TO_HOME, [] { SceneConfig::LoadScene(std::string(DEMO_HOME_SCENE), false); });
}

void SceneDemoGamePlay::ShowInterstitialThen(const std::string& place, Next next) {
  // The answer is dropped: next runs on either result, shown or not.
  AdUtils::ShowInterstitial(
      place, [next = std::move(next)](bool) { next(); }, false);
}

void SceneDemoGamePlay::TryInterstitial(const std::string& place, Next next) {
  if (m_Leaving) return;
  m_Leaving = true;
  if (AdUtils::CanShowInterstitial()) {
    ShowInterstitialThen(place, std::move(next));
    return;
  }
  if (OLPopupLoading* loading = OLPopupLoading::getInstance()) loading->Show();
  // The first of the reload's answers and the end of the wait decides.
  auto decided = std::make_shared<bool>(false);
  // Both callbacks outlive this call, so they share the decided flag on the heap, and the scene is
  // reached through a handle.
  const engine::Handle<SceneDemoGamePlay> self = handle<SceneDemoGamePlay>();
  AdUtils::ReloadInterstitial([self, decided, place, next](bool loaded) {
    if (*decided) return;
    *decided = true;
    if (OLPopupLoading* loading = OLPopupLoading::getInstance()) loading->Hide();
    SceneDemoGamePlay* me = self.get();
    // With the scene gone next is dropped too, so a late answer cannot load a scene over whichever
    // is open.
    if (!me) return;
    me->cancelScheduled(kReloadWait);
    if (loaded) ShowInterstitialThen(place, next);
    else next();
  });
  // The answer may already have come inside the call above; a timer started now would have nothing
  // to wait for.
  if (*decided) return;
  schedule(
      kReloadWait, DEMO_RELOAD_WAIT_SECONDS,
      [decided, next] {
        if (*decided) return;
        *decided = true;
        if (OLPopupLoading* loading = OLPopupLoading::getInstance()) loading->Hide();
        engine::console::warning("SceneDemoGamePlay: no answer to the interstitial reload within " +
                                 ToLogText(DEMO_RELOAD_WAIT_SECONDS) + " s; going on without an interstitial");
        next();
      },
      engine::TimeSource::Real);
}

void RegisterSceneDemoGamePlay(engine::ComponentRegistry& registry) {
  registry.add<SceneDemoGamePlay>("SceneDemoGamePlay")
      .base<MyScene>()
      .field("m_PanelPlaying", &SceneDemoGamePlay::m_PanelPlaying)
      .field("m_PanelEndGame", &SceneDemoGamePlay::m_PanelEndGame)
      .field("m_LbCoolDown", &SceneDemoGamePlay::m_LbCoolDown)
      .field("m_RingCoolDown", &SceneDemoGamePlay::m_RingCoolDown);
}

}  // namespace ink

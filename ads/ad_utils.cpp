#include "ads/ad_utils.h"

// Interim facade: the stamps are real, but no request reaches a mediation
// path yet; every show answers "not shown" on the next frame and nothing is
// ever available. The mediation selector's routing replaces this file.

#include "analytics/game_player_prefs.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "utils/my_utils.h"

namespace ink {

namespace {

engine::Handle<AdUtils> g_instance;

void AnswerNextFrame(AdUtils::Result result, bool value) {
  if (!result) return;
  engine::World* world = engine::World::current();
  if (!world) return;
  world->mainThreadQueue()->post([result = std::move(result), value] { result(value); });
}

}  // namespace

AdUtils* AdUtils::getInstance() {
  if (AdUtils* live = g_instance.get()) return live;
  engine::World* world = engine::World::current();
  if (!world) return nullptr;
  engine::SceneObject& o = world->createObject("AdUtils");
  world->dontDestroyOnLoad(o);
  AdUtils& created = o.addComponent<AdUtils>();
  g_instance = engine::Handle<AdUtils>(&created);
  return &created;
}

bool AdUtils::CanShowRewardedVideo() { return false; }
void AdUtils::ReloadRewardedVideo(Result) {}
void AdUtils::ShowRewardedVideo(const std::string&, Result result, std::shared_ptr<EventData>) {
  LogIntersCloseTime();
  AnswerNextFrame(std::move(result), false);
}
bool AdUtils::CanShowInterstitial() { return false; }
void AdUtils::ReloadInterstitial(Result) {}
void AdUtils::ShowInterstitial(const std::string&, Result onFinish, bool) { AnswerNextFrame(std::move(onFinish), false); }
void AdUtils::TryShowInterstitial(const std::string&, Result onFinish) { AnswerNextFrame(std::move(onFinish), false); }
void AdUtils::ShowBanner(Result result) {
  if (result) result(false);
}
void AdUtils::HideBanner() {}

void AdUtils::LogIntersFinish(int value) { GamePlayerPrefs::SetInt(GamePlayerPrefs::PREF_CHECK_INTERS_FINISH, value); }
void AdUtils::LogIntersCloseTime() {
  GamePlayerPrefs::SetDouble(GamePlayerPrefs::PREF_INTERS_LAST_CLOSE_TIME, MyUtils::GetCurrentTimeInSeconds());
}
void AdUtils::LogWatchRewardTime() {
  GamePlayerPrefs::SetDouble(GamePlayerPrefs::PREF_WATCH_REWARD_TIME, MyUtils::GetCurrentTimeInSeconds());
}
bool AdUtils::ShouldShowStartAppAd() { return false; }
bool AdUtils::CheckInterPace() { return false; }

}  // namespace ink

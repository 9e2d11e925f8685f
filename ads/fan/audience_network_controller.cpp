/*
 * Routes ad requests to the unit object stored under the unit's adID, in one map per format, and
 * answers false when the id has no entry. Initialising a unit puts it in its map before its first
 * load starts, so show, reload and can-show calls work only after that. Units register their
 * network objects with this component's scene object, and the interstitial and rewarded ones add
 * their shows to the one list kept here, which is told when the app loses or regains focus. The
 * component is a single instance, created on demand.
 */
#include "ads/fan/audience_network_controller.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "utils/simple_log.h"

namespace ink {

// Looks in three places in turn: the handle set by awake(), a component already in the world, then
// a new scene object. Null comes back only when there is no current world, so callers must check
// for it.
AudienceNetworkController* AudienceNetworkController::getInstance() {
  if (AudienceNetworkController* live = instance.get()) return live;
  engine::World* world = engine::World::current();
  if (!world) return nullptr;
  if (auto* found = world->findObjectOfType<AudienceNetworkController>()) return found;
  return &world->createObject("AudienceNetwork").addComponent<AudienceNetworkController>();
}

void AudienceNetworkController::awake() {
  // A second component returns before touching the handle, so the first one stays the instance and
  // keeps its units.
  if (AudienceNetworkController* live = instance.get(); live && live != this) {
    world().destroy(gameObject());
    return;
  }
  instance = this;
  world().dontDestroyOnLoad(gameObject());
}

void AudienceNetworkController::onApplicationFocus(bool focused) {
  if (focused) shows_.AppResumed();
  else shows_.AppCovered();
}

void AudienceNetworkController::ClearAds() {
  // Network objects are disposed before the maps let go of the units. Event handlers hold only
  // weak references, so once no shared pointer to a unit is left, its late events do nothing.
  for (auto& [id, banner] : listBanner) banner->Destroy();
  for (auto& [id, inter] : listInterstitial) inter->ClearAd();
  for (auto& [id, reward] : listRewardedVideo) reward->ClearAd();
  listBanner.clear();
  listInterstitial.clear();
  listRewardedVideo.clear();
}

// ---------------------------------------------------------------- banners

void AudienceNetworkController::InitBanner(const MyAdType& unit) {
  // The unit must be owned by a shared_ptr before Init(): it calls weak_from_this() while loading,
  // which is empty for an object without such an owner.
  auto banner = std::make_shared<MyFBBanner>(unit, gameObject(), *this);
  listBanner[unit.adID] = banner;
  banner->Init();
}

bool AudienceNetworkController::ShowBanner(const MyAdType& unit) {
  auto it = listBanner.find(unit.adID);
  return it != listBanner.end() && it->second->ShowBanner();
}

bool AudienceNetworkController::HideBanner(const MyAdType& unit) {
  auto it = listBanner.find(unit.adID);
  return it != listBanner.end() && it->second->HideBaner();
}

void AudienceNetworkController::HideBannerAll() {
  for (auto& [id, banner] : listBanner) banner->HideBaner();
}

bool AudienceNetworkController::CanShowBanner(const MyAdType& unit) {
  auto it = listBanner.find(unit.adID);
  return it != listBanner.end() && it->second->CanShowBanner();
}

// True means that a load was started; its outcome arrives through onAdLoaded. For an unknown id
// the callback is not run.
bool AudienceNetworkController::ReloadBanner(const MyAdType& unit, AdCallback onAdLoaded) {
  auto it = listBanner.find(unit.adID);
  return it != listBanner.end() && it->second->ReloadBanner(std::move(onAdLoaded));
}

// ----------------------------------------------------------- interstitials

MyFBInterstitial& AudienceNetworkController::CreateInterstitial(const MyAdType& unit) {
  SimpleLog::Log("Create fb interstitial " + unit.adID);
  auto inter = std::make_shared<MyFBInterstitial>(unit, gameObject(), *this);
  listInterstitial[unit.adID] = inter;
  inter->ReloadInterstitial(nullptr);
  return *inter;
}

bool AudienceNetworkController::CanShowInterstitial(const MyAdType& unit) {
  SimpleLog::Log("FAN interstitial check can show:" + unit.adID);
  auto it = listInterstitial.find(unit.adID);
  if (it == listInterstitial.end()) {
    SimpleLog::Log("FAN interstitial check can show null:" + unit.adID);
    return false;
  }
  return it->second->CanShowInterstitial();
}

bool AudienceNetworkController::ReloadInterstitial(const MyAdType& unit, AdCallback onAdLoaded) {
  auto it = listInterstitial.find(unit.adID);
  if (it == listInterstitial.end()) {
    SimpleLog::Log("FAN interstitial check can show null:" + unit.adID);
    return false;
  }
  SimpleLog::Log("Ads reload interstitial FAN:" + unit.adID);
  // The unit's own answer is dropped, so a known id gives true even when an ad is already loaded
  // or loading and nothing new starts.
  it->second->ReloadInterstitial(std::move(onAdLoaded));
  return true;
}

bool AudienceNetworkController::ShowInterstitial(const MyAdType& unit, AdCallback onFinish) {
  // Copied, not moved, because the callback is still needed below, for the failure answer or for
  // the unit.
  m_OnInterstitialFinish = onFinish;
  auto it = listInterstitial.find(unit.adID);
  if (it == listInterstitial.end()) {
    SimpleLog::Log("FAN interstitial show null:" + unit.adID);
    if (onFinish) onFinish(false);
    return false;
  }
  SimpleLog::Log("Show interstitial FAN" + unit.adID);
  it->second->ShowInterstitial(std::move(onFinish));
  // True means that the request reached a unit, not that an ad appeared; a refused show is
  // reported through onFinish.
  return true;
}

// --------------------------------------------------------- rewarded videos

MyFBRewardAd& AudienceNetworkController::CreateRewardedVideo(const MyAdType& unit) {
  SimpleLog::Log("Ads create video FAN: " + unit.adID + " - " + std::to_string(unit.adType));
  auto reward = std::make_shared<MyFBRewardAd>(unit, gameObject(), *this);
  listRewardedVideo[unit.adID] = reward;
  reward->ReloadRewardedVideo(nullptr);
  return *reward;
}

bool AudienceNetworkController::CanShowRewardedVideo(const MyAdType& unit) {
  auto it = listRewardedVideo.find(unit.adID);
  return it != listRewardedVideo.end() && it->second->CanShowRewardedVideo();
}

bool AudienceNetworkController::ReloadRewardedVideo(const MyAdType& unit, AdCallback onAdLoaded) {
  auto it = listRewardedVideo.find(unit.adID);
  // The unit's answer is passed on here, so false can also mean that an ad is already loaded or
  // loading.
  return it != listRewardedVideo.end() && it->second->ReloadRewardedVideo(std::move(onAdLoaded));
}

bool AudienceNetworkController::ShowRewardedVideo(const MyAdType& unit, AdCallback onFinish) {
  m_OnVideoFinish = onFinish;
  REWARDED = true;
  auto it = listRewardedVideo.find(unit.adID);
  if (it == listRewardedVideo.end()) {
    SimpleLog::Log("FAN Ads null");
    if (onFinish) onFinish(false);
    return false;
  }
  SimpleLog::Log("FAN Ads show");
  it->second->ShowRewardedVideo(std::move(onFinish));
  return true;
}

}  // namespace ink

#include "ads/adlovin/ad_lovin_controller.h"

#include "analytics/build_configs.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "utils/simple_log.h"

namespace ink {

using platform::applovin::AppLovin;

AdLovinController* AdLovinController::getInstance() {
  if (AdLovinController* live = instance.get()) return live;
  engine::World* world = engine::World::current();
  if (!world) return nullptr;
  if (auto* found = world->findObjectOfType<AdLovinController>()) return found;
  AdLovinController& created = world->createObject(OBJECT_NAME).addComponent<AdLovinController>();
  AppLovin::SetUnityAdListener(OBJECT_NAME);
  return &created;
}

void AdLovinController::awake() {
  if (AdLovinController* live = instance.get(); live && live != this) {
    world().destroy(gameObject());
    return;
  }
  instance = this;
  world().dontDestroyOnLoad(gameObject());
}

void AdLovinController::onApplicationFocus(bool focused) {
  if (focused) shows_.AppResumed();
}

void AdLovinController::InitSDK() {
  std::shared_ptr<const BuildConfigs> config = BuildConfigs::NullableInstance();
  AppLovin::SetSdkKey(config ? config->AppLovinKey : std::string());
  AppLovin::InitializeSdk();
}

std::function<void(const std::string&)> AdLovinController::AppLovinEventHandler() {
  MainThreadHop hop(*this);
  engine::Handle<AdLovinController> self(this);
  return [hop, self](const std::string& ev) {
    hop([self, ev] {
      if (AdLovinController* c = self.get()) c->onAppLovinEventReceived(ev);
    });
  };
}

// --------------------------------------------------------------- rewarded

void AdLovinController::InitRewardAds(const MyAdType&) { AppLovin::LoadRewardedInterstitial(); }

bool AdLovinController::CanShowRewardedVideo(const MyAdType&) { return AppLovin::IsIncentInterstitialReady(); }

bool AdLovinController::ShowRewardedVideo(const MyAdType& unit, AdCallback onFinish) {
  isReward = false;
  m_OnVideoFinish = onFinish;
  if (!AppLovin::IsIncentInterstitialReady()) return false;
  rewardShow_ = AdShow::Start(*this, "ad_lovin rewarded " + unit.adID, true, std::move(onFinish));
  shows_.Add(rewardShow_);
  AppLovin::ShowRewardedInterstitial();
  return true;
}

bool AdLovinController::ReloadRewardedVideo(const MyAdType&, AdCallback onAdLoaded) {
  m_OnRewardedVideoLoaded = std::move(onAdLoaded);
  AppLovin::LoadRewardedInterstitial();
  return true;
}

// ----------------------------------------------------------- interstitial

void AdLovinController::InitInterstitial(const MyAdType&) { AppLovin::PreloadInterstitial(); }

bool AdLovinController::CanShowInterstitial(const MyAdType&) { return AppLovin::HasPreloadedInterstitial(); }

bool AdLovinController::ReloadInterstitial(const MyAdType&, AdCallback) {
  AppLovin::PreloadInterstitial();
  return true;
}

bool AdLovinController::ShowInterstitial(const MyAdType& unit, AdCallback onFinish) {
  m_OnInterstitialFinish = onFinish;
  interShow_ = AdShow::Start(*this, "ad_lovin interstitial " + unit.adID, false, std::move(onFinish));
  shows_.Add(interShow_);
  AppLovin::ShowInterstitial();
  return true;
}

// ------------------------------------------------------------------ events

void AdLovinController::onAppLovinEventReceived(const std::string& ev) {
  const auto has = [&ev](std::string_view marker) { return ev.find(marker) != std::string::npos; };
  if (has("REWARDAPPROVEDINFO")) {
    isReward = true;
    if (rewardShow_) rewardShow_->Reward();
  } else if (has("LOADEDREWARDED")) {
    if (m_OnRewardedVideoLoaded) m_OnRewardedVideoLoaded(true);
  } else if (has("LOADREWARDEDFAILED")) {
    if (m_OnRewardedVideoLoaded) m_OnRewardedVideoLoaded(false);
  } else if (has("HIDDENREWARDED")) {
    AppLovin::LoadRewardedInterstitial();
    if (rewardShow_) rewardShow_->Closed();
  } else if (has("HIDDENINTER")) {
    AppLovin::PreloadInterstitial();
    if (interShow_) interShow_->Closed();
  } else if (has("DISPLAYEDREWARDED")) {
    if (rewardShow_) rewardShow_->Presented();
  } else if (has("DISPLAYEDINTER")) {
    if (interShow_) interShow_->Presented();
  } else if (has("DISPLAYFAILEDREWARDED")) {
    if (rewardShow_) rewardShow_->Finish(false);
  } else if (has("DISPLAYFAILEDINTER")) {
    if (interShow_) interShow_->Finish(false);
  }
}

}  // namespace ink

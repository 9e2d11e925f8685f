/*
 * Adapts the IronSource client to the ad and banner controller interfaces: requests go straight to
 * the client, and its events come back as answers to the callbacks stored by those requests. Each
 * event is wrapped by OnMain, so its handler runs on the main thread and only while the component
 * lives. A show is an AdShow kept in rewardShow_ or interShow_, which later events mark as
 * presented, rewarded, closed or finished. Load answers go through the m_On...Loaded callbacks,
 * which stay stored and may be called again. The banner has one flag, bannerLoaded, that decides
 * between displaying and loading.
 */
#include "ads/ironsrc/iron_src_controller.h"

#include "analytics/build_configs.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "utils/simple_log.h"

namespace ink {

namespace ironsrc = platform::ironsrc;
using ironsrc::IronSource;

namespace {

// A client handler that carries the event to `f` on the main thread while
// the controller lives.
template <class... Args>
std::function<void(Args...)> OnMain(IronSrcController& c, void (IronSrcController::*f)(Args...)) {
  // The hop and the handle are made here, when the handler is subscribed, and copied into it, so
  // the client's thread does not touch the component itself.
  MainThreadHop hop(c);
  engine::Handle<IronSrcController> self(&c);
  return [hop, self, f](Args... args) {
    // The arguments are captured by value. An error or placement that arrives by reference is
    // copied, so the later main-thread work does not depend on the client's object still existing.
    hop([self, f, args...] {
      if (IronSrcController* live = self.get()) (live->*f)(args...);
    });
  };
}

}  // namespace

// Tries the registered instance, then a component already in the world, and creates one only when
// both are missing. Without a current world the result is null, so callers have to check it.
IronSrcController* IronSrcController::getInstance() {
  if (IronSrcController* live = instance.get()) return live;
  engine::World* world = engine::World::current();
  if (!world) return nullptr;
  if (auto* found = world->findObjectOfType<IronSrcController>()) return found;
  return &world->createObject(OBJECT_NAME).addComponent<IronSrcController>();
}

void IronSrcController::awake() {
  // A duplicate leaves before it subscribes; otherwise two components would handle the same client
  // event.
  if (IronSrcController* live = instance.get(); live && live != this) {
    world().destroy(gameObject());
    return;
  }
  instance = this;
  world().dontDestroyOnLoad(gameObject());
  ironsrc::IronSourceEvents* ev = IronSource::Events();
  // The += operators add handlers, so subscribed_ keeps a second pass from making each event run
  // its handler twice.
  if (!ev || subscribed_) return;
  subscribed_ = true;
  ev->onRewardedVideoAdOpenedEvent += OnMain(*this, &IronSrcController::RewardedVideoAdOpenedEvent);
  ev->onRewardedVideoAdClosedEvent += OnMain(*this, &IronSrcController::RewardedVideoAdClosedEvent);
  ev->onRewardedVideoAvailabilityChangedEvent +=
      OnMain(*this, &IronSrcController::RewardedVideoAvailabilityChangedEvent);
  ev->onRewardedVideoAdRewardedEvent += OnMain(*this, &IronSrcController::RewardedVideoAdRewardedEvent);
  ev->onRewardedVideoAdShowFailedEvent += OnMain(*this, &IronSrcController::RewardedVideoAdShowFailedEvent);
  ev->onInterstitialAdReadyEvent += OnMain(*this, &IronSrcController::InterstitialAdReadyEvent);
  ev->onInterstitialAdLoadFailedEvent += OnMain(*this, &IronSrcController::InterstitialAdLoadFailedEvent);
  ev->onInterstitialAdShowSucceededEvent += OnMain(*this, &IronSrcController::InterstitialAdShowSucceededEvent);
  ev->onInterstitialAdShowFailedEvent += OnMain(*this, &IronSrcController::InterstitialAdShowFailedEvent);
  ev->onInterstitialAdOpenedEvent += OnMain(*this, &IronSrcController::InterstitialAdOpenedEvent);
  ev->onInterstitialAdClosedEvent += OnMain(*this, &IronSrcController::InterstitialAdClosedEvent);
  // Covers a client started with the banner unit before this component existed: InitSDK found no
  // instance to subscribe then. In the opposite order InitSDK does it, and bannerSubscribed_ keeps
  // the two paths from both subscribing.
  if (IronSource::unitStarted(ironsrc::AdUnit::Banner)) SubscribeBanner();
}

void IronSrcController::SubscribeBanner() {
  ironsrc::IronSourceEvents* ev = IronSource::Events();
  if (!ev || bannerSubscribed_) return;
  bannerSubscribed_ = true;
  ev->onBannerAdLoadedEvent += OnMain(*this, &IronSrcController::BannerAdLoadedEvent);
  ev->onBannerAdLoadFailedEvent += OnMain(*this, &IronSrcController::BannerAdLoadFailedEvent);
}

void IronSrcController::onApplicationFocus(bool focused) {
  // Coming back to the foreground is the signal from which a show with a missing close event can
  // still be ended, so both focus changes must reach the list.
  if (focused) shows_.AppResumed();
  else shows_.AppCovered();
}

// Static, and it reads instance rather than calling getInstance(), so starting the client does not
// create the component. The banner handlers are added only after init, once unitStarted can report
// the banner unit.
void IronSrcController::InitSDK(bool withBanner) {
  std::shared_ptr<const BuildConfigs> config = BuildConfigs::NullableInstance();
  std::vector<ironsrc::AdUnit> units = {ironsrc::AdUnit::RewardedVideo, ironsrc::AdUnit::Interstitial};
  if (withBanner) units.push_back(ironsrc::AdUnit::Banner);
  IronSource::init(config ? config->IronSrcKey : std::string(), units);
  IronSource::shouldTrackNetworkState(true);
  if (IronSrcController* live = instance.get(); live && IronSource::unitStarted(ironsrc::AdUnit::Banner)) {
    live->SubscribeBanner();
  }
}

// --------------------------------------------------------------- rewarded

void IronSrcController::InitRewardAds(const MyAdType&) {}

bool IronSrcController::CanShowRewardedVideo(const MyAdType&) { return IronSource::isRewardedVideoAvailable(); }

// Returns false without calling onFinish when no video is available, though isReward and
// m_OnVideoFinish have already been replaced by then. On true the answer comes later through the
// AdShow.
bool IronSrcController::ShowRewardedVideo(const MyAdType& unit, AdCallback onFinish) {
  isReward = false;
  m_OnVideoFinish = onFinish;
  if (!IronSource::isRewardedVideoAvailable()) return false;
  // The show is stored and listed before the client is asked to show, so that the events that
  // follow find it. Moving onFinish is fine here because m_OnVideoFinish already holds a copy.
  rewardShow_ = AdShow::Start(*this, "iron_src rewarded " + unit.adID, true, std::move(onFinish));
  shows_.Add(rewardShow_);
  IronSource::showRewardedVideo();
  return true;
}

// Returns true in both branches, meaning the request was taken, not that a video is there. With
// one available the callback runs before this method returns.
bool IronSrcController::ReloadRewardedVideo(const MyAdType&, AdCallback onAdLoaded) {
  m_OnVideoLoaded = onAdLoaded;
  if (IronSource::isRewardedVideoAvailable()) {
    if (onAdLoaded) onAdLoaded(true);
  } else {
    SimpleLog::Log("IS:Reload reward irc");
    // Passes on whether the banner unit is already started, so a rewarded reload neither adds
    // banners nor drops them from the unit list.
    InitSDK(IronSource::unitStarted(ironsrc::AdUnit::Banner));
  }
  return true;
}

void IronSrcController::RewardedVideoAdOpenedEvent() {
  if (rewardShow_) rewardShow_->Presented();
}

void IronSrcController::RewardedVideoAdRewardedEvent(const ironsrc::IronSourcePlacement&) {
  isReward = true;
  if (rewardShow_) rewardShow_->Reward();
}

void IronSrcController::RewardedVideoAdClosedEvent() {
  SimpleLog::Log("IS:rewarded show success");
  // Marks the close instead of finishing with a result, since the reward event may still follow
  // it.
  if (rewardShow_) rewardShow_->Closed();
}

void IronSrcController::RewardedVideoAdShowFailedEvent(const ironsrc::IronSourceError& error) {
  SimpleLog::Log("IS:rewarded show fail " + error.description);
  isReward = false;
  if (rewardShow_) rewardShow_->Finish(false);
}

void IronSrcController::RewardedVideoAvailabilityChangedEvent(bool available) {
  if (m_OnVideoLoaded) {
    // The local copy keeps the running callback alive if it makes a new reload request, which
    // overwrites m_OnVideoLoaded.
    AdCallback call = m_OnVideoLoaded;  // stays stored
    call(available);
  }
}

// ----------------------------------------------------------- interstitial

void IronSrcController::InitInterstitial(const MyAdType&) { IronSource::loadInterstitial(); }

bool IronSrcController::CanShowInterstitial(const MyAdType&) { return IronSource::isInterstitialReady(); }

bool IronSrcController::ReloadInterstitial(const MyAdType&, AdCallback onAdLoaded) {
  m_OnInterstitialLoaded = onAdLoaded;
  if (IronSource::isInterstitialReady()) {
    if (onAdLoaded) onAdLoaded(true);
  } else {
    SimpleLog::Log("IS:Reload inter irc");
    IronSource::loadInterstitial();
  }
  return true;
}

// Unlike the rewarded path this does not test readiness and returns true regardless; callers learn
// of a failure only through onFinish(false).
bool IronSrcController::ShowInterstitial(const MyAdType& unit, AdCallback onFinish) {
  m_OnInterstitialFinish = onFinish;
  interShow_ = AdShow::Start(*this, "iron_src interstitial " + unit.adID, false, std::move(onFinish));
  shows_.Add(interShow_);
  IronSource::showInterstitial();  // one that is not ready fails with the show-failed event
  return true;
}

void IronSrcController::InterstitialAdReadyEvent() {
  SimpleLog::Log("IS:inter load success");
  if (m_OnInterstitialLoaded) {
    // Called through a copy, as the callback may itself reload and replace the stored one.
    AdCallback call = m_OnInterstitialLoaded;
    call(true);
  }
}

void IronSrcController::InterstitialAdLoadFailedEvent(const ironsrc::IronSourceError& error) {
  SimpleLog::Log("IS:inter load fail " + error.description);
  if (m_OnInterstitialLoaded) {
    AdCallback call = m_OnInterstitialLoaded;
    call(false);
  }
}

void IronSrcController::InterstitialAdShowSucceededEvent() {
  SimpleLog::Log("IS:inter show success");
  if (interShow_) interShow_->Presented();
}

// This event and the show-succeeded event both mark the show as presented, so either one is
// enough.
void IronSrcController::InterstitialAdOpenedEvent() {
  if (interShow_) interShow_->Presented();
}

void IronSrcController::InterstitialAdShowFailedEvent(const ironsrc::IronSourceError& error) {
  SimpleLog::Log("IS:inter show fail " + error.description);
  if (interShow_) interShow_->Finish(false);
}

// Ends the show but loads nothing; the next interstitial has to be requested through
// ReloadInterstitial or InitInterstitial.
void IronSrcController::InterstitialAdClosedEvent() {
  SimpleLog::Log("IS:inter close");
  if (interShow_) interShow_->Closed();
}

// ----------------------------------------------------------------- banner

void IronSrcController::InitBanner(const MyAdType&) {
  IronSource::loadBanner(ironsrc::BannerSize::Smart, ironsrc::BannerPosition::Bottom);
}

bool IronSrcController::ReloadBanner(const MyAdType&, AdCallback) {
  SimpleLog::Log("IS:Reload banner irc");
  IronSource::loadBanner(ironsrc::BannerSize::Smart, ironsrc::BannerPosition::Bottom);
  return true;
}

bool IronSrcController::CanShowBanner(const MyAdType&) { return bannerLoaded; }

// False means that a load was started, not that the banner is lost: BannerAdLoadedEvent brings it
// up later through the hand-off.
bool IronSrcController::ShowBanner(const MyAdType&) {
  SimpleLog::Log("IS:Show banner irc " + ToLogText(bannerLoaded));
  if (bannerLoaded) {
    IronSource::displayBanner();
    return true;
  }
  IronSource::loadBanner(ironsrc::BannerSize::Smart, ironsrc::BannerPosition::Bottom);
  return false;
}

// Leaves bannerLoaded as it is, so a hidden banner can be displayed again without a new load.
// DestroyBanner is the one that forces a load.
bool IronSrcController::HideBanner(const MyAdType&) {
  IronSource::hideBanner();
  return true;
}

void IronSrcController::HideBannerAll() { IronSource::hideBanner(); }

void IronSrcController::DestroyBanner() {
  IronSource::destroyBanner();
  bannerLoaded = false;  // nothing left to display
}

void IronSrcController::BannerAdLoadedEvent() {
  SimpleLog::Log("IS:banner load success");
  // Must be set before the hand-off, because CanShowBanner reads this flag and would otherwise
  // report the new banner as not ready.
  bannerLoaded = true;
  AdBannerHandOff::ShowBanner();  // the best ready banner, at once
}

void IronSrcController::BannerAdLoadFailedEvent(const ironsrc::IronSourceError& error) {
  SimpleLog::Log("IS:banner load fail " + error.description);
  bannerLoaded = false;
}

}  // namespace ink

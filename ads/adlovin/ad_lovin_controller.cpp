/*
 * Drives the client's single rewarded slot and single interstitial slot, and turns its text events
 * back into show results. A show request stores an AdShow and clears that kind's number before
 * calling the client, so events have a show to land on. Events arrive through
 * AppLovinEventHandler, hop to the main thread and are matched to a show by showOf, which then
 * gets Presented, Reward, Closed or Finish. The slots keep their AdShow after it closes, which
 * lets a late reward still find it.
 */
#include "ads/adlovin/ad_lovin_controller.h"

#include "analytics/build_configs.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "utils/simple_log.h"

namespace ink {

using platform::applovin::AppLovin;

// Looks at the recorded handle first, then searches the world, and creates the object only when
// both come up empty. Returns null when there is no current World, so callers must check the
// result.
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
  // A second component removes its whole scene object and returns before touching the handle, so
  // the first one stays registered.
  if (AdLovinController* live = instance.get(); live && live != this) {
    world().destroy(gameObject());
    return;
  }
  instance = this;
  world().dontDestroyOnLoad(gameObject());
}

// Losing focus counts as an advert covering the app and regaining it as a return; the show list
// uses this pair to settle shows whose hide text never arrives.
void AdLovinController::onApplicationFocus(bool focused) {
  if (focused) shows_.AppResumed();
  else shows_.AppCovered();
}

void AdLovinController::InitSDK() {
  std::shared_ptr<const BuildConfigs> config = BuildConfigs::NullableInstance();
  // The key has to be set before InitializeSdk starts the client. The config pointer may be null,
  // hence the check.
  AppLovin::SetSdkKey(config ? config->AppLovinKey : std::string());
  AppLovin::InitializeSdk();
}

std::function<void(const std::string&)> AdLovinController::AppLovinEventHandler() {
  MainThreadHop hop(*this);
  engine::Handle<AdLovinController> self(this);
  // The text is copied into the inner function because the reference may be gone when the hop
  // runs. The handle is looked up only then, so an event that outlives the component is dropped.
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
  // A refusal returns false without calling onFinish and leaves the previous rewardShow_ in place.
  if (!AppLovin::IsIncentInterstitialReady()) return false;
  rewardShow_ = AdShow::Start(*this, "ad_lovin rewarded " + unit.adID, true, std::move(onFinish));
  // Zero means the number is not known yet; the first numbered display or display-failure text
  // fills it in.
  rewardShowNumber_ = 0;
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

// Does not test readiness: once the client is asked, the answer comes through the AdShow, so this
// returns true even if nothing appears.
bool AdLovinController::ShowInterstitial(const MyAdType& unit, AdCallback onFinish) {
  m_OnInterstitialFinish = onFinish;
  interShow_ = AdShow::Start(*this, "ad_lovin interstitial " + unit.adID, false, std::move(onFinish));
  interShowNumber_ = 0;
  shows_.Add(interShow_);
  AppLovin::ShowInterstitial();
  return true;
}

// ------------------------------------------------------------------ events

namespace {

// The show number at the end of a text ("HIDDENREWARDED:3"), 0 when none.
uint64_t showNumberOf(const std::string& ev) {
  // Reads the digits after the last colon: "HIDDENREWARDED:12" gives 1, then 1 * 10 + 2 = 12. No
  // colon, nothing after it, or any non-digit gives 0, which showOf treats as unnumbered.
  const size_t colon = ev.rfind(':');
  if (colon == std::string::npos || colon + 1 >= ev.size()) return 0;
  uint64_t n = 0;
  for (size_t i = colon + 1; i < ev.size(); ++i) {
    if (ev[i] < '0' || ev[i] > '9') return 0;
    n = n * 10 + static_cast<uint64_t>(ev[i] - '0');
  }
  return n;
}

}  // namespace

std::shared_ptr<AdShow> AdLovinController::showOf(const std::string& ev, bool rewarded, bool opensShow) {
  std::shared_ptr<AdShow>& show = rewarded ? rewardShow_ : interShow_;
  uint64_t& number = rewarded ? rewardShowNumber_ : interShowNumber_;
  if (!show) return nullptr;
  const uint64_t n = showNumberOf(ev);
  if (n == 0) return show;  // a text without a number: taken as it comes
  // A show's texts begin with it going on screen (or failing to): that one
  // tells the show's number.
  if (number == 0 && opensShow) number = n;
  // With show 4 on screen, a late "REWARDAPPROVEDINFO:3" stops here. A numbered reward or hide
  // that arrives before the opening text stops here too, since number is still 0.
  if (n != number) {
    SimpleLog::Log("AdLovin: " + ev + " belongs to an earlier show; ignored");
    return nullptr;
  }
  return show;
}

void AdLovinController::onAppLovinEventReceived(const std::string& ev) {
  const auto has = [&ev](std::string_view marker) { return ev.find(marker) != std::string::npos; };
  if (has("REWARDAPPROVEDINFO")) {
    isReward = true;
    if (auto show = showOf(ev, true, false)) show->Reward();
  } else if (has("LOADEDREWARDED")) {
    if (m_OnRewardedVideoLoaded) m_OnRewardedVideoLoaded(true);
  } else if (has("LOADREWARDEDFAILED")) {
    if (m_OnRewardedVideoLoaded) m_OnRewardedVideoLoaded(false);
  } else if (has("HIDDENREWARDED")) {
    // The next video is requested before the show is matched, so the slot refills even when the
    // hide text belongs to an earlier show.
    AppLovin::LoadRewardedInterstitial();
    if (auto show = showOf(ev, true, false)) show->Closed();
  } else if (has("HIDDENINTER")) {
    AppLovin::PreloadInterstitial();
    if (auto show = showOf(ev, false, false)) show->Closed();
  } else if (has("DISPLAYEDREWARDED")) {
    if (auto show = showOf(ev, true, true)) show->Presented();
  } else if (has("DISPLAYEDINTER")) {
    if (auto show = showOf(ev, false, true)) show->Presented();
  } else if (has("DISPLAYFAILEDREWARDED")) {
    if (auto show = showOf(ev, true, true)) show->Finish(false);
  } else if (has("DISPLAYFAILEDINTER")) {
    if (auto show = showOf(ev, false, true)) show->Finish(false);
  }
}

}  // namespace ink

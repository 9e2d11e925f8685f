/*
 * Wraps one network ad object per placement and turns its events into loaded flags, load callbacks
 * and show results. Each load creates a new network object, gives it the next generation number
 * and attaches handlers that carry that number to the main thread, where an event from a replaced
 * object is recognised by its older number. Interstitial and rewarded shows hand their finish
 * callback to an AdShow, which the handlers then tell about impressions, rewards and closes. The
 * rewarded unit also remembers which generation was shown, so a later load does not cut that show
 * off from its events.
 */
#include "ads/fan/my_fb_units.h"

#include "ads/fan/audience_network_controller.h"
#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "utils/simple_log.h"

namespace ink {

namespace fan = platform::fan;

namespace {

// A handler of a network object: on the main thread, on the unit object,
// with the generation of the network object that raised it.
template <class Unit, class F>
auto onMain(const MainThreadHop& hop, std::weak_ptr<Unit> weak, uint64_t generation, F f) {
  // The event's arguments are captured by value, because the client's strings may be gone when the
  // work runs. The weak pointer is locked only inside the hop, so a unit destroyed in the meantime
  // is skipped.
  return [hop, weak, generation, f](auto&&... args) {
    hop([weak, generation, f, args...] {
      if (auto self = weak.lock()) f(*self, generation, args...);
    });
  };
}

}  // namespace

// ------------------------------------------------------------------ banner

MyFBBanner::MyFBBanner(MyAdType unit, engine::SceneObject& parent, AudienceNetworkController& owner)
    : _myAdType(std::move(unit)), parentGameObject(&parent), hop_(owner) {}

void MyFBBanner::CreateBanner() {
  SimpleLog::Log("Ads create banner FAN: " + _myAdType.adID + " - " + std::to_string(_myAdType.adType));
  if (adView) adView->Dispose();  // the earlier view does not linger on screen
  adView = std::make_unique<fan::AdView>(_myAdType.adID, fan::AdSize::BANNER_HEIGHT_50);
  if (engine::SceneObject* parent = parentGameObject.get()) adView->Register(*parent);
  // Numbers start at 1 and grow with each view. If view 1 is replaced while it loads, its late
  // load event carries 1 while generation_ is 2, so the handler returns without touching state.
  const uint64_t generation = ++generation_;
  std::weak_ptr<MyFBBanner> weak = weak_from_this();
  adView->AdViewDidLoad = onMain(hop_, weak, generation, [](MyFBBanner& s, uint64_t g) {
    if (g != s.generation_) return;
    SimpleLog::Log("Ad view loaded.");
    s.state = true;
    // The callback stays stored, so a further load event of the same view calls it again.
    if (s.m_OnAdLoaded) s.m_OnAdLoaded(true);
  });
  adView->AdViewDidFailWithError =
      onMain(hop_, weak, generation, [](MyFBBanner& s, uint64_t g, const std::string& error) {
        if (g != s.generation_) return;
        SimpleLog::Log("Ad view failed to load with error: " + error);
        s.state = false;
        if (s.m_OnAdLoaded) s.m_OnAdLoaded(false);
      });
  adView->AdViewWillLogImpression =
      onMain(hop_, weak, generation, [](MyFBBanner&, uint64_t) { SimpleLog::Log("Ad view logged impression."); });
  adView->AdViewDidClick =
      onMain(hop_, weak, generation, [](MyFBBanner&, uint64_t) { SimpleLog::Log("Ad view clicked."); });
}

// The argument is a copy of the member, so ReloadBanner() can move it back into the same member
// without losing it.
void MyFBBanner::Init() { ReloadBanner(m_OnAdLoaded); }

bool MyFBBanner::ReloadBanner(AdCallback onAdLoaded) {
  m_OnAdLoaded = std::move(onAdLoaded);
  CreateBanner();
  // Called last, when the callback is stored and the handlers are attached, so an early load event
  // already finds both.
  adView->LoadAd();
  return true;
}

bool MyFBBanner::ShowBanner() {
  if (!adView) return false;
  adView->Show(fan::AdPosition::BOTTOM);
  return true;
}

bool MyFBBanner::HideBaner() {
  if (!adView) return false;
  adView->Dispose();
  // adView is kept after Dispose(), so the pointer alone does not show that the banner is gone.
  // Clearing state makes CanShowBanner() answer false until the next load event.
  state = false;
  return true;
}

void MyFBBanner::Destroy() {
  if (adView) adView->Dispose();
}

// ------------------------------------------------------------ interstitial

MyFBInterstitial::MyFBInterstitial(MyAdType unit, engine::SceneObject& parent, AudienceNetworkController& owner)
    : _myAdType(std::move(unit)), parentGameObject(&parent), owner_(&owner), hop_(owner) {}

bool MyFBInterstitial::ReloadInterstitial(AdCallback onAdLoaded) {
  // Replaced even when no load starts below, so a load already under way reports to the new
  // callback. With an ad already loaded, the callback does not run now and the answer is just
  // false.
  m_OnAdLoaded = std::move(onAdLoaded);
  if (isLoaded || isLoadingAd) return false;
  isLoadingAd = true;
  interstitialAd = CreateInterstitial(_myAdType);
  return true;
}

// Attaches the handlers and starts the load before the caller has stored the result in
// interstitialAd. Handlers therefore reach the network object through the unit's member, and test
// it for null, instead of using the local pointer.
std::unique_ptr<fan::InterstitialAd> MyFBInterstitial::CreateInterstitial(const MyAdType& unit) {
  auto ad = std::make_unique<fan::InterstitialAd>(unit.adID);
  if (engine::SceneObject* parent = parentGameObject.get()) ad->Register(*parent);
  isLoaded = false;
  isLoadingAd = true;
  const uint64_t generation = ++generation_;
  // The unit owns the network object and the object owns its handlers, so a shared pointer in a
  // handler would form a cycle and neither would be freed.
  std::weak_ptr<MyFBInterstitial> weak = weak_from_this();
  ad->InterstitialAdDidLoad = onMain(hop_, weak, generation, [](MyFBInterstitial& s, uint64_t g) {
    if (g != s.generation_) return;
    SimpleLog::Log("Interstitial ad loaded.");
    s.isLoaded = true;
    s.isLoadingAd = false;
    if (s.m_OnAdLoaded) s.m_OnAdLoaded(true);
  });
  ad->InterstitialAdDidFailWithError =
      onMain(hop_, weak, generation, [](MyFBInterstitial& s, uint64_t g, const std::string& error) {
        if (g != s.generation_) return;
        SimpleLog::Log("Interstitial ad failed to load with error: " + error);
        // isLoaded was already cleared when this object was created, so dropping the loading flag
        // is enough to let the next reload start.
        s.isLoadingAd = false;
        if (s.m_OnAdLoaded) s.m_OnAdLoaded(false);
      });
  ad->InterstitialAdWillLogImpression = onMain(hop_, weak, generation, [](MyFBInterstitial& s, uint64_t g) {
    SimpleLog::Log("Interstitial ad logged impression.");
    if (g == s.generation_ && s.show_) s.show_->Presented();
  });
  ad->InterstitialAdDidClick =
      onMain(hop_, weak, generation, [](MyFBInterstitial&, uint64_t) { SimpleLog::Log("Interstitial ad clicked."); });
  ad->InterstitialAdDidClose = onMain(hop_, weak, generation, [](MyFBInterstitial& s, uint64_t g) {
    if (g != s.generation_) return;
    SimpleLog::Log("Interstitial ad did close.");
    if (s.show_) s.show_->Closed();
    // With both flags down, the next ReloadInterstitial() starts a load instead of returning
    // false. The unit does not reload by itself after a close.
    s.isLoaded = false;
    s.isLoadingAd = false;
    if (s.interstitialAd) s.interstitialAd->Dispose();
  });
  ad->LoadAd();
  return ad;
}

bool MyFBInterstitial::ShowInterstitial(AdCallback onFinish) {
  m_OnAdFinish = onFinish;
  // Only a missing object is turned away here. isLoaded is not tested, so an ad that is not ready
  // is left for the client to refuse in Show().
  if (!interstitialAd) {
    SimpleLog::Log("FAN Ads null");
    if (onFinish) onFinish(false);
    return false;
  }
  SimpleLog::Log("FAN Ads show");
  if (AudienceNetworkController* owner = owner_.get()) {
    // Started and listed before Show() is called, so events raised during that call already have a
    // show to report to.
    show_ = AdShow::Start(*owner, "fan interstitial " + _myAdType.adID, false, std::move(onFinish));
    owner->shows().Add(show_);
  }
  const bool shown = interstitialAd->Show();
  // Cleared whatever the client answered: one load serves one show attempt, and
  // ReloadInterstitial() may then start the next.
  isLoaded = false;
  if (!shown && show_) show_->Finish(false);  // nothing went on screen
  return shown;
}

// Pointer and flags stay as they are, so this suits a unit about to be dropped, as in the
// controller's ClearAds().
void MyFBInterstitial::ClearAd() {
  if (interstitialAd) interstitialAd->Dispose();
}

// ---------------------------------------------------------------- rewarded

MyFBRewardAd::MyFBRewardAd(MyAdType unit, engine::SceneObject& parent, AudienceNetworkController& owner)
    : _myAdType(std::move(unit)), parentGameObject(&parent), owner_(&owner), hop_(owner) {}

bool MyFBRewardAd::ReloadRewardedVideo(AdCallback onAdLoaded) {
  m_OnAdLoaded = std::move(onAdLoaded);
  if (isLoaded || isLoadingAd) return false;
  isLoadingAd = true;
  _rewardedAd = CreateRewardedVideo(_myAdType);
  return true;
}

std::unique_ptr<fan::RewardedVideoAd> MyFBRewardAd::CreateRewardedVideo(const MyAdType& unit) {
  SimpleLog::Log("Ads create video FAN: " + unit.adID + " - " + std::to_string(unit.adType));
  auto ad = std::make_unique<fan::RewardedVideoAd>(unit.adID);
  if (engine::SceneObject* parent = parentGameObject.get()) ad->Register(*parent);
  isLoaded = false;
  isLoadingAd = true;
  const uint64_t generation = ++generation_;
  std::weak_ptr<MyFBRewardAd> weak = weak_from_this();
  // Events of the shown object reach its show; load events only the current one.
  auto shown = [](const MyFBRewardAd& s, uint64_t g) { return g == s.shownGeneration_ ? s.show_ : nullptr; };
  ad->RewardedVideoAdDidSucceed = onMain(hop_, weak, generation, [](MyFBRewardAd& s, uint64_t g) {
    SimpleLog::Log("Fan Ad Success " + ToLogText(s.REWARDED));
    if (g == s.generation_) s.isLoadingAd = false;
  });
  ad->RewardedVideoAdComplete = onMain(hop_, weak, generation, [shown](MyFBRewardAd& s, uint64_t g) {
    // The flags belong to the newest object, the reward to the one shown. If object 3 was shown
    // and object 4 is already loading, a late complete event of 3 leaves the flags of 4 alone but
    // still reaches its show.
    if (g == s.generation_) {
      s.isLoaded = false;
      s.isLoadingAd = false;
    }
    s.REWARDED = true;
    SimpleLog::Log("Fan Ad Complete " + ToLogText(s.REWARDED));
    if (auto show = shown(s, g)) {
      show->Reward();
      // finished() is tested because Reward() or an earlier event may already have settled the
      // show; a repeated complete event must not answer it twice.
      if (!show->finished()) show->Finish(true);
    }
  });
  ad->RewardedVideoAdDidFail = onMain(hop_, weak, generation, [](MyFBRewardAd& s, uint64_t g) {
    if (g != s.generation_) return;
    s.isLoaded = false;
    s.isLoadingAd = false;
    if (s.m_OnAdLoaded) s.m_OnAdLoaded(false);
  });
  ad->RewardedVideoAdDidLoad = onMain(hop_, weak, generation, [](MyFBRewardAd& s, uint64_t g) {
    if (g != s.generation_) return;
    s.isLoaded = true;
    s.isLoadingAd = false;
    if (s.m_OnAdLoaded) s.m_OnAdLoaded(true);
  });
  ad->RewardedVideoAdDidFailWithError =
      onMain(hop_, weak, generation, [shown](MyFBRewardAd& s, uint64_t g, const std::string& error) {
        if (g == s.generation_) {
          s.isLoaded = false;
          s.isLoadingAd = false;
        }
        // The error may concern a load or a show. An object that was never shown matches no show
        // here, and then only the load callback hears of it.
        if (auto show = shown(s, g)) show->Finish(false);
        SimpleLog::Log("FAN failed with error" + error);
        if (g == s.generation_ && s.m_OnAdLoaded) s.m_OnAdLoaded(false);
      });
  ad->RewardedVideoAdWillLogImpression = onMain(hop_, weak, generation, [shown](MyFBRewardAd& s, uint64_t g) {
    SimpleLog::Log("Fan Ad Impression");
    if (auto show = shown(s, g)) show->Presented();
  });
  ad->RewardedVideoAdDidClose = onMain(hop_, weak, generation, [shown](MyFBRewardAd& s, uint64_t g) {
    SimpleLog::Log("Fan Ad Close " + ToLogText(s.REWARDED));
    // Closed without its complete event: the show waits briefly for a late
    // one, then reports false.
    auto show = shown(s, g);
    if (show) show->Closed();
    // An older object was already released when _rewardedAd was assigned its successor, so there
    // is nothing of it to reset or dispose.
    if (g != s.generation_) return;
    s.isLoaded = false;
    s.isLoadingAd = false;
    s.REWARDED = false;
    if (!s._rewardedAd) return;
    AudienceNetworkController* owner = s.owner_.get();
    // Nothing is left to wait for when no show matches or the show already has its result, for
    // example after a complete event. Without an owner there is nothing to run the timer.
    if (!show || show->finished() || !owner) {
      s._rewardedAd->Dispose();
      return;
    }
    // The object stays until the show has waited for a late reward.
    std::weak_ptr<MyFBRewardAd> unitObject = s.weak_from_this();
    // Runs 0.05 seconds after the grace period, so the wait for a late reward ends first. The
    // generation is compared again because a reload during the wait puts a new object into
    // _rewardedAd, which must not be disposed.
    owner->schedule(
        "FanRewardedDispose", AdShow::LATE_REWARD_GRACE + 0.05,
        [unitObject, g] {
          auto self = unitObject.lock();
          if (self && g == self->generation_ && self->_rewardedAd) self->_rewardedAd->Dispose();
        },
        engine::TimeSource::Real);
  });
  ad->LoadAd();
  return ad;
}

bool MyFBRewardAd::ShowRewardedVideo(AdCallback onFinish) {
  m_OnVideoFinish = onFinish;
  REWARDED = true;
  if (!_rewardedAd) {
    SimpleLog::Log("FAN Ads null");
    if (onFinish) onFinish(false);
    return false;
  }
  SimpleLog::Log("FAN Ads show");
  if (AudienceNetworkController* owner = owner_.get()) {
    show_ = AdShow::Start(*owner, "fan rewarded " + _myAdType.adID, true, std::move(onFinish));
    owner->shows().Add(show_);
    // Set before Show(), so events raised during that call already match. A later reload raises
    // generation_ but leaves this number alone.
    shownGeneration_ = generation_;
  }
  const bool shown = _rewardedAd->Show();
  isLoaded = false;
  if (!shown && show_) show_->Finish(false);
  return shown;
}

void MyFBRewardAd::ClearAd() {
  if (_rewardedAd) _rewardedAd->Dispose();
}

}  // namespace ink

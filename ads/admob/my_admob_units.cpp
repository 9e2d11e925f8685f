/*
 * Takes an Admob unit of each kind through making a network object, loading it, showing it and
 * reporting back. Client events go through a MainThreadHop and reach the unit by a weak pointer,
 * so a unit must be owned by a shared_ptr before Init is called. The full-screen units number
 * their network objects with generation_ to tell late events from current ones. Load results go
 * straight to the latest reload callback, while show results pass through an AdShow, which makes
 * the finish report.
 */
#include "ads/admob/my_admob_units.h"

#include "ads/admob/admob_controller.h"
#include "utils/simple_log.h"

namespace ink {

namespace admob = platform::admob;

// ------------------------------------------------------------------ banner

MyAdmobBanner::MyAdmobBanner(MyAdType unit, AdmobController& owner) : _myAdType(std::move(unit)), hop_(owner) {}

// The view is made and its handlers are attached here, but nothing is requested until
// ReloadBanner. Calling Init again replaces the view, and events still queued for the old one then
// fail the pointer comparison in the handlers.
void MyAdmobBanner::Init() {
  _bannerState = false;
  SimpleLog::Log("Ads create banner Admob: " + _myAdType.adID);
  _bannerView = std::make_unique<admob::BannerView>(_myAdType.adID, admob::AdSize::Banner, admob::AdPosition::Bottom);
  std::weak_ptr<MyAdmobBanner> weak = weak_from_this();
  admob::BannerView* view = _bannerView.get();
  const MainThreadHop hop = hop_;
  // Each handler checks that the view which raised it is still the unit's.
  _bannerView->OnAdLoaded += [hop, weak, view] {
    hop([weak, view] {
      auto self = weak.lock();
      if (!self || self->_bannerView.get() != view) return;
      // The flag is set before the hand-off so that CanShow already answers true if the selector
      // asks this unit during ShowBanner.
      self->_bannerState = true;
      AdBannerHandOff::ShowBanner();  // the best ready banner, at once
      if (self->m_OnAdLoaded) self->m_OnAdLoaded(true);
    });
  };
  _bannerView->OnAdFailedToLoad += [hop, weak, view](const std::string& message) {
    hop([weak, view, message] {
      auto self = weak.lock();
      if (!self || self->_bannerView.get() != view) return;
      SimpleLog::Log("Admob banner failed to load: " + message);
      self->_bannerState = false;
      if (self->m_OnAdLoaded) self->m_OnAdLoaded(false);
    });
  };
}

bool MyAdmobBanner::ReloadBanner(AdCallback onAdLoaded) {
  m_OnAdLoaded = std::move(onAdLoaded);
  if (!_bannerView) return false;
  _bannerView->LoadAd(AdmobController::CreateAdRequest());
  return true;
}

bool MyAdmobBanner::Show() {
  if (!_bannerView) return false;
  _bannerView->Show();
  return true;
}

bool MyAdmobBanner::Hide() {
  if (!_bannerView) return false;
  _bannerView->Hide();
  return true;
}

void MyAdmobBanner::Destroy() {
  if (!_bannerView) return;
  _bannerView->Destroy();
  _bannerState = false;
}

// ------------------------------------------------------------ interstitial

MyAdmobInterstitial::MyAdmobInterstitial(MyAdType unit, AdmobController& owner)
    : _myAdType(std::move(unit)), owner_(&owner), hop_(owner) {}

void MyAdmobInterstitial::Init() { ReloadInterstitial(nullptr, false); }

// A running load refuses even a forced reload. Without force, a missing object gets its first load
// and a loaded one is kept; an object that is present but not loaded, for example after a failed
// load, is replaced. With force, a loaded ad is thrown away too. A refusal calls onAdLoaded(false)
// before returning false.
bool MyAdmobInterstitial::ReloadInterstitial(AdCallback onAdLoaded, bool force) {
  m_OnIntersLoadFinish = onAdLoaded;
  if (isLoadingAd) {
    SimpleLog::Log("admob Reload isloading other");
    if (onAdLoaded) onAdLoaded(false);
    return false;
  }
  if (!force && !interstitialAd) {
    StartLoad();
    return true;
  }
  if (!force && interstitialAd->IsLoaded()) {
    SimpleLog::Log("admob Reload isLoaded");
    if (onAdLoaded) onAdLoaded(false);
    return false;
  }
  Destroy();
  StartLoad();
  return true;
}

void MyAdmobInterstitial::StartLoad() {
  // The flag goes up before LoadAd because a failure raised on the main thread during that call
  // runs its handler at once; set afterwards, the flag would stay true and later reloads would be
  // refused as still loading.
  isLoadingAd = true;
  CreateInterstitialAd();
  interstitialAd->LoadAd(AdmobController::CreateAdRequest());
}

void MyAdmobInterstitial::CreateInterstitialAd() {
  SimpleLog::Log("Ads create interstitial Admob: " + _myAdType.adID + " - " + std::to_string(_myAdType.adType));
  interstitialAd = std::make_unique<admob::InterstitialAd>(_myAdType.adID);
  // Example: the first object gets 1 and a reload's object gets 2, so an event of the first that
  // is still queued carries 1, differs from generation_ and is dropped.
  const uint64_t generation = ++generation_;
  std::weak_ptr<MyAdmobInterstitial> weak = weak_from_this();
  const MainThreadHop hop = hop_;
  // Runs `f` on the unit object on the main thread, for events of the
  // current network object only.
  auto on = [hop, weak, generation](auto f) {
    return [hop, weak, generation, f](auto&&... args) {
      // The arguments are captured by value since a queued action runs after the event has
      // returned, when the client's message string may no longer exist.
      hop([weak, generation, f, args...] {
        auto self = weak.lock();
        if (self && self->generation_ == generation) f(*self, args...);
      });
    };
  };
  interstitialAd->OnAdLoaded += on([](MyAdmobInterstitial& s) { s.HandleOnAdLoaded(); });
  interstitialAd->OnAdFailedToLoad +=
      on([](MyAdmobInterstitial& s, const std::string& message) { s.HandleOnAdFailedToLoad(message); });
  interstitialAd->OnAdOpening += on([](MyAdmobInterstitial& s) { s.HandleOnAdOpened(); });
  interstitialAd->OnAdClosed += on([](MyAdmobInterstitial& s) { s.HandleOnAdClosed(); });
  interstitialAd->OnAdLeavingApplication += on([](MyAdmobInterstitial& s) { s.HandleOnAdLeavingApplication(); });
}

void MyAdmobInterstitial::HandleOnAdLoaded() {
  isLoadingAd = false;
  SimpleLog::Log("HandleAdLoaded event received");
  if (m_OnIntersLoadFinish) m_OnIntersLoadFinish(true);
}

void MyAdmobInterstitial::HandleOnAdFailedToLoad(const std::string& message) {
  isLoadingAd = false;
  SimpleLog::Log("HandleFailedToReceiveAd event received with message: " + message);
  if (m_OnIntersLoadFinish) m_OnIntersLoadFinish(false);
}

void MyAdmobInterstitial::HandleOnAdOpened() {
  SimpleLog::Log("HandleAdOpened event received");
  if (show_) show_->Presented();
}

void MyAdmobInterstitial::HandleOnAdLeavingApplication() { SimpleLog::Log("HandleAdLeavingApplication event received"); }

void MyAdmobInterstitial::HandleOnAdClosed() {
  SimpleLog::Log("HandleAdClosed event received");
  // The show is taken now, not when the executor runs, so that a show started in between is not
  // closed by this event. A weak pointer is enough because the owner's show list holds the show
  // until it has reported.
  std::weak_ptr<AdShow> show = show_;
  admob::MobileAdsEventExecutor::ExecuteInUpdate([show] {
    if (auto s = show.lock()) s->Closed();
  });
}

bool MyAdmobInterstitial::ShowInterstitial(AdCallback onFinish) {
  isLoadingAd = false;
  m_OnIntersFinish = onFinish;
  AdmobController* owner = owner_.get();
  if (!owner) return false;
  // show_ must be in place before interstitialAd->Show(), since an opening event raised on the
  // main thread during that call runs its handler at once and looks for it.
  show_ = AdShow::Start(*owner, "admob interstitial " + _myAdType.adID, false, std::move(onFinish));
  owner->shows().Add(show_);
  if (!interstitialAd) {
    // Calls onFinish(false) before this method returns false.
    show_->Finish(false);
    return false;
  }
  // The client has no failed-to-show event for interstitials: a show that
  // never goes on screen is reported false by the show's own time-out.
  interstitialAd->Show();
  return true;
}

bool MyAdmobInterstitial::CanShowInterstitial() const { return interstitialAd && interstitialAd->IsLoaded(); }

// Only the network side is torn down; interstitialAd stays non-null until CreateInterstitialAd
// replaces it.
void MyAdmobInterstitial::Destroy() {
  if (interstitialAd) interstitialAd->Destroy();
}

// ---------------------------------------------------------------- rewarded

MyAdmobReward::MyAdmobReward(MyAdType unit, AdmobController& owner)
    : _myAdType(std::move(unit)), owner_(&owner), hop_(owner) {}

// Passes the stored callback back in because ReloadRewardedVideo overwrites m_OnAdLoadFinish; a
// null here would erase it.
void MyAdmobReward::Init() { ReloadRewardedVideo(m_OnAdLoadFinish, false); }

bool MyAdmobReward::ReloadRewardedVideo(AdCallback onAdLoaded, bool force) {
  SimpleLog::Log("admob Reload check Loading " + ToLogText(isLoadingAd) + " " + ToLogText(force));
  m_OnAdLoadFinish = onAdLoaded;
  // The force flag overrides only the loaded check: with a load running, even force = true is
  // refused with onAdLoaded(false).
  if (isLoadingAd || (!force && _rewardedAd && _rewardedAd->IsLoaded())) {
    SimpleLog::Log(isLoadingAd ? "admob Reload isloading other" : "admob Reload isLoaded");
    if (onAdLoaded) onAdLoaded(false);
    return false;
  }
  SimpleLog::Log("Do reload reward video admob" + _myAdType.adID);
  isLoadingAd = true;
  CreateRewardedVideo();
  _rewardedAd->LoadAd(AdmobController::CreateAdRequest());
  return true;
}

void MyAdmobReward::CreateRewardedVideo() {
  SimpleLog::Log("Ads create video Admob: " + _myAdType.adID + " - " + std::to_string(_myAdType.adType));
  _rewardedAd = std::make_unique<admob::RewardedAd>(_myAdType.adID);
  const uint64_t generation = ++generation_;
  std::weak_ptr<MyAdmobReward> weak = weak_from_this();
  const MainThreadHop hop = hop_;
  auto on = [hop, weak, generation](auto f) {
    return [hop, weak, generation, f](auto&&... args) {
      hop([weak, generation, f, args...] {
        // Unlike the interstitial's wrapper, this passes the generation on instead of filtering by
        // it, because a rewarded object can still have its show open while a successor loads. With
        // object 3 shown and object 4 loading, load events must match generation_ (4), but reward
        // and close events must match shownGeneration_ (3).
        if (auto self = weak.lock()) f(*self, generation, args...);
      });
    };
  };
  _rewardedAd->OnAdLoaded += on([](MyAdmobReward& s, uint64_t g) { s.HandleRewardedAdLoaded(g); });
  _rewardedAd->OnAdFailedToLoad +=
      on([](MyAdmobReward& s, uint64_t g, const std::string& m) { s.HandleRewardedAdFailedToLoad(g, m); });
  _rewardedAd->OnAdOpening += on([](MyAdmobReward& s, uint64_t g) { s.HandleRewardedAdOpening(g); });
  _rewardedAd->OnAdFailedToShow +=
      on([](MyAdmobReward& s, uint64_t g, const std::string& m) { s.HandleRewardedAdFailedToShow(g, m); });
  _rewardedAd->OnUserEarnedReward +=
      on([](MyAdmobReward& s, uint64_t g, const admob::Reward& r) { s.HandleUserEarnedReward(g, r); });
  _rewardedAd->OnAdClosed += on([](MyAdmobReward& s, uint64_t g) { s.HandleRewardedAdClosed(g); });
}

void MyAdmobReward::HandleRewardedAdLoaded(uint64_t generation) {
  if (generation != generation_) return;
  isLoadingAd = false;
  if (m_OnAdLoadFinish) m_OnAdLoadFinish(true);
}

void MyAdmobReward::HandleRewardedAdFailedToLoad(uint64_t generation, const std::string& message) {
  if (generation != generation_) return;
  isLoadingAd = false;
  SimpleLog::Log("HandleRewardedAdFailedToLoad event received with message: " + message);
  if (m_OnAdLoadFinish) m_OnAdLoadFinish(false);
}

void MyAdmobReward::HandleRewardedAdOpening(uint64_t generation) {
  SimpleLog::Log("HandleRewardedAdOpening event received");
  if (generation == shownGeneration_ && show_) show_->Presented();
}

void MyAdmobReward::HandleRewardedAdFailedToShow(uint64_t generation, const std::string& message) {
  if (generation != shownGeneration_) return;
  // If a reload has already put a newer object in _rewardedAd, that one did not fail and is kept.
  if (generation == generation_) _rewardedAd.reset();  // the next reload makes a new one
  isLoadingAd = false;
  SimpleLog::Log("HandleRewardedAdFailedToShow event received with message: " + message);
  std::weak_ptr<AdShow> show = show_;
  admob::MobileAdsEventExecutor::ExecuteInUpdate([show] {
    if (auto s = show.lock()) s->Finish(false);
  });
}

void MyAdmobReward::HandleUserEarnedReward(uint64_t generation, const admob::Reward& reward) {
  SimpleLog::Log("HandleRewardBasedVideoRewarded event received for " + ToLogText(reward.Amount) + " " + reward.Type);
  if (generation != shownGeneration_) return;
  REWARDED = true;
  if (show_) show_->Reward();
}

void MyAdmobReward::HandleRewardedAdClosed(uint64_t generation) {
  if (generation != shownGeneration_) return;
  std::weak_ptr<AdShow> show = show_;
  admob::MobileAdsEventExecutor::ExecuteInUpdate([show] {
    if (auto s = show.lock()) s->Closed();
  });
}

bool MyAdmobReward::ShowRewardedVideo(AdCallback onFinish) {
  m_OnVideoFinish = onFinish;
  REWARDED = false;
  isLoadingAd = false;
  AdmobController* owner = owner_.get();
  if (!owner) return false;
  show_ = AdShow::Start(*owner, "admob rewarded " + _myAdType.adID, true, std::move(onFinish));
  owner->shows().Add(show_);
  // Set before Show() so that events raised during the call already match. With generation_ at 5
  // this becomes 5, and a reload during the show moves only generation_ to 6.
  shownGeneration_ = generation_;
  if (!_rewardedAd) {
    show_->Finish(false);
    return false;
  }
  _rewardedAd->Show();
  return true;
}

bool MyAdmobReward::CanShowRewardedVideo() const { return _rewardedAd && _rewardedAd->IsLoaded(); }

}  // namespace ink

/*
 * Drives the ironSource client for rewarded videos, interstitials and banners, and gives a started
 * show at most one result through its finish callback. LoadAds() initialises the client format by
 * format and subscribes handlers that bring the events to the main thread. Each show is an entry
 * in shows_; the events do not say which show they mean, so Opening(), Closing() and Failing()
 * choose one by its format and its opened and closed flags. Finish() removes the entry and runs
 * the callback. When the app regains focus, a timer closes a show whose close event stays away.
 */
#include "ads/iron_src_mediation.h"

#include <algorithm>
#include <exception>

#include "ads/ad_mediation_mgr.h"
#include "analytics/build_configs.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "utils/main_thread_executor.h"
#include "utils/simple_log.h"

namespace ink {

namespace ironsrc = platform::ironsrc;
using ironsrc::IronSource;

namespace {

// A client handler that hands the event to `f` through the main-thread
// dispatcher, bound to the mediation (skipped once it is gone). The handle
// is only carried by the client's thread; it is read on the main thread.
template <class... Args>
std::function<void(Args...)> Dispatched(IronSrcMediation& m, void (IronSrcMediation::*f)(Args...)) {
  engine::Handle<IronSrcMediation> self(&m);
  // Args can be a reference type such as const IronSourceError&, but the inner capture stores a
  // copy. The error is therefore still there when the queued work runs after the client's call has
  // returned.
  return [self, f](Args... args) {
    MainThreadExecutor::ExecuteInUpdate(self, [self, f, args...] {
      if (IronSrcMediation* live = self.get()) (live->*f)(args...);
    });
  };
}

// One timer name per show, for example IronSrcMediation.missing_close#7 for id 7, so closing one
// show cancels only its own timer.
std::string MissingCloseTimer(uint64_t show) { return "IronSrcMediation.missing_close#" + std::to_string(show); }

}  // namespace

IronSrcMediation* IronSrcMediation::getInstance() { return SingletonObject::getInstance(OBJECT_NAME); }

void IronSrcMediation::awake() {
  SingletonObject::awake();
  if (!isInstance()) return;  // a duplicate: its object is going away
  MainThreadExecutor::Initialize();  // the handlers' work runs through it
}

std::string IronSrcMediation::IronSourceAppKey() {
  // The local shared pointer keeps the configuration alive while the key is copied out. Without a
  // configuration the key is empty.
  std::shared_ptr<const BuildConfigs> config = BuildConfigs::NullableInstance();
  return config ? config->IronSrcKey : std::string();
}

// Asking has a side effect: when nothing is ready a load is requested, and readiness is then read
// once more. False therefore means that a load has just been asked for.
bool IronSrcMediation::IsLoadedInterstitial() {
  if (!IronSource::isInterstitialReady()) RequestInterstitial();
  return IronSource::isInterstitialReady();
}

bool IronSrcMediation::IsReadyVideo() const { return IronSource::isRewardedVideoAvailable(); }

// ------------------------------------------------------------------ start

void IronSrcMediation::LoadAds() {
  // Subscribe() adds handlers with +=, so a second run would attach them twice and each event
  // would be handled twice.
  if (isInit) return;
  isInit = true;
  const std::string key = IronSourceAppKey();
  IronSource::init(key, {ironsrc::AdUnit::RewardedVideo});
  IronSource::setClientSideCallbacks(true);
  Subscribe(ironsrc::AdUnit::RewardedVideo);
  IronSource::init(key, {ironsrc::AdUnit::Interstitial});
  Subscribe(ironsrc::AdUnit::Interstitial);
  if (AdMediationMgr::SHOW_BANNER) {
    IronSource::init(key, {ironsrc::AdUnit::Banner});
    Subscribe(ironsrc::AdUnit::Banner);
  }
  // Comes after the interstitial handlers are subscribed, so the ready or failed event has a
  // receiver. Rewarded videos need no request here; their availability is reported by an event.
  RequestInterstitial();
}

void IronSrcMediation::Subscribe(ironsrc::AdUnit unit) {
  ironsrc::IronSourceEvents* ev = IronSource::Events();
  if (!ev) return;
  using M = IronSrcMediation;
  switch (unit) {
    case ironsrc::AdUnit::RewardedVideo:
      ev->onRewardedVideoAdOpenedEvent += Dispatched(*this, &M::RewardedVideoAdOpenedEvent);
      ev->onRewardedVideoAdClosedEvent += Dispatched(*this, &M::RewardedVideoAdClosedEvent);
      ev->onRewardedVideoAvailabilityChangedEvent += Dispatched(*this, &M::RewardedVideoAvailabilityChangedEvent);
      ev->onRewardedVideoAdStartedEvent += Dispatched(*this, &M::RewardedVideoAdStartedEvent);
      ev->onRewardedVideoAdClickedEvent += Dispatched(*this, &M::RewardedVideoAdClickedEvent);
      ev->onRewardedVideoAdEndedEvent += Dispatched(*this, &M::RewardedVideoAdEndedEvent);
      ev->onRewardedVideoAdRewardedEvent += Dispatched(*this, &M::RewardedVideoAdRewardedEvent);
      ev->onRewardedVideoAdShowFailedEvent += Dispatched(*this, &M::RewardedVideoAdShowFailedEvent);
      break;
    case ironsrc::AdUnit::Interstitial:
      ev->onInterstitialAdReadyEvent += Dispatched(*this, &M::InterstitialAdReadyEvent);
      ev->onInterstitialAdLoadFailedEvent += Dispatched(*this, &M::InterstitialAdLoadFailedEvent);
      ev->onInterstitialAdShowSucceededEvent += Dispatched(*this, &M::InterstitialAdShowSucceededEvent);
      ev->onInterstitialAdShowFailedEvent += Dispatched(*this, &M::InterstitialAdShowFailedEvent);
      ev->onInterstitialAdClickedEvent += Dispatched(*this, &M::InterstitialAdClickedEvent);
      ev->onInterstitialAdOpenedEvent += Dispatched(*this, &M::InterstitialAdOpenedEvent);
      ev->onInterstitialAdClosedEvent += Dispatched(*this, &M::InterstitialAdClosedEvent);
      break;
    case ironsrc::AdUnit::Banner:
      ev->onBannerAdLoadedEvent += Dispatched(*this, &M::BannerAdLoadedEvent);
      ev->onBannerAdLoadFailedEvent += Dispatched(*this, &M::BannerAdLoadFailedEvent);
      ev->onBannerAdClickedEvent += Dispatched(*this, &M::BannerAdClickedEvent);
      ev->onBannerAdScreenPresentedEvent += Dispatched(*this, &M::BannerAdScreenPresentedEvent);
      ev->onBannerAdScreenDismissedEvent += Dispatched(*this, &M::BannerAdScreenDismissedEvent);
      ev->onBannerAdLeftApplicationEvent += Dispatched(*this, &M::BannerAdLeftApplicationEvent);
      break;
  }
}

void IronSrcMediation::onApplicationPause(bool paused) { IronSource::onApplicationPause(paused); }

void IronSrcMediation::onApplicationFocus(bool focused) {
  if (!focused) return;
  // Back from an ad: a show on screen whose close does not come is closed.
  for (const auto& show : shows_) {
    // A show that has not opened has no ad to close yet, and a closed rewarded one is only waiting
    // for its answer.
    if (!show->opened || show->closed) continue;
    const std::string timer = MissingCloseTimer(show->id);
    // Focus may return several times during the wait. The first timer keeps running and is not
    // restarted, so repeated switches cannot postpone the close.
    if (isScheduled(timer)) continue;
    std::weak_ptr<Show> weak = show;
    schedule(
        timer, MISSING_CLOSE_GRACE,
        [this, weak] {
          std::shared_ptr<Show> s = weak.lock();
          // The real close or a failure may have come during the wait, so everything is tested
          // again. The search in shows_ catches a show that has been answered but is still held by
          // someone else.
          if (!s || s->closed || std::find(shows_.begin(), shows_.end(), s) == shows_.end()) return;
          SimpleLog::LogWarning(std::string("ISM: ") + (s->rewarded ? "rewarded video" : "interstitial") +
                                " closed without a close event");
          // Takes the same path as a real close event: an interstitial reports true, a rewarded
          // video whatever reward was recorded for it.
          Closed(s);
        },
        engine::TimeSource::Real);
  }
}

// ------------------------------------------------------------------ shows

std::shared_ptr<IronSrcMediation::Show> IronSrcMediation::StartShow(bool rewarded, AdCallback onFinish) {
  auto show = std::make_shared<Show>();
  show->id = nextShow_++;
  show->rewarded = rewarded;
  show->onFinish = std::move(onFinish);
  // Appended at the end, so shows_ is in order of start: a forward search meets the oldest show
  // first, a backward one the newest.
  shows_.push_back(show);
  return show;
}

// Prefers the oldest show of the format that is open; if none was seen to open, takes the oldest
// unclosed one, as its opened event may be missing. With show 4 open and show 5 just started, a
// close goes to 4.
std::shared_ptr<IronSrcMediation::Show> IronSrcMediation::Closing(bool rewarded) const {
  for (const auto& s : shows_) {
    if (s->rewarded == rewarded && s->opened && !s->closed) return s;
  }
  for (const auto& s : shows_) {
    if (s->rewarded == rewarded && !s->closed) return s;
  }
  return nullptr;
}

// Each opened event marks one entry, oldest first: with shows 4 and 5 started, the first event
// opens 4 and the next one 5.
std::shared_ptr<IronSrcMediation::Show> IronSrcMediation::Opening(bool rewarded) const {
  for (const auto& s : shows_) {
    if (s->rewarded == rewarded && !s->opened) return s;
  }
  return nullptr;
}

// Searches from the newest show, since a failure most likely answers the latest request. With show
// 4 on screen and 5 just started, it picks 5 and leaves 4 alone. Only when no show of the format
// is unopened does it take the newest unclosed one.
std::shared_ptr<IronSrcMediation::Show> IronSrcMediation::Failing(bool rewarded) const {
  for (auto it = shows_.rbegin(); it != shows_.rend(); ++it) {
    if ((*it)->rewarded == rewarded && !(*it)->opened) return *it;
  }
  for (auto it = shows_.rbegin(); it != shows_.rend(); ++it) {
    if ((*it)->rewarded == rewarded && !(*it)->closed) return *it;
  }
  return nullptr;
}

void IronSrcMediation::Closed(const std::shared_ptr<Show>& show) {
  // Set first, so that Closing() no longer offers this show while a rewarded one stays in shows_
  // waiting for its answer.
  show->closed = true;
  cancelScheduled(MissingCloseTimer(show->id));
  if (show->rewarded) {
    // The reward event may arrive after the close. The show stays listed during the delay, so that
    // event can still find it.
    startRoutine(VideoFinishRoutine(show));
    return;
  }
  Finish(show, true);
  // Requested after the callback has run, so the caller has its result before the next load
  // begins.
  RequestInterstitial();
}

// The show is taken by value because a coroutine copies its parameters into its frame, which keeps
// the show alive across the wait; a reference could dangle on resuming. The reward is read after
// the wait, so one that arrives in between counts.
engine::Routine IronSrcMediation::VideoFinishRoutine(std::shared_ptr<Show> show) {
  co_await engine::WaitRealSeconds{VIDEO_FINISH_DELAY};
  Finish(show, show->reward);
}

void IronSrcMediation::Finish(const std::shared_ptr<Show>& show, bool result) {
  auto it = std::find(shows_.begin(), shows_.end(), show);
  if (it == shows_.end()) return;  // answered already
  // Removed before the callback runs, so a second Finish() finds nothing and a callback that
  // starts a new show meets a list without this one. The caller must pass a pointer of its own,
  // not a reference to an element of shows_, because show is still used after the erase.
  shows_.erase(it);
  cancelScheduled(MissingCloseTimer(show->id));
  AdCallback done = std::move(show->onFinish);
  show->onFinish = nullptr;
  if (done) done(result);
}

// --------------------------------------------------------- rewarded video

bool IronSrcMediation::ShowVideo(const std::string& location, AdCallback onFinishVideo) {
  m_OnVideoFinish = onFinishVideo;
  try {
    // This path does not run the callback; the return value is the only answer. ShowInterstitial()
    // differs and calls back with false.
    if (!IsReadyVideo()) return false;
    SimpleLog::Log("ISM:show video " + location);
    // Entered before the client is called, so an opened or failed event finds the show in the
    // list.
    StartShow(true, std::move(onFinishVideo));
    IronSource::showRewardedVideo();
    return true;
  } catch (const std::exception& e) {
    SimpleLog::LogError(std::string("Error Ironsrc show video ") + e.what());
    return false;
  }
}

bool IronSrcMediation::CheckReloadRewardVideo(AdCallback onAdLoaded) {
  // Stored even when a video is ready now, so later availability changes reach the callback too.
  // No load is started here.
  m_OnVideoLoaded = onAdLoaded;
  if (IsReadyVideo()) {
    if (onAdLoaded) onAdLoaded(true);
    return true;
  }
  return false;
}

void IronSrcMediation::RewardedVideoAdOpenedEvent() {
  // In these handlers the flag only goes into the log; the result comes from the reward field of
  // the show entry.
  _isAdsRewarded = false;
  if (auto show = Opening(true)) show->opened = true;
}

void IronSrcMediation::RewardedVideoAdRewardedEvent(const ironsrc::IronSourcePlacement&) {
  _isAdsRewarded = true;
  SimpleLog::Log("On video ad rewarded " + ToLogText(_isAdsRewarded));
  // The show on screen, or closed and waiting for its answer.
  for (const auto& s : shows_) {
    // opened stays true after the close, so a show waiting in VideoFinishRoutine() still matches.
    // The search stops at the first match, so one event rewards one show.
    if (s->rewarded && s->opened) {
      s->reward = true;
      return;
    }
  }
  SimpleLog::LogWarning("ISM: a reward for no show on screen; dropped");
}

void IronSrcMediation::RewardedVideoAdClosedEvent() {
  SimpleLog::Log("On video ad close " + ToLogText(_isAdsRewarded));
  std::shared_ptr<Show> show = Closing(true);
  if (!show) {
    SimpleLog::LogWarning("ISM: a rewarded close for no open show; ignored");
    return;
  }
  Closed(show);
}

void IronSrcMediation::RewardedVideoAdShowFailedEvent(const ironsrc::IronSourceError& error) {
  SimpleLog::Log("ISM:video show failed " + error.description);
  if (auto show = Failing(true)) Finish(show, false);
}

void IronSrcMediation::RewardedVideoAvailabilityChangedEvent(bool available) {
  SimpleLog::Log("Reward avail:" + ToLogText(available));
  if (m_OnVideoLoaded) {
    // The copy stays intact while it runs, even if the callback replaces m_OnVideoLoaded by
    // calling CheckReloadRewardVideo() again.
    AdCallback call = m_OnVideoLoaded;  // stays stored
    call(available);
  }
}

void IronSrcMediation::RewardedVideoAdStartedEvent() {}
void IronSrcMediation::RewardedVideoAdClickedEvent(const ironsrc::IronSourcePlacement&) {}
void IronSrcMediation::RewardedVideoAdEndedEvent() {}

// ------------------------------------------------------------ interstitial

void IronSrcMediation::RequestInterstitial() {
  // Exceptions end here and are only logged, so callers such as LoadAds() and Closed() carry on.
  // The outcome of the load comes later as a ready or failed event.
  try {
    IronSource::loadInterstitial();
  } catch (const std::exception& e) {
    SimpleLog::LogError(std::string("ISM:request interstitial ") + e.what());
  }
}

bool IronSrcMediation::ShowInterstitial(const std::string& location, AdCallback callback) {
  m_OnInterstitialFinish = callback;
  // The check itself requests a load when nothing is ready, so a refused show also prepares the
  // next one.
  if (IsLoadedInterstitial()) {
    SimpleLog::Log("ISM:show interstitial " + location);
    // callback is empty after this move, so this branch must return before the callback(false)
    // below.
    StartShow(false, std::move(callback));
    IronSource::showInterstitial();
    return true;
  }
  if (callback) callback(false);
  return false;
}

bool IronSrcMediation::CheckReloadInterstitial(AdCallback onAdLoaded) {
  m_OnInterstitialLoaded = onAdLoaded;
  try {
    if (IsLoadedInterstitial() && onAdLoaded) onAdLoaded(true);
  } catch (const std::exception& e) {
    SimpleLog::LogError(std::string("ISM:check reload interstitial ") + e.what());
  }
  // True says only that the check was made. If no ad was ready, the stored callback waits for the
  // ready or failed event of the load just requested.
  return true;
}

void IronSrcMediation::InterstitialAdReadyEvent() {
  if (m_OnInterstitialLoaded) {
    // The member is not cleared, so later loads, including the one requested after a close, report
    // to the same callback.
    AdCallback call = m_OnInterstitialLoaded;
    call(true);
  }
}

void IronSrcMediation::InterstitialAdLoadFailedEvent(const ironsrc::IronSourceError& error) {
  SimpleLog::Log("ISM:inter load failed " + error.description);
  if (m_OnInterstitialLoaded) {
    AdCallback call = m_OnInterstitialLoaded;
    call(false);
  }
}

void IronSrcMediation::InterstitialAdOpenedEvent() {
  // From now on a return of focus can start the missing-close timer for this show.
  if (auto show = Opening(false)) show->opened = true;
}

void IronSrcMediation::InterstitialAdShowSucceededEvent() {}

void IronSrcMediation::InterstitialAdShowFailedEvent(const ironsrc::IronSourceError& error) {
  SimpleLog::Log("ISM:inter show failed " + error.description);
  if (auto show = Failing(false)) Finish(show, false);
}

void IronSrcMediation::InterstitialAdClickedEvent() {}

void IronSrcMediation::InterstitialAdClosedEvent() {
  std::shared_ptr<Show> show = Closing(false);
  // Can also happen when the real close event arrives after the timer has already closed and
  // answered the show.
  if (!show) {
    SimpleLog::LogWarning("ISM: an interstitial close for no open show; ignored");
    return;
  }
  Closed(show);
}

// ------------------------------------------------------------------ banner

bool IronSrcMediation::ReloadBanner() {
  IronSource::loadBanner(ironsrc::BannerSize::Smart, ironsrc::BannerPosition::Bottom);
  // True says only that a load was started; the load events set bannerLoaded.
  return true;
}

bool IronSrcMediation::ShowBanner() {
  SimpleLog::Log("ISM:Show banner irc " + ToLogText(bannerLoaded));
  if (bannerLoaded) {
    IronSource::displayBanner();
    return true;
  }
  // Nothing to display yet, so a load is started and the answer is false. When the banner arrives,
  // BannerAdLoadedEvent() asks the manager to show it.
  ReloadBanner();
  return false;
}

// bannerLoaded stays set, so ShowBanner() can display the same banner again without a new load.
void IronSrcMediation::HideBannerAll() { IronSource::hideBanner(); }

void IronSrcMediation::DestroyBanner() {
  IronSource::destroyBanner();
  bannerLoaded = false;  // nothing left to display
}

void IronSrcMediation::BannerAdLoadedEvent() {
  bannerLoaded = true;
  // Goes through the mediation manager instead of displaying the banner directly.
  AdMediationMgr::ShowBanner();
}

void IronSrcMediation::BannerAdLoadFailedEvent(const ironsrc::IronSourceError& error) {
  SimpleLog::Log("ISM:banner load failed " + error.description);
  // Makes the next ShowBanner() start a new load.
  bannerLoaded = false;
}

void IronSrcMediation::BannerAdClickedEvent() {}
void IronSrcMediation::BannerAdScreenPresentedEvent() {}
void IronSrcMediation::BannerAdScreenDismissedEvent() {}
void IronSrcMediation::BannerAdLeftApplicationEvent() {}

}  // namespace ink

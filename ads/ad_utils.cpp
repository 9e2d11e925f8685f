/*
 * Wraps the routed advert requests in pacing, retries, event logging and a time-out. A show
 * registers a Pending through Expect(), whose callback leads back to Answer(); update() ages the
 * registered entries and answers false for those that stay silent. Once() and the done flag keep a
 * listener from hearing two results for one request. Shows also write stored stamps, namely a
 * finish flag, a close time and a reward time, and CheckInterPace() reads the two times to decide
 * whether the next interstitial is due. The game rules and the clock are shared by the whole
 * process.
 */
#include "ads/ad_utils.h"

#include <algorithm>
#include <utility>

#include "ads/ad_mediation_mgr.h"
#include "ads/common/ad_show.h"
#include "analytics/game_log.h"
#include "analytics/game_player_prefs.h"
#include "analytics/kx_game_log_code.h"
#include "analytics/my_firebase.h"
#include "engine/base/console.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "ui/ol_popup_loading.h"
#include "utils/my_utils.h"
#include "utils/simple_log.h"

namespace ink {

// One show request awaiting its answer. The pending_ list and the requesting code share ownership,
// while the network's callback holds only a weak reference. Drop() sets done, so whoever still has
// a reference can see that the request is over.
struct AdUtils::Pending {
  std::string what;
  Result answer;
  double waited = 0;  // real seconds in the foreground
  bool done = false;
};

namespace {

// The stored keys and remote values the game's own readers use, with the
// same defaults and fall-backs (for a run whose set-up installed no rules).
constexpr const char* UNLOCK_LEVEL_KEY = "unlock_lv";
constexpr const char* SESSION_COUNT_KEY = "session_count";

int DefaultUnlockLevel() {
  const int level = GamePlayerPrefs::GetInt(UNLOCK_LEVEL_KEY, 1);
  GameLog::LogProperty_UnlockLevel(level);  // as every read of the unlocked level does
  return level;
}
int DefaultSessionCount() { return GamePlayerPrefs::GetInt(SESSION_COUNT_KEY, 0); }
int DefaultMinLevelShowAd() { return MyFirebase::GetRemoteConfigInt(MyFirebase::KEY_MIN_LEVEL_SHOW_AD, 1); }
int DefaultShowAdSplashEnable() { return MyFirebase::GetRemoteConfigInt(MyFirebase::KEY_SHOW_AD_SPLASH_ENABLE, 1); }
int DefaultSessionShowAdSplash() { return MyFirebase::GetRemoteConfigInt(MyFirebase::KEY_SESSION_SHOW_AD_SPLASH, 2); }

// A local static is made on first use, so rules can be set or read at any point of start-up.
AdUtils::GameRules& Rules() {
  static AdUtils::GameRules rules;
  return rules;
}

// The fall-back runs only when the rule is empty, so a game-supplied rule also bypasses the
// fall-back's side effects, such as the level logging.
int Read(const std::function<int()>& rule, int (*fallback)()) { return rule ? rule() : fallback(); }

std::function<double()>& Clock() {
  static std::function<double()> clock;
  return clock;
}

// With no current World the device counts as offline, which stops retries.
bool Reachable() {
  engine::World* w = engine::World::current();
  return w && w->device().online();
}

// Calls `r` at most once.
AdUtils::Result Once(AdUtils::Result r) {
  // An empty function becomes a no-op, so the callers below need no null test.
  if (!r) return [](bool) {};
  // Copies of a std::function copy their captures; the shared pointer makes all copies of the
  // wrapper use one flag. ShowRewardedVideo relies on this when it hands copies to both the first
  // attempt and the retry routine.
  auto called = std::make_shared<bool>(false);
  return [r = std::move(r), called](bool value) {
    if (*called) return;
    *called = true;
    // The flag is already set, so a repeated call from inside the listener does nothing.
    r(value);
  };
}

void HideLoading() {
  if (OLPopupLoading* loading = OLPopupLoading::instance.get()) loading->Hide();
}

double RemoteSeconds(const std::string& key, float fallback) {
  return static_cast<double>(MyFirebase::GetRemoteConfigFloat(key, fallback));
}

}  // namespace

// ---------------------------------------------------------------- instance

AdUtils* AdUtils::getInstance() {
  if (AdUtils* live = instance.get()) return live;
  engine::World* world = engine::World::current();
  if (!world) return nullptr;
  // Finds a component that is in the World but has not registered itself in awake() yet; without
  // this a second one would be created.
  if (auto* found = world->findObjectOfType<AdUtils>()) return found;
  return &world->createObject("AdUtils").addComponent<AdUtils>();
}

void AdUtils::awake() {
  // A second instance removes its whole object and leaves the registered one untouched.
  if (AdUtils* live = instance.get(); live && live != this) {
    world().destroy(gameObject());
    return;
  }
  instance = this;
  gameObject().setName("AdUtils");
  world().dontDestroyOnLoad(gameObject());
}

// Replaces the whole set; a rule left empty goes back to its stored or remote default through
// Read().
void AdUtils::SetGameRules(GameRules rules) { Rules() = std::move(rules); }

void AdUtils::SetClock(std::function<double()> clock) { Clock() = std::move(clock); }

// An empty clock means the real time. All stamps and pace checks go through here, so replacing the
// clock shifts them together.
double AdUtils::Now() {
  const auto& clock = Clock();
  return clock ? clock() : MyUtils::GetCurrentTimeInSeconds();
}

// ------------------------------------------------------------- no answer

std::pair<AdUtils::Result, AdUtils::PendingRef> AdUtils::Expect(std::string what, Result answer) {
  // Registers the request and returns two things: the callback to give to the mediation, and the
  // reference with which the caller can Drop() the request if it was refused.
  auto pending = std::make_shared<Pending>();
  pending->what = std::move(what);
  pending->answer = std::move(answer);
  pending_.push_back(pending);
  const MainThreadHop hop(*this);
  engine::Handle<AdUtils> self(this);
  // Weak, so a callback kept by a network does not hold the request and its captures alive. An
  // answer that comes after everyone has let go is ignored.
  std::weak_ptr<Pending> weak = pending;
  Result callback = [hop, self, weak](bool value) {
    hop([self, weak, value] {
      AdUtils* u = self.get();
      PendingRef p = weak.lock();
      if (u && p) u->Answer(p, value);
    });
  };
  return {std::move(callback), std::move(pending)};
}

// Ends the request without telling its listener, and may be called twice.
void AdUtils::Drop(const PendingRef& pending) {
  if (pending->done) return;
  pending->done = true;
  pending_.erase(std::remove(pending_.begin(), pending_.end(), pending), pending_.end());
}

void AdUtils::Answer(const PendingRef& pending, bool value) {
  if (pending->done) {
    SimpleLog::LogWarning("AdUtils: " + pending->what + " answered again; dropped");
    return;
  }
  // Removed from the list before the listener runs, because the listener may start another request
  // and change pending_. The answer is moved out and cleared first, so its captures are not kept
  // by the Pending.
  Drop(pending);
  Result answer = std::move(pending->answer);
  pending->answer = nullptr;
  if (answer) answer(value);
}

void AdUtils::update() {
  // Time without focus or while paused does not count, so a full-screen advert that takes the
  // focus does not use up the limit.
  if (pending_.empty() || !focused_ || paused_) return;
  const double dt = world().time().unscaledDeltaTime;
  // Works on a copy, since Answer() erases from pending_ and a listener may add to it. The done
  // test skips entries that an earlier listener in this pass has ended.
  for (const PendingRef& p : std::vector<PendingRef>(pending_)) {
    if (p->done) continue;
    p->waited += dt;
    // The small tolerance absorbs rounding in the sum of frame times: ten steps of 0.1 add up to
    // slightly less than 1.
    if (p->waited + 1e-9 < NO_ANSWER_SECONDS) continue;
    engine::console::warning("AdUtils: " + p->what + " got no answer in " + ToLogText(NO_ANSWER_SECONDS) +
                             " s in the foreground; answering false");
    Answer(p, false);
  }
}

void AdUtils::onApplicationFocus(bool focused) { focused_ = focused; }
void AdUtils::onApplicationPause(bool paused) { paused_ = paused; }

// ------------------------------------------------------------ rewarded video

bool AdUtils::CanShowRewardedVideo() { return AdMediationMgr::CanShowRewardVideo(); }

// The hook fires before the request is passed on, whether or not a listener was given. A listener
// is wrapped in a hop, so that its answer is not run directly on whichever thread reports it.
void AdUtils::ReloadRewardedVideo(Result onAdLoaded) {
  AdUtils* self = getInstance();
  if (self && self->m_OnStartReloadRewarded) self->m_OnStartReloadRewarded();
  if (self && onAdLoaded) {
    const MainThreadHop hop(*self);
    onAdLoaded = [hop, onAdLoaded](bool loaded) { hop([onAdLoaded, loaded] { onAdLoaded(loaded); }); };
  }
  AdMediationMgr::CheckReloadRewardVideo(std::move(onAdLoaded));
}

void AdUtils::ShowRewardedVideo(const std::string& buttonName, Result result, std::shared_ptr<EventData> customLogData) {
  Result once = Once(std::move(result));
  SimpleLog::Log("Call show reward video");
  // Event data is needed even if the caller gave none, because the mediation type is added to it.
  // A caller's own object is changed by this.
  if (!customLogData) customLogData = std::make_shared<EventData>();
  customLogData->Set("mediation", AdMediationMgr::GetMediationType());
  KXGameLog::LogAdEvent(KXGameLogCode::ad_button_click, buttonName, *customLogData);
  LogIntersCloseTime();
  // Zero marks an advert in progress. The endings of this method and of the retry routine set it
  // back to 1; during retries it stays 0.
  LogIntersFinish(0);
  AdUtils* self = getInstance();
  if (!self) {  // no World: nothing can show
    LogIntersFinish(1);
    once(false);
    return;
  }
  const std::shared_ptr<EventData> data = customLogData;
  auto [callback, pending] = self->Expect("the rewarded video \"" + buttonName + "\"", [buttonName, once, data](bool ok) {
    HideLoading();
    LogIntersCloseTime();
    LogIntersFinish(1);
    if (ok) {
      KXGameLog::LogAdEvent(KXGameLogCode::ad_got_reward, buttonName, *data);
      once(true);
      // Stamped only for an earned reward, and after the listener has run; the close time is
      // already written by then.
      LogWatchRewardTime();
    } else {
      KXGameLog::LogAdEvent(KXGameLogCode::ad_reward_skip, buttonName, *data);
      once(false);
    }
  });
  if (AdMediationMgr::ShowMdRewardVideo(buttonName, callback, data)) return;
  // A false return may follow a callback that already answered. The listener has its result, so no
  // retry is started.
  if (pending->done) return;  // answered already, inside the request
  // Dropped before retrying. Otherwise the time-out could answer false for the refused request,
  // use up the single result and hide a later success.
  self->Drop(pending);
  if (Reachable()) {
    self->startRoutine(self->RetryRewardRoutine(buttonName, once, data), "RetryShowReward");
  } else {
    LogIntersFinish(1);
    once(false);
  }
}

// Runs only after a first attempt was refused, so it waits before each try. With 2 retries and a
// delay of 2 s it tries about 2 s and 4 s after the press. With 0 it reports failure at once. The
// name is taken by value because the routine outlives the caller's frame.
engine::Routine AdUtils::RetryRewardRoutine(std::string buttonName, Result result, std::shared_ptr<EventData> data) {
  const int retries = MyFirebase::GetRemoteConfigInt(MyFirebase::RETRY_AD_TIME, 0);
  const double delay = RemoteSeconds(MyFirebase::RETRY_AD_DELAY, 2);
  for (int i = 0; i < retries; ++i) {
    KXGameLog::LogAdRetry(i + 1);
    SimpleLog::Log("Retry show reward", i);
    co_await engine::WaitRealSeconds{delay};
    auto [callback, pending] = Expect("the rewarded video \"" + buttonName + "\"", [buttonName, result, data](bool ok) {
      if (ok) {
        KXGameLog::LogAdEvent(KXGameLogCode::ad_got_reward, buttonName, *data);
        result(true);
        LogWatchRewardTime();
      } else {
        KXGameLog::LogAdEvent(KXGameLogCode::ad_reward_skip, buttonName, *data);
        result(false);
      }
      LogIntersFinish(1);
      LogIntersCloseTime();
    });
    // Once a show is accepted, the callback or the time-out writes the ending, so the routine just
    // stops.
    if (AdMediationMgr::ShowMdRewardVideo(buttonName, callback, data)) co_return;
    if (pending->done) co_return;
    Drop(pending);
  }
  KXGameLog::LogAdEvent(KXGameLogCode::ad_reward_fail, buttonName, *data);
  result(false);
  LogIntersFinish(1);
}

// ------------------------------------------------------------- interstitial

bool AdUtils::CanShowInterstitial() { return AdMediationMgr::CanShowInterstitial(); }

void AdUtils::ReloadInterstitial(Result onAdLoaded) {
  AdUtils* self = getInstance();
  if (self && self->m_OnStartReloadInterstitial) self->m_OnStartReloadInterstitial();
  if (self && onAdLoaded) {
    const MainThreadHop hop(*self);
    onAdLoaded = [hop, onAdLoaded](bool loaded) { hop([onAdLoaded, loaded] { onAdLoaded(loaded); }); };
  }
  AdMediationMgr::CheckReloadInterstitial(std::move(onAdLoaded));
}

void AdUtils::ShowInterstitial(const std::string& place, Result onFinish, bool forceShow) {
  const bool paced = CheckInterPace();  // always evaluated (it logs), also when forced
  if (paced || forceShow) {
    KXGameLog::LogAdEvent(KXGameLogCode::ad_interstitial_show, place);
    TryShowInterstitial(place, std::move(onFinish));
    return;
  }
  // A request held back by the pace rules touches neither the finish flag nor the close time.
  if (onFinish) onFinish(false);
}

void AdUtils::TryShowInterstitial(const std::string& place, Result onFinish) {
  Result once = Once(std::move(onFinish));
  AdUtils* self = getInstance();
  if (!self) {
    once(false);
    return;
  }
  // Fire and forget: a failure inside goes to the unobserved-failure handler.
  self->startTask(self->TryShowInterstitialTask(place, std::move(once)), "TryShowInterstitial");
}

engine::Task<void> AdUtils::TryShowInterstitialTask(std::string place, Result onFinish) {
  const int retries = MyFirebase::GetRemoteConfigInt(MyFirebase::RETRY_AD_TIME, 0);
  const double delay = RemoteSeconds(MyFirebase::RETRY_AD_DELAY, 2);
  LogIntersFinish(0);
  bool hasAd = false;
  // The first attempt is part of this loop, unlike for rewarded videos: 2 retries give three
  // attempts, and a negative value still gives one.
  const int last = std::max(0, retries);
  for (int i = 0; i <= last; ++i) {
    if (i >= 1) KXGameLog::LogAdRetry(i);
    engine::Promise<bool> report;
    // The lambda holds a copy of the promise while the loop awaits the original's future, so both
    // have to share one result. Each attempt has its own promise, which keeps a late report from
    // an earlier attempt out of this one.
    auto [callback, pending] = Expect("the interstitial \"" + place + "\"", [report](bool shown) mutable {
      report.resolve(shown);
    });
    // The return value is not needed: a refusal arrives as a false report, and if no report comes,
    // update() supplies one, so the wait below ends.
    AdMediationMgr::ShowMdInterstitial(place, callback);
    const bool shown = co_await report.future();  // the first report counts
    if (shown) {
      hasAd = true;
      break;
    }
    if (!Reachable() || i == last) break;  // no wait after the last attempt
    co_await engine::WaitRealSeconds{delay};
  }
  if (hasAd) {
    KXGameLog::LogAdEvent(KXGameLogCode::ad_interstitial_success, place);
  } else {
    KXGameLog::LogAdEvent(KXGameLogCode::ad_interstitial_fail, place,
                          EventData{{"internet", Reachable() ? 1 : 0}, {"mediation", AdMediationMgr::GetMediationType()}});
  }
  // The listener runs while the flag is still 0 and the old close time is stored. The new close
  // time is written after a failed request too, so that also starts the interstitial_delay
  // interval.
  if (onFinish) onFinish(hasAd);
  LogIntersFinish(1);
  LogIntersCloseTime();
}

// ------------------------------------------------------------------ banner

void AdUtils::ShowBanner(Result result) {
  const bool shown = AdMediationMgr::ShowBanner();
  if (shown) KXGameLog::LogEvent(KXGameLogCode::ad_banner_show);
  if (result) result(shown);
}

void AdUtils::HideBanner() { AdMediationMgr::HideBanner(); }

// ------------------------------------------------------------ stamps, rules

void AdUtils::LogIntersFinish(int value) { GamePlayerPrefs::SetInt(GamePlayerPrefs::PREF_CHECK_INTERS_FINISH, value); }

void AdUtils::LogIntersCloseTime() {
  const double now = Now();
  SimpleLog::Log("inters close time: " + ToLogText(now));
  GamePlayerPrefs::SetDouble(GamePlayerPrefs::PREF_INTERS_LAST_CLOSE_TIME, now);
}

void AdUtils::LogWatchRewardTime() {
  const double now = Now();
  SimpleLog::Log("watch reward time: " + ToLogText(now));
  GamePlayerPrefs::SetDouble(GamePlayerPrefs::PREF_WATCH_REWARD_TIME, now);
}

// The session count must reach the threshold: with the fall-backs, 1 session gives false and 2
// give true.
bool AdUtils::ShouldShowStartAppAd() {
  const GameRules& r = Rules();
  return Read(r.ShowAdSplashEnable, DefaultShowAdSplashEnable) > 0 &&
         Read(r.SessionCount, DefaultSessionCount) >= Read(r.SessionShowAdSplash, DefaultSessionShowAdSplash);
}

// Checks the rules in order and logs only the first that fails. A gap equal to the delay passes:
// after a close at 100 with a delay of 20, 119 is refused and 120 accepted. A stamp never written
// reads as 0, so its gap is the full clock value.
bool AdUtils::CheckInterPace() {
  const double now = Now();
  const double sessionStart = GamePlayerPrefs::GetDouble(GamePlayerPrefs::SESSION_START_TIME, 0);
  const double firstOpen = GamePlayerPrefs::GetDouble(GamePlayerPrefs::FIRST_OPEN_TIME, 0);
  SimpleLog::Log("Check time pace", now - sessionStart, now - firstOpen);
  const auto fails = [](const char* rule) {
    SimpleLog::Log(std::string("Inter pace: ") + rule + " not yet");
    return false;
  };
  if (now - GamePlayerPrefs::GetDouble(GamePlayerPrefs::PREF_INTERS_LAST_CLOSE_TIME, 0) <
      RemoteSeconds(MyFirebase::interstitial_delay, 20)) {
    return fails("interstitial_delay");
  }
  if (now - sessionStart < RemoteSeconds(MyFirebase::interstitial_session_start, 20)) {
    return fails("interstitial_session_start");
  }
  if (now - firstOpen < RemoteSeconds(MyFirebase::interstitial_first_open_delay, 25)) {
    return fails("interstitial_first_open_delay");
  }
  if (now - GamePlayerPrefs::GetDouble(GamePlayerPrefs::PREF_WATCH_REWARD_TIME, 0) <
      RemoteSeconds(MyFirebase::interstitial_rv_delay, 20)) {
    return fails("interstitial_rv_delay");
  }
  const GameRules& r = Rules();
  // The minimum level itself is enough: level 1 with minimum 1 passes.
  if (Read(r.UnlockLevel, DefaultUnlockLevel) < Read(r.MinLevelShowAd, DefaultMinLevelShowAd)) {
    return fails("min_level_show_ad");
  }
  return true;
}

}  // namespace ink

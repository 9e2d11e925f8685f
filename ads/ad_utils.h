#pragma once
// AdUtils: the only door through which game code asks for adverts.
//
// Rewarded videos (with the retry routine), interstitials under the pacing
// rules (CheckInterPace) with TryShowInterstitial's retries, the banner,
// the opening-advert rule and the time stamps the pacing rests on. Every
// request goes to AdMediationMgr, which routes it by "mediation_type" to
// the in-house MyAdsManager or to the IronSrc mediation.
//
//   AdUtils::ShowRewardedVideo("hint_by_ads", [](bool rewarded) { ... });
//   AdUtils::ShowInterstitial("level_complete", [](bool shown) { NextLevel(); });
//   if (AdUtils::ShouldShowStartAppAd()) AdUtils::ShowInterstitial("open_game", onFinish, true);
//
// Every result callback runs on the main thread, exactly once per request
// that is answered (see each operation), never after the World is gone.
// All operations are main-thread only.
//
// Rewarded video: result(true) exactly when the reward was earned, once.
// Not available: without network reachability result(false) at once;
// otherwise the retry routine asks again "retry_ad_time" times (remote,
// fall-back 0) every "retry_ad_delay" real seconds (fall-back 2), then
// result(false). Events: "ad_reward_click" at the request, then
// "ad_got_reward", "ad_reward_skip" or "ad_reward_failed", each with
// "button_name", the caller's entries and "mediation".
//
// Interstitial: ShowInterstitial runs the pace check, then (passed or
// forced) logs "inter_show" and starts TryShowInterstitial; refused, it
// calls onFinish(false) at once. TryShowInterstitial asks up to
// "retry_ad_time" + 1 times ("retry_ad" before each retry, a wait of
// "retry_ad_delay" between; stopping early without reachability), then
// logs "inter_success" or "inter_fail" (with "internet" and "mediation")
// and calls onFinish(shown).
//
// Pace (CheckInterPace), in this order, the first rule that fails
// answering false: now - "time_inters_last_close" >= "interstitial_delay"
// (20), now - "time_session_start" >= "interstitial_session_start" (20),
// now - "time_first_open" >= "interstitial_first_open_delay" (25),
// now - "time_watch_reward" >= "interstitial_rv_delay" (20), the unlocked
// level >= CF_MIN_LEVEL_SHOW_AD. A stamp never written reads 0.
//
// Stamps: "time_inters_last_close" when a rewarded video is asked for and
// when one ends, and when an interstitial attempt ends; "time_watch_reward"
// when a reward is earned; "check_inters_finish" 0 while a full-screen
// request runs, 1 after (every ending path).
//
// No answer. A show that the mediation took on is answered by its path
// (the adapters and the IronSrc mediation answer every show, whatever
// their clients do). Should an answer still not come, the request is
// answered false once it has waited NO_ANSWER_SECONDS of real time with
// the app in the foreground (an engine console warning says so). While an
// advert is on screen the app is not in the foreground (focus lost,
// paused), so that bound never cuts an advert short; an answer that comes
// after it is dropped. Answers that come on another thread are brought to
// the main thread.
//
// What the pacing reads of the game (the unlocked level, the session
// count, the opening-advert and minimum-level tunables) comes through
// GameRules, which the game set-up points at GameUtils and GameConfig; the
// defaults read the same stored keys and remote values with the same
// fall-backs. The wall clock of the stamps and rules is
// MyUtils::GetCurrentTimeInSeconds unless a clock is set (tests).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analytics/kx_game_log.h"  // ink::EventData
#include "engine/core/component.h"
#include "engine/core/task.h"

namespace ink {

class AdUtils : public engine::Component {
 public:
  std::string_view typeName() const override { return "AdUtils"; }

  using Result = std::function<void(bool)>;

  // Real seconds in the foreground a show may go unanswered (see above).
  static constexpr double NO_ANSWER_SECONDS = 10;

  // The registered instance (the first one made; a later one destroys its
  // own scene object).
  static inline engine::Handle<AdUtils> instance;

  // The instance; made on a scene object "AdUtils" (surviving scene loads)
  // when there is none.
  static AdUtils* getInstance();

  // Called at the start of every interstitial / rewarded reload request;
  // none by default (the demo scenes set them).
  std::function<void()> m_OnStartReloadInterstitial;
  std::function<void()> m_OnStartReloadRewarded;

  // ---- rewarded video
  static bool CanShowRewardedVideo();
  // onAdLoaded may be called several times, or (IronSrc path) only when the
  // network reports.
  static void ReloadRewardedVideo(Result onAdLoaded);
  // result(true) exactly when the reward was earned. customLogData (may be
  // null) is the caller's table of extra event parameters; "mediation" is
  // set in it.
  static void ShowRewardedVideo(const std::string& buttonName, Result result,
                                std::shared_ptr<EventData> customLogData = nullptr);

  // ---- interstitial
  static bool CanShowInterstitial();
  static void ReloadInterstitial(Result onAdLoaded);
  // Shows one if the pace allows or forceShow; onFinish(bool shown).
  static void ShowInterstitial(const std::string& place, Result onFinish, bool forceShow = false);
  // The attempt with retries, fire-and-forget (ShowInterstitial starts it).
  static void TryShowInterstitial(const std::string& place, Result onFinish);

  // ---- banner
  static void ShowBanner(Result result = nullptr);
  static void HideBanner();

  // ---- stamps and rules
  static void LogIntersFinish(int value);
  static void LogIntersCloseTime();
  static void LogWatchRewardTime();
  static bool ShouldShowStartAppAd();
  static bool CheckInterPace();

  // ---- what the pacing reads (see above)
  struct GameRules {
    std::function<int()> UnlockLevel;          // GameUtils::GetUnlockLevel
    std::function<int()> SessionCount;         // GameUtils::GetSessionCount
    std::function<int()> MinLevelShowAd;       // GameConfig::CF_MIN_LEVEL_SHOW_AD
    std::function<int()> ShowAdSplashEnable;   // GameConfig::CF_SHOW_AD_SPLASH_ENABLE
    std::function<int()> SessionShowAdSplash;  // GameConfig::CF_SESSION_SHOW_AD_SPLASH
  };
  // Rules left empty take the defaults; SetGameRules({}) restores them all.
  static void SetGameRules(GameRules rules);
  // The wall clock in seconds since 1970 (none: the system's).
  static void SetClock(std::function<double()> clock);
  static double Now();

  // Shows taken on by the mediation and not answered yet.
  size_t pendingShows() const { return pending_.size(); }

 protected:
  void awake() override;
  void update() override;
  void onApplicationFocus(bool focused) override;
  void onApplicationPause(bool paused) override;

 private:
  struct Pending;
  using PendingRef = std::shared_ptr<Pending>;

  // A callback for the mediation that runs `answer` once, on the main
  // thread, within the no-answer bound; Drop() when the mediation declined.
  std::pair<Result, PendingRef> Expect(std::string what, Result answer);
  void Drop(const PendingRef& pending);
  void Answer(const PendingRef& pending, bool value);

  engine::Routine RetryRewardRoutine(std::string buttonName, Result result, std::shared_ptr<EventData> data);
  engine::Task<void> TryShowInterstitialTask(std::string place, Result onFinish);

  std::vector<PendingRef> pending_;
  bool focused_ = true;
  bool paused_ = false;
};

}  // namespace ink

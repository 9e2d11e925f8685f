// The ad facade: pacing, retries, events and answers, on both mediation paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "ads/ad_utils.h"
#include "analytics/game_player_prefs.h"
#include "tests/ads/ads_fixture.h"
#include "utils/constants.h"

namespace ink::test {
namespace {

using nlohmann::json;
using Prefs = GamePlayerPrefs;

const std::string kQuick = R"({"load_latency_seconds": 0.1, "video_seconds": 0.5, "close_button_seconds": 0.1})";

class AdUtilsTest : public AdsFixture {
 protected:
  static constexpr double kWall = 1.75e9;

  void SetUp() override {
    AdsFixture::SetUp();
    // The wall clock runs with the virtual one; jump_ moves it on at once.
    AdUtils::SetClock([this] { return kWall + jump_ + world().time().realtimeSinceStartup; });
  }
  void TearDown() override {
    AdUtils::SetClock({});
    AdUtils::SetGameRules({});
    AdsFixture::TearDown();
  }

  // Every stamp far enough in the past for every rule.
  void stampsLongAgo() {
    for (const char* key : {Prefs::PREF_INTERS_LAST_CLOSE_TIME, Prefs::SESSION_START_TIME, Prefs::FIRST_OPEN_TIME,
                            Prefs::PREF_WATCH_REWARD_TIME}) {
      Prefs::SetDouble(key, AdUtils::Now() - 1000);
    }
  }

  // The advert events of analytics/events.jsonl, each as
  // "name param:type=value ...", in the order they were received.
  std::vector<std::string> adEvents() {
    KXGameLog::Flush();
    static const std::set<std::string> names = {"ad_reward_click", "ad_got_reward", "ad_reward_skip",
                                                "ad_reward_failed", "retry_ad", "inter_show", "inter_success",
                                                "inter_fail", "ad_banner_show", "show_ad_network"};
    std::vector<std::string> out;
    for (const json& e : platform::test::readLines(dataDir() / "analytics" / "events.jsonl")) {
      if (!names.count(e.value("name", ""))) continue;
      std::string line = e.value("name", "");
      for (const json& p : e["params"]) {
        line += " " + p.value("name", "") + ":" + p.value("type", "") + "=" +
                (p["value"].is_string() ? p["value"].get<std::string>() : p["value"].dump());
      }
      out.push_back(line);
    }
    return out;
  }
  static std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }

  // Starts this path with quick test ads on Admob (path 0) and IronSource.
  void startPath(int type, std::map<std::string, platform::ConfigDefault> values = {}) {
    setAds(R"({"admob": )" + kQuick + R"(, "ironsrc": )" + kQuick + "}");
    values.insert_or_assign(MyFirebase::MEDIATION_TYPE, platform::ConfigDefault(type));
    remote(values);
    if (type == AdMediationMgr::KX_MEDIATION) {
      startInHouse(config({{"reward_video", 0, 1, "adm-r"}, {"interstitial", 0, 1, "adm-i"}, {"banner", 0, 1, "adm-b"}}));
    } else {
      startIronSrc();
    }
  }

  double now() { return world().time().realtimeSinceStartup; }

  double jump_ = 0;
};

TEST_F(AdUtilsTest, EachPaceRuleRefusesAloneInItsOrder) {
  ScopedTestMode logging(true);
  const struct {
    const char* name;
    const char* key;     // the stamp moved
    double ago;          // to this many seconds ago
    int unlockLevel;     // GameRules
    const char* remote;  // a remote value of the rule, or none
    double remoteValue;
    const char* fails;   // the rule that refuses, or none
  } cases[] = {
      {"all pass", nullptr, 0, 1, nullptr, 0, nullptr},
      {"last close", Prefs::PREF_INTERS_LAST_CLOSE_TIME, 19.5, 1, nullptr, 0, "interstitial_delay"},
      {"last close, exactly", Prefs::PREF_INTERS_LAST_CLOSE_TIME, 20, 1, nullptr, 0, nullptr},
      {"last close, remote delay", Prefs::PREF_INTERS_LAST_CLOSE_TIME, 19.5, 1, "interstitial_delay", 30,
       "interstitial_delay"},
      {"session start", Prefs::SESSION_START_TIME, 19.5, 1, nullptr, 0, "interstitial_session_start"},
      {"session start, remote", Prefs::SESSION_START_TIME, 19.5, 1, "interstitial_session_start", 10, nullptr},
      {"first open", Prefs::FIRST_OPEN_TIME, 24.5, 1, nullptr, 0, "interstitial_first_open_delay"},
      {"first open, exactly", Prefs::FIRST_OPEN_TIME, 25, 1, nullptr, 0, nullptr},
      {"reward", Prefs::PREF_WATCH_REWARD_TIME, 19.5, 1, nullptr, 0, "interstitial_rv_delay"},
      {"level", nullptr, 0, 0, nullptr, 0, "min_level_show_ad"},
      {"level, remote minimum", nullptr, 0, 2, "min_level_show_ad", 3, "min_level_show_ad"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, platform::ConfigDefault> values;
    if (c.remote) values.emplace(c.remote, platform::ConfigDefault(c.remoteValue));
    remote(values);
    stampsLongAgo();
    if (c.key) Prefs::SetDouble(c.key, AdUtils::Now() - c.ago);
    const int level = c.unlockLevel;
    AdUtils::GameRules rules;
    if (std::string(c.name) != "level, remote minimum") rules.UnlockLevel = [level] { return level; };
    else Prefs::SetInt("unlock_lv", level);  // the default rules read the stored level and the remote minimum
    AdUtils::SetGameRules(rules);
    console().clear();
    EXPECT_EQ(AdUtils::CheckInterPace(), c.fails == nullptr);
    EXPECT_TRUE(console().contains("Check time pace"));
    if (c.fails) {
      EXPECT_TRUE(console().contains(std::string("Inter pace: ") + c.fails + " not yet"));
    }
  }
}

TEST_F(AdUtilsTest, AFreshInstallWaits25sAndEverySession20sBeforeAnInterstitial) {
  // The first start stamps the first open and the session start alike.
  Prefs::SetDouble(Prefs::FIRST_OPEN_TIME, AdUtils::Now());
  Prefs::SetDouble(Prefs::SESSION_START_TIME, AdUtils::Now());
  jump_ += 24.9;
  EXPECT_FALSE(AdUtils::CheckInterPace());
  jump_ += 0.1;
  EXPECT_TRUE(AdUtils::CheckInterPace());
  // A later session.
  jump_ += 3600;
  Prefs::SetDouble(Prefs::SESSION_START_TIME, AdUtils::Now());
  jump_ += 19.9;
  EXPECT_FALSE(AdUtils::CheckInterPace());
  jump_ += 0.1;
  EXPECT_TRUE(AdUtils::CheckInterPace());
  // Refused: onFinish(false) at once, nothing logged.
  Prefs::SetDouble(Prefs::SESSION_START_TIME, AdUtils::Now());
  Answers refused;
  AdUtils::ShowInterstitial("level_complete", refused.callback());
  EXPECT_EQ(refused.values, std::vector<bool>{false});
  EXPECT_TRUE(adEvents().empty());
}

TEST_F(AdUtilsTest, ARewardedRequestStampsTheLastCloseAtOnceEvenWhenNoVideoShows) {
  startPath(AdMediationMgr::IRS_MEDIATION);
  stampsLongAgo();
  engine().setReachable(false);
  Answers result;
  AdUtils::ShowRewardedVideo("hint_by_ads", result.callback());  // no custom data
  // Nothing to show and no reachability: false at once, no further event.
  EXPECT_EQ(result.values, std::vector<bool>{false});
  EXPECT_EQ(Prefs::GetInt(Prefs::PREF_CHECK_INTERS_FINISH, -1), 1);
  EXPECT_EQ(Prefs::GetDouble(Prefs::PREF_INTERS_LAST_CLOSE_TIME, 0), AdUtils::Now());
  EXPECT_EQ(adEvents(), std::vector<std::string>{"ad_reward_click button_name:text=hint_by_ads mediation:int=1"});
  jump_ += 19.9;
  EXPECT_FALSE(AdUtils::CheckInterPace());
  jump_ += 0.1;
  EXPECT_TRUE(AdUtils::CheckInterPace());
}

TEST_F(AdUtilsTest, TheSameRequestsOnEveryMediationPath) {
  const struct {
    int type;
    bool shows;               // a path that serves ads
    size_t bannerShows;       // of the two banner requests
    const char* network;      // show_ad_network, path 0
    const char* onScreen;     // the network whose test ads went on screen
  } paths[] = {
      {AdMediationMgr::KX_MEDIATION, true, 2, "admob", "admob"},
      {AdMediationMgr::IRS_MEDIATION, true, 1, nullptr, "ironsrc"},  // the first request loads it
      {7, false, 0, nullptr, nullptr},
  };
  for (const auto& p : paths) {
    SCOPED_TRACE(p.type);
    reboot();
    startPath(p.type, {{MyFirebase::RETRY_AD_TIME, 1}, {MyFirebase::RETRY_AD_DELAY, 2}});
    stampsLongAgo();
    run(0.3);
    EXPECT_EQ(AdUtils::CanShowRewardedVideo(), p.shows);
    EXPECT_EQ(AdUtils::CanShowInterstitial(), p.shows);
    Answers loaded;
    AdUtils::ReloadInterstitial(loaded.callback());
    if (p.shows) {
      EXPECT_TRUE(runUntil([&] { return loaded.count() > 0; }, 4));
    }

    auto custom = std::make_shared<EventData>(EventData{{"level", 3}});
    Answers reward;
    AdUtils::ShowRewardedVideo("hint_by_ads", reward.callback(), custom);
    EXPECT_TRUE(*custom->Find("mediation") == EventValue(p.type));  // set in the caller's table
    if (p.shows) {
      step(3);
      EXPECT_EQ(Prefs::GetInt(Prefs::PREF_CHECK_INTERS_FINISH, -1), 0);  // while the video plays
    }
    ASSERT_TRUE(runUntil([&] { return reward.count() > 0; }, 4));
    EXPECT_EQ(Prefs::GetInt(Prefs::PREF_CHECK_INTERS_FINISH, -1), 1);
    EXPECT_EQ(Prefs::GetDouble(Prefs::PREF_WATCH_REWARD_TIME, 0) > AdUtils::Now() - 1, p.shows);

    jump_ += 30;  // past the pace of the video
    Answers inter;
    AdUtils::ShowInterstitial("level_complete", inter.callback());
    ASSERT_TRUE(runUntil([&] { return inter.count() > 0; }, 4));

    Answers banner;
    AdUtils::ShowBanner(banner.callback());
    run(0.3);
    AdUtils::ShowBanner(banner.callback());
    run(2);  // room for second answers
    EXPECT_EQ(reward.values, std::vector<bool>{p.shows});
    EXPECT_EQ(inter.values, std::vector<bool>{p.shows});
    EXPECT_EQ(banner.values.back(), p.bannerShows > 0);
    EXPECT_TRUE(reward.allOnMain && inter.allOnMain && banner.allOnMain && loaded.allOnMain);
    // What the tester sees in ads/events.jsonl: the two test ads of the
    // path (no path: no network client was even made).
    if (p.onScreen) {
      std::vector<std::string> shown;
      for (const json& e : events("impression")) {
        if (e["kind"] != "banner") shown.push_back(e.value("network", "") + " " + e.value("kind", ""));
      }
      const std::string n = p.onScreen;
      EXPECT_EQ(shown, (std::vector<std::string>{n + " rewarded", n + " interstitial"}));
    } else {
      EXPECT_EQ(platform::AdSandbox::Find(), nullptr);
    }

    const std::string mediation = "mediation:int=" + std::to_string(p.type);
    std::vector<std::string> expected = {"ad_reward_click button_name:text=hint_by_ads level:int=3 " + mediation,
                                         "inter_show button_name:text=level_complete"};
    if (p.shows) {
      expected.push_back("ad_got_reward button_name:text=hint_by_ads level:int=3 " + mediation);
      expected.push_back("inter_success button_name:text=level_complete");
    } else {
      expected.push_back("retry_ad retry_time:int=1");
      expected.push_back("ad_reward_failed button_name:text=hint_by_ads level:int=3 " + mediation);
      expected.push_back("retry_ad retry_time:int=1");
      expected.push_back("inter_fail button_name:text=level_complete internet:int=1 " + mediation);
    }
    if (p.network) expected.push_back(std::string("show_ad_network network:text=") + p.network);
    for (size_t i = 0; i < p.bannerShows; ++i) expected.push_back("ad_banner_show");
    // As a set: the event logger's workers may record events logged close
    // together in either order (a request that fails at once logs its click
    // and its end in the same call).
    const std::vector<std::string> got = adEvents();
    EXPECT_EQ(sorted(got), sorted(expected));
  }
}

TEST_F(AdUtilsTest, RequestsNobodyCanServeRetryWhileTheDeviceIsReachable) {
  const struct {
    bool rewarded;
    bool reachable;
    size_t asks;         // mediation requests
    double answeredAt;   // seconds after the request
    const char* last;    // the request's last event (its ending one, or the click)
  } cases[] = {
      {false, true, 2, 2, "inter_fail button_name:text=p internet:int=1 mediation:int=1"},
      {false, false, 1, 0, "inter_fail button_name:text=p internet:int=0 mediation:int=1"},
      {true, true, 2, 2, "ad_reward_failed button_name:text=p mediation:int=1"},
      {true, false, 1, 0, "ad_reward_click button_name:text=p mediation:int=1"},
  };
  ScopedTestMode logging(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.rewarded ? "rewarded" : "interstitial") + (c.reachable ? " online" : " offline"));
    reboot();
    setAds(R"({"ironsrc": {"fill": 0, "load_latency_seconds": 0.1}})");
    remote({{MyFirebase::RETRY_AD_TIME, 1}, {MyFirebase::RETRY_AD_DELAY, 2}});
    startIronSrc();
    run(0.2);
    engine().setReachable(c.reachable);
    console().clear();
    Answers done;
    const double asked = now();
    if (c.rewarded) AdUtils::ShowRewardedVideo("p", done.callback());
    else AdUtils::ShowInterstitial("p", done.callback(), true);
    ASSERT_TRUE(runUntil([&] { return done.count() > 0; }, 5));
    EXPECT_NEAR(now() - asked, c.answeredAt, 0.1);
    run(0.5);
    EXPECT_EQ(done.values, std::vector<bool>{false});
    EXPECT_EQ(console().count("Show mediation ad Ironsrc"), c.asks);
    const std::vector<std::string> got = adEvents();
    EXPECT_EQ(std::count(got.begin(), got.end(), "retry_ad retry_time:int=1"), c.reachable ? 1 : 0);
    EXPECT_EQ(std::count(got.begin(), got.end(), c.last), 1);
    EXPECT_EQ(Prefs::GetInt(Prefs::PREF_CHECK_INTERS_FINISH, -1), 1);
  }
}

TEST_F(AdUtilsTest, AForcedInterstitialStillChecksThePaceAndShowsRegardless) {
  ScopedTestMode logging(true);
  startPath(AdMediationMgr::IRS_MEDIATION);
  Prefs::SetDouble(Prefs::FIRST_OPEN_TIME, AdUtils::Now());  // a fresh install: the pace refuses
  Prefs::SetDouble(Prefs::SESSION_START_TIME, AdUtils::Now());
  run(0.3);
  console().clear();
  Answers opening;
  AdUtils::ShowInterstitial("open_game", opening.callback(), true);
  EXPECT_TRUE(console().contains("Check time pace"));
  ASSERT_TRUE(runUntil([&] { return opening.count() > 0; }, 3));
  EXPECT_EQ(opening.values, std::vector<bool>{true});
  EXPECT_EQ(sorted(adEvents()),
            sorted({"inter_show button_name:text=open_game", "inter_success button_name:text=open_game"}));
  EXPECT_EQ(Prefs::GetDouble(Prefs::PREF_INTERS_LAST_CLOSE_TIME, 0), AdUtils::Now());
}

TEST_F(AdUtilsTest, TheOpeningInterstitialIsOfferedFromTheConfiguredSessionOn) {
  const struct {
    int enable, sessions, from;
    bool expected;
  } cases[] = {{1, 1, 2, false}, {1, 2, 2, true}, {1, 5, 2, true}, {0, 5, 2, false}, {1, 3, 4, false}};
  for (const auto& c : cases) {
    AdUtils::SetGameRules({nullptr, [&c] { return c.sessions; }, nullptr, [&c] { return c.enable; },
                           [&c] { return c.from; }});
    EXPECT_EQ(AdUtils::ShouldShowStartAppAd(), c.expected) << c.enable << " " << c.sessions << " " << c.from;
  }
  // The defaults: the stored session count and the tunables' fall-backs (1, 2).
  AdUtils::SetGameRules({});
  Prefs::SetInt("session_count", 1);
  EXPECT_FALSE(AdUtils::ShouldShowStartAppAd());
  Prefs::SetInt("session_count", 2);
  EXPECT_TRUE(AdUtils::ShouldShowStartAppAd());
}

TEST_F(AdUtilsTest, AnAnswerThatNeverComesEndsAfterTenSecondsInTheForegroundNeverDuringAnAd) {
  // A video longer than the bound is answered by its close, not cut short.
  setAds(R"({"ironsrc": {"load_latency_seconds": 0.1, "video_seconds": 14, "close_button_seconds": 0.1}})");
  startIronSrc();
  run(0.2);
  Answers longVideo;
  AdUtils::ShowRewardedVideo("hint_by_ads", longVideo.callback());
  ASSERT_TRUE(runUntil([&] { return longVideo.count() > 0; }, 16));
  EXPECT_EQ(longVideo.values, std::vector<bool>{true});
  EXPECT_FALSE(console().contains("got no answer"));

  // On the in-house path a second request made before the first ends takes
  // the first one's place: the first is never answered by the path.
  reboot();
  startPath(AdMediationMgr::KX_MEDIATION);
  run(0.3);
  Answers first, second;
  AdUtils::ShowRewardedVideo("first", first.callback());
  AdUtils::ShowRewardedVideo("second", second.callback());  // nothing else ready: false, no retries
  EXPECT_EQ(second.values, std::vector<bool>{false});
  ASSERT_TRUE(runUntil([&] { return !sandbox().fullScreenShowing() && !events("close").empty(); }, 3));
  const double closed = now();
  ASSERT_TRUE(runUntil([&] { return first.count() > 0; }, 12));
  EXPECT_NEAR(now() - closed, AdUtils::NO_ANSWER_SECONDS, 0.1);  // the 0.5 s on screen did not count
  EXPECT_EQ(first.values, std::vector<bool>{false});
  EXPECT_TRUE(console().contains(engine::LogLevel::Warning, "got no answer in 10 s in the foreground"));
  EXPECT_EQ(AdUtils::getInstance()->pendingShows(), 0u);
  EXPECT_EQ(second.values, std::vector<bool>{false});
}

TEST_F(AdUtilsTest, TheBannerEventComesOnlyWhenABannerShows) {
  AdMediationMgr::SHOW_BANNER = false;
  startPath(AdMediationMgr::KX_MEDIATION);
  run(0.3);
  Answers off;
  AdUtils::ShowBanner(off.callback());
  AdUtils::ShowBanner();  // no callback
  EXPECT_EQ(off.values, std::vector<bool>{false});
  AdMediationMgr::SHOW_BANNER = true;
  MyAdsManager::getInstance()->LoadAdsConfig();  // the banner units start
  run(0.3);
  Answers on;
  AdUtils::ShowBanner(on.callback());
  EXPECT_EQ(on.values, std::vector<bool>{true});
  EXPECT_EQ(sandbox().visibleBanners().size(), 1u);
  AdUtils::HideBanner();
  step();
  EXPECT_TRUE(sandbox().visibleBanners().empty());
  EXPECT_EQ(adEvents(), std::vector<std::string>{"ad_banner_show"});
}

}  // namespace
}  // namespace ink::test

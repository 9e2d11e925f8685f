// The start-up scene on the virtual clock: when the main game comes and
// whether the opening interstitial shows, by session and remote values
// (also offline), and the order in which the services are reached, as the
// stand-ins record it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/ad_mediation_mgr.h"
#include "ads/common/ad_show.h"
#include "analytics/kx_game_log.h"
#include "analytics/my_adjust.h"
#include "analytics/my_firebase.h"
#include "analytics/one_signal_manager.h"
#include "analytics/orlen_game_ua.h"
#include "analytics/ua_network.h"
#include "app/scene_splash.h"
#include "data/api_helper.h"
#include "engine/base/console.h"
#include "engine/base/json_document.h"
#include "gameplay/game_config.h"
#include "gameplay/game_utils.h"
#include "platform/acquisition_services.h"
#include "platform/record_files.h"
#include "tests/gameplay/main_game_fixture.h"
#include "utils/constants.h"

namespace ink::test {
namespace {

using Json = nlohmann::json;

class SceneSplashTest : public MainGameFixture {
 protected:
  // One record a stand-in wrote: the file (relative to the data folder),
  // what was written, the real time of the frame, and (for records written
  // on the main thread) what the start-up had set by then.
  struct Record {
    std::string file;
    Json content;
    double at = -1;
    std::optional<std::string> configSet;  // APIHelper::CONFIG_SET_NAME
    std::optional<bool> showBanner;        // AdMediationMgr::SHOW_BANNER
    std::optional<float> hintRadius;       // GameConfig::CF_HINT_RADIUS
    std::optional<std::string> uaGameId;   // OrlenGameUA::ua_game_id
  };

  void SetUp() override {
    // The install report goes nowhere: a closed port on this machine.
    setenv(UAServerConfig::BASE_URL_ENV, "http://127.0.0.1:9", 1);
    reset();
    platform::setRecordWatcher([this](const std::filesystem::path& file, std::string_view content) {
      Record r;
      r.file = file.lexically_relative(dataDir()).generic_string();
      const engine::JsonReadResult parsed = engine::parseJson(content, r.file);
      r.content = parsed ? Json(*parsed.value) : Json(std::string(content));
      if (std::this_thread::get_id() == mainThread_) {
        r.configSet = APIHelper::CONFIG_SET_NAME;
        r.showBanner = AdMediationMgr::SHOW_BANNER;
        r.hintRadius = GameConfig::CF_HINT_RADIUS;
        r.uaGameId = OrlenGameUA::ua_game_id;
      }
      std::lock_guard lock(journalMutex_);
      pending_.push_back(std::move(r));
    });
  }
  void TearDown() override {
    platform::setRecordWatcher({});
    stopServices();
    unsetenv(UAServerConfig::BASE_URL_ENV);
    reset();
  }
  static void reset() {
    GameConfig::ResetToDefaults();
    AdMediationMgr::SHOW_BANNER = false;
    APIHelper::CONFIG_SET_NAME = "main";
    MyFirebase::firebaseInitialized = false;
    OneSignalManager::is_initialized = false;
    OrlenGameUA::ua_game_id.clear();
    OrlenGameUA::ua_token.clear();
  }
  void stopServices() {
    MyAdjust::StopAdjust();
    KXGameLog::Flush();
    acquisition_.reset();
  }

  // What an earlier run left: its session count and the remote values it
  // fetched (not activated yet).
  void earlierRun(int sessions, const Json& fetched = Json::object()) {
    prefs([&](engine::PrefStore& p) { p.setInt("session_count", sessions); });
    if (!fetched.empty()) {
      Json doc = {{"fetch_number", 1}, {"fetch_time", 1.7e9}, {"values", Json::object()}};
      for (const auto& [key, value] : fetched.items()) doc["values"][key] = value.is_string() ? value : Json(value.dump());
      ASSERT_EQ(platform::writeFileAtomically(dataDir() / "remote_config" / "fetched.json", doc.dump()), "");
    }
  }

  // The remote configuration "server" of this run: what it fetches.
  void serveRemoteConfigFile(const Json& values = Json{{"hint_radius", 1.5}}) {
    const std::filesystem::path source = dataDir() / "server" / "remote_config.json";
    ASSERT_EQ(platform::writeFileAtomically(source, values.dump()), "");
    settings_.remoteConfigSource = source.string();
  }

  // Starts the app as the game's executable does, on the start-up scene.
  void startApp(bool online = true) {
    stopServices();
    open(options());
    world().device().setReachability(online ? engine::NetworkReachability::ViaLocalArea
                                            : engine::NetworkReachability::NotReachable);
    acquisition_ = std::make_unique<platform::AcquisitionServices>(world(), settings_);
    {
      std::lock_guard lock(journalMutex_);
      pending_.clear();
      journal_.clear();
    }
    world().hooks().render.push_back([this] { stamp(); });
    ASSERT_TRUE(world().loadScene("SplashScreen"));
    step(2);  // the frame that loads it, then the one in which it starts
    splash_ = findSplash();
    ASSERT_NE(splash_.get(), nullptr);
  }
  engine::Handle<SceneSplash> findSplash() {
    for (SceneSplash* s : world().findObjectsOfType<SceneSplash>()) return s->handle<SceneSplash>();
    return {};
  }

  // Real seconds since the start when the main game was there, if it came
  // within `seconds`.
  std::optional<double> gameArrives(double seconds) {
    if (!runUntil([] { return SceneMainGame::Instance.get() != nullptr; }, seconds)) return std::nullopt;
    return world().time().realtimeSinceStartup;
  }

  std::vector<Json> analyticsEvents() {
    KXGameLog::Flush();
    return platform::test::readLines(dataDir() / "analytics" / "events.jsonl");
  }
  size_t countEvent(const std::string& name) {
    size_t n = 0;
    for (const Json& e : analyticsEvents()) n += e["name"] == name ? 1 : 0;
    return n;
  }
  // The frame's records get its time (the logger's workers are through by
  // the render phase: the fixture flushes them there first).
  void stamp() {
    std::lock_guard lock(journalMutex_);
    for (Record& r : pending_) {
      r.at = world().time().realtimeSinceStartup;
      journal_.push_back(std::move(r));
    }
    pending_.clear();
  }
  std::vector<Record> journal() {
    std::lock_guard lock(journalMutex_);
    return journal_;
  }
  // The first record that `match` picks, waiting for it at most `seconds`.
  std::optional<Record> first(const std::function<bool(const Record&)>& match, double seconds = 0) {
    std::optional<Record> found;
    auto look = [&] {
      for (const Record& r : journal()) {
        if (match(r)) {
          found = r;
          return true;
        }
      }
      return false;
    };
    if (!look() && seconds > 0) runUntil(look, seconds);
    return found;
  }
  static std::function<bool(const Record&)> analyticsEvent(const std::string& name) {
    return [name](const Record& r) { return r.file == "analytics/events.jsonl" && r.content.value("name", "") == name; };
  }
  static std::function<bool(const Record&)> adEvent(const std::string& event, const std::string& kind = "interstitial") {
    return [event, kind](const Record& r) {
      return r.file == "ads/events.jsonl" && r.content.value("event", "") == event && r.content["kind"] == kind;
    };
  }
  static std::function<bool(const Record&)> file(const std::string& name) {
    return [name](const Record& r) { return r.file == name; };
  }
  static std::function<bool(const Record&)> property(const std::string& name) {
    return [name](const Record& r) {
      return r.file == "analytics/user_properties.json" && r.content.contains("properties") &&
             r.content["properties"].contains(name);
    };
  }

  std::unique_ptr<platform::AcquisitionServices> acquisition_;
  engine::Handle<SceneSplash> splash_;

 private:
  std::mutex journalMutex_;
  std::vector<Record> pending_;
  std::vector<Record> journal_;
};

TEST_F(SceneSplashTest, FirstSessionEntersTheGameAfterThreeSecondsWithoutAnOpeningAd) {
  startApp();
  EXPECT_EQ(GameUtils::GetSessionCount(), 1);
  EXPECT_FALSE(splash_->OpeningAdDue());
  EXPECT_TRUE(splash_->m_AnimLoading->activeSelf()) << "the loading animation shows while it waits";
  EXPECT_EQ(splash_->m_LbState->text, "Init firebase...");
  run(1);
  EXPECT_EQ(splash_->m_LbState->text, "Init firebase...") << "a failed fetch (no source) leaves the status line";

  const std::optional<double> arrived = gameArrives(5);
  ASSERT_TRUE(arrived);
  EXPECT_NEAR(*arrived, 3.0, 0.1);
  EXPECT_FALSE(splash_) << "the start-up scene is replaced";
  EXPECT_FALSE(first(adEvent("show"))) << "no advert shown";
  EXPECT_EQ(countEvent("inter_splash_success"), 1u);
  EXPECT_EQ(countEvent("inter_splash_fail"), 0u);
  const Json toHome = last(analyticsEvents(), "splash_to_home");
  EXPECT_EQ(paramNames(toHome), std::vector<std::string>{"loading_time"});
  EXPECT_EQ(paramTypes(toHome), std::vector<std::string>{"float"});
  EXPECT_NEAR(value(toHome, "loading_time").get<double>(), 3.0, 0.1);
}

// The timings hold whatever the remote values and the network do: with the
// values an earlier run fetched, or with none (the defaults). Offline no
// interstitial loads: the request still goes at its time, fails, and the
// game comes at once.
TEST_F(SceneSplashTest, SecondSessionAsksForTheOpeningInterstitialAtFiveAndAHalfSeconds) {
  struct Case {
    const char* name;
    Json fetched;
    bool online;
    double requestedAt;
  };
  for (const Case& c : {Case{"defaults, online", Json::object(), true, 5.5},
                        Case{"defaults, offline", Json::object(), false, 5.5},
                        Case{"an earlier run's delay, offline", Json{{"delay_show_ad_splash", 2}}, false, 2.5}}) {
    SCOPED_TRACE(c.name);
    earlierRun(1, c.fetched);
    startApp(c.online);
    EXPECT_EQ(GameUtils::GetSessionCount(), 2);
    EXPECT_TRUE(splash_->OpeningAdDue());
    EXPECT_FALSE(splash_->m_AnimLoading->activeSelf()) << "hidden until OnInitAppFinish";
    const std::optional<Record> request = first(analyticsEvent("inter_show"), c.requestedAt + 1);
    ASSERT_TRUE(request) << "no interstitial requested";
    EXPECT_NEAR(request->at, c.requestedAt, 0.05);
    EXPECT_EQ(request->content["params"][0]["value"], "open_game");
    EXPECT_NEAR(first(analyticsEvent("inter_splash_success"))->at, c.requestedAt - static_cast<double>(GameConfig::CF_DELAY_SHOW_AD_SPLASH),
                0.05)
        << "OnInitAppFinish at 0.5 s";

    const std::optional<double> arrived = gameArrives(15);
    ASSERT_TRUE(arrived);
    if (c.online) {
      const std::optional<Record> shown = first(adEvent("show"));
      ASSERT_TRUE(shown);
      EXPECT_NEAR(shown->at, c.requestedAt, 0.05);
      EXPECT_EQ(shown->content["network"], "ironsrc");
      EXPECT_GE(*arrived, first(adEvent("close"))->at) << "the game came when the advert closed";
      EXPECT_EQ(countEvent("inter_splash_success"), 2u) << "the start, then the advert";
      EXPECT_EQ(countEvent("inter_splash_fail"), 0u);
    } else {
      EXPECT_FALSE(first(adEvent("show")));
      EXPECT_NEAR(*arrived, c.requestedAt, 0.1);
      EXPECT_EQ(countEvent("inter_splash_success"), 1u);
      EXPECT_EQ(countEvent("inter_splash_fail"), 1u);
    }
  }
}

TEST_F(SceneSplashTest, NoOpeningInterstitialWhenTheRemoteSwitchIsOff) {
  earlierRun(4, Json{{"show_ad_splash_enable", 0}});
  startApp();
  EXPECT_FALSE(splash_->OpeningAdDue());
  const std::optional<double> arrived = gameArrives(5);
  ASSERT_TRUE(arrived);
  EXPECT_NEAR(*arrived, 3.0, 0.1);
  run(8);
  EXPECT_FALSE(first(analyticsEvent("inter_show")));
  EXPECT_FALSE(first(adEvent("show")));
  EXPECT_EQ(countEvent("inter_splash_success"), 1u);
}

// No interstitial to show: the facade finishes without success, the start
// logs inter_splash_fail and the game loads. Should the facade take longer
// than OPEN_AD_WAIT_SECONDS (here an earlier run's retries: 5, 5 s apart),
// the start goes on without it and ignores its late finish.
TEST_F(SceneSplashTest, AnOpeningInterstitialThatCannotShowNeverHoldsTheGameBack) {
  struct Case {
    const char* name;
    Json fetched;
    double arrivesBy;
  };
  for (const Case& c : {Case{"one retry", Json::object(), 5.5 + 2 + 0.5},
                        Case{"retries beyond the bound", Json{{"retry_ad_time", 5}, {"retry_ad_delay", 5}},
                             5.5 + SceneSplash::OPEN_AD_WAIT_SECONDS + 0.1}}) {
    SCOPED_TRACE(c.name);
    setAds(R"({"ironsrc": {"fill": 0}})");
    earlierRun(1, c.fetched);
    startApp();
    ASSERT_TRUE(splash_->OpeningAdDue());
    const std::optional<double> arrived = gameArrives(c.arrivesBy + 1);
    ASSERT_TRUE(arrived);
    EXPECT_LE(*arrived, c.arrivesBy);
    run(20);  // the facade's own end, if still to come
    EXPECT_EQ(countEvent("inter_splash_fail"), 1u);
    EXPECT_EQ(countEvent("inter_splash_success"), 1u);
    EXPECT_EQ(countEvent("splash_to_home"), 1u);
  }
}

// The bound counts only time in the foreground: an advert on screen longer
// than OPEN_AD_WAIT_SECONDS is watched to its end, and the game comes after.
TEST_F(SceneSplashTest, ALongOpeningInterstitialIsNotCutShort) {
  setAds(R"({"ironsrc": {"video_seconds": 14}})");
  earlierRun(1);
  startApp();
  const std::optional<double> arrived = gameArrives(5.5 + 14 + 3);
  ASSERT_TRUE(arrived);
  const std::optional<Record> closed = first(adEvent("close"));
  ASSERT_TRUE(closed);
  EXPECT_GE(*arrived, closed->at);
  EXPECT_GE(*arrived, 5.5 + 14);
  EXPECT_EQ(countEvent("inter_splash_success"), 2u);
  EXPECT_EQ(countEvent("inter_splash_fail"), 0u);
}

// The service start-up step, as the stand-ins record it: the remote values
// of the earlier run are active before anything reads them, the mediation
// (here the in-house path, by the earlier run's "mediation_type" 0) starts
// with the config set and banner switch already set, then attribution, then
// the "test_segment" property, then the gameplay tuning and the reporter;
// push registration starts with its component, in the next frame; the
// analytics client's fetch comes last.
TEST_F(SceneSplashTest, StartsTheServicesInOrder) {
  earlierRun(3, Json{{"mediation_type", 0},
                     {"test_segment", 4},
                     {"hint_radius", 0.9},
                     {"configset_android_1", "update_7"}});
  prefs([](engine::PrefStore& p) { p.setInt("show_banner", 0); });
  serveRemoteConfigFile();
  startApp();
  step();  // push registration starts with its component

  const std::vector<Record> all = journal();
  auto indexOf = [&](const std::function<bool(const Record&)>& match) -> long {
    for (size_t i = 0; i < all.size(); ++i) {
      if (match(all[i])) return static_cast<long>(i);
    }
    return -1;
  };
  const long sessions = indexOf(property("session_count"));
  const long played = indexOf(property("time_played"));
  const long activated = indexOf(file("remote_config/active.json"));
  const long ads = indexOf([](const Record& r) { return r.file == "ads/events.jsonl"; });
  const long attribution = indexOf(file("attribution/start.json"));
  const long segment = indexOf(property("test_segment"));
  const long push = indexOf(file("push/start.json"));
  const std::vector<long> order = {sessions, played, activated, ads, attribution, segment, push};
  std::string files;
  for (const Record& r : all) files += r.file + " ";
  for (long i : order) ASSERT_GE(i, 0) << "a service left no record: " << files;
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()))
      << "session_count " << sessions << ", time_played " << played << ", active.json " << activated << ", ads "
      << ads << ", attribution " << attribution << ", test_segment " << segment << ", push " << push;

  EXPECT_EQ(all[activated].configSet, "main") << "the config set is read after activating";
  EXPECT_EQ(all[ads].configSet, "update_7");
  EXPECT_EQ(all[ads].showBanner, false) << "the banner switch is set before the mediation starts";
  EXPECT_EQ(all[ads].content["network"], "ironsrc") << "the in-house path starts its IronSrc client first";
  EXPECT_EQ(all[attribution].uaGameId, "") << "the reporter starts after attribution";
  EXPECT_EQ(all[segment].content["properties"]["test_segment"], "4");
  EXPECT_FLOAT_EQ(*all[segment].hintRadius, 0.7f) << "the tuning comes after test_segment";
  EXPECT_FLOAT_EQ(*all[push].hintRadius, 0.9f);
  EXPECT_EQ(all[push].uaGameId, SceneSplash::UA_GAME_ID);
  EXPECT_GT(all[push].at, all[segment].at) << "push starts in a later frame";
  std::set<std::string> networks;
  for (long i = ads; i < attribution; ++i) {
    if (all[static_cast<size_t>(i)].file == "ads/events.jsonl") networks.insert(all[static_cast<size_t>(i)].content["network"]);
  }
  EXPECT_EQ(networks, (std::set<std::string>{"admob", "applovin", "fan", "ironsrc", "unity"}))
      << "the in-house path's clients and its configured networks";

  // The fetch of this run comes after, and changes nothing before the next
  // start. Its record is written on the client's worker, so it is looked for
  // once the fetch has ended (the journal only grows).
  EXPECT_TRUE(runUntil([&] { return splash_ && splash_->m_LbState->text != "Init firebase..."; }, 2));
  EXPECT_TRUE(first(file("remote_config/fetched.json"), 2));
  const std::vector<Record> later = journal();
  long fetched = -1;
  for (size_t i = 0; i < later.size() && fetched < 0; ++i) {
    if (file("remote_config/fetched.json")(later[i])) fetched = static_cast<long>(i);
  }
  EXPECT_GT(fetched, segment) << "the fetch starts after the start-up step";
  ASSERT_TRUE(splash_);
  EXPECT_EQ(splash_->m_LbState->text, "Init firebase complete: Success");
  EXPECT_FLOAT_EQ(GameConfig::CF_HINT_RADIUS, 0.9f) << "this run's fetch waits for the next start";
}
}  // namespace
}  // namespace ink::test

// The ad and analytics demo scenes on the ad network sandbox: the start-up
// scene brings the services up and opens the home scene, whose buttons reach
// the ad facade and the analytics records; the demo game counts down and
// tries an interstitial on the way out. Buttons are tapped where they are
// drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/ad_mediation_mgr.h"
#include "ads/ad_utils.h"
#include "ads/common/ad_controller.h"
#include "analytics/analytics_services.h"
#include "analytics/game_player_prefs.h"
#include "analytics/kx_game_log.h"
#include "analytics/my_adjust.h"
#include "analytics/my_firebase.h"
#include "app/game_setup.h"
#include "app/scene_demo_common.h"
#include "app/scene_demo_game_play.h"
#include "app/scene_demo_home.h"
#include "app/scene_demo_splash.h"
#include "engine/components/render_system.h"
#include "engine/render/renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "platform/acquisition_services.h"
#include "tests/platform/ad_sandbox_support.h"
#include "ui/ol_popup_loading.h"
#include "ui/popup_message.h"
#include "utils/constants.h"
#include "utils/my_utils.h"

namespace app_test {
namespace {

using nlohmann::json;
using Prefs = ink::GamePlayerPrefs;

const std::string kQuick = R"({"load_latency_seconds": 0.1, "video_seconds": 0.5, "close_button_seconds": 0.1})";

class DemoScenes : public platform::test::AdSandboxFixture {
 protected:
  static constexpr double kWall = 1.75e9;

  void SetUp() override {
    install();
    // The wall clock of the pacing runs with the virtual one; jump_ moves it on.
    ink::AdUtils::SetClock([this] { return kWall + jump_ + world().time().realtimeSinceStartup; });
  }
  void TearDown() override {
    finish();
    ink::AdUtils::SetClock({});
    ink::AdBannerHandOff::Install({});
    ink::AdMediationMgr::SHOW_BANNER = false;
  }

  void install() {
    ink::RegisterGameComponents(world().registry());
    acquisition_ = std::make_unique<platform::AcquisitionServices>(world(), settings_);
  }
  void finish() {
    ink::MyAdjust::StopAdjust();
    ink::KXGameLog::Flush();
    acquisition_.reset();
  }
  // The next start of the app on the same data folder.
  void restartApp() {
    finish();
    rebootSmall();
    install();
  }

  // Sandbox sections: {"ads": ..., "remote_config": ...}; the ads default to
  // quick test ads on every network.
  void setSandbox(json sections) {
    if (!sections.contains("ads")) {
      sections["ads"] = json::object();
      for (const char* n : {"admob", "fan", "unity", "applovin", "ironsrc"}) sections["ads"][n] = json::parse(kQuick);
    }
    settings_.sandbox = platform::Sandbox::parse(sections.dump(), "sandbox");
  }
  // The remote configuration "server" answers these values.
  void serveRemoteConfig(const json& values) {
    const auto file = server_.path() / "remote_config.json";
    ::test::writeFile(file, values.dump());
    settings_.remoteConfigSource = file.string();
  }
  // Values fetched and activated by an earlier run (so this start reads them).
  void fetchedInAnEarlierRun(const json& values) {
    serveRemoteConfig(values);
    platform::RemoteConfigClient* rc = ink::AnalyticsServices::Current()->remoteConfig();
    ASSERT_NE(rc, nullptr);
    platform::test::Mailbox<platform::FetchResult> fetched;
    rc->fetch(0, [&](const platform::FetchResult& r) { fetched.put(r); });
    ASSERT_TRUE(fetched.wait()->success) << fetched.wait()->message;
    ASSERT_TRUE(rc->activate());
  }

  // A frame; while the start-up scene waits for the remote-config client,
  // whose answers come on its worker, first a moment for them to arrive.
  void pump() {
    if (world().findObjectOfType<ink::SceneDemoSplash>()) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
      while (world().mainThreadQueue()->empty() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    step();
  }
  bool pumpUntil(const std::function<bool()>& done, double maxSeconds = 8) {
    const double end = world().clock().now() + maxSeconds;
    while (!done()) {
      if (world().clock().now() > end) return false;
      pump();
    }
    return true;
  }
  // The start-up scene, then the home scene once it is up.
  ink::SceneDemoHome* startDemo() {
    loadScene(ink::DEMO_SPLASH_SCENE);
    EXPECT_TRUE(pumpUntil([&] { return home() != nullptr; }));
    pump();  // it starts
    return home();
  }

  ink::SceneDemoHome* home() { return world().findObjectOfType<ink::SceneDemoHome>(); }
  ink::SceneDemoGamePlay* game() { return world().findObjectOfType<ink::SceneDemoGamePlay>(); }

  engine::SceneObject& find(std::string_view name) {
    engine::SceneObject* o = nullptr;
    for (const engine::Component* root : {static_cast<const engine::Component*>(home()),
                                          static_cast<const engine::Component*>(game())}) {
      if (root && !o) o = ink::MyUtils::getChildGameObject(&root->gameObject(), name);
    }
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  static engine::Rect rectOf(const engine::SceneObject& o) {
    return o.getComponent<engine::RectTransform>()->screenRect();
  }
  void tapAt(engine::Vec2 p) {
    world().input().push({engine::InputEvent::Kind::Down, 0, p});
    step();
    world().input().push({engine::InputEvent::Kind::Up, 0, p});
    step();
  }
  void tap(std::string_view name) {
    const engine::Rect r = rectOf(find(name));
    tapAt({r.x + r.width / 2, r.y + r.height / 2});
  }
  bool active(std::string_view name) { return find(name).activeInHierarchy(); }
  bool interactable(std::string_view name) { return find(name).getComponent<engine::Button>()->interactable(); }
  std::string status() { return home() ? home()->Status() : std::string(); }
  static bool loadingShown() {
    ink::OLPopupLoading* l = ink::OLPopupLoading::instance.get();
    return l && l->IsShowing();
  }
  static std::string message() {
    ink::OLPopupMessage* m = ink::OLPopupMessage::instance.get();
    if (!m || !m->gameObject().activeInHierarchy()) return "";
    const engine::Text* t = m->m_LbMsg.get();
    return t ? t->text : "";
  }

  // The analytics events of these names, each as "name param:type=value ...".
  std::vector<std::string> analyticsEvents(const std::set<std::string>& names) {
    ink::KXGameLog::Flush();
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
  // Lines of ads/events.jsonl of this network, kind and event.
  size_t adEvents(const std::string& network, const std::string& kind, const std::string& event) {
    size_t n = 0;
    for (const json& e : events(event)) {
      n += e.value("network", "") == network && e["kind"].is_string() && e["kind"] == kind ? 1 : 0;
    }
    return n;
  }
  // The ad units IronSource was started with, across its start calls.
  std::set<std::string> ironSrcUnits() {
    std::set<std::string> units;
    for (const json& e : events("configure")) {
      if (e.value("network", "") != "ironsrc") continue;
      for (const json& u : e["units"]) units.insert(u.get<std::string>());
    }
    return units;
  }

  ::test::TempDir server_{"ink-demo-server"};
  std::unique_ptr<platform::AcquisitionServices> acquisition_;
  double jump_ = 0;
};

// ------------------------------------------------------------------ start-up

TEST_F(DemoScenes, StartUpWaitsAtMostFiveSecondsForTheFetchThenStartsTheServicesAndOpensHome) {
  ink::ScopedTestMode logging(true);
  setSandbox({{"remote_config", {{"fetch_hang", true}}}});
  serveRemoteConfig(json::object());
  loadScene(ink::DEMO_SPLASH_SCENE);
  auto* splash = world().findObjectOfType<ink::SceneDemoSplash>();
  ASSERT_NE(splash, nullptr);
  step();
  EXPECT_EQ(splash->State(), "Init firebase...");
  run(ink::Constants::FIREBASE_LOAD_TIMEOUT - 0.1);
  ASSERT_EQ(world().findObjectOfType<ink::SceneDemoSplash>(), splash);
  EXPECT_EQ(splash->State(), "Init firebase...");
  EXPECT_TRUE(events("init").empty());  // no ad network started yet

  ASSERT_TRUE(runUntil([&] { return home() != nullptr; }, 0.3));
  EXPECT_TRUE(console().contains("Firebase: no answer within 5 s"));
  EXPECT_TRUE(console().contains("Saved show Banner True"));
  // The services are up: the IronSrc path (the default) with its banner
  // unit, attribution and push.
  EXPECT_EQ(ironSrcUnits(), (std::set<std::string>{"rewarded_video", "interstitial", "banner"}));
  EXPECT_TRUE(std::filesystem::exists(dataDir() / "attribution" / "start.json"));
  ASSERT_TRUE(runUntil([&] { return std::filesystem::exists(dataDir() / "push" / "start.json"); }, 1));
}

TEST_F(DemoScenes, AFetchThatEndsReportsItsStatusAndAFailedOneIsLoggedWithoutWaiting) {
  ink::ScopedTestMode logging(true);
  const struct {
    const char* name;
    bool served;
    const char* line;
  } cases[] = {
      {"served", true, "Firebase: Success"},
      {"no source", false, "no remote configuration source is set"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restartApp();
    setSandbox(json::object());
    if (c.served) serveRemoteConfig({{"retry_ad_time", 1}});
    else settings_.remoteConfigSource.clear();
    console().clear();
    loadScene(ink::DEMO_SPLASH_SCENE);
    const engine::Handle<ink::SceneDemoSplash> splash = world().findObjectOfType<ink::SceneDemoSplash>()->handle<ink::SceneDemoSplash>();
    ASSERT_TRUE(pumpUntil([&] { return splash->Finished(); }, 2));  // well before the time-out
    EXPECT_TRUE(console().contains(c.line));
    EXPECT_EQ(splash->State(), c.served ? "Init firebase complete: Success" : "Init firebase...");
    ASSERT_TRUE(pumpUntil([&] { return home() != nullptr; }, 1));
  }
}

TEST_F(DemoScenes, TheStoredShowBannerDecidesTheBannerAtStartUpAndTheToggleOnlyStoresIt) {
  const struct {
    const char* name;
    int stored;  // -1: never written
    bool banners;
  } cases[] = {{"fresh install", -1, true}, {"on", 1, true}, {"off", 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restartApp();
    setSandbox(json::object());
    if (c.stored >= 0) Prefs::SetInt(ink::PREF_SHOW_BANNER, c.stored);
    ink::SceneDemoHome* h = startDemo();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(ink::AdMediationMgr::SHOW_BANNER, c.banners);
    EXPECT_EQ(h->toggle->isOn(), c.banners);
    EXPECT_EQ(ironSrcUnits().count("banner"), c.banners ? 1u : 0u);
    // The home scene's own banner request shows one only when banners are on.
    run(0.5);
    EXPECT_EQ(adEvents("ironsrc", "banner", "impression"), c.banners ? 1u : 0u);

    // Flipping the toggle stores the choice; the running scenes keep theirs.
    tap("ToggleBanner");
    EXPECT_EQ(h->toggle->isOn(), !c.banners);
    EXPECT_EQ(Prefs::GetInt(ink::PREF_SHOW_BANNER, -1), c.banners ? 0 : 1);
    EXPECT_EQ(ink::AdMediationMgr::SHOW_BANNER, c.banners);
  }
  // The next start reads it.
  restartApp();
  setSandbox(json::object());
  ASSERT_NE(startDemo(), nullptr);
  EXPECT_TRUE(ink::AdMediationMgr::SHOW_BANNER);
  EXPECT_TRUE(home()->toggle->isOn());
}

// ------------------------------------------------------------------ home

TEST_F(DemoScenes, HomeShowButtonsFollowTheAdsAndShowsReachTheFacadeAndTheEvents) {
  setSandbox(json::object());
  ASSERT_NE(startDemo(), nullptr);
  // Both kinds are loading: indicators on, reload buttons and show buttons off.
  for (const char* kind : {"Rewarded", "Interstitial"}) {
    SCOPED_TRACE(kind);
    EXPECT_TRUE(active(std::string("IcLoading") + kind));
    EXPECT_FALSE(active(std::string("BtnReload") + kind));
    EXPECT_FALSE(interactable(std::string("BtnShow") + kind));
  }
  ASSERT_TRUE(runUntil([&] { return interactable("BtnShowRewarded") && interactable("BtnShowInterstitial"); }, 2));
  for (const char* kind : {"Rewarded", "Interstitial"}) {
    EXPECT_FALSE(active(std::string("IcLoading") + kind));
    EXPECT_FALSE(active(std::string("BtnReload") + kind));
  }

  // A rewarded video watched to the end: the loading popup while it runs,
  // then the message with the result.
  tap("BtnShowRewarded");
  EXPECT_TRUE(loadingShown() || sandbox().fullScreenShowing());
  ASSERT_TRUE(runUntil([&] { return !message().empty(); }, 4));
  EXPECT_EQ(message(), "Rewarded result: True");
  EXPECT_FALSE(loadingShown());
  EXPECT_EQ(status(), "Reward success: True");
  ink::OLPopupMessage::instance->OnClickMiddle();
  EXPECT_EQ(message(), "");
  EXPECT_EQ(analyticsEvents({"ad_reward_click", "ad_got_reward"}),
            (std::vector<std::string>{
                "ad_reward_click button_name:text=home_reward string:text=abc integer:int=2 float:float=3.0 mediation:int=1",
                "ad_got_reward button_name:text=home_reward string:text=abc integer:int=2 float:float=3.0 mediation:int=1"}));

  // Right after a reward the pace refuses an interstitial: answered at once.
  ASSERT_TRUE(runUntil([&] { return interactable("BtnShowInterstitial"); }, 2));
  tap("BtnShowInterstitial");
  EXPECT_EQ(status(), "Interstitial success: False");
  EXPECT_FALSE(loadingShown());
  EXPECT_FALSE(sandbox().fullScreenShowing());
  // 20 s later it is shown.
  jump_ += 21;
  tap("BtnShowInterstitial");
  ASSERT_TRUE(runUntil([&] { return status() == "Interstitial success: True"; }, 4));
  EXPECT_FALSE(loadingShown());
  EXPECT_EQ(analyticsEvents({"inter_show", "inter_success", "inter_fail"}),
            (std::vector<std::string>{"inter_show button_name:text=home_interstitial",
                                      "inter_success button_name:text=home_interstitial"}));
  // The network's next interstitial makes the button usable again.
  EXPECT_TRUE(runUntil([&] { return interactable("BtnShowInterstitial"); }, 2));
}

TEST_F(DemoScenes, HomeBannerAndEventButtonsReachTheNetworkAndTheAnalyticsRecords) {
  setSandbox(json::object());
  ASSERT_NE(startDemo(), nullptr);
  ASSERT_TRUE(runUntil([&] { return adEvents("ironsrc", "banner", "impression") == 1; }, 2));
  tap("BtnHideBanner");
  EXPECT_EQ(adEvents("ironsrc", "banner", "hide"), 1u);
  EXPECT_TRUE(sandbox().visibleBanners().empty());
  tap("BtnShowBanner");
  EXPECT_EQ(status(), "Show banner: True");
  EXPECT_EQ(sandbox().visibleBanners().size(), 1u);
  EXPECT_EQ(analyticsEvents({"ad_banner_show"}).size(), 1u);  // the first request found none loaded yet

  tap("BtnTrackEvent");
  EXPECT_EQ(analyticsEvents({"event_name"}),
            (std::vector<std::string>{"event_name string:text=abc integer:int=2 float:float=3.0"}));
  tap("BtnTrackUserProperty");
  const json props = json::parse(::test::readFile(dataDir() / "analytics" / "user_properties.json"));
  EXPECT_EQ(props["properties"].value("property_name", ""), "property_value");
  // The event also moved the trail of recent events.
  EXPECT_TRUE(props["properties"].value("last_event", "").ends_with("event_name"));
}

// One answer to the interstitial reload: its log line and the states after it.
struct Answer {
  std::string line;
  bool reloadShown, showUsable, loadingShown;
  bool operator==(const Answer&) const = default;
};
void PrintTo(const Answer& a, std::ostream* os) {
  *os << "{" << a.line << ", reload " << a.reloadShown << ", show " << a.showUsable << ", loading " << a.loadingShown
      << "}";
}

TEST_F(DemoScenes, AReloadAnsweredSeveralTimesIsHandledAtEveryAnswer) {
  ink::ScopedTestMode logging(true);
  // The in-house path: an Admob unit that never fills in front of a slower
  // FAN unit. One reload is answered by Admob's failure, FAN's load and the
  // 3 s time-out.
  setSandbox({{"ads",
               {{"admob", {{"load_latency_seconds", 0.1}, {"fill", {false}}}},
                {"fan", {{"load_latency_seconds", 1.5}}}}}});
  const json config = {{"interstitial",
                        {{{"adType", 0}, {"weight", 2}, {"adID", "adm-i"}, {"name", "admob"}},
                         {{"adType", 1}, {"weight", 1}, {"adID", "fan-i"}, {"name", "fan"}}}}};
  fetchedInAnEarlierRun({{"mediation_type", 0}, {ink::MyFirebase::KEY_ADS_CONFIG, config.dump()}});
  ASSERT_NE(startDemo(), nullptr);
  EXPECT_EQ(home()->m_LbMediation->text, "In-house mediation (KX Ads)");

  std::vector<Answer> answers;
  size_t seen = 0;
  auto lines = [&] {
    std::vector<std::string> out;
    for (const auto& l : console().lines()) {
      if (l.text.rfind("Reload interstitial: ", 0) == 0) out.push_back(l.text);
    }
    return out;
  };
  runUntil([&] {
    const auto now = lines();
    for (; seen < now.size(); ++seen) {
      answers.push_back({now[seen], active("BtnReloadInterstitial"), interactable("BtnShowInterstitial"),
                         active("IcLoadingInterstitial")});
    }
    return false;
  }, 4);
  // Each answer ran the handling with the "can show" of that moment; the
  // failure came first, FAN's load later.
  ASSERT_GE(answers.size(), 2u);
  for (const Answer& a : answers) {
    SCOPED_TRACE(a.line);
    const bool ready = a.line == "Reload interstitial: True";
    EXPECT_EQ(a, (Answer{a.line, !ready, ready, false}));
  }
  EXPECT_EQ(answers.front().line, "Reload interstitial: False");
  EXPECT_EQ(answers.back().line, "Reload interstitial: True");
}

TEST_F(DemoScenes, AReloadThatIsNeverAnsweredEndsAfterTheWait) {
  // A mediation type that selects no path: its reloads never answer.
  setSandbox(json::object());
  fetchedInAnEarlierRun({{"mediation_type", 2}});
  ASSERT_NE(startDemo(), nullptr);
  EXPECT_EQ(home()->m_LbMediation->text, "No mediation (type 2)");
  run(ink::DEMO_RELOAD_WAIT_SECONDS - 0.2);
  EXPECT_TRUE(active("IcLoadingInterstitial"));
  EXPECT_TRUE(active("IcLoadingRewarded"));
  run(0.3);
  for (const char* kind : {"Rewarded", "Interstitial"}) {
    SCOPED_TRACE(kind);
    EXPECT_FALSE(active(std::string("IcLoading") + kind));
    EXPECT_TRUE(active(std::string("BtnReload") + kind));
    EXPECT_FALSE(interactable(std::string("BtnShow") + kind));
  }
  // A new reload waits again.
  tap("BtnReloadInterstitial");
  EXPECT_TRUE(active("IcLoadingInterstitial"));
  EXPECT_FALSE(active("BtnReloadInterstitial"));
  run(ink::DEMO_RELOAD_WAIT_SECONDS + 0.1);
  EXPECT_EQ(status(), "Reload interstitial: no answer in 5 s");
  EXPECT_TRUE(active("BtnReloadInterstitial"));
}

// ------------------------------------------------------------------ the demo game

TEST_F(DemoScenes, TheDemoGameCountsFiveSecondsOfGameTimeThenShowsTheEnd) {
  setSandbox(json::object());
  ASSERT_NE(startDemo(), nullptr);
  tap("BtnPlayGame");
  ASSERT_TRUE(runUntil([&] { return game() != nullptr; }, 1));
  ink::SceneDemoGamePlay* g = game();
  // The home scene took its reload-start handlers with it.
  EXPECT_FALSE(ink::AdUtils::instance->m_OnStartReloadInterstitial);
  EXPECT_FALSE(ink::AdUtils::instance->m_OnStartReloadRewarded);
  const double begun = world().time().time;
  const struct {
    double at;
    const char* label;
    bool playing;
  } marks[] = {{0.5, "5", true}, {1.1, "4", true}, {2.1, "3", true}, {3.1, "2", true}, {4.1, "1", true},
               {4.9, "1", true}, {5.1, "1", false}};
  for (const auto& m : marks) {
    SCOPED_TRACE(m.at);
    run(begun + m.at - world().time().time);
    EXPECT_EQ(g->m_LbCoolDown->text, m.label);
    EXPECT_EQ(g->m_PanelPlaying->activeSelf(), m.playing);
    EXPECT_EQ(g->m_PanelEndGame->activeSelf(), !m.playing);
  }
  EXPECT_EQ(g->CoolDown(), 0);
}

TEST_F(DemoScenes, TheWayOutShowsAReadyInterstitialThenGoesOn) {
  setSandbox(json::object());
  ASSERT_NE(startDemo(), nullptr);
  tap("BtnPlayGame");
  ASSERT_TRUE(runUntil([&] { return game() && game()->Ended() && ink::AdUtils::CanShowInterstitial(); }, 7));
  ink::SceneDemoGamePlay* g = game();
  tap("BtnHome");
  tap("BtnHome");  // a second tap while the first is under way does nothing
  ASSERT_TRUE(runUntil([&] { return sandbox().fullScreenShowing(); }, 2));
  EXPECT_EQ(game(), g);  // still here while the ad is up
  ASSERT_TRUE(runUntil([&] { return home() != nullptr; }, 4));
  EXPECT_EQ(analyticsEvents({"inter_show", "inter_success", "inter_fail"}),
            (std::vector<std::string>{"inter_show button_name:text=game_to_home",
                                      "inter_success button_name:text=game_to_home"}));
}

TEST_F(DemoScenes, TheWayOutWithoutAnInterstitialReloadsAndGoesOnWhenItFails) {
  // IronSource never fills an interstitial.
  json ads = json::object();
  ads["ironsrc"] = json::parse(kQuick);
  ads["ironsrc"]["units"]["interstitial"] = {{"fill", {false}}};
  setSandbox({{"ads", ads}});
  ASSERT_NE(startDemo(), nullptr);
  tap("BtnPlayGame");
  ASSERT_TRUE(runUntil([&] { return game() && game()->Ended(); }, 7));
  const engine::Handle<ink::SceneDemoGamePlay> first = game()->handle<ink::SceneDemoGamePlay>();
  tap("BtnReplay");
  EXPECT_TRUE(loadingShown());
  // The failed load answers the reload: the popup goes and the game starts again.
  ASSERT_TRUE(runUntil([&] { return !first.get() && game() && game()->Playing(); }, 1));
  EXPECT_FALSE(loadingShown());
  EXPECT_TRUE(analyticsEvents({"inter_show"}).empty());
}

TEST_F(DemoScenes, TheWayOutDoesNotWaitForEverForAReloadThatIsNeverAnswered) {
  json ads = json::object();
  ads["ironsrc"] = json::parse(kQuick);
  ads["ironsrc"]["units"]["interstitial"] = {{"load_never_answers", true}};
  setSandbox({{"ads", ads}});
  ASSERT_NE(startDemo(), nullptr);
  tap("BtnPlayGame");
  ASSERT_TRUE(runUntil([&] { return game() && game()->Ended(); }, 7));
  tap("BtnHome");
  EXPECT_TRUE(loadingShown());
  run(ink::DEMO_RELOAD_WAIT_SECONDS - 0.2);
  EXPECT_TRUE(loadingShown());
  EXPECT_NE(game(), nullptr);
  ASSERT_TRUE(runUntil([&] { return home() != nullptr; }, 0.4));
  EXPECT_FALSE(loadingShown());
  EXPECT_TRUE(console().contains("no answer to the interstitial reload within 5 s"));
  EXPECT_TRUE(analyticsEvents({"inter_show"}).empty());
}

// ------------------------------------------------------------------ layout

struct Screen {
  const char* name;
  int w, h;
  std::optional<engine::Rect> safe;
};
void PrintTo(const Screen& s, std::ostream* os) { *os << s.w << "x" << s.h; }

class DemoOnScreens : public DemoScenes, public ::testing::WithParamInterface<Screen> {};

bool inside(engine::Rect in, engine::Rect out) {
  return in.x >= out.x - 0.5f && in.y >= out.y - 0.5f && in.x + in.width <= out.x + out.width + 0.5f &&
         in.y + in.height <= out.y + out.height + 0.5f;
}
bool overlap(engine::Rect a, engine::Rect b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST_P(DemoOnScreens, EveryButtonIsOnScreenApartFromTheOthersAndAboveTheBanner) {
  const Screen& s = GetParam();
  engine::EngineOptions o = smallOptions();
  o.screenWidth = s.w;
  o.screenHeight = s.h;
  o.safeArea = s.safe;
  finish();
  rebootSmall(o);
  install();
  setSandbox(json::object());
  ASSERT_NE(startDemo(), nullptr);
  const engine::Rect safe = world().device().safeArea();
  // The sandbox's banner strip: 50 dp at the foot of the safe area.
  const float banner = std::clamp(std::round(50.0f * world().device().dpi() / 160.0f), 32.0f,
                                  std::max(32.0f, static_cast<float>(s.h) / 5));
  const char* buttons[] = {"BtnShowRewarded", "BtnReloadRewarded", "BtnShowInterstitial", "BtnReloadInterstitial",
                           "ToggleBanner", "BtnShowBanner", "BtnHideBanner", "BtnTrackEvent",
                           "BtnTrackUserProperty", "BtnPlayGame"};
  std::vector<engine::Rect> rects;
  for (const char* b : buttons) rects.push_back(rectOf(find(b)));
  for (size_t i = 0; i < rects.size(); ++i) {
    EXPECT_TRUE(inside(rects[i], safe)) << buttons[i];
    EXPECT_GT(rects[i].y, safe.y + banner) << buttons[i];
    for (size_t j = i + 1; j < rects.size(); ++j) EXPECT_FALSE(overlap(rects[i], rects[j])) << buttons[i] << buttons[j];
  }
  EXPECT_GT(rectOf(find("Status")).y, safe.y + banner);
  EXPECT_FALSE(overlap(rectOf(find("Header")), rectOf(find("Middle"))));
  // Every caption fits its place.
  engine::TextRenderer& text = engine().render()->renderer().text();
  for (engine::Text* t : home()->gameObject().getComponentsInChildren<engine::Text>(true)) {
    if (t->gameObject().name() == "Status") continue;  // one line of whatever happened
    EXPECT_LE(t->preferredSize(text).x, t->rectTransform().size().x + 1) << t->gameObject().name() << " " << t->text;
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, DemoOnScreens,
                         ::testing::Values(Screen{"tall", 1080, 2400, engine::Rect{0, 0, 1080, 2268}},
                                           Screen{"design", 640, 1136, std::nullopt},
                                           Screen{"tablet", 1536, 2048, std::nullopt}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace app_test

/*
 * Runs MyFirebase against a simulated configuration service: a test sets the sandbox or the served
 * JSON, often restarts the app, starts a fetch and then checks getters, console lines and
 * firebaseInitialized. Two routes to a fetch are covered. InitAsync is a task whose future carries
 * the fetch info or the failure, while InitializeFirebaseComponents completes on the client's
 * thread and leaves the rest to a trigger component in the frame loop. On both routes fetched
 * values stay hidden behind the defaults until ActivateFetched is called.
 */
#include "analytics/my_firebase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "analytics/firebase_remote_config_trigger.h"
#include "analytics/game_player_prefs.h"
#include "engine/base/console.h"
#include "engine/core/scene_object.h"
#include "tests/analytics/bridge_fixture.h"
#include "utils/constants.h"
#include "utils/simple_log.h"

namespace ink {
namespace {

using engine::LogLevel;
using platform::LastFetchStatus;

// The full warning text for one key. Several tests compare or count it exactly, so it has to
// change together with the getter's message.
std::string KeyNotFound(const std::string& key) { return "RemoteConfig: key not found " + key; }

class MyFirebaseTest : public test::BridgeFixture {};

// ------------------------------------------------------------------- keys

TEST_F(MyFirebaseTest, KeysOfThisBuild) {
#ifdef INK_TEST_MODE
  EXPECT_EQ(MyFirebase::KEY_ADS_CONFIG, "test_ad_config_android");
#else
  EXPECT_EQ(MyFirebase::KEY_ADS_CONFIG, "ad_config_android");
#endif
  EXPECT_EQ(MyFirebase::KEY_APP_VERSION, "android_version");
  EXPECT_EQ(MyFirebase::KEY_CONFIG_SET_OVERRIDE, "configset_android_1");
  {
    // The prefix and the cache expiry follow this run-time switch, whereas KEY_ADS_CONFIG above is
    // fixed when the build is made.
    ScopedTestMode on(true);
    EXPECT_EQ(MyFirebase::GetTestPrefix(), "test_");
    EXPECT_EQ(MyFirebase::CacheExpirySeconds(), 0);
  }
  ScopedTestMode off(false);
  EXPECT_EQ(MyFirebase::GetTestPrefix(), "");
  EXPECT_EQ(MyFirebase::CacheExpirySeconds(), 60);

  std::set<std::string> keys;
  for (const RemoteKeyEntry& entry : MyFirebase::KeyCatalogue()) {
    // insert() reports false in second when the key is already in the set, which is how a
    // duplicate entry shows up.
    EXPECT_TRUE(keys.insert(entry.key).second) << "listed twice: " << entry.key;
  }
  // Pins the size of the catalogue, so adding or removing a key means changing this number too.
  EXPECT_EQ(keys.size(), 21u);
  for (const char* key : {"mediation_type", "test_segment", "interstitial_resume_game", "path_length_max",
                          "hint_radius", "min_level_show_ad", "delay_show_ad_splash"}) {
    EXPECT_TRUE(keys.count(key)) << key;
  }
}

// --------------------------------------------------- defaults and fall-backs

// Every numeric key of the catalogue: before the defaults are registered
// the getter answers the fall-back with one warning; afterwards a key with
// a registered default answers that default without a warning.
TEST_F(MyFirebaseTest, CatalogueKeysFallBackUntilTheirDefaultsAreRegistered) {
  ScopedTestMode on(true);
  // Has to be stored before InitializeRemoteConfig runs below, because the stored text is what
  // gets registered as the default of KEY_ADS_CONFIG.
  GamePlayerPrefs::SaveAdsConfig(R"({"stored": true})");

  const auto read = [](const RemoteKeyEntry& entry) -> std::string {
    // A fall-back the registered default never equals, so the two tell apart.
    switch (entry.type) {
      case RemoteValueType::Integer: return std::to_string(MyFirebase::GetRemoteConfigInt(entry.key, -7));
      case RemoteValueType::Float: return ToLogText(MyFirebase::GetRemoteConfigFloat(entry.key, -7.5f));
      default: return MyFirebase::GetRemoteConfigString(entry.key, "fallback");
    }
  };
  // The text read() gives when a numeric getter falls back. -7.5 is exact in binary, so its text
  // carries no rounding digits.
  const auto fallback = [](const RemoteKeyEntry& entry) -> std::string {
    return entry.type == RemoteValueType::Integer ? "-7" : "-7.5";
  };

  for (const RemoteKeyEntry& entry : MyFirebase::KeyCatalogue()) {
    // Text keys are left out here because a text key without a value reads as empty and gives no
    // warning, as the second loop shows.
    if (entry.type != RemoteValueType::Integer && entry.type != RemoteValueType::Float) continue;
    // Clearing before each read makes the count of 1 belong to this key's read alone.
    console().clear();
    EXPECT_EQ(read(entry), fallback(entry)) << entry.key;
    EXPECT_EQ(console().count(KeyNotFound(entry.key)), 1u) << entry.key;
  }

  MyFirebase::InitializeRemoteConfig();
  for (const RemoteKeyEntry& entry : MyFirebase::KeyCatalogue()) {
    if (entry.type == RemoteValueType::Unread) continue;
    console().clear();
    // Tested ahead of registeredDefault because this key's expected text comes from the
    // preferences saved above, whatever the catalogue lists for it.
    if (entry.key == MyFirebase::KEY_ADS_CONFIG) {
      EXPECT_EQ(read(entry), R"({"stored": true})") << "the stored advert configuration is its default";
    } else if (entry.registeredDefault) {
      EXPECT_EQ(read(entry), *entry.registeredDefault) << entry.key;
      EXPECT_EQ(console().count(KeyNotFound(entry.key)), 0u) << entry.key;
    } else if (entry.type == RemoteValueType::String) {
      EXPECT_EQ(read(entry), "") << "a key without any value reads as the empty text: " << entry.key;
    } else {
      // A numeric key that has no registered default goes on answering the caller's fall-back even
      // after registration.
      EXPECT_EQ(read(entry), fallback(entry)) << entry.key;
    }
  }
}

TEST_F(MyFirebaseTest, MediationTypeAndRetriesWithTheirOwnFallBacks) {
  ScopedTestMode on(true);
  EXPECT_EQ(MyFirebase::GetRemoteConfigInt(MyFirebase::MEDIATION_TYPE, 1), 1);
  EXPECT_EQ(MyFirebase::GetRemoteConfigInt(MyFirebase::RETRY_AD_TIME, 0), 0);
  EXPECT_TRUE(console().contains(LogLevel::Warning, KeyNotFound("mediation_type")));

  MyFirebase::InitializeRemoteConfig();
  console().clear();
  // Here the default equals the fall-back, so the value 1 proves nothing by itself. The retry time
  // moving from 0 to 1 and the absence of warnings show that the defaults are answering.
  EXPECT_EQ(MyFirebase::GetRemoteConfigInt(MyFirebase::MEDIATION_TYPE, 1), 1);
  EXPECT_EQ(MyFirebase::GetRemoteConfigInt(MyFirebase::RETRY_AD_TIME, 0), 1);
  EXPECT_FLOAT_EQ(MyFirebase::GetRemoteConfigFloat(MyFirebase::RETRY_AD_DELAY, 0), 2.0f);
  EXPECT_TRUE(linesOf(LogLevel::Warning).empty()) << "the registered defaults answer";
}

// Remote texts and what each getter makes of them.
TEST_F(MyFirebaseTest, RemoteTextsThatDoNotConvertFallBackWithOneWarning) {
  // The values probe the edges of conversion: 1e40 is beyond the largest float (about 3.4e38), and
  // 4294967297 is 2^32 + 1, which would turn into 1 if it were cut to 32 bits.
  serveRemoteConfig(R"({"hint_radius": "abc", "f_ok": 0.9, "f_int": 3, "f_big": 1e40,
                        "i_ok": "-12", "i_frac": 3.5, "i_big": 4294967297, "i_text": "7 days",
                        "s_ok": "hello", "s_empty": ""})");
  fetchAndActivate();
  ScopedTestMode on(true);

  struct Case {
    const char* key;
    float fallback;
    float expected;
    bool warns;
  };
  // A whole number such as 3 is accepted as a float. Unreadable text, a value out of range and a
  // missing key all give back the caller's fall-back.
  for (const Case& c : {Case{"hint_radius", 0.7f, 0.7f, true}, Case{"f_ok", 1, 0.9f, false},
                        Case{"f_int", 1, 3, false}, Case{"f_big", 1, 1, true}, Case{"missing", 4, 4, true}}) {
    console().clear();
    EXPECT_FLOAT_EQ(MyFirebase::GetRemoteConfigFloat(c.key, c.fallback), c.expected) << c.key;
    // Compares the complete list of warnings, so a second warning or one about another key fails
    // as well.
    EXPECT_EQ(linesOf(LogLevel::Warning), c.warns ? std::vector<std::string>{KeyNotFound(c.key)}
                                                 : std::vector<std::string>{})
        << c.key;
  }

  struct IntCase {
    const char* key;
    int32_t expected;
    bool warns;
  };
  // All cases pass the fall-back 5. The text "-12" converts, but 3.5 is refused, not rounded, and
  // "7 days" is refused although it starts with a number.
  for (const IntCase& c : {IntCase{"i_ok", -12, false}, IntCase{"i_frac", 5, true}, IntCase{"i_big", 5, true},
                           IntCase{"i_text", 5, true}, IntCase{"hint_radius", 5, true}}) {
    console().clear();
    EXPECT_EQ(MyFirebase::GetRemoteConfigInt(c.key, 5), c.expected) << c.key;
    EXPECT_EQ(console().count(KeyNotFound(c.key)), c.warns ? 1u : 0u) << c.key;
  }

  // The fall-back "x" is not expected in any of these reads: with working clients the text getter
  // answers the empty text for a missing key, and does so without a warning.
  console().clear();
  EXPECT_EQ(MyFirebase::GetRemoteConfigString("s_ok", "x"), "hello");
  EXPECT_EQ(MyFirebase::GetRemoteConfigString("s_empty", "x"), "");
  EXPECT_EQ(MyFirebase::GetRemoteConfigString("missing", "x"), "") << "no value at all is the empty text";
  EXPECT_TRUE(linesOf(LogLevel::Warning).empty());
}

TEST_F(MyFirebaseTest, TheWarningIsSilentOutsideTestMode) {
  ScopedTestMode off(false);
  // Leaving test mode silences the message but not the behaviour: the fall-back is still what the
  // caller gets.
  EXPECT_FLOAT_EQ(MyFirebase::GetRemoteConfigFloat("hint_radius", 0.7f), 0.7f);
  EXPECT_EQ(console().count("RemoteConfig: key not found"), 0u);
}

TEST_F(MyFirebaseTest, WithoutClientsEveryGetterFallsBack) {
  setSandbox(R"({"remote_config": {"fetch_delay_seconds": -1}})");  // the clients cannot be made
  ScopedTestMode on(true);
  EXPECT_EQ(MyFirebase::GetRemoteConfigInt(MyFirebase::MEDIATION_TYPE, 1), 1);
  // Unlike a key that is missing while the clients work, a text key read without clients does
  // return the caller's fall-back, and it also logs the key-not-found warning counted below.
  EXPECT_EQ(MyFirebase::GetRemoteConfigString(MyFirebase::KEY_ADS_CONFIG, "packaged"), "packaged");
  EXPECT_EQ(MyFirebase::GetConfigSetName(), "update_1");
  EXPECT_FALSE(MyFirebase::ActivateFetched());
  EXPECT_TRUE(console().contains(LogLevel::Error, "Analytics: the service clients could not be made"));
  EXPECT_EQ(console().count(KeyNotFound(MyFirebase::KEY_ADS_CONFIG)), 1u);
}

TEST_F(MyFirebaseTest, ConfigSetName) {
  struct Case {
    const char* server;
    const char* expected;
  };
  // A missing name and an empty one both end as "update_1", so the server cannot select an empty
  // set name.
  for (const Case& c : {Case{R"({})", "update_1"}, Case{R"({"configset_android_1": ""})", "update_1"},
                        Case{R"({"configset_android_1": "update_7b"})", "update_7b"}}) {
    serveRemoteConfig(c.server);
    // Every case starts from a restarted app and a fetch of its own, so the name read is the one
    // served in this pass.
    restartApp();
    fetchAndActivate();
    EXPECT_EQ(MyFirebase::GetConfigSetName(), c.expected) << c.server;
  }
}

// ------------------------------------------------------------- InitAsync

TEST_F(MyFirebaseTest, InitAsyncCompletesWithTheFetchInfo) {
  serveRemoteConfig(R"({"mediation_type": 0})");
  ScopedTestMode on(true);
  engine::Future<platform::FetchInfo> init = MyFirebase::StartTask(MyFirebase::InitAsync());
  // pumpUntil has to drive the app here, since the task cannot advance while the test merely
  // waits.
  ASSERT_TRUE(pumpUntil([&] { return init.ready(); }));

  const engine::Outcome<platform::FetchInfo> outcome = init.outcome();
  ASSERT_TRUE(outcome.completed()) << outcome.errorMessage();
  EXPECT_EQ(outcome.value->lastFetchStatus, LastFetchStatus::Success);
  EXPECT_GT(outcome.value->fetchTime, 0);
  EXPECT_TRUE(MyFirebase::firebaseInitialized);

  const auto info = linesOf(LogLevel::Info);
  // Finds the first info line that starts with the prefix. rfind with position 0 can match only at
  // the start of the line.
  const auto at = [&](const std::string& prefix) {
    return std::find_if(info.begin(), info.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  };
  // These checks come first because a missing line yields end(), which compares as later than
  // every found line and could let the order checks pass wrongly.
  ASSERT_NE(at("Load firebase async"), info.end());
  ASSERT_NE(at("Firebase: Check ok, start load config "), info.end());
  ASSERT_NE(at("Firebase: FetchComplete "), info.end());
  ASSERT_NE(at("Firebase: Remote data loaded and ready (last fetch time "), info.end());
  // The iterators point into the same vector, so a smaller one means an earlier console line.
  EXPECT_LT(at("Load firebase async"), at("Firebase: Check ok"));
  EXPECT_LT(at("Firebase: Check ok"), at("Firebase: FetchComplete"));
  EXPECT_LT(at("Firebase: FetchComplete"), at("Firebase: Remote data loaded"));
  EXPECT_TRUE(linesOf(LogLevel::Error).empty());
}

TEST_F(MyFirebaseTest, ARemoteValueTakesEffectAtTheNextStart) {
  serveRemoteConfig(R"({"mediation_type": 0, "hint_radius": 0.9})");
  MyFirebase::ActivateFetched();  // nothing fetched yet
  engine::Future<platform::FetchInfo> init = MyFirebase::StartTask(MyFirebase::InitAsync());
  ASSERT_TRUE(pumpUntil([&] { return init.ready(); }));
  ASSERT_TRUE(init.outcome().completed());
  // Although the fetch delivered 0, the getter still answers 1, because a fetch alone does not
  // change what is read in the running session.
  EXPECT_EQ(MyFirebase::GetRemoteConfigInt(MyFirebase::MEDIATION_TYPE, 1), 1) << "fetched, not yet active";
  EXPECT_FLOAT_EQ(MyFirebase::GetRemoteConfigFloat(MyFirebase::KEY_HINT_RADIUS, 0.7f), 0.7f);

  // With 5 now on the server, reading 0 after the restart can only mean that the value fetched in
  // the previous run was kept and activated.
  serveRemoteConfig(R"({"mediation_type": 5})");  // changes on the server after the fetch
  restartApp();
  EXPECT_EQ(MyFirebase::GetRemoteConfigInt(MyFirebase::MEDIATION_TYPE, 1), 1) << "before activation";
  EXPECT_TRUE(MyFirebase::ActivateFetched());
  EXPECT_EQ(MyFirebase::GetRemoteConfigInt(MyFirebase::MEDIATION_TYPE, 1), 0);
  EXPECT_FLOAT_EQ(MyFirebase::GetRemoteConfigFloat(MyFirebase::KEY_HINT_RADIUS, 0.7f), 0.9f);

  restartApp();
  // The return value tells whether new values were put in force. With no fetch since the last
  // activation it is false, yet the active values remain.
  EXPECT_FALSE(MyFirebase::ActivateFetched()) << "already active";
  EXPECT_EQ(MyFirebase::GetRemoteConfigInt(MyFirebase::MEDIATION_TYPE, 1), 0) << "stays active in later runs";
}

// A failed or impossible fetch ends InitAsync with that failure; the
// getters go on serving the registered defaults.
TEST_F(MyFirebaseTest, InitAsyncFailsOnAFailedFetch) {
  struct Case {
    const char* sandbox;
    bool online;
    bool source;
    const char* message;
  };
  // Three separate causes must surface in the same way: an error from the server, a device without
  // a network, and no configuration source at all.
  for (const Case& c : {Case{R"({"remote_config": {"fetch_error": "server says no"}})", true, true, "server says no"},
                        Case{"{}", false, true, "offline"}, Case{"{}", true, false, "no remote configuration source"}}) {
    SCOPED_TRACE(c.message);
    setSandbox(c.sandbox);
    if (c.source) serveRemoteConfig(R"({"mediation_type": 0})");
    else noRemoteConfigSource();
    restartApp();
    // The flag is static and outlives a pass of this loop. Clearing it makes the later check speak
    // for this run only.
    MyFirebase::firebaseInitialized = false;
    if (!c.online) world().device().setReachability(engine::NetworkReachability::NotReachable);
    console().clear();

    engine::Future<platform::FetchInfo> init = MyFirebase::StartTask(MyFirebase::InitAsync());
    ASSERT_TRUE(pumpUntil([&] { return init.ready(); }));
    const auto outcome = init.outcome();
    ASSERT_TRUE(outcome.failed());
    EXPECT_NE(outcome.errorMessage().find(c.message), std::string::npos) << outcome.errorMessage();
    // The outcome holds the failure as an exception pointer, so rethrowing it is the way to check
    // its type and read the fetch info it carries.
    try {
      std::rethrow_exception(outcome.error);
    } catch (const RemoteConfigFetchError& e) {
      EXPECT_EQ(e.info().lastFetchStatus, LastFetchStatus::Failure);
    } catch (...) {
      ADD_FAILURE() << "not a fetch failure";
    }
    EXPECT_FALSE(MyFirebase::firebaseInitialized);
    EXPECT_FALSE(console().contains("Firebase: Remote data loaded"));

    ScopedTestMode on(true);
    EXPECT_EQ(MyFirebase::GetRemoteConfigInt(MyFirebase::MEDIATION_TYPE, 1), 1);
    // The default 1 differs from the fall-back 0, so this read shows that registration took place
    // even though the fetch failed.
    EXPECT_EQ(MyFirebase::GetRemoteConfigInt(MyFirebase::RETRY_AD_TIME, 0), 1);
    EXPECT_EQ(console().count("RemoteConfig: key not found"), 0u) << "the registered defaults answer";
  }
}

// The start-up's own wait: at most FIREBASE_LOAD_TIMEOUT seconds of real time.
class InitCaller : public engine::Component {
 public:
  engine::Future<platform::FetchInfo> init;
  std::optional<engine::Outcome<platform::FetchInfo>> outcome;

  void begin() { startRoutine(Run()); }

 private:
  engine::Routine Run() {
    init = MyFirebase::StartTask(MyFirebase::InitAsync());
    // Running out of time ends this wait with a timed-out outcome. It neither completes nor
    // cancels the task behind init.
    outcome = co_await init.within(Constants::FIREBASE_LOAD_TIMEOUT, engine::TimeSource::Real);
  }
};

TEST_F(MyFirebaseTest, AHangingFetchTimesOutAtTheCallerAndTheGettersServeDefaults) {
  setSandbox(R"({"remote_config": {"fetch_hang": true}})");
  serveRemoteConfig(R"({"mediation_type": 0})");
  restartApp();
  auto& caller = world().createObject("SceneSplash").addComponent<InitCaller>();
  caller.begin();
  // Waits until the fetch is really under way, so that the time-out below is caused by the hanging
  // fetch and not by a task that has not got that far.
  ASSERT_TRUE(pumpUntil([&] { return remoteConfig().info().lastFetchStatus == LastFetchStatus::Pending; }));

  // The extra half second takes the run clearly past the limit, so the caller's wait has ended
  // before it is checked.
  runFor(Constants::FIREBASE_LOAD_TIMEOUT + 0.5);
  ASSERT_TRUE(caller.outcome.has_value());
  EXPECT_TRUE(caller.outcome->timedOut());
  EXPECT_FALSE(caller.init.ready()) << "InitAsync carries on in the background";
  EXPECT_FALSE(MyFirebase::firebaseInitialized);

  ScopedTestMode on(true);
  console().clear();
  EXPECT_EQ(MyFirebase::GetRemoteConfigInt(MyFirebase::MEDIATION_TYPE, 1), 1);
  // The fall-back 9 is deliberately unlike the default 0, so the two cannot be mistaken for each
  // other.
  EXPECT_EQ(MyFirebase::GetRemoteConfigInt(MyFirebase::LOG_FACEBOOK, 9), 0);
  EXPECT_EQ(console().count("RemoteConfig: key not found"), 0u);

  // Copied before the caller is destroyed, because its init member goes with it. The copy still
  // observes the same task.
  const engine::Future<platform::FetchInfo> init = caller.init;
  world().destroy(caller.gameObject());  // the start-up scene goes; InitAsync is hosted elsewhere
  runFrames(2);
  EXPECT_FALSE(init.ready());
  EXPECT_FALSE(init.failed()) << "not cancelled with the caller";
  EXPECT_TRUE(MyFirebase::instance);
}

TEST_F(MyFirebaseTest, DependencyRepairIsReportedAndNeverStopsTheStart) {
  struct Case {
    const char* sandbox;
    LogLevel level;
    const char* line;
  };
  // The first case is repaired and reported as available. The second cannot be repaired and is
  // logged as an error, yet InitAsync completes with the remote configuration in both.
  for (const Case& c :
       {Case{R"({"dependencies": {"status": "unavailable_missing"}})", LogLevel::Info,
             "Firebase: Resolve Firebase dependencies: Available"},
        Case{R"({"dependencies": {"status": "unavailable_updating", "repairable": false}})", LogLevel::Error,
             "Firebase: Could not resolve all Firebase dependencies: UnavailableUpdating"}}) {
    SCOPED_TRACE(c.line);
    setSandbox(c.sandbox);
    serveRemoteConfig(R"({"mediation_type": 0})");
    restartApp();
    console().clear();
    engine::Future<platform::FetchInfo> init = MyFirebase::StartTask(MyFirebase::InitAsync());
    ASSERT_TRUE(pumpUntil([&] { return init.ready(); }));
    EXPECT_TRUE(init.outcome().completed());
    EXPECT_EQ(console().count(c.line), 1u);
    EXPECT_TRUE(console().contains(c.level, c.line));
  }
}

// Outside test mode a fetch within a minute of the last one is answered
// from the device; in test mode every start asks the server.
TEST_F(MyFirebaseTest, TestModeFetchesAgainWhereTheCacheWouldAnswer) {
  for (bool testMode : {false, true}) {
    SCOPED_TRACE(testMode ? "test mode" : "release");
    ScopedTestMode mode(testMode);
    serveRemoteConfig(R"({"mediation_type": 2})");
    restartApp();
    engine::Future<platform::FetchInfo> first = MyFirebase::StartTask(MyFirebase::InitAsync());
    ASSERT_TRUE(pumpUntil([&] { return first.ready(); }));

    serveRemoteConfig(R"({"mediation_type": 3})");
    restartApp();
    engine::Future<platform::FetchInfo> second = MyFirebase::StartTask(MyFirebase::InitAsync());
    ASSERT_TRUE(pumpUntil([&] { return second.ready(); }));
    ASSERT_TRUE(second.outcome().completed());
    MyFirebase::ActivateFetched();
    // Outside test mode the expiry is 60 seconds, so the second start gets the cached 2. In test
    // mode it is 0, so the second start asks again and gets 3.
    EXPECT_EQ(MyFirebase::GetRemoteConfigInt(MyFirebase::MEDIATION_TYPE, 1), testMode ? 3 : 2);
    serveRemoteConfig("{}");
  }
}

// ---------------------------------------------------------- secondary path

TEST_F(MyFirebaseTest, TheTriggerBringsTheFetchCompletionToTheMainThread) {
  serveRemoteConfig(R"({"mediation_type": 0})");
  MyFirebase* firebase = MyFirebase::getInstance();
  ASSERT_NE(firebase, nullptr);
  runFrames(1);  // starts: the trigger is added
  ASSERT_TRUE(firebase->triggerFetchedData);

  const std::thread::id mainThread = std::this_thread::get_id();
  int calls = 0;
  bool onMainThread = false;
  // Set before the fetch is started, so the completion cannot arrive ahead of its callback. The
  // thread is noted inside the callback because that is where a wrong thread would show.
  firebase->onFireBaseFetchComplete = [&] {
    ++calls;
    onMainThread = std::this_thread::get_id() == mainThread;
  };
  firebase->InitializeFirebaseComponents();
  // Waits without running a frame. The fetch is therefore finished while calls is still 0, which
  // separates the client's completion from the main-thread step.
  remoteConfig().waitUntilIdle();  // the completion has run on the client's thread
  EXPECT_EQ(calls, 0) << "only the frame loop picks it up";
  EXPECT_FALSE(MyFirebase::firebaseInitialized);
  runFrames(1);
  EXPECT_EQ(calls, 1);
  // Further frames show that the completion is handled once and not again on every update.
  runFrames(3);

  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(onMainThread);
  EXPECT_TRUE(MyFirebase::firebaseInitialized);
  EXPECT_EQ(console().count(" Firebase Fetch completed successfully!"), 1u);
  EXPECT_TRUE(console().contains("Remote data loaded and ready (last fetch time "));
  EXPECT_EQ(console().count("Firebase Remote Config OnFetchDataComplete"), 1u);
  EXPECT_FALSE(firebase->triggerFetchedData);
  EXPECT_EQ(firebase->gameObject().getComponent<FirebaseRemoteConfigTrigger>(), nullptr) << "removed once done";
  // The fall-back is 7 and the server holds 0, so an answer of 1 can come from neither and must be
  // the registered default.
  EXPECT_EQ(MyFirebase::GetRemoteConfigInt(MyFirebase::MEDIATION_TYPE, 7), 1) << "defaults registered, not activated";
}

TEST_F(MyFirebaseTest, AClearedCallbackIsNotCalledAndAFailedFetchStillCompletesTheLoad) {
  setSandbox(R"({"remote_config": {"fetch_error": "down"}})");
  serveRemoteConfig("{}");
  restartApp();
  MyFirebase* firebase = MyFirebase::getInstance();
  runFrames(1);
  int calls = 0;
  firebase->onFireBaseFetchComplete = [&] { ++calls; };
  // The callback is removed before the fetch starts; the completion then has to cope with an empty
  // callback and still finish its own work.
  MyFirebase::ClearCallback();
  firebase->InitializeFirebaseComponents();
  remoteConfig().waitUntilIdle();
  runFrames(1);
  EXPECT_TRUE(console().contains("Firebase Remote Config OnFetchDataComplete"));
  // The flag means something different on this route: it is set once the completion is handled,
  // even after a failed fetch, whereas InitAsync leaves it unset on failure.
  EXPECT_TRUE(MyFirebase::firebaseInitialized);
  EXPECT_EQ(calls, 0);
  const auto info = linesOf(LogLevel::Info);
  // Whole lines are compared here because the start-up route's "Firebase: Fetch failed for unknown
  // reason" contains the shorter text and would satisfy a partial match.
  EXPECT_EQ(std::count(info.begin(), info.end(), " Firebase Fetch encountered an error."), 1);
  EXPECT_EQ(std::count(info.begin(), info.end(), "Fetch failed for unknown reason"), 1) << "the secondary path's own text";
}

TEST_F(MyFirebaseTest, FetchStatusLinesOfBothPaths) {
  using Report = MyFirebase::FetchReport;
  platform::FetchInfo success;
  success.lastFetchStatus = LastFetchStatus::Success;
  success.fetchTime = 1700000000;
  platform::FetchInfo throttled;
  throttled.lastFetchStatus = LastFetchStatus::Failure;
  throttled.failureReason = platform::FetchFailureReason::Throttled;
  throttled.throttledEndTime = 1700003600;
  throttled.fetchTime = 1700000000;
  // Copied from the throttled info so that the failure reason is the one field that differs, which
  // shows that the reason alone selects the line.
  platform::FetchInfo error = throttled;
  error.failureReason = platform::FetchFailureReason::Error;
  platform::FetchInfo otherFailure = throttled;
  otherFailure.failureReason = platform::FetchFailureReason::None;
  platform::FetchInfo pending;
  pending.lastFetchStatus = LastFetchStatus::Pending;
  const platform::FetchInfo none;

  // The local time of those two instants, as the lines write them.
  const std::string fetched = MyFirebase::FetchStatusLine(success, Report::Secondary)->substr(46, 19);
  // The offsets are the lengths of the fixed openings: 22 characters for "Fetch throttled until "
  // and 46 for "Remote data loaded and ready (last fetch time ". Rewording either line means
  // changing its offset too.
  const std::string until = MyFirebase::FetchStatusLine(throttled, Report::Secondary)->substr(22);
  ASSERT_EQ(fetched.size(), 19u);
  ASSERT_EQ(until.size(), 19u);
  // The two instants lie 3600 seconds apart, so a line that printed the wrong one of them would be
  // noticed.
  EXPECT_NE(fetched, until);

  struct Case {
    // A reference, so the infos declared above must outlive the table of cases.
    const platform::FetchInfo& info;
    // An empty optional means that no line is written at all, as for a failure without a reason or
    // a fetch that was never made.
    std::optional<std::string> startUp, secondary;
  };
  const Case cases[] = {
      {success, "Firebase: Remote data loaded and ready (last fetch time " + fetched + ").",
       "Remote data loaded and ready (last fetch time " + fetched + ")."},
      {throttled, "Firebase: Fetch throttled until " + until, "Fetch throttled until " + until},
      {error, "Firebase: Fetch failed for unknown reason", "Fetch failed for unknown reason"},
      {otherFailure, std::nullopt, std::nullopt},
      {pending, "Latest Fetch call still pending.", "Latest Fetch call still pending."},
      {none, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(platform::toString(c.info.lastFetchStatus)) + "/" +
                 std::string(platform::toString(c.info.failureReason)));
    EXPECT_EQ(MyFirebase::FetchStatusLine(c.info, Report::StartUp), c.startUp);
    EXPECT_EQ(MyFirebase::FetchStatusLine(c.info, Report::Secondary), c.secondary);
  }
}

TEST_F(MyFirebaseTest, TheSecondaryPathReportsAThrottledFetch) {
  ScopedTestMode on(true);  // no cache: the second fetch reaches the server
  // With a limit of one, fetchAndActivate below uses up the allowance and the fetch of the
  // secondary path is the one that gets throttled.
  setSandbox(R"({"remote_config": {"throttle_max_fetches": 1}})");
  serveRemoteConfig("{}");
  restartApp();
  fetchAndActivate();
  MyFirebase* firebase = MyFirebase::getInstance();
  runFrames(1);
  // Drops the lines of the first fetch, so that the exact list compared below holds those of the
  // throttled one alone.
  console().clear();
  firebase->InitializeFirebaseComponents();
  remoteConfig().waitUntilIdle();
  runFrames(1);

  const platform::FetchInfo info = remoteConfig().info();
  ASSERT_EQ(info.failureReason, platform::FetchFailureReason::Throttled);
  std::vector<std::string> lines;
  for (const std::string& l : linesOf(LogLevel::Info)) {
    if (l.find("Fetch") != std::string::npos) lines.push_back(l);
  }
  // The end of the throttling is not known beforehand, so the expected line is built from the
  // client's own info; the next check fixes its wording independently.
  EXPECT_EQ(lines, (std::vector<std::string>{" Firebase Fetch encountered an error.",
                                             *MyFirebase::FetchStatusLine(info, MyFirebase::FetchReport::Secondary),
                                             "Firebase Remote Config OnFetchDataComplete"}));
  EXPECT_EQ(lines[1].rfind("Fetch throttled until ", 0), 0u);
  EXPECT_TRUE(MyFirebase::firebaseInitialized);
}

// ---------------------------------------------------------------- lifecycle

TEST_F(MyFirebaseTest, ALaterInstanceDestroysItsOwnObjectAndTheFirstKeepsServing) {
  MyFirebase* first = MyFirebase::getInstance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->gameObject().name(), "MyFirebase");
  EXPECT_EQ(MyFirebase::getInstance(), first);
  EXPECT_TRUE(console().contains("OnEnable called"));

  engine::SceneObject& other = world().createObject("Another");
  other.addComponent<MyFirebase>();
  // A handle turns empty when its object is destroyed, which lets the test ask about the duplicate
  // afterwards without touching a dead reference.
  engine::Handle<engine::SceneObject> otherHandle = &other;
  runFrames(2);
  EXPECT_FALSE(otherHandle) << "the duplicate removed itself";
  EXPECT_EQ(MyFirebase::instance.get(), first);
  // The duplicate must not have added a second trigger to the first object on its way out.
  EXPECT_EQ(first->gameObject().getComponents<FirebaseRemoteConfigTrigger>().size(), 1u);

  int ran = 0;
  // The counter is passed as a parameter, not captured: the lambda is a temporary that is gone
  // before the routine resumes, while parameters are kept in the coroutine's frame. The counter
  // itself must outlive the routine.
  MyFirebase::StartCoroutine([](int& n) -> engine::Routine {
    co_await engine::NextFrame{};
    ++n;
  }(ran));
  runFrames(2);
  EXPECT_EQ(ran, 1) << "the instance hosts routines";
}

TEST_F(MyFirebaseTest, GetInstanceFindsOneInTheScene) {
  engine::SceneObject& placed = world().createObject("Services");
  MyFirebase& component = placed.addComponent<MyFirebase>();
  // With no registered instance, getInstance has to search the scene. Had it created one instead,
  // an object named "MyFirebase" would exist and the last check would fail.
  MyFirebase::instance.reset();  // as if it had never registered
  EXPECT_EQ(MyFirebase::getInstance(), &component);
  EXPECT_EQ(world().find("MyFirebase"), nullptr);
}

}  // namespace
}  // namespace ink

/*
 * Prepares the remote-config client, fetches its values and serves them through getters that
 * answer a fall-back instead of throwing. InitAsync awaits the client's callbacks through promises
 * resolved on the main thread. InitializeFirebaseComponents instead lets its callback set two
 * atomic flags, one for the trigger component and one polled by a routine. Both paths register the
 * defaults before they fetch, and neither activates the result; that is left to ActivateFetched.
 * One scene object, kept across scene loads and reached through a static handle, hosts the
 * routines and holds the trigger.
 */
#include "analytics/my_firebase.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <map>
#include <memory>

#include "analytics/analytics_services.h"
#include "analytics/firebase_remote_config_trigger.h"
#include "analytics/game_player_prefs.h"
#include "engine/base/console.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "platform/analytics_client.h"
#include "platform/dependency_checker.h"
#include "utils/constants.h"
#include "utils/my_utils.h"
#include "utils/simple_log.h"

namespace ink {

namespace {

std::string Platform() { return MyUtils::GetCurrentRuntimePlatform(); }
std::string VersionCode() { return std::to_string(Constants::APP_VERSION_CODE); }
std::string DefaultConfigSetName() { return "update_" + VersionCode(); }

// "2024-03-07 14:05:09" in the device's time zone, for the fetch reports.
std::string LocalTimeText(double wallSeconds) {
  // Converting NaN or an infinity to time_t is undefined, so such times are answered before the
  // cast.
  if (!std::isfinite(wallSeconds)) return "?";
  // Rounding down keeps times before the epoch in the right second: -0.5 becomes -1, where a plain
  // cast would give 0.
  const std::time_t t = static_cast<std::time_t>(std::floor(wallSeconds));
  std::tm local{};
  // localtime_r fills the caller's own buffer, which matters because the secondary path formats
  // times on a client thread. It fails when the year cannot be represented, and the raw seconds
  // are shown instead.
  if (!localtime_r(&t, &local)) return std::to_string(wallSeconds);
  char text[32];
  const size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return std::string(text, n);
}

std::string LocalTimeNow() { return LocalTimeText(platform::systemWallSeconds()); }

platform::RemoteConfigClient* RemoteConfig() {
  AnalyticsServices* services = AnalyticsServices::Current();
  return services ? services->remoteConfig() : nullptr;
}

void WarnKeyNotFound(std::string_view key) { SimpleLog::LogWarning("RemoteConfig: key not found " + std::string(key)); }

// ---- waiting for the client's callbacks on the main thread ----

// A callback that any thread may call once; it hands the value to the
// main thread, where the promise is resolved in the next queue drain.
template <class T>
std::function<void(T)> ResolveOnMainThread(engine::Promise<T> promise) {
  // The queue is looked up when the callback is made, not when it is called, so the calling thread
  // needs no access to the World. Without a World, or once the queue has gone, the value is
  // dropped and the promise is not resolved here.
  engine::World* world = engine::World::current();
  std::weak_ptr<engine::MainThreadQueue> queue;
  if (world) queue = world->mainThreadQueue();
  return [queue, promise](T value) {
    if (auto q = queue.lock()) {
      // The lambda is mutable because captures are const otherwise, and the move out of value
      // would turn into a copy.
      q->post([promise, value = std::move(value)]() mutable { promise.resolve(std::move(value)); });
    }
  };
}

// The Require functions throw where RemoteConfig() answers null. They serve InitAsync, whose task
// ends with the exception; the getters need the null form so that they can fall back.
platform::DependencyChecker& RequireDependencies() {
  AnalyticsServices* services = AnalyticsServices::Current();
  if (!services || !services->dependencies()) throw std::runtime_error("Firebase: no dependency checker");
  return *services->dependencies();
}

platform::RemoteConfigClient& RequireRemoteConfig() {
  platform::RemoteConfigClient* client = RemoteConfig();
  if (!client) throw std::runtime_error("Firebase: no remote configuration client");
  return *client;
}

engine::Future<platform::DependencyStatus> CheckDependencies() {
  engine::Promise<platform::DependencyStatus> promise;
  // The callback takes its own copy of the promise, so the local one may go out of scope before
  // the client answers.
  RequireDependencies().checkDependencies(ResolveOnMainThread(promise));
  return promise.future();
}

engine::Future<bool> FixDependencies() {
  engine::Promise<bool> promise;
  auto done = ResolveOnMainThread(promise);
  // The repair reports no outcome. The true only says that it has ended, so the caller has to
  // check the dependencies again to learn the status.
  RequireDependencies().fixDependencies([done] { done(true); });
  return promise.future();
}

engine::Future<platform::FetchResult> Fetch(double cacheExpirySeconds) {
  engine::Promise<platform::FetchResult> promise;
  auto done = ResolveOnMainThread(promise);
  // The result arrives by reference; passing it to done copies it, so the copy can wait in the
  // queue after the client's call has returned.
  RequireRemoteConfig().fetch(cacheExpirySeconds, [done](const platform::FetchResult& result) { done(result); });
  return promise.future();
}

// The fetch report of the start-up path (main thread).
platform::FetchInfo FetchComplete2(const platform::RemoteConfigClient& client) {
  SimpleLog::Log("Firebase: FetchComplete " + LocalTimeNow());
  // The record is read once, so the console line and the value InitAsync returns describe the same
  // state.
  const platform::FetchInfo info = client.info();
  if (auto line = MyFirebase::FetchStatusLine(info, MyFirebase::FetchReport::StartUp)) engine::console::info(*line);
  return info;
}

// The fetch report of the secondary path: runs on the client's thread that
// completes the fetch (the client is alive while its callbacks run).
void FetchComplete(const platform::RemoteConfigClient& client, const platform::FetchResult& result) {
  engine::console::info(result.success ? " Firebase Fetch completed successfully!"
                                       : " Firebase Fetch encountered an error.");
  if (auto line = MyFirebase::FetchStatusLine(client.info(), MyFirebase::FetchReport::Secondary))
    engine::console::info(*line);
}

// Polls once per frame so that firebaseInitialized, a plain bool, is written on the main thread
// and not by the client's callback. The shared pointer is taken by value, which keeps the flag
// alive in the coroutine while it waits. If the callback never comes, the routine goes on polling
// for as long as its host runs it.
engine::Routine MarkInitializedWhenDone(std::shared_ptr<std::atomic<bool>> done) {
  while (!done->load()) co_await engine::NextFrame{};
  MyFirebase::firebaseInitialized = true;
}

}  // namespace

std::optional<std::string> MyFirebase::FetchStatusLine(const platform::FetchInfo& info, FetchReport path) {
  const std::string prefix = path == FetchReport::StartUp ? "Firebase: " : "";
  switch (info.lastFetchStatus) {
    case platform::LastFetchStatus::Success:
      return prefix + "Remote data loaded and ready (last fetch time " + LocalTimeText(info.fetchTime) + ").";
    case platform::LastFetchStatus::Failure:
      if (info.failureReason == platform::FetchFailureReason::Throttled)
        return prefix + "Fetch throttled until " + LocalTimeText(info.throttledEndTime);
      if (info.failureReason == platform::FetchFailureReason::Error) return prefix + "Fetch failed for unknown reason";
      return std::nullopt;
    // The pending line carries no prefix on either path.
    case platform::LastFetchStatus::Pending: return "Latest Fetch call still pending.";
    case platform::LastFetchStatus::NoFetchYet: return std::nullopt;
  }
  // Reached only with a status outside the cases above, since each of them returns.
  return std::nullopt;
}

// ------------------------------------------------------------------- keys

const std::string MyFirebase::TEST_PREFIX = Constants::TEST_MODE ? "test_" : "";
// The version code is part of the key, so an override set for one version is not read by another.
const std::string MyFirebase::KEY_CONFIG_SET_OVERRIDE = "configset_" + Platform() + "_" + VersionCode();
// Statics in one source file are initialised in the order of their definitions, so TEST_PREFIX has
// to stay above this line; otherwise it would be read before it is constructed.
const std::string MyFirebase::KEY_ADS_CONFIG = TEST_PREFIX + "ad_config_" + Platform();
const std::string MyFirebase::KEY_APP_VERSION = Platform() + "_version";
const std::string MyFirebase::LOG_LAST_EVENT = "log_last_event";
const std::string MyFirebase::RELOAD_AD_ALL = "reload_ad_all";
const std::string MyFirebase::RETRY_AD_TIME = "retry_ad_time";
const std::string MyFirebase::RETRY_AD_DELAY = "retry_ad_delay";
const std::string MyFirebase::LOG_FACEBOOK = "log_facebook";
const std::string MyFirebase::MEDIATION_TYPE = "mediation_type";
const std::string MyFirebase::TEST_SEGMENT = "test_segment";
const std::string MyFirebase::interstitial_session_start = "interstitial_session_start";
const std::string MyFirebase::interstitial_resume_game = "interstitial_resume_game";
const std::string MyFirebase::interstitial_rv_delay = "interstitial_rv_delay";
const std::string MyFirebase::interstitial_delay = "interstitial_delay";
const std::string MyFirebase::interstitial_first_open_delay = "interstitial_first_open_delay";
const std::string MyFirebase::KEY_PATH_LENGTH_MAX = "path_length_max";
const std::string MyFirebase::KEY_HINT_RADIUS = "hint_radius";
const std::string MyFirebase::KEY_SHOW_AD_SPLASH_ENABLE = "show_ad_splash_enable";
const std::string MyFirebase::KEY_SESSION_SHOW_AD_SPLASH = "session_show_ad_splash";
const std::string MyFirebase::KEY_DELAY_SHOW_AD_SPLASH = "delay_show_ad_splash";
const std::string MyFirebase::KEY_MIN_LEVEL_SHOW_AD = "min_level_show_ad";

// The table only describes the keys. The defaults are registered by InitializeRemoteConfig from
// its own literals and the fall-backs are passed by the readers, so a changed number has to be
// changed here as well. For example, the 3 of LOG_LAST_EVENT stands both here and there.
const std::vector<RemoteKeyEntry>& MyFirebase::KeyCatalogue() {
  using T = RemoteValueType;
  using std::nullopt;
  // Built on the first call and not at load, so the key strings it copies are ready by then,
  // provided that no static initialiser calls this function.
  static const std::vector<RemoteKeyEntry> catalogue = {
      {KEY_ADS_CONFIG, "KEY_ADS_CONFIG", T::String, "", "", "advert configuration (ad manager core)"},
      {KEY_APP_VERSION, "KEY_APP_VERSION", T::Integer, VersionCode(), nullopt, "no reader"},
      {LOG_LAST_EVENT, "LOG_LAST_EVENT", T::Integer, "3", nullopt, "no reader"},
      {RETRY_AD_TIME, "RETRY_AD_TIME", T::Integer, "1", "0", "ad facade: retries of a failed advert show"},
      {RETRY_AD_DELAY, "RETRY_AD_DELAY", T::Float, "2", "2", "ad facade: seconds between advert retries"},
      {LOG_FACEBOOK, "LOG_FACEBOOK", T::Integer, "0", "0", "event logger: above 0, events also go to the social log"},
      {RELOAD_AD_ALL, "RELOAD_AD_ALL", T::Integer, "0", "0", "ad manager core: 1, reloading walks all networks"},
      {MEDIATION_TYPE, "MEDIATION_TYPE", T::Integer, "1", "1", "mediation selector: which mediation serves adverts"},
      {TEST_SEGMENT, "TEST_SEGMENT", T::Integer, nullopt, "0", "start-up: the user property test_segment"},
      {interstitial_delay, "interstitial_delay", T::Float, nullopt, "20",
       "ad facade: seconds since the last interstitial closed"},
      {interstitial_session_start, "interstitial_session_start", T::Float, nullopt, "20",
       "ad facade: seconds since the session started"},
      {interstitial_first_open_delay, "interstitial_first_open_delay", T::Float, nullopt, "25",
       "ad facade: seconds since the first launch"},
      {interstitial_rv_delay, "interstitial_rv_delay", T::Float, nullopt, "20",
       "ad facade: seconds since the last rewarded video"},
      {interstitial_resume_game, "interstitial_resume_game", T::Unread, nullopt, nullopt, "no reader"},
      {KEY_CONFIG_SET_OVERRIDE, "KEY_CONFIG_SET_OVERRIDE", T::String, nullopt, DefaultConfigSetName(),
       "GetConfigSetName: the data service's config set"},
      {KEY_PATH_LENGTH_MAX, "KEY_PATH_LENGTH_MAX", T::Float, nullopt, "2.5", "GameConfig: stroke length limit factor"},
      {KEY_HINT_RADIUS, "KEY_HINT_RADIUS", T::Float, nullopt, "0.7", "GameConfig: hint point radius"},
      {KEY_SHOW_AD_SPLASH_ENABLE, "KEY_SHOW_AD_SPLASH_ENABLE", T::Integer, nullopt, "1",
       "GameConfig: opening interstitial on or off"},
      {KEY_SESSION_SHOW_AD_SPLASH, "KEY_SESSION_SHOW_AD_SPLASH", T::Integer, nullopt, "2",
       "GameConfig: first session with an opening interstitial"},
      {KEY_DELAY_SHOW_AD_SPLASH, "KEY_DELAY_SHOW_AD_SPLASH", T::Float, nullopt, "5",
       "GameConfig: seconds before the opening interstitial"},
      {KEY_MIN_LEVEL_SHOW_AD, "KEY_MIN_LEVEL_SHOW_AD", T::Integer, nullopt, "1",
       "GameConfig: lowest unlocked level for interstitials"},
  };
  return catalogue;
}

// --------------------------------------------------------------- instance

MyFirebase* MyFirebase::getInstance() {
  // Goes from cheapest to most costly: the registered handle, then a search of the World, then a
  // new object. An instance that is found is stored, so later calls skip the search.
  if (MyFirebase* live = instance.get()) return live;
  engine::World* world = engine::World::current();
  if (!world) return nullptr;
  if (MyFirebase* found = world->findObjectOfType<MyFirebase>(true)) {
    instance = found;
    return found;
  }
  MyFirebase& created = world->createObject("MyFirebase").addComponent<MyFirebase>();
  instance = &created;  // awake has registered it already; this covers an inactive scene
  return &created;
}

engine::RoutineId MyFirebase::StartCoroutine(engine::Routine routine, std::string name) {
  MyFirebase* host = getInstance();
  if (!host) return {};
  return host->startRoutine(std::move(routine), std::move(name));
}

void MyFirebase::awake() {
  // The test against this matters because getInstance may already have registered this very
  // component. It must then pass on to dontDestroyOnLoad and not destroy itself as a duplicate.
  if (MyFirebase* live = instance.get(); live && live != this) {
    world().destroy(gameObject());
    return;
  }
  instance = this;
  world().dontDestroyOnLoad(gameObject());
}

void MyFirebase::start() {
  // A duplicate that awake has handed over for destruction stops here, so it neither adds a
  // trigger nor clears a flag.
  if (!isInstance()) return;
  if (!triggerFetchedData) {
    // A trigger already placed on the object is adopted first; otherwise addTrigger would add a
    // second one beside it.
    if (auto* existing = gameObject().getComponent<FirebaseRemoteConfigTrigger>()) triggerFetchedData = existing;
  }
  addTrigger();
  triggerFetchedData->isFetchedData->store(false);
}

// Keeps a trigger that is already held, so start and InitializeFirebaseComponents can both call
// this. Afterwards the handle is set, and both callers dereference it without a test.
void MyFirebase::addTrigger() {
  if (!triggerFetchedData) triggerFetchedData = &gameObject().addComponent<FirebaseRemoteConfigTrigger>();
}

void MyFirebase::onEnable() {
  if (!isInstance()) return;
  // The listener captures nothing, so it does not depend on this component's lifetime. The id is
  // kept because onDisable needs it to remove the listener.
  sceneListener_ = world().addSceneLoadedListener([](const std::string& name, engine::LoadSceneMode mode) {
    engine::console::info("OnSceneLoaded: " + name);
    engine::console::info(mode == engine::LoadSceneMode::Single ? "Single" : "Additive");
  });
  engine::console::info("OnEnable called");
}

void MyFirebase::onDisable() {
  // Zero means that no listener is registered, as with a duplicate that onEnable turned away.
  // Resetting the id below makes a second call do nothing.
  if (sceneListener_ == 0) return;
  world().removeSceneLoadedListener(sceneListener_);
  sceneListener_ = 0;
  engine::console::info("OnDisable");
}

// ---------------------------------------------------------------- start-up

void MyFirebase::ClearCallback() {
  // Reads the handle directly because getInstance would create a scene object merely to clear a
  // callback that it cannot have.
  if (MyFirebase* live = instance.get()) live->onFireBaseFetchComplete = nullptr;
}

bool MyFirebase::ActivateFetched() {
  platform::RemoteConfigClient* client = RemoteConfig();
  return client && client->activate();
}

double MyFirebase::CacheExpirySeconds() { return Constants::TEST_MODE ? 0.0 : 60.0; }

void MyFirebase::InitializeRemoteConfig() {
  AnalyticsServices* services = AnalyticsServices::Current();
  // A client can only come from non-null services, so once the client has been tested, services
  // can be used below without a test of its own.
  platform::RemoteConfigClient* client = services ? services->remoteConfig() : nullptr;
  if (!client) {
    engine::console::warning("Firebase: no remote configuration client; the remote values keep their fall-backs");
    return;
  }
  std::map<std::string, platform::ConfigDefault> defaults;
  // The default is the advert configuration from GamePlayerPrefs, so until a fetched value is
  // active, readers of this key get that one.
  defaults.emplace(KEY_ADS_CONFIG, GamePlayerPrefs::GetAdsConfig());
  // The braces refuse a narrowing conversion at compile time, so a version code constant too large
  // for 32 bits would not build.
  defaults.emplace(KEY_APP_VERSION, int32_t{Constants::APP_VERSION_CODE});
  defaults.emplace(LOG_LAST_EVENT, int32_t{3});
  defaults.emplace(RETRY_AD_TIME, int32_t{1});
  defaults.emplace(RETRY_AD_DELAY, int32_t{2});
  defaults.emplace(LOG_FACEBOOK, int32_t{0});
  defaults.emplace(RELOAD_AD_ALL, int32_t{0});
  defaults.emplace(MEDIATION_TYPE, int32_t{1});
  client->setDefaults(defaults);
  // The analytics client is optional: without it the defaults are still registered and only the
  // collection switch is skipped.
  if (platform::AnalyticsClient* analytics = services->analytics()) analytics->setAnalyticsCollectionEnabled(true);
}

engine::Task<platform::FetchInfo> MyFirebase::InitAsync() {
  SimpleLog::Log("Load firebase async");
  platform::DependencyStatus status = co_await CheckDependencies();
  // One repair is tried, followed by a second check, because the repair itself returns no status.
  if (status != platform::DependencyStatus::Available) {
    co_await FixDependencies();
    status = co_await CheckDependencies();
    if (status != platform::DependencyStatus::Available) {
      // A status that is still not available is only logged. The steps below run all the same, and
      // the client lookup or the fetch decides how the task ends.
      engine::console::error("Firebase: Could not resolve all Firebase dependencies: " +
                             std::string(platform::toString(status)));
    } else {
      engine::console::info("Firebase: Resolve Firebase dependencies: " + std::string(platform::toString(status)));
    }
  }

  RequireRemoteConfig();  // no client: fail here rather than fetch nothing
  InitializeRemoteConfig();
  const double cacheExpiry = CacheExpirySeconds();
  SimpleLog::Log("Firebase: Check ok, start load config " + LocalTimeNow());

  const platform::FetchResult result = co_await Fetch(cacheExpiry);
  // Looked up again after the wait, because the services may have changed or gone while the fetch
  // ran; a reference taken before the wait could dangle.
  platform::RemoteConfigClient& client = RequireRemoteConfig();
  if (!result.success) {
    // The exception takes the client's record along, since a failed task has no return value to
    // carry it. It also skips FetchComplete2 and the flag below.
    throw RemoteConfigFetchError("Firebase: fetch failed (" + std::string(platform::toString(result.failureReason)) +
                                     "): " + result.message,
                                 client.info());
  }
  platform::FetchInfo info = FetchComplete2(client);
  firebaseInitialized = true;
  co_return info;
}

// ------------------------------------------------------------------ getters

float MyFirebase::GetRemoteConfigFloat(std::string_view key, float defaultValue) {
  try {
    if (platform::RemoteConfigClient* client = RemoteConfig()) {
      const std::optional<double> value = client->getValue(key).asDouble();
      // The range is tested before the cast because converting a double beyond float's range is
      // undefined. 1e39 therefore falls back, and so does NaN, for which the comparison is false.
      if (value && std::fabs(*value) <= static_cast<double>(std::numeric_limits<float>::max())) {
        return static_cast<float>(*value);
      }
    }
  } catch (const std::exception&) {
    // falls back below
  }
  // Every failure ends here: no client, no conversion, a number out of range or an exception. The
  // warning can therefore also name a key that exists but holds an unusable value.
  WarnKeyNotFound(key);
  return defaultValue;
}

int32_t MyFirebase::GetRemoteConfigInt(std::string_view key, int32_t defaultValue) {
  try {
    if (platform::RemoteConfigClient* client = RemoteConfig()) {
      const std::optional<int64_t> value = client->getValue(key).asInt64();
      // The value is read with 64 bits so that an overflow shows: 2147483648 is one above the
      // limit and gives the fall-back instead of wrapping to a negative number.
      if (value && *value >= std::numeric_limits<int32_t>::min() && *value <= std::numeric_limits<int32_t>::max()) {
        return static_cast<int32_t>(*value);
      }
    }
  } catch (const std::exception&) {
    // falls back below
  }
  WarnKeyNotFound(key);
  return defaultValue;
}

std::string MyFirebase::GetRemoteConfigString(std::string_view key, std::string_view defaultValue) {
  try {
    // With a client present its text is returned as it is, even when empty. The default is used
    // only without a client or after an exception.
    if (platform::RemoteConfigClient* client = RemoteConfig()) return client->getValue(key).asString();
  } catch (const std::exception&) {
    // falls back below
  }
  WarnKeyNotFound(key);
  return std::string(defaultValue);
}

std::string MyFirebase::GetConfigSetName() {
  std::string name = GetRemoteConfigString(KEY_CONFIG_SET_OVERRIDE, DefaultConfigSetName());
  // Tested again because a key without any value comes back as empty text and not as the default
  // passed above.
  return name.empty() ? DefaultConfigSetName() : name;
}

// Reads the switch at each call, so unlike TEST_PREFIX it does not depend on the strings of this
// file being constructed.
std::string MyFirebase::GetTestPrefix() { return Constants::TEST_MODE ? "test_" : ""; }

// ----------------------------------------------------------- secondary path

void MyFirebase::InitializeFirebaseComponents() {
  InitializeRemoteConfig();
  platform::RemoteConfigClient* client = RemoteConfig();
  if (!client) return;  // InitializeRemoteConfig has said so
  addTrigger();
  // The callback runs on a client thread and must not touch the component or its handle. Sharing
  // the flag itself keeps it valid even if the trigger is destroyed before the fetch ends.
  std::shared_ptr<std::atomic<bool>> fetched = triggerFetchedData->isFetchedData;
  // A flag of its own for this call: the routine can watch it without relying on the trigger,
  // which OnFetchDataComplete removes.
  auto done = std::make_shared<std::atomic<bool>>(false);
  // The fetch as StartFirebaseLoad starts it; its continuation runs on the
  // client's thread and only sets the two flags after its report.
  client->fetch(CacheExpirySeconds(), [client, fetched, done](const platform::FetchResult& result) {
    // The report comes before the flags, so by the time the main thread sees either flag set, the
    // console lines have been written.
    FetchComplete(*client, result);
    fetched->store(true);
    done->store(true);
  });
  // The callback may already have run by now. The routine tests the flag before its first wait, so
  // it then finishes without waiting for a frame.
  startRoutine(MarkInitializedWhenDone(done), "InitializeFirebaseComponents");
}

void MyFirebase::OnFetchDataComplete() {
  engine::console::info("Firebase Remote Config OnFetchDataComplete");
  // The trigger goes and the handle is emptied before the callback runs, so a callback that calls
  // InitializeFirebaseComponents again gets a new trigger from addTrigger.
  if (FirebaseRemoteConfigTrigger* trigger = triggerFetchedData.get()) world().destroy(*trigger);
  triggerFetchedData.reset();
  if (onFireBaseFetchComplete) {
    // Called through a copy, because the callback may clear or replace onFireBaseFetchComplete,
    // for example with ClearCallback, and would otherwise destroy the function object while it
    // runs.
    const std::function<void()> callback = onFireBaseFetchComplete;
    callback();
  }
}

}  // namespace ink

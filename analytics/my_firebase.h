#pragma once
// MyFirebase: the game's one bridge to the analytics / remote-config /
// crash-reporting service. It prepares the client at start-up (dependency
// check and repair), registers the defaults of the remote keys, fetches,
// reports the fetch, and offers the typed getters through which all game
// code reads remote values with a fall-back. It also hosts timed routines
// for static classes without a component of their own.
//
// Start-up, as the start-up scene drives it (main thread):
//
//   MyFirebase::ClearCallback();
//   MyFirebase::ActivateFetched();                 // values fetched by an earlier run
//   APIHelper::CONFIG_SET_NAME = MyFirebase::GetConfigSetName();
//   ... MyFirebase::GetRemoteConfigInt(MyFirebase::TEST_SEGMENT, 0) ...
//   GameConfig::LoadRemoteConfig();
//   engine::Future<platform::FetchInfo> f = MyFirebase::StartTask(MyFirebase::InitAsync());
//   auto r = co_await f.within(Constants::FIREBASE_LOAD_TIMEOUT, engine::TimeSource::Real);
//
// so the reads see the values activated from an earlier run and the
// fall-backs, and what this run fetches takes effect at the next start
// (InitAsync never activates). Host InitAsync on MyFirebase (StartTask) so
// that it carries on after a time-out when the start-up scene is gone.
//
// Remote values. Each key below has a registered default (given to the
// client by InitializeRemoteConfig, before the first fetch) or none, and a
// fall-back that the caller passes at each read. KeyCatalogue() lists them
// all; the meaning of each advert key belongs to the code that reads it.
// A getter answers the activated fetched value, else the registered
// default; when there is no client, or the value does not convert to the
// type, it writes the warning "RemoteConfig: key not found <key>" through
// SimpleLog and answers the fall-back. A key with neither value reads as
// the empty text: the string getter answers "" for it (callers treat an
// empty text as absent); as a number it does not convert. No getter throws.
//
// The key constants are built when the program loads, from the build's
// test switch: with Constants::TEST_MODE set in the build the advert key is
// "test_ad_config_android", else "ad_config_android"; no other key changes.
// Do not read them from other static initialisers.
//
// Lifecycle. getInstance() answers the registered instance, else one found
// in the loaded scenes, else a new scene object "MyFirebase" with the
// component. The first instance registers itself when created and
// survives scene loads; a later one destroys its own scene object. When
// it starts it adds a FirebaseRemoteConfigTrigger to its object (unless it
// has one) and clears the trigger's flag. Enabled, it writes "OnEnable
// called" to the engine console and, for each scene loaded, "OnSceneLoaded:
// <name>" and then the load mode ("Single"/"Additive"); disabled, "OnDisable".
//
// Threads: every call comes from the main thread; InitAsync resumes on the
// main thread after each wait. Only the continuation of the secondary
// path's fetch runs on a client thread, and it touches only flags.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/task.h"
#include "platform/remote_config_client.h"

namespace ink {

class FirebaseRemoteConfigTrigger;

// The failure InitAsync ends with when the fetch fails: what() tells the
// reason ("Firebase: fetch failed (error): network unreachable (offline)");
// info() is the client's fetch-info record at that moment.
class RemoteConfigFetchError : public std::runtime_error {
 public:
  RemoteConfigFetchError(const std::string& what, platform::FetchInfo info)
      : std::runtime_error(what), info_(std::move(info)) {}
  const platform::FetchInfo& info() const { return info_; }

 private:
  platform::FetchInfo info_;
};

// How a remote key is read.
enum class RemoteValueType { Integer, Float, String, Unread };

// One entry of the remote key catalogue.
struct RemoteKeyEntry {
  std::string key;                 // as sent, in this build
  std::string constant;            // the MyFirebase constant; empty when none
  RemoteValueType type = RemoteValueType::Unread;
  // The text registered as default before the first fetch; none when the
  // key has no registered default. The advert key's default is the stored
  // advert configuration ("ads_config"), not a fixed text: its entry reads
  // "" here.
  std::optional<std::string> registeredDefault;
  // The fall-back its readers pass; none when it has no reader. For the
  // gameplay keys it is the tunable's current value (its built-in default
  // is given here).
  std::optional<std::string> fallback;
  std::string readBy;  // who reads it
};

class MyFirebase : public engine::Component {
 public:
  // ---- remote keys (see KeyCatalogue for defaults and fall-backs) ----
  static const std::string TEST_PREFIX;              // "test_" in a test build, else ""
  static const std::string KEY_CONFIG_SET_OVERRIDE;  // "configset_android_1": data-service config set
  static const std::string KEY_ADS_CONFIG;           // TEST_PREFIX + "ad_config_android": advert configuration
  static const std::string KEY_APP_VERSION;          // "android_version"
  static const std::string LOG_LAST_EVENT;           // "log_last_event"
  static const std::string RELOAD_AD_ALL;            // "reload_ad_all"
  static const std::string RETRY_AD_TIME;            // "retry_ad_time"
  static const std::string RETRY_AD_DELAY;           // "retry_ad_delay"
  static const std::string LOG_FACEBOOK;             // "log_facebook"
  static const std::string MEDIATION_TYPE;           // "mediation_type"
  static const std::string TEST_SEGMENT;             // "test_segment"
  static const std::string interstitial_session_start;
  static const std::string interstitial_resume_game;
  static const std::string interstitial_rv_delay;
  static const std::string interstitial_delay;
  static const std::string interstitial_first_open_delay;
  // The gameplay tunables' keys (applied by GameConfig::LoadRemoteConfig).
  static const std::string KEY_PATH_LENGTH_MAX;        // "path_length_max"
  static const std::string KEY_HINT_RADIUS;            // "hint_radius"
  static const std::string KEY_SHOW_AD_SPLASH_ENABLE;  // "show_ad_splash_enable"
  static const std::string KEY_SESSION_SHOW_AD_SPLASH; // "session_show_ad_splash"
  static const std::string KEY_DELAY_SHOW_AD_SPLASH;   // "delay_show_ad_splash"
  static const std::string KEY_MIN_LEVEL_SHOW_AD;      // "min_level_show_ad"

  // Every remote key of the game, in catalogue order.
  static const std::vector<RemoteKeyEntry>& KeyCatalogue();

  // ---- state ----
  static inline engine::Handle<MyFirebase> instance;
  // False when the program loads; true once InitAsync has finished its
  // fetch, or the secondary path's load has completed. Main thread.
  static inline bool firebaseInitialized = false;
  // The trigger on this scene object (none until start, and again once
  // OnFetchDataComplete has removed it).
  engine::Handle<FirebaseRemoteConfigTrigger> triggerFetchedData;
  // Called on the main thread when the secondary path's fetch completes.
  std::function<void()> onFireBaseFetchComplete;

  // ---- access ----
  // The instance (see the lifecycle above); nullptr without a running World.
  static MyFirebase* getInstance();

  // Starts a routine (or a task) hosted by the instance, made through
  // getInstance when needed; it runs at once to its first wait and ends
  // only by itself or with the instance. Without a World the routine is
  // dropped (an empty id / an empty Future).
  static engine::RoutineId StartCoroutine(engine::Routine routine, std::string name = {});
  template <class T>
  static engine::Future<T> StartTask(engine::Task<T> task, std::string name = {}) {
    MyFirebase* host = getInstance();
    if (!host) return {};
    return host->startTask(std::move(task), std::move(name));
  }

  // ---- start-up ----
  // Sets the instance's onFireBaseFetchComplete to none (nothing without one).
  static void ClearCallback();
  // Makes the values of the latest completed fetch, also one of an earlier
  // run, the current ones. False when there was nothing new (or no client).
  static bool ActivateFetched();
  // Registers the eight defaults (advert configuration, version code,
  // log_last_event 3, retry_ad_time 1, retry_ad_delay 2, log_facebook 0,
  // reload_ad_all 0, mediation_type 1) and enables analytics collection.
  static void InitializeRemoteConfig();
  // The fetch's cache expiry in seconds: 0 in test mode, else 60.
  static double CacheExpirySeconds();
  // The start-up initialisation: dependency check (and repair), defaults,
  // fetch, the fetch report; then firebaseInitialized and the client's
  // fetch-info record. A failure at any step (no client, a failed fetch)
  // ends it with that failure (RemoteConfigFetchError for the fetch) and
  // leaves firebaseInitialized as it was. It has no time limit of its own:
  // a hanging fetch keeps it waiting. Each wait resumes on the main thread.
  static engine::Task<platform::FetchInfo> InitAsync();

  // ---- typed getters (main thread; see above) ----
  // The double narrowed to float; a number beyond the range of a float
  // does not convert.
  static float GetRemoteConfigFloat(std::string_view key, float defaultValue);
  // A whole decimal number within 32 bits; "3.5" or 2^31 does not convert.
  static int32_t GetRemoteConfigInt(std::string_view key, int32_t defaultValue);
  static std::string GetRemoteConfigString(std::string_view key, std::string_view defaultValue);

  // The data service's config set: the remote text under
  // KEY_CONFIG_SET_OVERRIDE, or "update_1" (version code) when it is
  // missing or empty.
  static std::string GetConfigSetName();
  // "test_" while Constants::TEST_MODE is set, else "".
  static std::string GetTestPrefix();

  // ---- secondary path (not on the start-up path of this build) ----
  // Registers the defaults and starts a fetch whose completion is brought
  // back to this frame loop by the trigger (which calls
  // OnFetchDataComplete); firebaseInitialized becomes true, on the main
  // thread, once the fetch has ended in any way. Adds a trigger when the
  // object has none.
  void InitializeFirebaseComponents();
  // The main-thread end of that fetch: writes "Firebase Remote Config
  // OnFetchDataComplete", removes the trigger and calls
  // onFireBaseFetchComplete when one is set.
  void OnFetchDataComplete();

  // The engine-console line that reports the fetch-info record: on the
  // start-up path "Firebase: Remote data loaded and ready (last fetch time
  // <t>).", "Firebase: Fetch throttled until <t>", "Firebase: Fetch failed
  // for unknown reason", "Latest Fetch call still pending."; the secondary
  // path writes the same without "Firebase: ". None for a failure of any
  // other reason and before the first fetch. Times are local.
  enum class FetchReport { StartUp, Secondary };
  static std::optional<std::string> FetchStatusLine(const platform::FetchInfo& info, FetchReport path);

  std::string_view typeName() const override { return "MyFirebase"; }

 protected:
  void awake() override;
  void start() override;
  void onEnable() override;
  void onDisable() override;

 private:
  bool isInstance() const { return instance.get() == this; }
  void addTrigger();

  int sceneListener_ = 0;
};

}  // namespace ink

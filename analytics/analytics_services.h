#pragma once
// AnalyticsServices: the analytics-side service clients of one run
// (analytics, remote config, crash reports, dependency check) as the
// game's code reaches them, and AnalyticsSink, the thread-safe way to the
// analytics client for worker threads.
//
// Start-up. The game's executable makes one for its World once the game is
// set up (the platform settings are a World service by then) and keeps it
// until the engine goes:
//
//   engine::Engine eng(options);
//   ink::SetUpGame(eng, platformSettings);
//   ink::AnalyticsServices analyticsServices(eng.world());   // after eng: goes first
//
// When nobody did, the first AnalyticsServices::Current() makes it on demand
// for the running World, owned by a persistent scene object named
// "AnalyticsServices", so it still ends with the World.
//
// Clients. When the World already offers platform clients as services (a
// test that made its own, or a platform::AnalyticsServices made by hand),
// those are used as they are and the ones it does not offer stay none;
// their owner keeps them alive for the World's life. Otherwise this makes
// all four (platform::AnalyticsServices)
// from the World's data folder and the World's platform::PlatformSettings
// service (the healthy defaults, with no remote-config source, when there
// is none). A sandbox setting that cannot be read writes one engine console
// error and leaves every client none; readers then fall back as without a
// client.
//
// Threads. Make, read and destroy it on the main thread. Only AnalyticsSink
// may be used from other threads.

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/analytics_client.h"

namespace engine {
class World;
}

namespace platform {
class AnalyticsServices;
class CrashReporter;
class DependencyChecker;
class RemoteConfigClient;
}  // namespace platform

namespace ink {

namespace detail {
// The analytics client as long as its services live; closed (none) after.
struct AnalyticsGate {
  std::mutex mutex;
  platform::AnalyticsClient* client = nullptr;
};
}  // namespace detail

// A handle on the analytics client that any thread may use and keep: once
// the services are gone its calls do nothing and answer none. Take it on
// the main thread (AnalyticsSink::Current() or AnalyticsServices::sink())
// and hand it to the worker. Calls are serialised with the closing of the
// services, so a call never meets a destroyed client.
class AnalyticsSink {
 public:
  // Goes nowhere.
  AnalyticsSink() = default;

  // Main thread: the sink of the running World's services (made on demand);
  // one that goes nowhere without a World.
  static AnalyticsSink Current();

  // Any thread. Each answers the client's result (an event breaking a limit
  // is Rejected, with collection off CollectionDisabled), or none when
  // there is no client any more.
  std::optional<platform::LogResult> LogEvent(std::string_view name,
                                              const std::vector<platform::EventParameter>& parameters = {}) const;
  // nullopt removes the property.
  std::optional<platform::LogResult> SetUserProperty(std::string_view name,
                                                     std::optional<std::string_view> value) const;
  // nullopt or an empty text clears the user id.
  std::optional<platform::LogResult> SetUserId(std::optional<std::string_view> id) const;
  // False when there is no client any more.
  bool SetAnalyticsCollectionEnabled(bool enabled) const;

  // The client is still there (it may be gone by the next call).
  bool connected() const;

 private:
  friend class AnalyticsServices;
  explicit AnalyticsSink(std::shared_ptr<detail::AnalyticsGate> gate) : gate_(std::move(gate)) {}
  std::shared_ptr<detail::AnalyticsGate> gate_;
};

class AnalyticsServices {
 public:
  // Offers itself as the World's ink::AnalyticsServices service (see above
  // for where the clients come from). One per World.
  explicit AnalyticsServices(engine::World& world);
  // Closes the sinks, then withdraws the service and the clients it made.
  ~AnalyticsServices();
  AnalyticsServices(const AnalyticsServices&) = delete;
  AnalyticsServices& operator=(const AnalyticsServices&) = delete;

  // Main thread: the running World's services, made on demand (see above);
  // nullptr without a running World.
  static AnalyticsServices* Current();

  // Each none when it could not be made (or was not offered).
  platform::AnalyticsClient* analytics() const { return analytics_; }
  platform::RemoteConfigClient* remoteConfig() const { return remoteConfig_; }
  platform::CrashReporter* crashReporter() const { return crashReporter_; }
  platform::DependencyChecker* dependencies() const { return dependencies_; }

  // True when this made the clients (false: it uses the World's own).
  bool ownsClients() const { return owned_ != nullptr; }

  AnalyticsSink sink() const { return AnalyticsSink(gate_); }

 private:
  engine::World& world_;
  std::unique_ptr<platform::AnalyticsServices> owned_;
  platform::AnalyticsClient* analytics_ = nullptr;
  platform::RemoteConfigClient* remoteConfig_ = nullptr;
  platform::CrashReporter* crashReporter_ = nullptr;
  platform::DependencyChecker* dependencies_ = nullptr;
  std::shared_ptr<detail::AnalyticsGate> gate_;
};

}  // namespace ink

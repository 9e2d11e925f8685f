#pragma once
// The analytics-side stand-ins of one run (analytics, remote config, crash
// reports, dependency check), made from the World and the command-line
// settings and offered as World services:
//
//   engine::Engine eng(options);
//   platform::AnalyticsServices services(eng.world(), platformSettings);
//   ... eng.world().service<platform::RemoteConfigClient>() ...
//
// Data go to the Device's persistent data folder; the remote-config fetch
// reads the Device's network reachability (so fetch() belongs on the main
// thread) and completes HTTP transfers through the World's main-thread
// queue. Sandbox sections are read at construction and throw SandboxError
// on a bad value (validateSandbox() reports the same at parse time).
//
// Lifecycle: make and destroy it on the main thread, after the World and
// before it goes; the destructor withdraws the services.

#include <memory>

#include "platform/analytics_client.h"
#include "platform/crash_reporter.h"
#include "platform/dependency_checker.h"
#include "platform/remote_config_client.h"
#include "platform/sandbox.h"

namespace engine {
class World;
}

namespace platform {

class AnalyticsServices {
 public:
  AnalyticsServices(engine::World& world, const PlatformSettings& settings);
  ~AnalyticsServices();
  AnalyticsServices(const AnalyticsServices&) = delete;
  AnalyticsServices& operator=(const AnalyticsServices&) = delete;

  AnalyticsClient& analytics() { return *analytics_; }
  RemoteConfigClient& remoteConfig() { return *remoteConfig_; }
  CrashReporter& crashReporter() { return *crash_; }
  DependencyChecker& dependencies() { return *dependencies_; }

 private:
  engine::World& world_;
  std::unique_ptr<AnalyticsClient> analytics_;
  std::unique_ptr<RemoteConfigClient> remoteConfig_;
  std::unique_ptr<CrashReporter> crash_;
  std::unique_ptr<DependencyChecker> dependencies_;
};

}  // namespace platform

/*
 * Builds or adopts the platform clients of a World and gives worker threads a guarded way to the
 * analytics one. AnalyticsServices::Current() finds the services through the World, or makes a
 * host component that owns them. Sinks taken from the services share one gate, a mutex with a
 * client pointer, which the constructor fills and the destructor empties. A sink call locks that
 * gate, so it either reaches a live client or returns its empty answer.
 */
#include "analytics/analytics_services.h"

#include <exception>
#include <string>

#include "engine/base/console.h"
#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "platform/analytics_services.h"
#include "platform/crash_reporter.h"
#include "platform/dependency_checker.h"
#include "platform/remote_config_client.h"
#include "platform/sandbox.h"

namespace ink {

namespace {

// Owns the services made on demand, so that they end with the World.
class AnalyticsServicesHost : public engine::Component {
 public:
  // Made with the component, so they are there whether or not it has woken yet.
  explicit AnalyticsServicesHost(engine::World& world) : services_(std::make_unique<AnalyticsServices>(world)) {}
  AnalyticsServices* services() const { return services_.get(); }

 protected:
  // Ends the services when the component is destroyed, not when its memory is released; services()
  // returns null from then on.
  void onDestroy() override { services_.reset(); }

 private:
  std::unique_ptr<AnalyticsServices> services_;
};

}  // namespace

// ------------------------------------------------------------------- sink

AnalyticsSink AnalyticsSink::Current() {
  AnalyticsServices* services = AnalyticsServices::Current();
  return services ? services->sink() : AnalyticsSink();
}

std::optional<platform::LogResult> AnalyticsSink::LogEvent(
    std::string_view name, const std::vector<platform::EventParameter>& parameters) const {
  // A default-made sink has no gate at all, while a closed one has a gate without a client; both
  // answer nullopt. The lock stays held through the client call, so the destructor waits for that
  // call before the client goes.
  if (!gate_) return std::nullopt;
  std::lock_guard lock(gate_->mutex);
  if (!gate_->client) return std::nullopt;
  return gate_->client->logEvent(name, parameters);
}

std::optional<platform::LogResult> AnalyticsSink::SetUserProperty(std::string_view name,
                                                                  std::optional<std::string_view> value) const {
  if (!gate_) return std::nullopt;
  std::lock_guard lock(gate_->mutex);
  if (!gate_->client) return std::nullopt;
  return gate_->client->setUserProperty(name, value);
}

std::optional<platform::LogResult> AnalyticsSink::SetUserId(std::optional<std::string_view> id) const {
  if (!gate_) return std::nullopt;
  std::lock_guard lock(gate_->mutex);
  if (!gate_->client) return std::nullopt;
  return gate_->client->setUserId(id);
}

bool AnalyticsSink::SetAnalyticsCollectionEnabled(bool enabled) const {
  if (!gate_) return false;
  std::lock_guard lock(gate_->mutex);
  if (!gate_->client) return false;
  gate_->client->setAnalyticsCollectionEnabled(enabled);
  return true;
}

bool AnalyticsSink::connected() const {
  if (!gate_) return false;
  std::lock_guard lock(gate_->mutex);
  return gate_->client != nullptr;
}

// --------------------------------------------------------------- services

AnalyticsServices::AnalyticsServices(engine::World& world)
    : world_(world), gate_(std::make_shared<detail::AnalyticsGate>()) {
  // One offered client is enough to make none here: with only a RemoteConfigClient in the World,
  // owned_ stays empty, analytics_ is null and the sinks answer nullopt from the start.
  const bool offered = world.service<platform::AnalyticsClient>() || world.service<platform::RemoteConfigClient>() ||
                       world.service<platform::CrashReporter>() || world.service<platform::DependencyChecker>();
  if (!offered) {
    const platform::PlatformSettings healthy;  // read at construction only
    const platform::PlatformSettings* settings = world.service<platform::PlatformSettings>();
    try {
      owned_ = std::make_unique<platform::AnalyticsServices>(world, settings ? *settings : healthy);
    } catch (const std::exception& e) {
      engine::console::error(std::string("Analytics: the service clients could not be made: ") + e.what());
    }
  }
  analytics_ = world.service<platform::AnalyticsClient>();
  remoteConfig_ = world.service<platform::RemoteConfigClient>();
  crashReporter_ = world.service<platform::CrashReporter>();
  dependencies_ = world.service<platform::DependencyChecker>();
  // Set without the lock because no sink can hold this gate before the service is published below.
  gate_->client = analytics_;
  world.setService<AnalyticsServices>(this);
}

AnalyticsServices::~AnalyticsServices() {
  {
    std::lock_guard lock(gate_->mutex);
    gate_->client = nullptr;
  }
  // The entry is cleared only if it still points here, so that another instance published later
  // for the same World keeps its own.
  if (world_.service<AnalyticsServices>() == this) world_.setService<AnalyticsServices>(nullptr);
  owned_.reset();
}

AnalyticsServices* AnalyticsServices::Current() {
  engine::World* world = engine::World::current();
  if (!world) return nullptr;
  if (auto* services = world->service<AnalyticsServices>()) return services;
  engine::SceneObject& holder = world->createObject("AnalyticsServices");
  world->dontDestroyOnLoad(holder);
  // The services publish themselves while the component is being constructed, so the next call
  // returns at the lookup above and no second holder is created.
  return holder.addComponent<AnalyticsServicesHost>(*world).services();
}

}  // namespace ink

/*
 * Builds the four analytics-side clients from the persistent data folder and their sandbox
 * sections, owns them and lends raw pointers to the World. Registration comes after all four are
 * built, so a section that throws leaves no service pointing at a freed client.
 */
#include "platform/analytics_services.h"

#include "engine/core/world.h"

namespace platform {

AnalyticsServices::AnalyticsServices(engine::World& world, const PlatformSettings& settings) : world_(world) {
  const std::filesystem::path data = world.device().persistentDataPath();
  const Sandbox& sandbox = settings.sandbox;
  analytics_ = std::make_unique<AnalyticsClient>(data, AnalyticsSettings::fromSection(sandbox.section("analytics")));
  RemoteConfigOptions rc;
  rc.dataFolder = data;
  rc.source = settings.remoteConfigSource;
  rc.mainQueue = world.mainThreadQueue();
  // Captures the World by reference and asks for reachability anew at each call, so the World must
  // outlive the remote-config client.
  rc.online = [&world] { return world.device().online(); };
  rc.settings = RemoteConfigSettings::fromSection(sandbox.section("remote_config"));
  remoteConfig_ = std::make_unique<RemoteConfigClient>(std::move(rc));
  crash_ = std::make_unique<CrashReporter>(data, CrashSettings::fromSection(sandbox.section("crash")));
  dependencies_ =
      std::make_unique<DependencyChecker>(DependencySettings::fromSection(sandbox.section("dependencies")));

  world.setService<AnalyticsClient>(analytics_.get());
  world.setService<RemoteConfigClient>(remoteConfig_.get());
  world.setService<CrashReporter>(crash_.get());
  world.setService<DependencyChecker>(dependencies_.get());
}

AnalyticsServices::~AnalyticsServices() {
  // Withdrawn in the destructor body, before the unique_ptr members free the clients the World
  // points to.
  world_.setService<AnalyticsClient>(nullptr);
  world_.setService<RemoteConfigClient>(nullptr);
  world_.setService<CrashReporter>(nullptr);
  world_.setService<DependencyChecker>(nullptr);
}

}  // namespace platform

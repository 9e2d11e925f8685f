/*
 * Builds the attribution, social and push clients from the device's data folder and their sandbox
 * sections, then lends them to the World as services. This object keeps ownership; the World gets
 * raw pointers.
 */
#include "platform/acquisition_services.h"

#include "engine/core/world.h"

namespace platform {

AcquisitionServices::AcquisitionServices(engine::World& world, const PlatformSettings& settings) : world_(world) {
  const std::filesystem::path data = world.device().persistentDataPath();
  const Sandbox& sandbox = settings.sandbox;
  AttributionOptions options;
  options.dataFolder = data;
  options.advertisingId = world.device().advertisingId();
  options.settings = AttributionSettings::fromSection(sandbox.section("attribution"));
  attribution_ = std::make_unique<AttributionClient>(std::move(options));
  social_ = std::make_unique<SocialClient>(data, SocialSettings::fromSection(sandbox.section("social")));
  PushOptions push;
  push.dataFolder = data;
  push.settings = PushSettings::fromSection(sandbox.section("push"));
  push_ = std::make_unique<PushClient>(std::move(push));

  // Published only once all three exist, so a constructor that throws earlier leaves no service
  // pointing at a destroyed client.
  world.setService<AttributionClient>(attribution_.get());
  world.setService<SocialClient>(social_.get());
  world.setService<PushClient>(push_.get());
}

AcquisitionServices::~AcquisitionServices() {
  // The destructor body runs before the members are destroyed, so the World drops its pointers
  // while the clients still exist.
  world_.setService<AttributionClient>(nullptr);
  world_.setService<SocialClient>(nullptr);
  world_.setService<PushClient>(nullptr);
}

}  // namespace platform

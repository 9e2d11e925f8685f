#pragma once
// The user-acquisition stand-ins of one run (install attribution, the
// social network's app-event log and push registration, which hands its
// token to attribution), made from the World and the command-line settings
// and offered as World services:
//
//   engine::Engine eng(options);
//   platform::AcquisitionServices services(eng.world(), platformSettings);
//   ... eng.world().service<platform::AttributionClient>() ...
//
// Data go to the Device's persistent data folder; the attribution client
// answers the Device's advertising id (read here, on the main thread).
// Sandbox sections are read at construction and throw SandboxError on a
// bad value (validateSandbox() reports the same at parse time). The
// attribution client is made but not started: the game starts it with its
// own configuration; so is the push client.
//
// Lifecycle: make and destroy it on the main thread, after the World and
// before it goes; the destructor withdraws the services and ends the
// clients (callbacks not yet delivered are dropped).

#include <memory>

#include "platform/attribution_client.h"
#include "platform/push_client.h"
#include "platform/sandbox.h"
#include "platform/social_client.h"

namespace engine {
class World;
}

namespace platform {

class AcquisitionServices {
 public:
  AcquisitionServices(engine::World& world, const PlatformSettings& settings);
  ~AcquisitionServices();
  AcquisitionServices(const AcquisitionServices&) = delete;
  AcquisitionServices& operator=(const AcquisitionServices&) = delete;

  AttributionClient& attribution() { return *attribution_; }
  SocialClient& social() { return *social_; }
  PushClient& push() { return *push_; }

 private:
  engine::World& world_;
  std::unique_ptr<AttributionClient> attribution_;
  std::unique_ptr<SocialClient> social_;
  std::unique_ptr<PushClient> push_;
};

}  // namespace platform

#include "app/game_setup.h"

#include "analytics/analytics_components.h"
#include "engine/app/engine.h"
#include "gameplay/gameplay_components.h"
#include "platform/sandbox.h"
#include "utils/utils_components.h"

namespace ink {

void RegisterGameComponents(engine::ComponentRegistry& registry) {
  RegisterUtilsComponents(registry);
  RegisterAnalyticsComponents(registry);
  RegisterGameplayComponents(registry);
}

void SetUpGame(engine::Engine& engine, platform::PlatformSettings& settings) {
  engine.world().setService<platform::PlatformSettings>(&settings);
  RegisterGameComponents(engine.world().registry());
}

}  // namespace ink

#pragma once
// Registers the advert components (the in-house ad manager, the network
// adapters and the ad sandbox console) with a component registry.

namespace engine {
class ComponentRegistry;
}

namespace ink {

void RegisterAdsComponents(engine::ComponentRegistry& registry);

}  // namespace ink

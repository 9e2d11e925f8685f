#pragma once
// Registers the gameplay component types and their serialised fields with
// a World's registry. Call once per World, after the engine's own types.

namespace engine {
class ComponentRegistry;
}

namespace ink {

void RegisterGameplayComponents(engine::ComponentRegistry& registry);

}  // namespace ink

#pragma once
// The game's own wiring on top of the engine: every component type of the
// game's folders registered for scenes and templates, and the stand-in
// vendor clients' settings made reachable from the World.

namespace engine {
class ComponentRegistry;
class Engine;
}  // namespace engine

namespace platform {
struct PlatformSettings;
}

namespace ink {

void RegisterGameComponents(engine::ComponentRegistry& registry);

// Registers the game's components with the engine's World and makes the
// platform settings a World service. `settings` must outlive the engine.
void SetUpGame(engine::Engine& engine, platform::PlatformSettings& settings);

}  // namespace ink

#pragma once
// Registers the data services' components (DBService, APIService) for
// scenes and templates.

namespace engine {
class ComponentRegistry;
}

namespace ink {

void RegisterDataComponents(engine::ComponentRegistry& registry);

}  // namespace ink

#pragma once
// The main game session's component types, registered for scenes and
// templates: SceneMainGame, PopupMissionComplete, PopupOfferHint, PopupShop,
// MainGameAutoplay.

namespace engine {
class ComponentRegistry;
}

namespace ink {

void RegisterSessionComponents(engine::ComponentRegistry& registry);

}  // namespace ink

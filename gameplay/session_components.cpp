/*
 * Registers the session's component types, handing over to each type's own function except for the
 * autoplay, bound here.
 */
#include "gameplay/session_components.h"

#include "engine/core/serialization.h"
#include "gameplay/main_game_autoplay.h"
#include "gameplay/popup_mission_complete.h"
#include "gameplay/popup_offer_hint.h"
#include "gameplay/popup_shop.h"
#include "gameplay/scene_main_game.h"

namespace ink {

void RegisterSessionComponents(engine::ComponentRegistry& registry) {
  RegisterSceneMainGame(registry);
  RegisterPopupMissionComplete(registry);
  RegisterPopupOfferHint(registry);
  RegisterPopupShop(registry);
  // The quoted names are separate from the member pointers, so renaming a member leaves its field
  // name unchanged.
  registry.add<MainGameAutoplay>("MainGameAutoplay")
      .field("m_Levels", &MainGameAutoplay::m_Levels)
      .field("m_Seed", &MainGameAutoplay::m_Seed)
      .field("m_LevelTimeout", &MainGameAutoplay::m_LevelTimeout)
      .field("m_Pause", &MainGameAutoplay::m_Pause);
}

}  // namespace ink

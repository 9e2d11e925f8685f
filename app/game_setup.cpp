/*
 * Connects the game to the engine before a scene is loaded. main calls SetUpGame once the engine
 * has started; it publishes the platform settings and then fills the World's component registry.
 * Scenes refer to components by their registered names, so loadFirstScene has to come afterwards.
 */
#include "app/game_setup.h"

#include "ads/ad_utils.h"
#include "ads/ads_components.h"
#include "analytics/analytics_components.h"
#include "app/game_time.h"
#include "app/popup_setting.h"
#include "app/scene_config.h"
#include "app/scene_demo_common.h"
#include "app/scene_splash.h"
#include "app/ui_kit_showcase.h"
#include "app/settings/game_setting.h"
#include "data/data_components.h"
#include "localization/localization_components.h"
#include "sound/sound_components.h"
#include "engine/app/engine.h"
#include "gameplay/game_config.h"
#include "gameplay/game_utils.h"
#include "gameplay/gameplay_components.h"
#include "gameplay/session_components.h"
#include "platform/sandbox.h"
#include "ui/ui_components.h"
#include "utils/utils_components.h"

namespace ink {

// A new component type needs its registration in this list before scenes and templates can use it.
// The last call hands AdUtils functions instead of values, so each figure is read when its
// function is called. They are matched by position: unlock level, session count, then the three
// tunables.
void RegisterGameComponents(engine::ComponentRegistry& registry) {
  RegisterUtilsComponents(registry);
  RegisterSettingsComponents(registry);
  RegisterSoundComponents(registry);
  RegisterUiKitComponents(registry);
  RegisterAnalyticsComponents(registry);
  RegisterDataComponents(registry);
  RegisterLocalizationComponents(registry);
  RegisterAdsComponents(registry);
  RegisterGameplayComponents(registry);
  RegisterGameTime(registry);
  RegisterSceneLoading(registry);
  RegisterSceneSplash(registry);
  RegisterPopupSetting(registry);
  RegisterSessionComponents(registry);
  RegisterUIKitShowcase(registry);
  RegisterDemoScenes(registry);
  // The advert pacing reads the game's progression and tunables (ads/ sits
  // below gameplay/, so the game hands them over).
  AdUtils::SetGameRules({[] { return GameUtils::GetUnlockLevel(); }, [] { return GameUtils::GetSessionCount(); },
                         [] { return static_cast<int>(GameConfig::CF_MIN_LEVEL_SHOW_AD); },
                         [] { return static_cast<int>(GameConfig::CF_SHOW_AD_SPLASH_ENABLE); },
                         [] { return static_cast<int>(GameConfig::CF_SESSION_SHOW_AD_SPLASH); }});
}

void SetUpGame(engine::Engine& engine, platform::PlatformSettings& settings) {
  // Only the address is handed over; main declares the settings before the engine, so they are
  // destroyed after it.
  engine.world().setService<platform::PlatformSettings>(&settings);
  RegisterGameComponents(engine.world().registry());
}

}  // namespace ink

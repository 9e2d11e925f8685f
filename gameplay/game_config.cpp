/*
 * Replaces the tunable statics with remote values and puts them back; both functions work on the
 * same process-wide state.
 */
#include "gameplay/game_config.h"

#include "analytics/my_firebase.h"

namespace ink {

void GameConfig::LoadRemoteConfig() {
  // On a second call, a key that is no longer served keeps the earlier remote value, not the
  // built-in default.
  CF_PATH_LENGTH_MAX = MyFirebase::GetRemoteConfigFloat(MyFirebase::KEY_PATH_LENGTH_MAX, CF_PATH_LENGTH_MAX);
  CF_HINT_RADIUS = MyFirebase::GetRemoteConfigFloat(MyFirebase::KEY_HINT_RADIUS, CF_HINT_RADIUS);
  CF_SHOW_AD_SPLASH_ENABLE =
      MyFirebase::GetRemoteConfigInt(MyFirebase::KEY_SHOW_AD_SPLASH_ENABLE, CF_SHOW_AD_SPLASH_ENABLE);
  CF_SESSION_SHOW_AD_SPLASH =
      MyFirebase::GetRemoteConfigInt(MyFirebase::KEY_SESSION_SHOW_AD_SPLASH, CF_SESSION_SHOW_AD_SPLASH);
  CF_DELAY_SHOW_AD_SPLASH =
      MyFirebase::GetRemoteConfigFloat(MyFirebase::KEY_DELAY_SHOW_AD_SPLASH, CF_DELAY_SHOW_AD_SPLASH);
  CF_MIN_LEVEL_SHOW_AD = MyFirebase::GetRemoteConfigInt(MyFirebase::KEY_MIN_LEVEL_SHOW_AD, CF_MIN_LEVEL_SHOW_AD);
}

// These literals repeat the class initializers, so a default changed there must change here too.
void GameConfig::ResetToDefaults() {
  CF_PATH_LENGTH_MAX = 2.5f;
  CF_HINT_RADIUS = 0.7f;
  CF_SHOW_AD_SPLASH_ENABLE = 1;
  CF_SESSION_SHOW_AD_SPLASH = 2;
  CF_DELAY_SHOW_AD_SPLASH = 5.0f;
  CF_MIN_LEVEL_SHOW_AD = 1;
}

}  // namespace ink

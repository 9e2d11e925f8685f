#pragma once
// GameConfig: the constants that tune play and the opening advert. Each
// has a built-in default (the value held before LoadRemoteConfig runs);
// six of them can be replaced from the remote configuration once per run.
// Game code reads them at the moment it needs them, so a replaced value
// takes effect at its next use:
//
//   if (stroke <= level.m_Length * GameConfig::CF_PATH_LENGTH_MAX) ...
//
// The hint radius is copied by each hint point once, when it is created
// (HintPointController::Normalize): a hint point made before
// LoadRemoteConfig keeps the default.
//
// Order of calls: the start-up sequence activates the remote values fetched
// by an earlier run, then calls LoadRemoteConfig() once, before any level
// loads. A value changed on the server therefore takes effect at the second
// start after the change.
//
// Main thread only: the values are plain statics, read and written
// without a lock.

#include <cstdint>

namespace ink {

class GameConfig {
 public:
  // A stroke is accepted only if its length is at most the level's
  // reference length times this factor. Remote key "path_length_max".
  static inline float CF_PATH_LENGTH_MAX = 2.5f;
  // Hit radius of a hint point, world units. Remote key "hint_radius".
  static inline float CF_HINT_RADIUS = 0.7f;
  // Hint credits given for one rewarded video in the offer popup; fixed.
  static constexpr int32_t CF_NUMBER_HINT_REWARDED_VIDEO = 3;
  // The opening interstitial is allowed only when this is greater than 0.
  // Remote key "show_ad_splash_enable".
  static inline int32_t CF_SHOW_AD_SPLASH_ENABLE = 1;
  // The opening interstitial is allowed only from this session count on.
  // Remote key "session_show_ad_splash".
  static inline int32_t CF_SESSION_SHOW_AD_SPLASH = 2;
  // Seconds the start-up waits before asking for the opening interstitial.
  // Remote key "delay_show_ad_splash".
  static inline float CF_DELAY_SHOW_AD_SPLASH = 5.0f;
  // Interstitials are shown only once the unlocked level is at least this.
  // Remote key "min_level_show_ad".
  static inline int32_t CF_MIN_LEVEL_SHOW_AD = 1;

  // Replaces each value that has a remote key, in the order above, by the
  // remote value read through MyFirebase with the current value as the
  // fall-back (so a key the remote configuration lacks keeps its value).
  static void LoadRemoteConfig();

  // Puts every value back to its built-in default (tools and tests that
  // start a fresh run in the same process).
  static void ResetToDefaults();
};

}  // namespace ink

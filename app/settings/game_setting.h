#pragma once
// GameSetting: the player's switches, kept in memory for the whole run and
// in the preference store between runs.
//
//   GameSetting* s = GameSetting::getInstance();
//   if (s->MUSIC) ...;
//   s->SaveSetting_Music(false);   // memory, "setting_MUSIC" = 0, saved at once
//
// Storage: each switch is an integer under "setting_<NAME>" ("setting_SOUND",
// "setting_ANIM_UI", ...): 1 when on, 0 when off; any stored value > 0 reads
// as on. A key that is missing reads as the switch's default. The store is
// the World's engine::PrefStore service; without one the switches keep
// their defaults and the savers change memory only.
//
// Lifetime: the first GameSetting to wake becomes `instance`, loads every
// switch and moves its scene object to the persistent scene (it survives
// scene loads). A later one, while the instance lives, destroys its own
// scene object and loads nothing. Main thread only.

#include <string>
#include <string_view>

#include "engine/base/handle.h"
#include "engine/core/component.h"

namespace engine {
class ComponentRegistry;
}

namespace ink {

class GameSetting : public engine::Component {
 public:
  std::string_view typeName() const override { return "GameSetting"; }

  bool ANIM_UI = true;             // animated UI panels; off: they show without animation
  bool SHAKE_CAM = true;
  bool SOUND = true;               // sound effects
  bool MUSIC = true;               // music loops
  bool FPS_30 = false;
  bool FLOATING_JOYSTICK = false;
  bool SHOW_TEXT_DAM = true;       // not stored (no saver)
  bool SHOW_IMPACT_EFFECT = true;  // not stored (no saver)

  static inline engine::Handle<GameSetting> instance;

  // The live instance; else one found in the loaded scenes (inactive ones
  // included); else a new scene object "GameSetting" with the component.
  // Null only without a running World.
  static GameSetting* getInstance();

  // "setting_" + name: the preference key of a switch.
  static std::string Key(std::string_view switchName);

  // Each sets the switch in memory, writes 1 or 0 under its key and saves
  // the preference store at once.
  void SaveSetting_AnimUI(bool value);
  void SaveSetting_ShakeCam(bool value);
  void SaveSetting_Sound(bool value);
  void SaveSetting_Music(bool value);
  void SaveSetting_FPS30(bool value);
  void SaveSetting_FloatingJoystick(bool value);

 protected:
  void awake() override;

 private:
  void Load();
  void Save(bool& field, std::string_view switchName, bool value);
};

void RegisterSettingsComponents(engine::ComponentRegistry& registry);

}  // namespace ink

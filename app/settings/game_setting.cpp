/*
 * Keeps one live set of player switches and mirrors it to the preference store. getInstance finds
 * or creates the component, awake settles which one stays and fills it through Load, and each
 * saver goes through Save, which changes memory first and the store second. Reading and writing
 * build their keys with the same Key function, so a switch comes back as long as both sides pass
 * the same name.
 */
#include "app/settings/game_setting.h"

#include "engine/base/console.h"
#include "engine/core/scene_object.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"

namespace ink {

namespace {

// The default is turned into an integer for the store and back again: a missing key with default
// true reads 1 > 0, so on; with default false it reads 0 > 0, so off. A stored 0 overrides a
// default of true.
bool ReadSwitch(const engine::PrefStore* prefs, std::string_view name, bool def) {
  if (!prefs) return def;
  return prefs->getInt(GameSetting::Key(name), def ? 1 : 0) > 0;
}

}  // namespace

GameSetting* GameSetting::getInstance() {
  if (GameSetting* live = instance.get()) return live;
  engine::World* w = engine::World::current();
  if (!w) return nullptr;
  // The search includes inactive objects, so one that has not woken yet is used instead of adding
  // a second. Until its awake runs, it holds the header's defaults, not the stored values.
  if (GameSetting* found = w->findObjectOfType<GameSetting>(true)) {
    instance = found;
    return found;
  }
  GameSetting& created = w->createObject("GameSetting").addComponent<GameSetting>();
  instance = &created;  // awake has registered it already; this covers an inactive current scene
  return &created;
}

std::string GameSetting::Key(std::string_view switchName) { return "setting_" + std::string(switchName); }

void GameSetting::awake() {
  // The test against this matters because getInstance may have registered this very object before
  // it woke; it must still go on and load. A real duplicate removes its whole scene object, along
  // with anything else on it.
  if (GameSetting* live = instance.get(); live && live != this) {
    world().destroy(gameObject());
    return;
  }
  instance = this;
  Load();
  world().dontDestroyOnLoad(gameObject());
}

void GameSetting::Load() {
  const engine::PrefStore* prefs = world().service<engine::PrefStore>();
  ANIM_UI = ReadSwitch(prefs, "ANIM_UI", true);
  SHAKE_CAM = ReadSwitch(prefs, "SHAKE_CAM", true);
  SOUND = ReadSwitch(prefs, "SOUND", true);
  MUSIC = ReadSwitch(prefs, "MUSIC", true);
  FPS_30 = ReadSwitch(prefs, "FPS_30", false);
  FLOATING_JOYSTICK = ReadSwitch(prefs, "FLOATING_JOYSTICK", false);
  SHOW_TEXT_DAM = ReadSwitch(prefs, "SHOW_TEXT_DAM", true);
  SHOW_IMPACT_EFFECT = ReadSwitch(prefs, "SHOW_IMPACT_EFFECT", true);
}

void GameSetting::Save(bool& field, std::string_view switchName, bool value) {
  // Memory changes first, so the switch takes effect in this run even when the store is absent or
  // its save fails. A failed save gives a warning and rolls nothing back.
  field = value;
  engine::PrefStore* prefs = world().service<engine::PrefStore>();
  if (!prefs) return;
  prefs->setInt(Key(switchName), value ? 1 : 0);
  if (!prefs->save()) engine::console::warning("GameSetting: settings not saved: " + prefs->lastError());
}

// The name must match the one Load uses for the same field. A mismatch would save without error,
// yet the switch would return to its old value at the next start.
void GameSetting::SaveSetting_AnimUI(bool value) { Save(ANIM_UI, "ANIM_UI", value); }
void GameSetting::SaveSetting_ShakeCam(bool value) { Save(SHAKE_CAM, "SHAKE_CAM", value); }
void GameSetting::SaveSetting_Sound(bool value) { Save(SOUND, "SOUND", value); }
void GameSetting::SaveSetting_Music(bool value) { Save(MUSIC, "MUSIC", value); }
void GameSetting::SaveSetting_FPS30(bool value) { Save(FPS_30, "FPS_30", value); }
void GameSetting::SaveSetting_FloatingJoystick(bool value) { Save(FLOATING_JOYSTICK, "FLOATING_JOYSTICK", value); }

void RegisterSettingsComponents(engine::ComponentRegistry& registry) {
  // The switches come from the preference store when the component wakes,
  // so a document carries no fields for them.
  registry.add<GameSetting>("GameSetting");
}

}  // namespace ink

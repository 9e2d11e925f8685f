#pragma once
// PopupSetting: the settings popup of the main game scene. Two switches,
// sound effects and music, which it changes through the sound player
// (SoundManager::SetSoundOn / SetMusicOn, saved by GameSetting, applied at
// once by UpdateSoundMusicSetup); the language item shows only while
// Constants::ENABLE_LANGUAGE is on (off in this build).
//
//   popupSetting->Show();      // the switches as the sound player has them
//
// Show(): pops the popup in (Popup::Show), sets both toggles to the sound
// player's current switches without calling their callbacks (so opening it
// saves nothing), then makes the sound toggle call ClickSound and the music
// toggle ClickMusic when the player flips them, and shows or hides
// m_ItemLanguage. OnClickClose() (the close button, and the back key
// through the button's BackButton) hides it.
//
// Template "Prefabs/UI/Game/PopupSetting": a root canvas with the veil and
// the panel (see Popup), two ButtonToggle rows and a close button (bound
// to OnClickClose when the popup wakes). Main thread only.

#include <string_view>

#include "engine/base/handle.h"
#include "ui/popup.h"

namespace engine {
class Button;
class ComponentRegistry;
class SceneObject;
}  // namespace engine

namespace ink {

class ButtonToggle;

class PopupSetting : public Popup {
 public:
  static constexpr const char* PREFAB_PATH = "Prefabs/UI/Game/PopupSetting";

  std::string_view typeName() const override { return "PopupSetting"; }

  engine::Handle<engine::SceneObject> m_ItemLanguage;
  engine::Handle<ButtonToggle> btnSound;
  engine::Handle<ButtonToggle> btnMusic;
  engine::Handle<engine::Button> m_BtnClose;

  using Popup::Hide;
  void Show() override;
  void OnClickClose();
  void ClickSound(bool isOn);
  void ClickMusic(bool isOn);

 protected:
  void awake() override;
};

void RegisterPopupSetting(engine::ComponentRegistry& registry);

}  // namespace ink

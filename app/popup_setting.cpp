/*
 * Keeps the two switches of the popup in step with SoundManager. Each Show copies the player's
 * state into the toggles and then connects them; a flip travels through ClickMusic or ClickSound
 * back to the player.
 */
#include "app/popup_setting.h"

#include "engine/core/scene_object.h"
#include "engine/core/serialization.h"
#include "engine/ui/button.h"
#include "sound/sound_manager.h"
#include "ui/widgets.h"
#include "utils/constants.h"

namespace ink {

void PopupSetting::awake() {
  Popup::awake();
  if (engine::Button* close = m_BtnClose.get()) {
    // The listener holds a handle, not this, so a click after the popup is gone finds null and
    // does nothing.
    const engine::Handle<PopupSetting> self = handle<PopupSetting>();
    close->onClick.add([self] {
      if (PopupSetting* p = self.get()) p->OnClickClose();
    });
  }
}

void PopupSetting::Show() {
  Popup::Show();
  SoundManager::getInstance();  // the switches are read from the settings when the player wakes
  const engine::Handle<PopupSetting> self = handle<PopupSetting>();
  if (ButtonToggle* music = btnMusic.get()) {
    music->SetValue(SoundManager::isMusicOn);
    // Callback is assigned, not added to a list, so showing the popup again replaces the old
    // function and one flip still makes one call.
    music->Callback = [self](bool isOn) {
      if (PopupSetting* p = self.get()) p->ClickMusic(isOn);
    };
  }
  if (ButtonToggle* sound = btnSound.get()) {
    sound->SetValue(SoundManager::isSoundOn);
    sound->Callback = [self](bool isOn) {
      if (PopupSetting* p = self.get()) p->ClickSound(isOn);
    };
  }
  if (engine::SceneObject* language = m_ItemLanguage.get()) language->setActive(Constants::ENABLE_LANGUAGE);
}

void PopupSetting::OnClickClose() { Hide(); }

void PopupSetting::ClickSound(bool isOn) {
  // The switch has to change first, because the next call applies the current switches.
  SoundManager::SetSoundOn(isOn);
  SoundManager::UpdateSoundMusicSetup();
}

void PopupSetting::ClickMusic(bool isOn) {
  SoundManager::SetMusicOn(isOn);
  SoundManager::UpdateSoundMusicSetup();
}

void RegisterPopupSetting(engine::ComponentRegistry& registry) {
  // Templates fill these members by the quoted names, so a renamed name must be changed there too.
  registry.add<PopupSetting>("PopupSetting")
      .base<Popup>()
      .field("m_ItemLanguage", &PopupSetting::m_ItemLanguage)
      .field("btnSound", &PopupSetting::btnSound)
      .field("btnMusic", &PopupSetting::btnMusic)
      .field("m_BtnClose", &PopupSetting::m_BtnClose);
}

}  // namespace ink

/*
 * Binds the type names and field names used in documents to the sound components and their
 * members.
 */
#include "sound/sound_components.h"

#include "engine/core/serialization.h"
#include "sound/audio_clip_ref.h"
#include "sound/sound_config.h"
#include "sound/sound_manager.h"

namespace ink {

void RegisterSoundComponents(engine::ComponentRegistry& r) {
  r.add<SoundManager>("SoundManager").field("objectName", &SoundManager::objectName);
  // These fields are read by the FieldCodec in audio_clip_ref.h, which stores only the path; no
  // clip is loaded until get() is called.
  r.add<SoundConfig>("SoundConfig")
      .field("sfx_bgm_ingame", &SoundConfig::sfx_bgm_ingame)
      .field("sfx_bgm_home", &SoundConfig::sfx_bgm_home)
      .field("sfx_mission_complete", &SoundConfig::sfx_mission_complete)
      .field("sfx_mission_fail", &SoundConfig::sfx_mission_fail)
      .field("sfx_clap", &SoundConfig::sfx_clap)
      .field("sfx_click", &SoundConfig::sfx_click)
      .field("sfx_tap_to_object", &SoundConfig::sfx_tap_to_object)
      .field("sfx_true", &SoundConfig::sfx_true)
      .field("sfx_appear", &SoundConfig::sfx_appear)
      .field("sfx_typing", &SoundConfig::sfx_typing)
      .field("sfx_bubble", &SoundConfig::sfx_bubble)
      .field("sfx_answer_false", &SoundConfig::sfx_answer_false);
  // Has no fields to store, because awake() finds the button on its own object.
  r.add<SoundButton>("SoundButton");
}

}  // namespace ink

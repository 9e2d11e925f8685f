#pragma once
// SoundConfig: the game's table of sound cues. Game code never names a
// clip: it calls a cue (PlaySoundClick(), PlayMusicInGame()), which plays
// the cue's clip through the SoundManager with the cue's loop flag and
// volume.
//
//   SoundConfig::getInstance()->PlayMusicInGame();   // a second call changes nothing
//   SoundConfig::getInstance()->PlaySoundClick();
//
// Clips: one AudioClipRef field per cue, assigned by resource path in the
// template "Prefabs/Manager/SoundConfig" and loaded on first use. A cue
// whose clip is unset or missing plays nothing. CheckReloadSounds() fills
// the fields that hold no clip from the cue table's own resource paths
// ("Audio/music/ingame", "Audio/UI/click", ...), logging
// "Audio missing - <name> - Path: <path>" on the engine console for a clip
// that is not there (that field stays unset).
//
// Music: `currentMusic` is the music last selected and not stopped. Asking
// for the music that is selected does nothing (it keeps playing, or keeps
// waiting for the music switch); asking for the other one stops all music
// first. While music is off a selected loop starts stopped and plays once
// music is turned on (see SoundManager).
//
// Lifetime: the first SoundConfig to wake becomes `instance` and moves its
// object to the persistent scene, so `currentMusic` carries over scene
// loads; a later one destroys its own object. Main thread only.

#include <memory>
#include <string_view>

#include "engine/base/handle.h"
#include "engine/core/component.h"
#include "sound/audio_clip_ref.h"
#include "sound/sound_manager.h"

namespace engine {
class Button;
}

namespace ink {

class SoundConfig : public engine::Component {
 public:
  static constexpr std::string_view PREFAB_PATH = "Prefabs/Manager/SoundConfig";

  std::string_view typeName() const override { return "SoundConfig"; }

  AudioClipRef sfx_bgm_ingame;
  AudioClipRef sfx_bgm_home;
  AudioClipRef sfx_mission_complete;
  AudioClipRef sfx_mission_fail;
  AudioClipRef sfx_clap;
  AudioClipRef sfx_click;
  AudioClipRef sfx_tap_to_object;
  AudioClipRef sfx_true;
  AudioClipRef sfx_appear;
  AudioClipRef sfx_typing;
  AudioClipRef sfx_bubble;
  AudioClipRef sfx_answer_false;

  static inline engine::Handle<SoundConfig> instance;
  // The music last selected and not stopped, or null.
  AudioClipPtr currentMusic;

  // The live cue table; else one found in the loaded scenes (inactive ones
  // included); else an instance of "Prefabs/Manager/SoundConfig" (or, when
  // that template is missing, a new object "SoundConfig" with no clips).
  // Null only without a running World.
  static SoundConfig* getInstance();

  // Music (loops): in-game at volume 0.5, home at 0.7.
  void PlayMusicInGame();
  void PlayMusicHome();
  // Ends the in-game loop; when it was the selected music, nothing is
  // selected any more, so the next PlayMusicInGame() starts it again.
  void StopMusicInGame();
  // Mutes every loop, selects nothing and ends the home and in-game loops.
  void StopAllMusic();

  // Effects, once each at volume 1.
  void PlaySoundMissionComplete();
  void PlaySoundMissionFail();
  void PlaySoundClap();
  void PlaySoundClick();
  void PlaySoundTapToObject();
  void PlaySoundLevelPass();   // the same clip as PlaySoundSelectTrue
  void PlaySoundSelectTrue();
  void PlaySoundAppear();
  void PlaySoundBubbleTyping();
  void PlaySoundBubbleAppear();
  void PlaySoundAnswerFail();

  // Loads every clip field that holds no clip from the cue table's name and
  // resource path, in the table's order.
  void CheckReloadSounds();

 protected:
  void awake() override;

 private:
  void PlayMusic(const AudioClipRef& music, float volume);
  void PlayEffect(const AudioClipRef& clip);
};

// SoundButton: makes the UI button on its scene object play the click cue,
// once per click and in addition to the button's own listeners. The button
// is looked up when the component wakes; without one it does nothing.
class SoundButton : public engine::Component {
 public:
  std::string_view typeName() const override { return "SoundButton"; }

  engine::Handle<engine::Button> m_Btn;

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  int listener_ = 0;
};

}  // namespace ink

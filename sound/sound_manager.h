#pragma once
// SoundManager: plays every sound of the game on pooled sound objects.
//
//   SoundManager::getInstance()->PlaySound(clip, false, 1);        // an effect
//   SoundManager::getInstance()->PlaySound("Audio/UI/click", false, 1);
//   SoundManager::getInstance()->PlaySound(music, true, 0.5f);     // a loop
//
// Two kinds of playback:
//  - Effects (isLoop false) obey the sound switch `isSoundOn`. Each play
//    spawns its own object of the pool "SoundObject" (template
//    "Prefabs/SoundObject", which carries an engine::AudioSource), plays
//    the clip once and hands the object back to the pool after the clip's
//    length in seconds of real time (the game's time scale has no effect).
//    Effects overlap freely, copies of one clip included. An effect object
//    sits at the root of the current scene while it plays; when that scene
//    unloads first, the object goes with it and its return does nothing.
//  - Loops (isLoop true) obey the music switch `isMusicOn`. A clip loops at
//    most once at a time. Its pooled object is parented under the player's
//    object (it survives scene loads) and its source is kept in
//    `loopAudioSources`, in the order the loops started, until
//    StopSoundLoop() of that clip returns it to the pool. A loop started
//    while music is off joins the list stopped; MuteLoopSound() stops every
//    listed loop and UnMuteLoopSound() starts every one from its beginning.
//
// The switches are copies of GameSetting's SOUND and MUSIC: they are read
// when the player wakes and by UpdateSoundMusicSetup(), and written through
// SetSoundOn()/SetMusicOn() (which also save them). The settings popup
// calls SetSoundOn/SetMusicOn followed by UpdateSoundMusicSetup().
//
// Clips by name: `listSounds` holds every clip under the resource folder
// "Sound" (recursively) under "Sound/" + the clip's file name without
// extension; any other name is loaded as a resource path on first use and
// kept under that name.
//
// Lifetime: the first SoundManager to wake becomes `instance`, moves its
// object to the persistent scene and fills `listSounds`; a later one, while
// the instance lives, destroys its own object. Main thread only.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/handle.h"
#include "engine/core/component.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

namespace ink {

using AudioClipPtr = std::shared_ptr<const engine::AudioClip>;

class SoundManager : public engine::Component {
 public:
  static constexpr std::string_view PREFAB_PATH = "Prefabs/Manager/SoundManager";
  static constexpr std::string_view SOUND_FOLDER = "Sound";

  std::string_view typeName() const override { return "SoundManager"; }

  // The effects and music switches as last read from or written to GameSetting.
  static inline bool isSoundOn = true;
  static inline bool isMusicOn = true;

  std::unordered_map<std::string, AudioClipPtr> listSounds;
  static inline engine::Handle<SoundManager> instance;
  // The looping (or muted) sources, in the order they started.
  std::vector<engine::Handle<engine::AudioSource>> loopAudioSources;
  // Pool name of the sound objects (template "Prefabs/" + objectName).
  std::string objectName = "SoundObject";

  // The live player; else one found in the loaded scenes (inactive ones
  // included); else an instance of "Prefabs/Manager/SoundManager" (or, when
  // that template is missing, a new object "SoundManager" with the
  // component). Null only without a running World.
  static SoundManager* getInstance();

  // Reads both switches from GameSetting, then unmutes the loops (music on:
  // every loop starts over from its beginning) or mutes them (music off).
  static void UpdateSoundMusicSetup();
  // GameSetting's current SOUND / MUSIC.
  static bool GetSoundOn();
  static bool GetMusicOn();
  // Set the switch and save it through GameSetting. Loops are not touched:
  // follow with UpdateSoundMusicSetup().
  static void SetSoundOn(bool isOn);
  static void SetMusicOn(bool isOn);

  // Clears `listSounds` and loads every clip under "Sound", logging
  // "Sound load: Sound/<name>" for each.
  void LoadSoundFromResources();

  // Plays a clip found by name (logs "Play sound: <name>"). None while
  // effects are off, loops included, or when no clip has that name.
  engine::Handle<engine::AudioSource> PlaySound(const std::string& soundName, bool isLoop, float volume);
  // Plays a clip; volume 0..1. None when the clip is null, an effect while
  // effects are off, a loop of a clip that already loops, or when no sound
  // object could be had. A loop started while music is off answers its
  // (stopped) source.
  engine::Handle<engine::AudioSource> PlaySound(const AudioClipPtr& sound, bool isLoop, float volume);
  // The same one frame later, with the switches of that time.
  void PlaySoundCoroutine(AudioClipPtr sound, bool isLoop, float volume);

  // Stops every listed loop; they stay listed.
  void MuteLoopSound();
  // Starts every listed loop from the beginning of its clip.
  void UnMuteLoopSound();
  // Ends the first listed loop of `sound`: stops it, returns its object to
  // the pool at once and unlists it. Nothing when the clip does not loop.
  void StopSoundLoop(const AudioClipPtr& sound);

 protected:
  void awake() override;
  void start() override;
};

}  // namespace ink

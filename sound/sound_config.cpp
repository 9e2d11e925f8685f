/*
 * Turns named cues into SoundManager calls and remembers which music is selected. Effects pass
 * straight through PlayEffect(), while PlayMusic() compares the clip with currentMusic, ends the
 * old music and then starts the new loop. getInstance() finds or creates the table and awake()
 * claims the instance handle. SoundButton connects a UI button's click to the click cue.
 */
#include "sound/sound_config.h"

#include <string>

#include "engine/base/console.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "utils/audio_loading.h"

namespace ink {

SoundConfig* SoundConfig::getInstance() {
  if (SoundConfig* live = instance.get()) return live;
  engine::World* w = engine::World::current();
  if (!w) return nullptr;
  if (SoundConfig* found = w->findObjectOfType<SoundConfig>(true)) {
    instance = found;
    return found;
  }
  if (w->resources().loadTemplate(PREFAB_PATH)) {
    if (engine::SceneObject* o = w->instantiate(PREFAB_PATH)) {
      if (SoundConfig* c = o->getComponent<SoundConfig>()) {
        instance = c;
        return c;
      }
      // An object without the component is of no use here, so it is destroyed and control falls
      // through to the bare object created below.
      engine::console::warning("SoundConfig: the template " + std::string(PREFAB_PATH) + " has no SoundConfig");
      w->destroy(*o);
    }
  }
  SoundConfig& created = w->createObject("SoundConfig").addComponent<SoundConfig>();
  instance = &created;
  return &created;
}

void SoundConfig::awake() {
  // getInstance() may already have stored this very object, so only a different live instance
  // makes this one a duplicate.
  if (instance.get() && instance.get() != this) {
    world().destroy(gameObject());
    return;
  }
  instance = this;
  world().dontDestroyOnLoad(gameObject());
}

void SoundConfig::PlayMusic(const AudioClipRef& music, float volume) {
  AudioClipPtr clip = music.get();
  // An unset cue gives a null clip. With nothing selected the call ends here; otherwise the
  // current music is stopped and nothing replaces it.
  if (currentMusic == clip) return;
  // Must run before currentMusic is assigned, because it clears that field. Going from home to
  // in-game, it ends the home loop first, so the two never overlap.
  StopAllMusic();
  currentMusic = clip;
  if (SoundManager* player = SoundManager::getInstance()) player->PlaySound(clip, true, volume);
}

void SoundConfig::PlayEffect(const AudioClipRef& clip) {
  if (SoundManager* player = SoundManager::getInstance()) player->PlaySound(clip.get(), false, 1);
}

void SoundConfig::PlayMusicInGame() { PlayMusic(sfx_bgm_ingame, 0.5f); }
void SoundConfig::PlayMusicHome() { PlayMusic(sfx_bgm_home, 0.7f); }

void SoundConfig::StopMusicInGame() {
  AudioClipPtr ingame = sfx_bgm_ingame.get();
  if (SoundManager* player = SoundManager::getInstance()) player->StopSoundLoop(ingame);
  // Home music stays selected if it was playing, so a following PlayMusicHome() does not restart
  // it.
  if (currentMusic == ingame) currentMusic.reset();
}

void SoundConfig::StopAllMusic() {
  SoundManager* player = SoundManager::getInstance();
  // This stops loops of other clips as well, but only the two music clips are unlisted below. The
  // others stay in loopAudioSources, and UnMuteLoopSound() would start them again.
  if (player) player->MuteLoopSound();
  currentMusic.reset();
  if (player) {
    player->StopSoundLoop(sfx_bgm_home.get());
    player->StopSoundLoop(sfx_bgm_ingame.get());
  }
}

void SoundConfig::PlaySoundMissionComplete() { PlayEffect(sfx_mission_complete); }
void SoundConfig::PlaySoundMissionFail() { PlayEffect(sfx_mission_fail); }
void SoundConfig::PlaySoundClap() { PlayEffect(sfx_clap); }
void SoundConfig::PlaySoundClick() { PlayEffect(sfx_click); }
void SoundConfig::PlaySoundTapToObject() { PlayEffect(sfx_tap_to_object); }
void SoundConfig::PlaySoundLevelPass() { PlayEffect(sfx_true); }
void SoundConfig::PlaySoundSelectTrue() { PlayEffect(sfx_true); }
void SoundConfig::PlaySoundAppear() { PlayEffect(sfx_appear); }
void SoundConfig::PlaySoundBubbleTyping() { PlayEffect(sfx_typing); }
void SoundConfig::PlaySoundBubbleAppear() { PlayEffect(sfx_bubble); }
void SoundConfig::PlaySoundAnswerFail() { PlayEffect(sfx_answer_false); }

void SoundConfig::CheckReloadSounds() {
  struct Cue {
    AudioClipRef* field;
    const char* name;
    const char* path;
  };
  const Cue cues[] = {
      {&sfx_bgm_ingame, "ingame", "Audio/music/ingame"},
      {&sfx_bgm_home, "home", "Audio/music/home"},
      {&sfx_mission_complete, "result_win", "Audio/UI/result_win"},
      {&sfx_mission_fail, "result_lose", "Audio/UI/result_lose"},
      {&sfx_clap, "clap", "Audio/UI/clap"},
      {&sfx_tap_to_object, "tap_to_object", "Audio/UI/tap_to_object"},
      {&sfx_click, "click", "Audio/UI/click"},
      {&sfx_true, "true", "Audio/UI/true"},
      {&sfx_appear, "appear", "Audio/UI/appear"},
      {&sfx_typing, "typing", "Audio/UI/typing"},
      {&sfx_bubble, "bubble", "Audio/UI/bubble"},
      {&sfx_answer_false, "answer_false", "Audio/UI/answer_false"},
  };
  for (const Cue& cue : cues) {
    // get() tries the field's own path first, so a clip assigned in the template wins over the
    // table. If the table's path gives nothing either, the field keeps the path it had.
    if (cue.field->get()) continue;
    if (AudioClipPtr clip = LoadAudioClip(cue.name, cue.path)) cue.field->set(std::move(clip), cue.path);
  }
}

void SoundButton::awake() {
  m_Btn = gameObject().getComponent<engine::Button>();
  if (engine::Button* button = m_Btn.get()) {
    // The listener captures nothing and asks for the table at click time, so the button never
    // holds a pointer to this component or to a SoundConfig that has since gone.
    listener_ = button->onClick.add([] {
      if (SoundConfig* config = SoundConfig::getInstance()) config->PlaySoundClick();
    });
  }
}

void SoundButton::onDestroy() {
  // The button can go before this component does, hence the second look through the handle. A
  // listener_ of 0 means none was added.
  if (engine::Button* button = m_Btn.get(); button && listener_ != 0) button->onClick.remove(listener_);
  listener_ = 0;
}

}  // namespace ink

/*
 * Plays clips on AudioSource objects borrowed from a pool. The by-name overload and the delayed
 * routine both end in the PlaySound() that takes a clip, which checks the switches, turns the clip
 * into a resource path, spawns an object and starts its source. An effect's return to the pool is
 * scheduled at once; a loop is kept in loopAudioSources, the list that muting, unmuting and
 * StopSoundLoop() work on. The switches are static, so awake() refreshes them before a loop can
 * depend on them.
 */
#include "sound/sound_manager.h"

#include <exception>
#include <filesystem>

#include "app/settings/game_setting.h"
#include "engine/audio/audio_clip.h"
#include "engine/base/console.h"
#include "engine/components/audio_source.h"
#include "engine/core/resources.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "sound/audio_clip_ref.h"
#include "utils/pooling.h"

namespace ink {

namespace {

// The arguments are taken by value because the caller's are gone when the coroutine resumes. The
// player travels as a handle, since it may be destroyed during that frame.
engine::Routine PlayNextFrame(engine::Handle<SoundManager> player, AudioClipPtr sound, bool isLoop, float volume) {
  co_await engine::NextFrame{};
  if (SoundManager* p = player.get()) p->PlaySound(sound, isLoop, volume);
}

}  // namespace

SoundManager* SoundManager::getInstance() {
  if (SoundManager* live = instance.get()) return live;
  engine::World* w = engine::World::current();
  if (!w) return nullptr;
  if (SoundManager* found = w->findObjectOfType<SoundManager>(true)) {
    instance = found;
    return found;
  }
  if (w->resources().loadTemplate(PREFAB_PATH)) {
    if (engine::SceneObject* o = w->instantiate(PREFAB_PATH)) {
      if (SoundManager* m = o->getComponent<SoundManager>()) {
        instance = m;
        return m;
      }
      engine::console::warning("SoundManager: the template " + std::string(PREFAB_PATH) + " has no SoundManager");
      w->destroy(*o);
    }
  }
  SoundManager& created = w->createObject("SoundManager").addComponent<SoundManager>();
  instance = &created;
  return &created;
}

void SoundManager::awake() {
  // A duplicate leaves here, before it reads the switches or loads a second set of clips.
  if (instance.get() && instance.get() != this) {
    world().destroy(gameObject());
    return;
  }
  instance = this;
  world().dontDestroyOnLoad(gameObject());
  // The switches may still hold an earlier World's values; a loop started
  // before start() must already see the stored ones.
  isSoundOn = GetSoundOn();
  isMusicOn = GetMusicOn();
  LoadSoundFromResources();
}

// Also reaches loops started between awake() and start(): with music on they begin again, with
// music off they are stopped.
void SoundManager::start() { UpdateSoundMusicSetup(); }

void SoundManager::UpdateSoundMusicSetup() {
  isSoundOn = GetSoundOn();
  isMusicOn = GetMusicOn();
  SoundManager* player = getInstance();
  if (!player) return;
  if (isMusicOn) player->UnMuteLoopSound();
  else player->MuteLoopSound();
}

bool SoundManager::GetSoundOn() {
  GameSetting* s = GameSetting::getInstance();
  // Without a GameSetting the current switch is the answer, so refreshing from it changes nothing.
  return s ? s->SOUND : isSoundOn;
}

bool SoundManager::GetMusicOn() {
  GameSetting* s = GameSetting::getInstance();
  return s ? s->MUSIC : isMusicOn;
}

void SoundManager::SetSoundOn(bool isOn) {
  isSoundOn = isOn;
  if (GameSetting* s = GameSetting::getInstance()) s->SaveSetting_Sound(isOn);
}

void SoundManager::SetMusicOn(bool isOn) {
  isMusicOn = isOn;
  if (GameSetting* s = GameSetting::getInstance()) s->SaveSetting_Music(isOn);
}

void SoundManager::LoadSoundFromResources() {
  listSounds.clear();
  std::string previous;
  for (const std::string& path : world().resources().list(SOUND_FOLDER, {".wav", ".ogg"}, true)) {
    // Only neighbours are compared, so this relies on list() giving equal paths one after the
    // other.
    if (path == previous) continue;  // a .wav and an .ogg of one name: the .wav wins
    previous = path;
    AudioClipPtr clip = LoadClipQuietly(path);
    if (!clip) continue;
    // Subfolders are dropped from the key: "Sound/UI/click" is stored as "Sound/click". If two
    // folders hold the same file name, the one listed later replaces the earlier.
    const std::string key = std::string(SOUND_FOLDER) + "/" + std::filesystem::path(path).filename().string();
    listSounds[key] = std::move(clip);
    engine::console::info("Sound load: " + key);
  }
}

engine::Handle<engine::AudioSource> SoundManager::PlaySound(const std::string& soundName, bool isLoop, float volume) {
  engine::console::info("Play sound: " + soundName);
  if (!isSoundOn) return {};
  try {
    AudioClipPtr clip;
    if (auto it = listSounds.find(soundName); it != listSounds.end()) clip = it->second;
    if (!clip) {
      clip = LoadClipQuietly(soundName);
      // Only a successful load is kept, so a name that gave no clip is looked up again on the next
      // call.
      if (clip) listSounds[soundName] = clip;
    }
    if (!clip) return {};
    return PlaySound(clip, isLoop, volume);
  } catch (const std::exception&) {
    return {};
  }
}

engine::Handle<engine::AudioSource> SoundManager::PlaySound(const AudioClipPtr& sound, bool isLoop, float volume) {
  if (!isSoundOn && !isLoop) return {};
  const bool musicOn = isMusicOn;
  if (!sound) return {};
  // The source is given a resource path instead of the clip object, so a clip from outside the
  // resources folder cannot be played here.
  const std::string file = ClipResourceFile(*sound);
  if (file.empty()) {
    engine::console::warning("SoundManager: clip " + sound->path() + " is not under the resources folder");
    return {};
  }
  if (isLoop) {
    for (const auto& h : loopAudioSources) {
      // Comparing files instead of pointers makes two clip objects of one file count as the same
      // loop. A muted loop still matches, so asking for it again adds no second entry.
      if (engine::AudioSource* s = h.get(); s && s->clip == file) return {};
    }
  }

  Pooling* pool = Pooling::Instance();
  engine::SceneObject* object = pool ? pool->SpawnObject(objectName, true, transform().position()) : nullptr;
  if (!object) return {};
  engine::AudioSource* source = object->getComponent<engine::AudioSource>();
  if (!source) {
    engine::console::warning("SoundManager: the pooled object " + objectName + " has no AudioSource");
    // The object has already been spawned, so it must be handed back on this path too.
    pool->ReturnObject(objectName, object, 0);
    return {};
  }

  // A pooled source may still carry the settings of its last use, so all three are set before
  // play().
  source->clip = file;
  source->setVolume(volume);
  source->loop = isLoop;
  source->play();

  if (isLoop) {
    loopAudioSources.emplace_back(source);
    object->transform().setParent(&transform());
    // The loop is listed even when silent, which lets UnMuteLoopSound() start it later.
    if (!musicOn) source->stop();
  } else {
    // The delay is the clip's length, so a clip of 1.5 s goes back 1.5 s from now and needs no
    // further tracking.
    pool->ReturnObject(objectName, object, static_cast<float>(sound->length()));
  }
  return engine::Handle<engine::AudioSource>(source);
}

void SoundManager::PlaySoundCoroutine(AudioClipPtr sound, bool isLoop, float volume) {
  startRoutine(PlayNextFrame(handle<SoundManager>(), std::move(sound), isLoop, volume));
}

void SoundManager::MuteLoopSound() {
  for (const auto& h : loopAudioSources) {
    if (engine::AudioSource* s = h.get()) s->stop();
  }
}

void SoundManager::UnMuteLoopSound() {
  // Handles whose source is gone give null and are skipped; they are not removed from the list.
  for (const auto& h : loopAudioSources) {
    if (engine::AudioSource* s = h.get()) s->play();
  }
}

void SoundManager::StopSoundLoop(const AudioClipPtr& sound) {
  if (!sound) return;
  const std::string file = ClipResourceFile(*sound);
  for (auto it = loopAudioSources.begin(); it != loopAudioSources.end(); ++it) {
    engine::AudioSource* s = it->get();
    if (!s || s->clip != file) continue;
    // Stopped first, so the pool does not get back an object that is still sounding.
    s->stop();
    if (Pooling* pool = Pooling::Instance()) pool->ReturnObject(objectName, &s->gameObject(), 0);
    // erase() invalidates the iterator, so the loop must end here. One match is enough, because
    // PlaySound() refuses a second loop of the same file.
    loopAudioSources.erase(it);
    return;
  }
}

}  // namespace ink

/*
 * Checks the sound manager against a headless engine and a silent audio device: which requests
 * sound, which are refused, which loops start stopped, and when sound objects go back to the pool.
 * A test gets the manager through player(), asks for sounds, and reads the outcome from the
 * returned handle, the manager's own lists, and the device's voices and play counts. Frames are
 * advanced between steps where the behaviour depends on time. The two switches are static, so they
 * outlive an engine restart and have to be set or reloaded deliberately.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/sound/sound_fixture.h"

namespace sound_test {
namespace {

using ink::GameSetting;
using ink::SoundManager;
using Source = engine::Handle<engine::AudioSource>;

class SoundManagerTest : public SoundFixture {
 protected:
  SoundManager& player() {
    SoundManager* p = SoundManager::getInstance();
    EXPECT_NE(p, nullptr);
    return *p;
  }
  // The settings popup's way of flipping a switch.
  static void setSound(bool on) {
    // The setter changes the switch and the update applies it to the loops already listed. Both
    // helpers make the same update call, so flipping the effects switch touches running music too.
    SoundManager::SetSoundOn(on);
    SoundManager::UpdateSoundMusicSetup();
  }
  static void setMusic(bool on) {
    SoundManager::SetMusicOn(on);
    SoundManager::UpdateSoundMusicSetup();
  }
};

TEST_F(SoundManagerTest, ComesFromItsTemplateAndSurvivesSceneLoads) {
  SoundManager& p = player();
  EXPECT_EQ(p.gameObject().name(), "SoundManager");
  EXPECT_EQ(p.objectName, "SoundObject");
  EXPECT_EQ(p.gameObject().scene(), engine::kPersistentScene);

  Source loop = p.PlaySound(clip("Audio/music/ingame"), true, 0.5f);
  ASSERT_TRUE(loop);
  EXPECT_EQ(loop->transform().parent(), &p.transform());

  // A second player destroys itself; the first one carries on.
  engine::Handle<engine::SceneObject> other(&world().createObject("Other"));
  // The handle is what makes the self-destruction visible: it turns false once the object is gone,
  // where a plain pointer would dangle.
  other->addComponent<SoundManager>();
  ASSERT_TRUE(world().loadScene("Empty"));
  runFrames(2);
  EXPECT_FALSE(other);
  EXPECT_EQ(SoundManager::getInstance(), &p);
  // The loop's object hangs under the persistent manager, so loading another scene must neither
  // destroy it nor start a second voice.
  EXPECT_TRUE(loop && loop->isPlaying());
  EXPECT_EQ(voicesOf("Audio/music/ingame").size(), 1u);
}

TEST_F(SoundManagerTest, FollowsTheStoredSwitchesFromTheStart) {
  // Saved before the restart, so the new run can only learn the values from the stored settings.
  // The statics are then forced to true to prove that bringing up the manager overwrites them.
  GameSetting::getInstance()->SaveSetting_Sound(false);
  GameSetting::getInstance()->SaveSetting_Music(false);
  restart();
  SoundManager::isSoundOn = SoundManager::isMusicOn = true;  // as an earlier run may have left them
  SoundManager& p = player();
  EXPECT_FALSE(SoundManager::isSoundOn);
  EXPECT_FALSE(SoundManager::isMusicOn);
  EXPECT_FALSE(SoundManager::GetSoundOn());
  // A loop asked for before the first frame already starts stopped.
  Source loop = p.PlaySound(clip("Audio/music/home"), true, 0.7f);
  // With music off a loop is not refused: the handle is valid and only the playing state is false.
  ASSERT_TRUE(loop);
  EXPECT_FALSE(loop->isPlaying());
  runFrames(1);
  EXPECT_FALSE(loop->isPlaying());
}

TEST_F(SoundManagerTest, EffectsOffSilencesEffectsButNotLoopsByClip) {
  SoundManager& p = player();
  runFrames(1);
  setSound(false);
  EXPECT_FALSE(GameSetting::getInstance()->SOUND);

  // A refused effect answers with an empty handle, and the play count of 0 shows the device was
  // not asked to play it either.
  EXPECT_FALSE(p.PlaySound(clip("Audio/UI/click"), false, 1));
  EXPECT_FALSE(p.PlaySound("Audio/UI/click", false, 1));
  EXPECT_EQ(plays("Audio/UI/click"), 0);

  Source loop = p.PlaySound(clip("Audio/music/ingame"), true, 0.5f);
  ASSERT_TRUE(loop);
  EXPECT_TRUE(loop->isPlaying());
  // By name the effects switch holds back loops too.
  EXPECT_FALSE(p.PlaySound("Audio/music/home", true, 0.7f));
  EXPECT_EQ(plays("Audio/music/home"), 0);

  setSound(true);
  EXPECT_TRUE(p.PlaySound(clip("Audio/UI/click"), false, 1));
  EXPECT_EQ(plays("Audio/UI/click"), 1);
}

TEST_F(SoundManagerTest, ALoopStartedWithMusicOffWaitsListedUntilMusicIsOn) {
  SoundManager& p = player();
  runFrames(1);
  setMusic(false);
  Source loop = p.PlaySound(clip("Audio/music/ingame"), true, 0.5f);
  ASSERT_TRUE(loop);
  EXPECT_FALSE(loop->isPlaying());
  ASSERT_EQ(p.loopAudioSources.size(), 1u);
  EXPECT_EQ(p.loopAudioSources[0], loop);
  // Effects still play with music off.
  EXPECT_TRUE(p.PlaySound(clip("Audio/UI/click"), false, 1));

  runFor(1.0);
  setMusic(true);
  // The loop was requested a full second earlier, and its clip lasts 4 s. A position of 0.0 rather
  // than 1.0 shows it was really stopped, not running unheard. Its loop flag and the volume of 0.5
  // from the first request are kept.
  auto voices = voicesOf("Audio/music/ingame");
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_TRUE(voices[0].loop);
  EXPECT_FLOAT_EQ(voices[0].volume, 0.5f);
  EXPECT_DOUBLE_EQ(voices[0].position, 0.0);
  EXPECT_EQ(GameSetting::getInstance()->MUSIC, true);
}

TEST_F(SoundManagerTest, EachClipLoopsAtMostOnce) {
  SoundManager& p = player();
  Source ingame = p.PlaySound(clip("Audio/music/ingame"), true, 0.5f);
  Source home = p.PlaySound(clip("Audio/music/home"), true, 0.7f);
  ASSERT_TRUE(ingame);
  ASSERT_TRUE(home);
  // A repeated loop request gives an empty handle. The list keeps its order, and the play count of
  // 1 shows the running loop was not started again.
  EXPECT_FALSE(p.PlaySound(clip("Audio/music/ingame"), true, 1));
  ASSERT_EQ(p.loopAudioSources.size(), 2u);
  EXPECT_EQ(p.loopAudioSources[0], ingame);
  EXPECT_EQ(p.loopAudioSources[1], home);
  EXPECT_EQ(plays("Audio/music/ingame"), 1);
  EXPECT_EQ(voicesOf("Audio/music/ingame").size(), 1u);
  EXPECT_NE(&ingame->gameObject(), &home->gameObject());
  // The same clip as an effect is not a loop: it plays on top.
  EXPECT_TRUE(p.PlaySound(clip("Audio/music/ingame"), false, 1));
  EXPECT_EQ(voicesOf("Audio/music/ingame").size(), 2u);
}

TEST_F(SoundManagerTest, StopSoundLoopEndsTheFirstMatchingLoopOnly) {
  SoundManager& p = player();
  Source ingame = p.PlaySound(clip("Audio/music/ingame"), true, 0.5f);
  Source home = p.PlaySound(clip("Audio/music/home"), true, 0.7f);
  ASSERT_TRUE(ingame && home);

  // Clips that do not loop, and none, change nothing.
  p.StopSoundLoop(clip("Audio/UI/click"));
  p.StopSoundLoop(nullptr);
  EXPECT_EQ(p.loopAudioSources.size(), 2u);
  EXPECT_TRUE(ingame->isPlaying() && home->isPlaying());

  p.StopSoundLoop(clip("Audio/music/ingame"));
  ASSERT_EQ(p.loopAudioSources.size(), 1u);
  EXPECT_EQ(p.loopAudioSources[0], home);
  // Stopping hands the object back to the pool instead of destroying it, so the old handle can
  // still be followed here.
  EXPECT_TRUE(idleInPool(ingame->gameObject()));
  EXPECT_TRUE(voicesOf("Audio/music/ingame").empty());
  EXPECT_TRUE(home->isPlaying());

  // Its object is the next one an effect gets.
  Source fx = p.PlaySound(clip("Audio/UI/click"), false, 1);
  ASSERT_TRUE(fx);
  EXPECT_EQ(&fx->gameObject(), &ingame->gameObject());
  // The reused source last played a loop. If the flag were left set, the click would repeat
  // without end.
  EXPECT_FALSE(fx->loop);
}

TEST_F(SoundManagerTest, MuteAndUnmuteKeepTheListAndRestartFromTheBeginning) {
  SoundManager& p = player();
  runFrames(1);
  Source ingame = p.PlaySound(clip("Audio/music/ingame"), true, 0.5f);
  Source home = p.PlaySound(clip("Audio/music/home"), true, 0.7f);
  runFor(0.5);
  // Half a second into a 5 s clip, so the position has not wrapped; the tolerance leaves room for
  // time advancing in frames.
  EXPECT_NEAR(voicesOf("Audio/music/home")[0].position, 0.5, 0.02);

  p.MuteLoopSound();
  EXPECT_EQ(p.loopAudioSources.size(), 2u);
  // Muting empties the device while the list still holds both loops, which is how unmuting knows
  // what to start again.
  EXPECT_TRUE(audio().playingVoices().empty());

  p.UnMuteLoopSound();
  EXPECT_EQ(voicesOf("Audio/music/ingame").size(), 1u);
  EXPECT_DOUBLE_EQ(voicesOf("Audio/music/home")[0].position, 0.0);

  // Applying the settings with music on starts every loop over, as flipping
  // the effects switch in the settings popup does.
  runFor(0.5);
  setSound(false);
  EXPECT_DOUBLE_EQ(voicesOf("Audio/music/ingame")[0].position, 0.0);
  EXPECT_DOUBLE_EQ(voicesOf("Audio/music/home")[0].position, 0.0);
  EXPECT_EQ(audio().playingVoices().size(), 2u);
}

TEST_F(SoundManagerTest, EffectsReturnToThePoolAfterTheirLengthInRealTime) {
  SoundManager& p = player();
  runFrames(1);
  world().setTimeScale(0);  // a paused game still frees its sound objects
  Source first = p.PlaySound(clip("Audio/UI/click"), false, 0.8f);  // 0.25 s
  ASSERT_TRUE(first);
  engine::Handle<engine::SceneObject> object(&first->gameObject());
  EXPECT_TRUE(object->activeSelf());
  // An object in use has no parent, whereas an idle one sits under the pool's container. Both this
  // and the active flag tell the two states apart.
  EXPECT_EQ(object->transform().parent(), nullptr);
  EXPECT_FLOAT_EQ(voicesOf("Audio/UI/click")[0].volume, 0.8f);

  // The click lasts 0.25 s: after 0.2 s its object must still be in use, and after 0.1 s more, 0.3
  // s in total, it must be idle. Game time stands still throughout, so the return cannot depend on
  // scaled time.
  runFor(0.2);
  EXPECT_TRUE(object->activeSelf());
  runFor(0.1);
  ASSERT_TRUE(object);
  EXPECT_TRUE(idleInPool(*object));

  // The idle object is reused, not a new one made.
  Source again = p.PlaySound(clip("Audio/UI/true"), false, 1);
  ASSERT_TRUE(again);
  EXPECT_EQ(&again->gameObject(), object.get());
  EXPECT_TRUE(object->activeSelf());
  EXPECT_EQ(voicesOf("Audio/UI/true").size(), 1u);
}

TEST_F(SoundManagerTest, EffectsOfOneClipOverlapOnTheirOwnObjects) {
  SoundManager& p = player();
  Source a = p.PlaySound(clip("Audio/UI/clap"), false, 1);
  Source b = p.PlaySound(clip("Audio/UI/clap"), false, 1);
  ASSERT_TRUE(a && b);
  EXPECT_NE(&a->gameObject(), &b->gameObject());
  EXPECT_EQ(voicesOf("Audio/UI/clap").size(), 2u);
  EXPECT_TRUE(p.loopAudioSources.empty());
  // Just past the clap's length of 1.0 s, so both objects are due back.
  runFor(1.05);
  EXPECT_TRUE(idleInPool(a->gameObject()));
  EXPECT_TRUE(idleInPool(b->gameObject()));
}

TEST_F(SoundManagerTest, ClipsByName) {
  SoundManager& p = player();
  // The folder "Sound" is preloaded under "Sound/" + the clip's name.
  EXPECT_TRUE(console().contains(engine::LogLevel::Info, "Sound load: Sound/beep"));
  // The file lies in Sound/Voice, but the key drops the subfolder. Play counts go by file, which
  // is why the check below asks for the full path.
  EXPECT_TRUE(console().contains(engine::LogLevel::Info, "Sound load: Sound/hello"));
  ASSERT_EQ(p.listSounds.size(), 2u);
  EXPECT_EQ(p.listSounds.at("Sound/beep"), clip("Sound/beep"));

  EXPECT_TRUE(p.PlaySound("Sound/beep", false, 1));
  EXPECT_TRUE(p.PlaySound("Sound/hello", false, 1));
  EXPECT_EQ(plays("Sound/Voice/hello"), 1);
  EXPECT_TRUE(console().contains(engine::LogLevel::Info, "Play sound: Sound/beep"));

  // Any other resource path loads on demand and is kept under that name.
  EXPECT_TRUE(p.PlaySound("Audio/UI/click", false, 1));
  ASSERT_EQ(p.listSounds.count("Audio/UI/click"), 1u);
  ink::AudioClipPtr kept = p.listSounds.at("Audio/UI/click");
  EXPECT_TRUE(p.PlaySound("Audio/UI/click", false, 1));
  // The same pointer after a second play shows that the kept clip is used again rather than
  // replaced.
  EXPECT_EQ(p.listSounds.at("Audio/UI/click"), kept);
  EXPECT_EQ(plays("Audio/UI/click"), 2);

  // A name nothing knows plays nothing, quietly, and is not kept.
  console().clear();
  EXPECT_FALSE(p.PlaySound("Audio/UI/nothing", false, 1));
  EXPECT_FALSE(p.PlaySound(ink::AudioClipPtr{}, false, 1));
  EXPECT_EQ(p.listSounds.count("Audio/UI/nothing"), 0u);
  EXPECT_TRUE(consoleLines(engine::LogLevel::Error).empty());
  EXPECT_TRUE(consoleLines(engine::LogLevel::Warning).empty());

  // Rebuilding the table forgets the on-demand clips.
  p.LoadSoundFromResources();
  // Back to the two clips of the preloaded folder; the click added by name is gone.
  EXPECT_EQ(p.listSounds.size(), 2u);
}

TEST_F(SoundManagerTest, TheDelayedFormPlaysOneFrameLaterWithTheSwitchesOfThatTime) {
  SoundManager& p = player();
  runFrames(1);
  p.PlaySoundCoroutine(clip("Audio/UI/click"), false, 1);
  EXPECT_EQ(plays("Audio/UI/click"), 0);
  runFrames(1);
  EXPECT_EQ(plays("Audio/UI/click"), 1);

  // Requested while effects are on, but the switch goes off before the frame in which it would
  // play, so the count stays at 1.
  p.PlaySoundCoroutine(clip("Audio/UI/click"), false, 1);
  setSound(false);
  runFrames(2);
  EXPECT_EQ(plays("Audio/UI/click"), 1);

  // Effects are still off here, yet a loop asked for by clip goes through, just as in the direct
  // form.
  p.PlaySoundCoroutine(clip("Audio/music/ingame"), true, 0.5f);
  runFrames(1);
  EXPECT_EQ(p.loopAudioSources.size(), 1u);
}

}  // namespace
}  // namespace sound_test

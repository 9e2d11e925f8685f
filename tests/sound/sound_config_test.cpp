/*
 * Checks the cues of SoundConfig together with SoundManager, which owns the playing loops. An
 * effect cue plays its clip once, whereas a music cue notes the clip in currentMusic and keeps one
 * looping source in loopAudioSources, whose object goes back to a pool when the loop stops. The
 * selection is kept while music is switched off, so that switching it on can start the right loop.
 * Further fixtures fill a table without clips through CheckReloadSounds and check the packaged
 * template with its packaged clips.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "tests/sound/sound_fixture.h"
#include "utils/constants.h"

namespace sound_test {
namespace {

using ink::SoundConfig;
using ink::SoundManager;

class SoundConfigTest : public SoundFixture {
 protected:
  // Fetches the cue table only. EXPECT is used because gtest's ASSERT macros cannot be used in a
  // function that returns a value.
  SoundConfig& cues() {
    SoundConfig* c = SoundConfig::getInstance();
    EXPECT_NE(c, nullptr);
    return *c;
  }
  // The cue table and a started player (whose start applies the settings
  // to the loops, starting them over).
  SoundConfig& startedCues() {
    SoundConfig& c = cues();
    // Called for its effect: it brings the player into being. The frame after it lets the player's
    // start run now; if that happened later, it would start a test's loop over and upset the
    // checks of position and play count.
    SoundManager::getInstance();
    runFrames(1);
    return c;
  }
  SoundManager& player() { return *SoundManager::getInstance(); }
};

TEST_F(SoundConfigTest, TheTemplateAssignsEveryCueClip) {
  SoundConfig& c = cues();
  EXPECT_EQ(c.gameObject().name(), "SoundConfig");
  EXPECT_EQ(c.gameObject().scene(), engine::kPersistentScene);
  // Ties each field to the path it must hold. The loop checks the path and the loaded clip
  // separately, and the check for null is needed because two failed loads would compare equal.
  const std::vector<std::pair<const ink::AudioClipRef*, std::string>> fields = {
      {&c.sfx_bgm_ingame, "Audio/music/ingame"},   {&c.sfx_bgm_home, "Audio/music/home"},
      {&c.sfx_mission_complete, "Audio/UI/result_win"}, {&c.sfx_mission_fail, "Audio/UI/result_lose"},
      {&c.sfx_clap, "Audio/UI/clap"},               {&c.sfx_click, "Audio/UI/click"},
      {&c.sfx_tap_to_object, "Audio/UI/tap_to_object"}, {&c.sfx_true, "Audio/UI/true"},
      {&c.sfx_appear, "Audio/UI/appear"},           {&c.sfx_typing, "Audio/UI/typing"},
      {&c.sfx_bubble, "Audio/UI/bubble"},           {&c.sfx_answer_false, "Audio/UI/answer_false"},
  };
  for (const auto& [field, path] : fields) {
    SCOPED_TRACE(path);
    EXPECT_EQ(field->path, path);
    EXPECT_EQ(field->get(), clip(path));
    EXPECT_NE(field->get(), nullptr);
  }
}

TEST_F(SoundConfigTest, EachEffectCuePlaysItsClipOnceAtFullVolume) {
  struct Case {
    void (SoundConfig::*cue)();
    const char* clip;
  };
  // PlaySoundLevelPass and PlaySoundSelectTrue are separate cues that share one clip.
  const Case cases[] = {
      {&SoundConfig::PlaySoundMissionComplete, "Audio/UI/result_win"},
      {&SoundConfig::PlaySoundMissionFail, "Audio/UI/result_lose"},
      {&SoundConfig::PlaySoundClap, "Audio/UI/clap"},
      {&SoundConfig::PlaySoundClick, "Audio/UI/click"},
      {&SoundConfig::PlaySoundTapToObject, "Audio/UI/tap_to_object"},
      {&SoundConfig::PlaySoundLevelPass, "Audio/UI/true"},
      {&SoundConfig::PlaySoundSelectTrue, "Audio/UI/true"},
      {&SoundConfig::PlaySoundAppear, "Audio/UI/appear"},
      {&SoundConfig::PlaySoundBubbleTyping, "Audio/UI/typing"},
      {&SoundConfig::PlaySoundBubbleAppear, "Audio/UI/bubble"},
      {&SoundConfig::PlaySoundAnswerFail, "Audio/UI/answer_false"},
  };
  SoundConfig& c = cues();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.clip);
    // Effects started by earlier rows may still be sounding, and the check below expects exactly
    // one voice.
    audio().stopAll();
    (c.*k.cue)();
    const auto voices = audio().playingVoices();
    ASSERT_EQ(voices.size(), 1u);
    // Paths are compared as text, so the expected one is first brought to a normal form with
    // forward slashes.
    EXPECT_EQ(voices[0].clipPath, fileOf(k.clip).lexically_normal().generic_string());
    EXPECT_FALSE(voices[0].loop);
    EXPECT_FLOAT_EQ(voices[0].volume, 1.0f);
  }
  // None of the effect cues may take up a place among the loops, which are kept for music.
  EXPECT_TRUE(player().loopAudioSources.empty());

  // Silent while effects are off.
  SoundManager::SetSoundOn(false);
  audio().stopAll();
  c.PlaySoundClick();
  c.PlaySoundClap();
  EXPECT_TRUE(audio().playingVoices().empty());
}

TEST_F(SoundConfigTest, AskingForTheMusicThatPlaysDoesNotRestartIt) {
  SoundConfig& c = startedCues();
  c.PlayMusicInGame();
  // Lets the loop run for a second so that a restart could be noticed: the position would then be
  // near 0 and not near 1.0. The tolerance of 0.02 allows for the length of an audio step.
  runFor(1.0);
  c.PlayMusicInGame();
  EXPECT_EQ(plays("Audio/music/ingame"), 1);
  auto voices = voicesOf("Audio/music/ingame");
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_TRUE(voices[0].loop);
  // In-game music loops at half volume, unlike the home music, which is expected at 0.7 further
  // down.
  EXPECT_FLOAT_EQ(voices[0].volume, 0.5f);
  EXPECT_NEAR(voices[0].position, 1.0, 0.02);
  EXPECT_EQ(c.currentMusic, clip("Audio/music/ingame"));
  EXPECT_EQ(player().loopAudioSources.size(), 1u);
}

TEST_F(SoundConfigTest, InGameMusicStoppedAtLevelEndStartsAgainFromTheBeginning) {
  SoundConfig& c = startedCues();
  c.PlayMusicInGame();
  runFor(1.0);
  // Noted before the stop, since the source then leaves the list. The object itself is not
  // destroyed but put back in the pool, so the reference can still be checked afterwards.
  engine::SceneObject* loopObject = &player().loopAudioSources.at(0)->gameObject();

  c.StopMusicInGame();
  EXPECT_EQ(c.currentMusic, nullptr);
  EXPECT_TRUE(player().loopAudioSources.empty());
  EXPECT_TRUE(voicesOf("Audio/music/ingame").empty());
  EXPECT_TRUE(idleInPool(*loopObject));

  runFor(0.5);
  c.PlayMusicInGame();
  auto voices = voicesOf("Audio/music/ingame");
  ASSERT_EQ(voices.size(), 1u);
  // Stopping forgets the position: the loop begins at 0 and not at the 1.0 second it had reached.
  // The play count of 2 confirms a new start and not a resumed voice.
  EXPECT_DOUBLE_EQ(voices[0].position, 0.0);
  EXPECT_EQ(plays("Audio/music/ingame"), 2);
  EXPECT_EQ(c.currentMusic, clip("Audio/music/ingame"));
}

TEST_F(SoundConfigTest, StoppingTheInGameMusicKeepsAnotherSelection) {
  SoundConfig& c = startedCues();
  c.PlayMusicHome();
  // The call acts only on the in-game clip, so ending a level cannot silence home music that was
  // already selected.
  c.StopMusicInGame();
  EXPECT_EQ(c.currentMusic, clip("Audio/music/home"));
  EXPECT_EQ(voicesOf("Audio/music/home").size(), 1u);
}

TEST_F(SoundConfigTest, HomeMusicReplacesTheInGameLoop) {
  SoundConfig& c = startedCues();
  c.PlayMusicInGame();
  engine::SceneObject* ingameObject = &player().loopAudioSources.at(0)->gameObject();
  c.PlayMusicHome();
  EXPECT_TRUE(voicesOf("Audio/music/ingame").empty());
  // The in-game loop went back to the pool, so the home loop got its object.
  ASSERT_EQ(player().loopAudioSources.size(), 1u);
  EXPECT_EQ(&player().loopAudioSources[0]->gameObject(), ingameObject);
  auto home = voicesOf("Audio/music/home");
  ASSERT_EQ(home.size(), 1u);
  EXPECT_FLOAT_EQ(home[0].volume, 0.7f);
  EXPECT_EQ(c.currentMusic, clip("Audio/music/home"));

  // Unlike StopMusicInGame, this clears the selection whichever music is playing.
  c.StopAllMusic();
  EXPECT_EQ(c.currentMusic, nullptr);
  EXPECT_TRUE(player().loopAudioSources.empty());
  EXPECT_TRUE(audio().playingVoices().empty());
}

TEST_F(SoundConfigTest, MusicSelectedWhileMusicIsOffPlaysWhenItIsTurnedOn) {
  SoundConfig& c = startedCues();
  SoundManager::SetMusicOn(false);
  // SetMusicOn changes the setting, and this call applies it to the loops, so the two are used
  // together both here and when music is turned on again.
  SoundManager::UpdateSoundMusicSetup();
  c.PlayMusicInGame();
  EXPECT_EQ(c.currentMusic, clip("Audio/music/ingame"));
  EXPECT_TRUE(audio().playingVoices().empty());
  // A repeated request while silent must not add a second loop, or two voices would start once
  // music is on.
  c.PlayMusicInGame();
  EXPECT_EQ(player().loopAudioSources.size(), 1u);

  SoundManager::SetMusicOn(true);
  SoundManager::UpdateSoundMusicSetup();
  auto voices = voicesOf("Audio/music/ingame");
  ASSERT_EQ(voices.size(), 1u);
  // Nothing was heard while music was off, so the loop starts at its beginning.
  EXPECT_DOUBLE_EQ(voices[0].position, 0.0);
}

TEST_F(SoundConfigTest, SelectedMusicCarriesOverSceneLoads) {
  SoundConfig& c = startedCues();
  c.PlayMusicInGame();
  ASSERT_TRUE(world().loadScene("Empty"));
  runFrames(2);
  EXPECT_EQ(SoundConfig::getInstance(), &c);
  // Asked for again after the scene change, as a new scene might do. The play count stays 1, so
  // the music runs on without a break.
  c.PlayMusicInGame();
  EXPECT_EQ(plays("Audio/music/ingame"), 1);
  EXPECT_EQ(voicesOf("Audio/music/ingame").size(), 1u);
}

TEST_F(SoundConfigTest, SoundButtonPlaysTheClickOnEveryClick) {
  engine::SceneObject& o = world().createObject("Next");
  auto& button = o.addComponent<engine::Button>();
  int own = 0;
  // A second listener on the same button, which shows that SoundButton adds its sound without
  // replacing other handlers, and that they remain when it is removed.
  button.onClick.add([&own] { ++own; });
  auto& sb = o.addComponent<ink::SoundButton>();
  // The button is found as soon as the component is added, which is why the Button had to be put
  // on the object first.
  EXPECT_EQ(sb.m_Btn.get(), &button);

  ASSERT_TRUE(button.click());
  EXPECT_EQ(plays("Audio/UI/click"), 1);
  ASSERT_TRUE(button.click());
  EXPECT_EQ(plays("Audio/UI/click"), 2);
  EXPECT_EQ(own, 2);
  // Both clicks are still sounding: the second does not cut off the first.
  EXPECT_EQ(audio().playingVoices().size(), 2u);

  // Taken off the button, it plays no more.
  world().destroyImmediate(sb);
  ASSERT_TRUE(button.click());
  EXPECT_EQ(plays("Audio/UI/click"), 2);
  EXPECT_EQ(own, 3);
}

TEST_F(SoundConfigTest, SoundButtonWithoutAButtonDoesNothing) {
  engine::SceneObject& o = world().createObject("Plain");
  auto& sb = o.addComponent<ink::SoundButton>();
  // Without a Button on the object the reference stays empty, and running a frame must still be
  // harmless.
  EXPECT_FALSE(sb.m_Btn);
  runFrames(1);
  EXPECT_TRUE(audio().playingVoices().empty());
}

// A cue table without clips, as a template that leaves them unset.
class ReloadTest : public SoundConfigTest {
 protected:
  // Adding the component by hand before anyone asks for the instance makes this one the instance.
  // The template is then not used, so the clips stay unset.
  SoundConfig& emptyCues() {
    auto& c = world().createObject("SoundConfig").addComponent<SoundConfig>();
    EXPECT_EQ(SoundConfig::getInstance(), &c);
    return c;
  }
  // Order matters for the missing clip report below: here sfx_tap_to_object comes before
  // sfx_click, unlike in the list used for the template.
  std::vector<const ink::AudioClipRef*> fieldsInTableOrder(SoundConfig& c) {
    return {&c.sfx_bgm_ingame, &c.sfx_bgm_home, &c.sfx_mission_complete, &c.sfx_mission_fail,
            &c.sfx_clap,       &c.sfx_tap_to_object, &c.sfx_click,     &c.sfx_true,
            &c.sfx_appear,     &c.sfx_typing,   &c.sfx_bubble,         &c.sfx_answer_false};
  }
  ink::ScopedTestMode testMode_{true};  // the loader's report goes through the switchable log
};

TEST_F(ReloadTest, LoadsEveryUnsetClipFromTheTable) {
  SoundConfig& c = emptyCues();
  // The click field gets the clip of another cue on purpose. If the reload replaced set fields,
  // the check below would find the real click clip in its place.
  c.sfx_click.set(clip("Audio/UI/true"), "Audio/UI/true");  // set clips stay as they are
  c.CheckReloadSounds();
  EXPECT_EQ(c.sfx_bgm_ingame.get(), clip("Audio/music/ingame"));
  EXPECT_EQ(c.sfx_bgm_ingame.path, "Audio/music/ingame");
  EXPECT_EQ(c.sfx_answer_false.get(), clip("Audio/UI/answer_false"));
  EXPECT_EQ(c.sfx_click.get(), clip("Audio/UI/true"));
  for (const ink::AudioClipRef* f : fieldsInTableOrder(c)) EXPECT_NE(f->get(), nullptr);
  EXPECT_TRUE(consoleLines(engine::LogLevel::Error).empty());

  // A reloaded clip must also be playable, not merely assigned.
  c.PlayMusicInGame();
  EXPECT_EQ(voicesOf("Audio/music/ingame").size(), 1u);
}

TEST_F(ReloadTest, MissingClipsAreReportedInTableOrderAndStayUnset) {
  // Removes all cue files before the table is made, then writes clap back. One of the 12 clips can
  // therefore load, which leaves 11 error lines and shows that a failure does not stop the rest of
  // the table.
  for (const auto& [path, seconds] : cueClipLengths()) std::filesystem::remove(fileOf(path));
  writeWav(fileOf("Audio/UI/clap"), 1.0);
  SoundConfig& c = emptyCues();
  c.CheckReloadSounds();

  // The short name in each line is the last part of the path, and comparing the whole list checks
  // the order as well as the texts.
  const std::vector<std::string> expected = {
      "Audio missing - ingame - Path: Audio/music/ingame",
      "Audio missing - home - Path: Audio/music/home",
      "Audio missing - result_win - Path: Audio/UI/result_win",
      "Audio missing - result_lose - Path: Audio/UI/result_lose",
      "Audio missing - tap_to_object - Path: Audio/UI/tap_to_object",
      "Audio missing - click - Path: Audio/UI/click",
      "Audio missing - true - Path: Audio/UI/true",
      "Audio missing - appear - Path: Audio/UI/appear",
      "Audio missing - typing - Path: Audio/UI/typing",
      "Audio missing - bubble - Path: Audio/UI/bubble",
      "Audio missing - answer_false - Path: Audio/UI/answer_false",
  };
  EXPECT_EQ(consoleLines(engine::LogLevel::Error), expected);
  EXPECT_NE(c.sfx_clap.get(), nullptr);
  EXPECT_EQ(c.sfx_click.get(), nullptr);
  // A failed load leaves the path empty too, so the field looks just as it did before the attempt.
  EXPECT_TRUE(c.sfx_click.path.empty());

  // Unset cues play nothing; the music selection still follows the rule.
  c.PlaySoundClick();
  // With no clip to loop, the call must pass quietly; the clap cue after it proves that the player
  // still works.
  c.PlayMusicInGame();
  EXPECT_TRUE(audio().playingVoices().empty());
  c.PlaySoundClap();
  EXPECT_EQ(voicesOf("Audio/UI/clap").size(), 1u);
}

// The packaged template against the packaged clips.
class PackagedCuesTest : public test::EngineFixture {
 protected:
  // This fixture builds on EngineFixture and not on SoundFixture, so it registers the component
  // sets itself, and it must do so before the first getInstance().
  void SetUp() override {
    ink::RegisterUtilsComponents(world().registry());
    ink::RegisterSettingsComponents(world().registry());
    ink::RegisterSoundComponents(world().registry());
  }
};

TEST_F(PackagedCuesTest, EveryCueOfTheTemplateHasItsClip) {
  // Without test mode the loader's reports would not reach the console, and the level check below
  // could pass without seeing a missing clip.
  ink::ScopedTestMode testMode(true);
  SoundConfig* c = SoundConfig::getInstance();
  ASSERT_NE(c, nullptr);
  for (const ink::AudioClipRef* f :
       {&c->sfx_bgm_ingame, &c->sfx_bgm_home, &c->sfx_mission_complete, &c->sfx_mission_fail, &c->sfx_clap,
        &c->sfx_click, &c->sfx_tap_to_object, &c->sfx_true, &c->sfx_appear, &c->sfx_typing, &c->sfx_bubble,
        &c->sfx_answer_false}) {
    SCOPED_TRACE(f->path);
    EXPECT_NE(f->get(), nullptr);
  }
  c->CheckReloadSounds();
  // With every clip set, the reload has nothing to complain about, so anything above Info points
  // to a problem in the packaged data.
  for (const auto& line : console().lines()) EXPECT_EQ(line.level, engine::LogLevel::Info) << line.text;

  c->PlayMusicInGame();
  runFrames(2);
  EXPECT_EQ(engine().audio().playingVoices().size(), 1u);
}

}  // namespace
}  // namespace sound_test

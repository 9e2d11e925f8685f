/*
 * Takes the player from a won level to the next one. Show arms a delayed callback and starts the
 * celebration; the callback brings the Next button and ends the celebration; a press then runs
 * through an optional advert to GoNext. m_Shows ties each delayed callback to its own Show, and
 * m_GoingNext covers the stretch between the press and the next level.
 */
#include "gameplay/popup_mission_complete.h"

#include "ads/ad_utils.h"
#include "engine/components/component_tweens.h"
#include "engine/core/scene_object.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "engine/tween/tween_service.h"
#include "engine/ui/button.h"
#include "engine/ui/skeleton_graphic.h"
#include "gameplay/game_data_manager.h"
#include "gameplay/scene_main_game.h"
#include "sound/sound_config.h"
#include "utils/call_func_delay.h"

namespace ink {

namespace {
constexpr float kNextPop = 1.25f, kNextStart = 0.15f;
constexpr float kNextGrow = 0.35f, kNextSettle = 0.15f;
constexpr float kClapToGoOut = 0.1f;
constexpr float kStampStart = 0.3f, kStampPop = 1.15f, kStampGrow = 0.25f, kStampSettle = 0.12f;
}  // namespace

// Without a button it answers the value already held, so the scale stays at its default of 1.
float PopupMissionComplete::ReadNextScale() const {
  const engine::Button* next = m_BtnNext.get();
  return next ? next->transform().localScale().x : m_FirstScaleBtnNext;
}

void PopupMissionComplete::awake() {
  Popup::awake();
  m_FirstScaleBtnNext = ReadNextScale();
  if (engine::Button* next = m_BtnNext.get()) {
    // The listener holds a handle, not `this`, so a click that arrives after the popup is gone
    // finds null and does nothing.
    const engine::Handle<PopupMissionComplete> self = handle<PopupMissionComplete>();
    next->onClick.add([self] {
      if (PopupMissionComplete* p = self.get()) p->OnClickNext();
    });
  }
  if (engine::SkeletonGraphic* mascot = m_AnimCongrats.get()) mascot->state().setMix("clap", "go_out", kClapToGoOut);
}

void PopupMissionComplete::start() {
  Popup::start();
  m_FirstScaleBtnNext = ReadNextScale();
}

void PopupMissionComplete::Show(GameLevelController* /*gameLevel*/) {
  m_GoingNext = false;
  if (engine::Button* next = m_BtnNext.get()) next->gameObject().setActive(false);
  // Each Show takes a new number. If it is shown at 0 s and again at 1.5 s, the callback at 2 s
  // carries 1 while m_Shows is 2 and is dropped; the one at 3.5 s acts.
  const int show = ++m_Shows;
  CallFuncDelay::CallFunc(NEXT_DELAY, true, engine::Handle<engine::Trackable>(this), [this, show] {
    if (show != m_Shows || !IsVisible()) return;  // hidden, or shown again since
    ShowNextButton();
    EndCelebration();
  });
  Popup::Show();
  StartCelebration();
  if (SoundConfig* cues = SoundConfig::getInstance()) {
    cues->PlaySoundMissionComplete();
    cues->PlaySoundClap();
    cues->StopMusicInGame();
  }
  if (SceneMainGame* game = SceneMainGame::getInstance()) game->LoadCacheAds();
}

void PopupMissionComplete::ShowNextButton() {
  engine::Button* next = m_BtnNext.get();
  if (!next) return;
  engine::SceneObject& o = next->gameObject();
  o.setActive(true);
  // The pop is relative to the button's own scale: from 0.8 it starts at 0.12, peaks at 1.0 and
  // settles at 0.8. The x scale is used for all three axes.
  const float s = m_FirstScaleBtnNext;
  o.transform().setLocalScale({s * kNextStart, s * kNextStart, s * kNextStart});
  if (engine::TweenService* tweens = world().service<engine::TweenService>()) {
    tweens->sequence()
        .append(engine::tweenScale(*tweens, o, {s * kNextPop, s * kNextPop, s * kNextPop}, kNextGrow))
        .append(engine::tweenScale(*tweens, o, {s, s, s}, kNextSettle))
        .target(engine::Handle<engine::SceneObject>(&o));
  } else {
    o.transform().setLocalScale({s, s, s});
  }
}

void PopupMissionComplete::StartCelebration() {
  if (engine::SceneObject* stamp = m_Stamp.get()) stamp->setActive(false);
  if (engine::SceneObject* shadow = m_MascotShadow.get()) shadow->setActive(true);
  if (engine::SkeletonGraphic* confetti = m_ParticeCongrats.get()) {
    confetti->gameObject().setActive(true);
    confetti->clearTracks();
    confetti->setAnimation(0, "burst", false);
  }
  if (engine::SkeletonGraphic* mascot = m_AnimCongrats.get()) {
    mascot->clearTracks();
    mascot->setAnimation(0, "go_in", false);
    // Queued behind "go_in" on the same track, the clap loops until EndCelebration replaces it
    // with "go_out".
    mascot->addAnimation(0, "clap", true, 0);
  }
}

void PopupMissionComplete::EndCelebration() {
  // The burst throws its confetti once: stopping it means throwing no more,
  // and the pieces in the air fall and fade out on their own.
  if (engine::SkeletonGraphic* mascot = m_AnimCongrats.get()) mascot->setAnimation(0, "go_out", false);
  if (engine::SceneObject* shadow = m_MascotShadow.get()) shadow->setActive(false);
  if (engine::SceneObject* stamp = m_Stamp.get()) {
    stamp->setActive(true);
    // The stamp's scale is set outright and ends at 1, whatever scale its template gave it. The
    // sequence runs on real time, like the delay that leads here.
    stamp->transform().setLocalScale({kStampStart, kStampStart, 1});
    if (engine::TweenService* tweens = world().service<engine::TweenService>()) {
      tweens->sequence()
          .append(engine::tweenScale(*tweens, *stamp, {kStampPop, kStampPop, 1}, kStampGrow))
          .append(engine::tweenScale(*tweens, *stamp, {1, 1, 1}, kStampSettle))
          .target(engine::Handle<engine::SceneObject>(stamp))
          .realTime();
    } else {
      stamp->transform().setLocalScale({1, 1, 1});
    }
  }
}

void PopupMissionComplete::OnClickNext() {
  if (m_GoingNext) return;
  if (SoundConfig* cues = SoundConfig::getInstance()) cues->PlaySoundClick();
  if (SceneMainGame* game = SceneMainGame::getInstance()) game->LogEvent(GameLog::Events::next_click);
  const bool canShow = AdUtils::CanShowInterstitial();
  if (engine::Button* next = m_BtnNext.get()) next->gameObject().setActive(false);
  // Set before the advert is asked for: if the answer came within that call, GoNext would clear
  // the flag first, and setting it afterwards would block later presses.
  m_GoingNext = true;
  if (canShow) {
    const engine::Handle<PopupMissionComplete> self = handle<PopupMissionComplete>();
    // Shared so that copies of the callback see the same flag. A second report would otherwise run
    // GoNext again and skip a level.
    auto answered = std::make_shared<bool>(false);
    AdUtils::ShowInterstitial(
        PLACE,
        [self, answered](bool) {
          if (*answered) return;  // only the first report counts
          *answered = true;
          if (PopupMissionComplete* p = self.get()) p->GoNext();
        },
        false);
  } else {
    AdUtils::ReloadInterstitial([](bool) {});
    GoNext();
  }
}

void PopupMissionComplete::GoNext() {
  // The level number has to move on first, because StartLevel loads whatever level the data
  // manager holds as current.
  if (GameDataManager* data = GameDataManager::getInstance()) data->NextLevel();
  if (SceneMainGame* game = SceneMainGame::getInstance()) game->StartLevel();
  m_GoingNext = false;
  Hide();
}

void RegisterPopupMissionComplete(engine::ComponentRegistry& registry) {
  registry.add<PopupMissionComplete>("PopupMissionComplete")
      .base<Popup>()
      .field("m_AnimCongrats", &PopupMissionComplete::m_AnimCongrats)
      .field("m_ParticeCongrats", &PopupMissionComplete::m_ParticeCongrats)
      .field("m_BtnNext", &PopupMissionComplete::m_BtnNext)
      .field("m_MascotShadow", &PopupMissionComplete::m_MascotShadow)
      .field("m_Stamp", &PopupMissionComplete::m_Stamp);
}

}  // namespace ink

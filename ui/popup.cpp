/*
 * Takes a panel and its veil through a show and hide cycle driven by two separate tweens. Show and
 * Hide cancel what is running, set m_State and start new tweens; the callback at the end of the
 * panel's sequence then moves the state on to Shown or, through FinishHide, to Hidden. Without a
 * tween service or a panel, both reach the end state at once. onDisable carries an interrupted
 * animation to its end.
 */
#include "ui/popup.h"

#include "engine/components/component_tweens.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_tweens.h"
#include "sound/sound_config.h"

namespace ink {

namespace {
// Black at alpha 0, so a fade between this and the dark veil changes alpha alone.
constexpr engine::Color kVeilClear{0, 0, 0, 0};
}

void Popup::awake() { Group(); }

void Popup::start() { AddSoundClickForButtons(); }

void Popup::onDisable() {
  // Deactivated from outside (its parent, say) in the middle of an
  // animation: it jumps to the end of it, so that reactivating the parent
  // never brings back a half-scaled panel or a veil that blocks touches
  // over nothing.
  KillTweens();
  if (m_State == State::Showing) {
    if (engine::Image* panel = popup.get()) panel->transform().setLocalScale({1, 1, 1});
    if (engine::Image* veil = popupBG.get()) veil->color = {0, 0, 0, kVeilAlpha};
    m_State = State::Shown;
  } else if (m_State == State::Hiding) {
    if (engine::Image* panel = popup.get()) panel->transform().setLocalScale({0, 0, 1});
    if (engine::Image* veil = popupBG.get()) veil->color = kVeilClear;
    FinishHide();
  }
}

// Added on demand, so a template without a CanvasGroup works too.
engine::CanvasGroup& Popup::Group() { return gameObject().getOrAddComponent<engine::CanvasGroup>(); }

Popup::State Popup::GetState() const {
  // m_State can still read Shown under an inactive parent, so the hierarchy is asked first.
  if (!gameObject().activeInHierarchy()) return State::Hidden;
  return m_State;
}

void Popup::KillTweens() {
  m_PanelTween.kill();
  m_VeilTween.kill();
  m_PanelTween = {};
  m_VeilTween = {};
}

void Popup::Show() {
  KillTweens();
  // Withdraws a destroy request left by the hide this call interrupts: Hide(true) then Show()
  // keeps the popup.
  m_DestroyAtEnd = false;
  gameObject().setActive(true);
  m_State = State::Showing;
  Group().interactable = true;
  engine::TweenService* tweens = world().service<engine::TweenService>();
  const engine::Handle<Popup> self = handle<Popup>();

  if (engine::Image* panel = popup.get()) {
    engine::SceneObject& o = panel->gameObject();
    o.transform().setLocalScale({0, 0, 0});
    if (tweens) {
      // The state becomes Shown after 0.2 + 0.1 = 0.3 s, while the veil goes on darkening until
      // 0.5 s.
      m_PanelTween = tweens->sequence()
                         .append(engine::tweenScale(*tweens, o, {1.2f, 1.2f, 1}, kShowPop))
                         .append(engine::tweenScale(*tweens, o, {1, 1, 1}, kShowSettle))
                         .appendCallback([self] {
                           if (Popup* p = self.get(); p && p->m_State == State::Showing) p->m_State = State::Shown;
                         })
                         .realTime();
    } else {
      o.transform().setLocalScale({1, 1, 1});
    }
  }
  if (engine::Image* veil = popupBG.get()) {
    veil->color = kVeilClear;
    const engine::Color dark{0, 0, 0, kVeilAlpha};
    if (tweens) m_VeilTween = engine::tweenColor(*tweens, *veil, dark, kVeilFade).realTime();
    else veil->color = dark;
  }
  // Without a panel sequence no callback will report the end, so the state is settled here.
  if (!tweens || !popup) m_State = State::Shown;
}

void Popup::Hide(bool forceDestroy) {
  if (m_State == State::Hiding && gameObject().activeInHierarchy()) {
    // The flag can turn on here but not off: Hide(true) followed by Hide(false) still destroys.
    m_DestroyAtEnd = m_DestroyAtEnd || forceDestroy;
    return;
  }
  // activeSelf, not activeInHierarchy: a popup that is merely under an inactive parent still has
  // to be closed.
  if (!gameObject().activeSelf()) {
    if (forceDestroy) world().destroy(gameObject());
    return;
  }
  KillTweens();
  m_State = State::Hiding;
  m_DestroyAtEnd = forceDestroy;
  Group().interactable = false;
  engine::TweenService* tweens = world().service<engine::TweenService>();
  const engine::Handle<Popup> self = handle<Popup>();
  engine::Image* panel = popup.get();
  if (!tweens || !panel) {
    FinishHide();
    return;
  }
  engine::SceneObject& o = panel->gameObject();
  m_PanelTween = tweens->sequence()
                     .append(engine::tweenScale(*tweens, o, {1.2f, 1.2f, 1}, kHideSwell))
                     .append(engine::tweenScale(*tweens, o, {0, 0, 1}, kHideShrink))
                     .appendCallback([self] {
                       if (Popup* p = self.get(); p && p->m_State == State::Hiding) p->FinishHide();
                     })
                     .realTime();
  if (engine::Image* veil = popupBG.get()) m_VeilTween = engine::tweenColor(*tweens, *veil, kVeilClear, kVeilFade).realTime();
}

void Popup::FinishHide() {
  const bool destroy = m_DestroyAtEnd;
  // Set before the deactivation below, because onDisable calls FinishHide again if it still finds
  // Hiding.
  m_State = State::Hidden;
  m_DestroyAtEnd = false;
  m_PanelTween = {};
  gameObject().setActive(false);  // onDisable ends the veil's fade
  if (destroy) world().destroy(gameObject());
}

void Popup::AddSoundClickForButtons() {
  for (engine::Button* button : gameObject().getComponentsInChildren<engine::Button>(false)) {
    // The test keeps a repeated call from adding a second click cue to the same button.
    if (!button->gameObject().getComponent<SoundButton>()) button->gameObject().addComponent<SoundButton>();
  }
}

}  // namespace ink

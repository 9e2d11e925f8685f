/*
 * Both texts are driven by tween sequences whose final callback retires the object: the toast is
 * destroyed, the guide only deactivated and reused. Showing again therefore has to stop the
 * earlier sequence before building a new one, or the old ending would hit the new text. Callbacks
 * hold handles rather than pointers, since the component may be gone when they fire. Without a
 * TweenService the text appears at once and no timed ending is scheduled.
 */
#include "ui/toast.h"

#include "engine/components/component_tweens.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "utils/simple_log.h"

namespace ink {

namespace {

// Null when the world has no tween service; callers check for it.
engine::TweenService* Tweens(engine::World& w) { return w.service<engine::TweenService>(); }

}  // namespace

// ---- Toast ------------------------------------------------------------------------------

Toast* Toast::Make() {
  engine::World* world = engine::World::current();
  if (!world) return nullptr;
  engine::SceneObject* made = world->instantiate(PREFAB_PATH);
  Toast* toast = made ? made->getComponentInChildren<Toast>(true) : nullptr;
  if (!toast) {
    // A template without a Toast in it is of no use, so its object is removed rather than left in
    // the scene.
    if (made) world->destroy(*made);
    return nullptr;
  }
  made->setName("Toast");
  return toast;
}

Toast* Toast::getInstance() {
  if (Toast* live = instance.get()) return live;
  Toast* made = Make();
  // awake() normally registers the toast; this covers one whose awake() has not run by now.
  if (made && !instance) instance = engine::Handle<Toast>(made);
  return made;
}

// While another toast is the instance, awake() marks the new one for destruction, and showToast on
// the returned pointer then does nothing.
Toast* Toast::newInstance() { return Make(); }

void Toast::awake() {
  if (Toast* live = instance.get(); live && live != this) {
    // The whole template goes, not just this component's object, which may be a child.
    // Deactivating first keeps it from showing until the destruction takes place.
    engine::SceneObject& root = transform().root().gameObject();
    root.setActive(false);
    world().destroy(root);
    return;
  }
  instance = engine::Handle<Toast>(this);
  world().dontDestroyOnLoad(transform().root().gameObject());
  if (engine::Text* t = txt.get()) currentColor = t->color;
}

// Must choose its target in the same order as Fade(): the fade tween reads through one and writes
// through the other, so a mismatch would animate from an unrelated alpha.
void Toast::SetFade(float alpha) {
  engine::SceneObject* holder = mainTextHolder.get();
  if (engine::CanvasGroup* g = holder ? holder->getComponent<engine::CanvasGroup>() : nullptr) g->alpha = alpha;
  else if (engine::Text* t = txt.get()) t->setAlpha(alpha);
}

float Toast::Fade() const {
  engine::SceneObject* holder = mainTextHolder.get();
  if (engine::CanvasGroup* g = holder ? holder->getComponent<engine::CanvasGroup>() : nullptr) return g->alpha;
  if (engine::Text* t = txt.get()) return t->alpha();
  return 1;
}

void Toast::showToast(const std::string& text, float duration) {
  if (gameObject().destroyPending() || gameObject().destroyed()) return;
  SimpleLog::Log("Show toast", duration);
  gameObject().setActive(true);
  engine::TweenService* tweens = Tweens(world());
  // This has to come before `rest` is read. With a rest scale of 1, a pop interrupted at 1.8 would
  // otherwise make 1.8 the new resting scale, and the toast would stay enlarged.
  m_Pop.complete();  // an earlier pop lands on its scale first
  // Killed, not completed: completing could run the final callback, which destroys this toast.
  m_Sequence.kill();
  if (engine::SceneObject* holder = mainTextHolder.get(); holder && tweens) {
    const engine::Vec3 rest = holder->transform().localScale();
    holder->transform().setLocalScale({kPopScale, kPopScale, kPopScale});
    m_Pop = engine::tweenScale(*tweens, *holder, rest, kPopTime);
  }
  if (engine::Text* t = txt.get()) t->text = text;
  // Nothing will destroy the toast in this case; it stays up until forceHideToast() or another
  // owner removes it.
  if (!tweens) {
    SetFade(1);
    return;
  }
  tweens->setSpeed(1);
  const engine::Handle<Toast> self = handle<Toast>();
  auto fade = [&](float to, float seconds) {
    return tweens->to<float>(self, [](Toast& t) { return t.Fade(); }, [](Toast& t, const float& a) { t.SetFade(a); },
                             to, seconds);
  };
  // With a duration of 1.5 the object is destroyed after 0.1 + 1.5 + 0.1 = 1.7 s.
  m_Sequence = tweens->sequence()
                   .append(fade(1, kFadeTime))
                   .appendInterval(duration)
                   .append(fade(0, kFadeTime))
                   .appendCallback([self] {
                     if (Toast* t = self.get()) t->world().destroy(t->transform().root().gameObject());
                   });
}

void Toast::forceHideToast() {
  stopAllRoutines();
  // A showToast before the sequence's end reactivates the toast and kills that sequence, so the
  // toast can be reused until then.
  gameObject().setActive(false);
}

// ---- GuideText ---------------------------------------------------------------------

GuideText* GuideText::getInstance() {
  if (GuideText* live = instance.get()) return live;
  engine::World* world = engine::World::current();
  if (!world) return nullptr;
  engine::SceneObject* made = world->instantiate(PREFAB_PATH);
  GuideText* guide = made ? made->getComponentInChildren<GuideText>(true) : nullptr;
  if (!guide) {
    if (made) world->destroy(*made);
    return nullptr;
  }
  made->setName("GuideText");
  if (!instance) instance = engine::Handle<GuideText>(guide);
  // A new guide starts hidden, so IsShowing() is false until ShowGuide activates it.
  guide->gameObject().setActive(false);
  return guide;
}

void GuideText::awake() {
  if (GuideText* live = instance.get(); live && live != this) {
    engine::SceneObject& root = transform().root().gameObject();
    root.setActive(false);
    world().destroy(root);
    return;
  }
  instance = engine::Handle<GuideText>(this);
  world().dontDestroyOnLoad(transform().root().gameObject());
  // A starting value only: ShowGuide replaces it with the title's colour at alpha 0 when there is
  // a title label.
  if (engine::Text* t = lbMsgSingle.get()) currentColor = t->color;
}

// Also false while a parent object is inactive, even if the guide itself is active.
bool GuideText::IsShowing() const { return gameObject().activeInHierarchy(); }

// The label fades are started from a callback as tweens of their own, outside the guide's
// sequence, so killing the sequence's target does not stop them.
void GuideText::KillTextFades() {
  engine::TweenService* tweens = Tweens(world());
  if (!tweens) return;
  for (const auto* label : {&lbMsgSingle, &lbMsg, &lbTitle}) {
    if (engine::Text* t = label->get()) tweens->killTarget(t);
  }
}

void GuideText::FadeTexts(float alpha) {
  engine::TweenService* tweens = Tweens(world());
  for (const auto* label : {&lbMsgSingle, &lbMsg, &lbTitle}) {
    engine::Text* t = label->get();
    if (!t) continue;
    if (tweens) engine::tweenAlpha(*tweens, *t, alpha, kStepTime);
    else t->setAlpha(alpha);
  }
}

void GuideText::ShowGuide(const std::string& title, const std::string& msg, float duration) {
  engine::SceneObject& self = gameObject();
  self.setActive(true);
  engine::TweenService* tweens = Tweens(world());
  // Matches the target given to the sequence below; without the same key an earlier timed guide
  // would go on and hide this one.
  if (tweens) tweens->killTarget(&self);
  KillTextFades();

  const bool single = msg.empty();
  if (engine::Text* t = lbMsgSingle.get()) t->gameObject().setActive(single);
  if (engine::Text* t = lbTitle.get()) t->gameObject().setActive(!single);
  if (engine::Text* t = lbMsg.get()) t->gameObject().setActive(!single);
  if (engine::Text* t = lbTitle.get()) t->text = title;
  // The title goes to both labels because only one of them is active: ShowGuide("Tip", "", 3)
  // shows it in lbMsgSingle.
  if (engine::Text* t = lbMsgSingle.get()) t->text = title;
  if (engine::Text* t = lbMsg.get()) t->text = msg;

  self.transform().setLocalScale({0, 0, 0});
  // Transparent at first, so the labels stay invisible while the guide grows and FadeTexts(1) has
  // a range to cover. All three take the title's colour.
  if (engine::Text* t = lbTitle.get()) currentColor = t->color.withAlpha(0);
  for (const auto* label : {&lbMsgSingle, &lbMsg, &lbTitle}) {
    if (engine::Text* t = label->get()) t->color = currentColor;
  }

  if (!tweens) {
    self.transform().setLocalScale({1, 1, 1});
    FadeTexts(1);
    return;
  }
  const engine::Handle<GuideText> guide = handle<GuideText>();
  auto seq = tweens->sequence();
  seq.target(&self)
      .append(engine::tweenScale(*tweens, self, {1, 1, 1}, kStepTime))
      .appendCallback([guide] {
        if (GuideText* g = guide.get()) g->FadeTexts(1);
      });
  // For a duration of 3, scaling ends at 0.15 s, the texts are opaque at about 0.3 s, and fading
  // out starts at 3.15 s. FadeTexts returns at once, so the shrink runs beside it and the guide
  // hides at 3.3 s. The wait thus includes the fade-in.
  if (duration > 0) {
    seq.appendInterval(duration)
        .appendCallback([guide] {
          if (GuideText* g = guide.get()) g->FadeTexts(0);
        })
        .append(engine::tweenScale(*tweens, self, {0, 0, 0}, kStepTime))
        .appendCallback([guide] {
          if (GuideText* g = guide.get()) g->ForceHideGuideText();
        });
  }
}

void GuideText::ForceHideGuideText() {
  gameObject().setActive(false);
  // Ends a sequence still waiting when the hide comes from outside, so it cannot act on a guide
  // shown later. The timed sequence also arrives here from its own last callback.
  if (engine::TweenService* tweens = Tweens(world())) tweens->killTarget(&gameObject());
}

// The strings are the keys under which templates and scenes name these types and fields, so
// renaming a member must leave its string alone.
void RegisterToastAndGuide(engine::ComponentRegistry& registry) {
  registry.add<Toast>("Toast")
      .field("mainTextHolder", &Toast::mainTextHolder)
      .field("txt", &Toast::txt)
      .field("currentColor", &Toast::currentColor);
  registry.add<GuideText>("GuideText")
      .field("lbMsgSingle", &GuideText::lbMsgSingle)
      .field("lbMsg", &GuideText::lbMsg)
      .field("lbTitle", &GuideText::lbTitle)
      .field("currentColor", &GuideText::currentColor);
}

}  // namespace ink

#pragma once
// Toast and GuideText: the two transient on-screen texts of the UI kit,
// each a single instance made from its template on first use.
//
//   Toast::getInstance()->showToast("Saved", 1.5f);
//   GuideText::getInstance()->ShowGuide("Draw one line through every dot", 3);
//   GuideText::getInstance()->ShowGuide("Tip", "Start where the arrow points", 0);  // until hidden
//   GuideText::getInstance()->ForceHideGuideText();
//
// Toast ("Prefabs/Utils/Toast"): showToast(text, duration) logs "Show toast"
// with the duration (SimpleLog), activates the toast, pops `mainTextHolder`
// from scale 2.5 back to its scale in 0.2 s, shows the text, sets the tween
// library's speed to 1 and plays, on scaled game time: fade in (0.1 s),
// wait `duration`, fade out (0.1 s), then destroys the toast's object (the
// next getInstance() makes a fresh one). The fade is the holder's
// CanvasGroup when it has one (the pill behind the text fades with it),
// else the text's alpha. A later showToast on the same toast replaces the
// running one (the first one's end no longer cuts the second short).
// forceHideToast() stops the toast's routines and deactivates it at once;
// its sequence runs on and destroys the object at its end.
//
// GuideText ("Prefabs/Utils/GuideText"): ShowGuide(title, msg, duration)
// activates it, shows `lbMsgSingle` alone when msg is empty (else `lbTitle`
// and `lbMsg`), sets the texts, scales the guide from 0 to 1 in 0.15 s and
// then fades the texts in (0.15 s). With duration > 0 it waits that long,
// fades the texts out and scales to 0 (0.15 s each, together), then hides
// (ForceHideGuideText). With duration <= 0 it stays until
// ForceHideGuideText(), which deactivates it and kills its sequence. All on
// scaled game time. A new ShowGuide stops the previous guide's sequence and
// fades, so an earlier timed guide never hides a later one.
//
// Lifetime: the first component of each class to wake becomes `instance`
// and survives scene loads, remembering its text colour (`currentColor`);
// a later one, while that lives, destroys its own object (and shows
// nothing). getInstance() does not search the scenes.

#include <string>
#include <string_view>

#include "engine/base/handle.h"
#include "engine/base/math.h"
#include "engine/core/component.h"
#include "engine/tween/tween_service.h"

namespace engine {
class ComponentRegistry;
class SceneObject;
class Text;
}  // namespace engine

namespace ink {

class Toast : public engine::Component {
 public:
  static constexpr const char* PREFAB_PATH = "Prefabs/Utils/Toast";
  static constexpr float kPopScale = 2.5f, kPopTime = 0.2f, kFadeTime = 0.1f;
  std::string_view typeName() const override { return "Toast"; }

  static inline engine::Handle<Toast> instance;
  engine::Handle<engine::SceneObject> mainTextHolder;
  engine::Handle<engine::Text> txt;
  engine::Color currentColor = engine::Color::white();

  // The live toast, else a new one from the template; null without a World
  // or a template.
  static Toast* getInstance();
  // A new toast from the template, not registered (it destroys itself when
  // another toast is the instance).
  static Toast* newInstance();

  void showToast(const std::string& text, float duration);
  void forceHideToast();

 protected:
  void awake() override;

 private:
  static Toast* Make();
  void SetFade(float alpha);
  float Fade() const;

  engine::TweenHandle m_Sequence;
  engine::TweenHandle m_Pop;
};

class GuideText : public engine::Component {
 public:
  static constexpr const char* PREFAB_PATH = "Prefabs/Utils/GuideText";
  static constexpr float kStepTime = 0.15f;
  std::string_view typeName() const override { return "GuideText"; }

  static inline engine::Handle<GuideText> instance;
  engine::Handle<engine::Text> lbMsgSingle;
  engine::Handle<engine::Text> lbMsg;
  engine::Handle<engine::Text> lbTitle;
  engine::Color currentColor = engine::Color::white();

  static GuideText* getInstance();

  void ShowGuide(const std::string& text, float duration) { ShowGuide(text, "", duration); }
  void ShowGuide(const std::string& title, const std::string& msg, float duration);
  void ForceHideGuideText();

  // True from a ShowGuide until the guide hides.
  bool IsShowing() const;

 protected:
  void awake() override;

 private:
  void FadeTexts(float alpha);
  void KillTextFades();
};

void RegisterToastAndGuide(engine::ComponentRegistry& registry);

}  // namespace ink

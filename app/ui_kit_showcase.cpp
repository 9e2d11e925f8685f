/*
 * Drives a demo screen in which each button shows off one widget. start looks the widgets up by
 * name, ties buttons to handlers through Bind and seeds the switches from GameSetting; after that,
 * taps do the work and write the result to the status line. Popups, counters and delays answer
 * later, so their callbacks hold handles, not pointers, and do nothing to a controller that is
 * gone. Missing widgets are skipped, so a partial scene still runs. Apart from the taps, update
 * moves the ink dot and the pencil line each frame to follow the stage card.
 */
#include "app/ui_kit_showcase.h"

#include <cmath>

#include "app/settings/game_setting.h"
#include "engine/core/camera.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "gameplay/camera_fitting.h"
#include "gameplay/game_data_manager.h"
#include "ui/anim_show_ui.h"
#include "ui/counting_label.h"
#include "ui/ol_popup_loading.h"
#include "ui/popup_message.h"
#include "ui/progress_bar.h"
#include "ui/toast.h"
#include "ui/widgets.h"
#include "utils/call_func_delay.h"
#include "utils/my_utils.h"

namespace ink {

engine::SceneObject* UIKitShowcase::Find(std::string_view name) const {
  return MyUtils::getChildGameObject(&gameObject(), name);
}

std::string UIKitShowcase::Status() const {
  const engine::Text* t = m_Status.get();
  return t ? t->text : std::string();
}

void UIKitShowcase::SetStatus(const std::string& text) {
  if (engine::Text* t = m_Status.get()) t->text = text;
}

// Takes a pointer to member so that one function can wire every grid button. A name that is
// missing, or an object without a Button, is passed over silently, so a misspelt name shows up as
// a button that does nothing.
void UIKitShowcase::Bind(std::string_view name, void (UIKitShowcase::*action)()) {
  engine::SceneObject* o = Find(name);
  engine::Button* button = o ? o->getComponent<engine::Button>() : nullptr;
  if (!button) return;
  const engine::Handle<UIKitShowcase> self = handle<UIKitShowcase>();
  button->onClick.add([self, action] {
    if (UIKitShowcase* s = self.get()) (s->*action)();
  });
}

void UIKitShowcase::start() {
  // The override replaces the base version, so the base's own start-up work happens just because
  // of this call.
  MyScene::start();
  if (engine::SceneObject* o = Find("Status")) m_Status = o->getComponent<engine::Text>();
  if (engine::SceneObject* o = Find("Score")) m_Score = o->getComponent<CountingLabel>();
  if (engine::SceneObject* o = Find("Card")) m_Card = o->getComponent<AnimShowUI>();
  if (engine::SceneObject* o = Find("Badge")) m_Badge = o->getComponent<AnimShowUI>();
  m_Stage = Find("Stage");
  m_Rig = world().findObjectOfType<CameraControl>(true);  // idle rigs are disabled
  // The dot and the pointer live in the world, not under this canvas, so they are looked up
  // through the world instead of Find.
  m_Dot = world().find("InkDot");
  m_Pointer = world().find("Pointer");
  // Matches the initial m_ScoreTarget of 0, so the first tap on the count button runs from 0 to
  // 125.
  if (CountingLabel* score = m_Score.get()) score->SetValue(0);

  Bind("BtnMessage", &UIKitShowcase::OnMessage);
  Bind("BtnTwoButtons", &UIKitShowcase::OnTwoButtons);
  Bind("BtnAdMessage", &UIKitShowcase::OnAdMessage);
  Bind("BtnLoading", &UIKitShowcase::OnLoading);
  Bind("BtnToast", &UIKitShowcase::OnToast);
  Bind("BtnGuide", &UIKitShowcase::OnGuide);
  Bind("BtnGuideStay", &UIKitShowcase::OnGuideStay);
  Bind("BtnCount", &UIKitShowcase::OnCount);
  Bind("BtnHintAdd", &UIKitShowcase::OnHintAdd);
  Bind("BtnHintSpend", &UIKitShowcase::OnHintSpend);
  Bind("BtnSlide", &UIKitShowcase::OnSlide);
  Bind("BtnPopCard", &UIKitShowcase::OnPopCard);
  Bind("BtnShake", &UIKitShowcase::OnShake);
  Bind("BtnLoadScene", &UIKitShowcase::OnLoadScene);

  GameSetting* settings = GameSetting::getInstance();
  const engine::Handle<UIKitShowcase> self = handle<UIKitShowcase>();
  // The helper itself captures by reference, which is fine because it is used only inside start.
  // The callback it installs outlives start, so it copies what it needs; label may stay a plain
  // pointer because the callers pass string literals.
  auto toggle = [&](std::string_view name, bool value, auto save, const char* label) {
    engine::SceneObject* o = Find(name);
    ButtonToggle* t = o ? o->getComponent<ButtonToggle>() : nullptr;
    if (!t) return;
    // The stored value goes in before the callback is attached, so showing the current setting
    // cannot itself write to the store or change the status line.
    t->SetValue(value);
    t->Callback = [self, save, label](bool on) {
      // The settings object is looked up again at each tap instead of being captured, and the
      // choice is saved even if this controller no longer exists.
      if (GameSetting* s = GameSetting::getInstance()) (s->*save)(on);
      if (UIKitShowcase* me = self.get()) me->SetStatus(std::string(label) + (on ? " on" : " off"));
    };
  };
  if (settings) {
    toggle("SwitchSound", settings->SOUND, &GameSetting::SaveSetting_Sound, "Sound");
    toggle("SwitchAnim", settings->ANIM_UI, &GameSetting::SaveSetting_AnimUI, "Animations");
  }
  SetStatus("Tap a button");
}

void UIKitShowcase::update() {
  // The world demo sits under the stage card, whatever the screen's shape.
  engine::SceneObject* stage = m_Stage.get();
  engine::Camera* cam = world().mainCamera();
  const auto* rect = stage ? stage->getComponent<engine::RectTransform>() : nullptr;
  if (!rect || !cam) return;
  const engine::Rect r = rect->screenRect();
  // Points are taken as fractions of the card's screen rectangle and then converted to world
  // space. For a card at (100, 200) sized 400 by 300, the orbit's centre is pixel (372, 356), the
  // pencil sits at (268, 296) and the far corner is (500, 500).
  const engine::Vec3 centre = cam->screenToWorldPoint({r.x + r.width * 0.68f, r.y + r.height * 0.52f, 0});
  const engine::Vec3 left = cam->screenToWorldPoint({r.x + r.width * 0.42f, r.y + r.height * 0.32f, 0});
  const engine::Vec3 corner = cam->screenToWorldPoint({r.x + r.width, r.y + r.height, 0});
  // The orbit takes 55% of the shorter distance from centre to corner, so it stays inside the
  // card: distances of 3.2 and 2.4 give 1.32. The floor of 0.2 keeps the dot moving visibly when
  // the card is tiny, even if the orbit then reaches past it.
  const float radius = std::max(0.2f, std::min(corner.x - centre.x, corner.y - centre.y) * 0.55f);
  const double t = world().time().time;
  if (engine::SceneObject* dot = m_Dot.get()) {
    // The angle comes from the total time, not from a sum of steps, so the frame rate does not
    // alter the path. At 1.3 radians per second a lap takes about 4.8 s, and the factor 0.7
    // flattens the circle into an ellipse: a radius of 1.32 across gives 0.92 up and down.
    dot->transform().setPosition({centre.x + radius * static_cast<float>(std::cos(t * 1.3)),
                                  centre.y + radius * 0.7f * static_cast<float>(std::sin(t * 1.3)), 0});
  }
  if (engine::SceneObject* pointer = m_Pointer.get()) pointer->transform().setPosition({left.x, left.y, 0});
}

void UIKitShowcase::OnMessage() {
  const engine::Handle<UIKitShowcase> self = handle<UIKitShowcase>();
  PopupMessage::Show("Popups pop in with a little overshoot while the veil darkens the screen behind them.",
                     "Message", "Got it", [self] {
                       if (UIKitShowcase* s = self.get()) s->SetStatus("Message: Got it");
                     });
  SetStatus("Message shown");
}

void UIKitShowcase::OnTwoButtons() {
  const engine::Handle<UIKitShowcase> self = handle<UIKitShowcase>();
  PopupMessage::Show2Btns(
      "Spend one hint to reveal the next point?", "Use a hint", "No",
      [self] {
        if (UIKitShowcase* s = self.get()) s->SetStatus("Hint: No");
      },
      "Yes",
      [self] {
        // The hint is spent whether or not this controller is still alive; just the status text
        // depends on it. Missing game data counts as a refusal and reads "none left".
        GameDataManager* data = GameDataManager::getInstance();
        const bool spent = data && data->SpendHint(1);
        if (UIKitShowcase* s = self.get()) s->SetStatus(spent ? "Hint: spent one" : "Hint: none left");
      });
  SetStatus("Question shown");
}

void UIKitShowcase::OnAdMessage() {
  const engine::Handle<UIKitShowcase> self = handle<UIKitShowcase>();
  // Text only: no advert is requested here and no hints are added.
  OLPopupMessage::Show("The test advert closed and granted its reward.", "Ad test", "OK", [self] {
    if (UIKitShowcase* s = self.get()) s->SetStatus("Ad message: OK");
  });
  SetStatus("Ad message shown");
}

void UIKitShowcase::OnLoading() {
  OLPopupLoading* loading = OLPopupLoading::getInstance();
  if (!loading) return;
  loading->Show();
  const engine::Handle<UIKitShowcase> self = handle<UIKitShowcase>();
  // Unlike the splash scene's delays, this one is given no owner. The overlay must be hidden even
  // if this controller is destroyed within the 1.5 s, or it would be left on screen.
  CallFuncDelay::CallFunc(1.5f, true, [self] {
    if (OLPopupLoading* l = OLPopupLoading::getInstance()) l->Hide();
    if (UIKitShowcase* s = self.get()) s->SetStatus("Loading: done");
  });
  SetStatus("Loading...");
}

void UIKitShowcase::OnToast() {
  if (Toast* toast = Toast::getInstance()) toast->showToast("Saved to your notebook", 1.5f);
  SetStatus("Toast shown");
}

void UIKitShowcase::OnGuide() {
  // Both guide buttons share one GuideText, so this timed text replaces a staying one. Clearing
  // the flag makes the next tap on the other button show its guide instead of hiding this one.
  m_GuideStays = false;
  if (GuideText* guide = GuideText::getInstance()) guide->ShowGuide("Draw one line through every dot", 3);
  SetStatus("Guide for 3 s");
}

void UIKitShowcase::OnGuideStay() {
  GuideText* guide = GuideText::getInstance();
  if (!guide) return;
  // Both tests are needed: the flag says the staying guide was the last one shown from here, and
  // IsShowing says it is still up. If something else has hidden it, the tap shows it again.
  if (m_GuideStays && guide->IsShowing()) {
    guide->ForceHideGuideText();
    m_GuideStays = false;
    SetStatus("Guide hidden");
    return;
  }
  guide->ShowGuide("Tip", "This guide stays until you tap the button again.", 0);
  m_GuideStays = true;
  SetStatus("Guide stays");
}

void UIKitShowcase::OnCount() {
  CountingLabel* score = m_Score.get();
  if (!score) return;
  // Successive taps aim at 125, 250, 375, 500 and then 0 again.
  m_ScoreTarget = m_ScoreTarget >= 500 ? 0 : m_ScoreTarget + 125;
  const engine::Handle<UIKitShowcase> self = handle<UIKitShowcase>();
  // A local copy, because another tap can move m_ScoreTarget on before the count ends; the
  // callback then still names the number it was started for.
  const int target = m_ScoreTarget;
  score->CountTo(target, 1.0f, [self, target] {
    if (UIKitShowcase* s = self.get()) s->SetStatus("Counted to " + std::to_string(target));
  });
  SetStatus("Counting to " + std::to_string(target));
}

void UIKitShowcase::OnHintAdd() {
  if (GameDataManager* data = GameDataManager::getInstance()) {
    data->AddHints(1);
    SetStatus("Hints: " + std::to_string(data->m_NumberHint));
  }
}

void UIKitShowcase::OnHintSpend() {
  GameDataManager* data = GameDataManager::getInstance();
  if (!data) return;
  // The count is read after the spend, so with one hint left the first tap shows "Hints: 0" and
  // the next "No hints left".
  SetStatus(data->SpendHint(1) ? "Hints: " + std::to_string(data->m_NumberHint) : std::string("No hints left"));
}

void UIKitShowcase::OnSlide() {
  AnimShowUI* card = m_Card.get();
  if (!card) return;
  // m_CardShown starts true, so the first tap slides the card out. It flips at once, not when the
  // animation ends, so a tap during the slide asks for the opposite direction.
  if (m_CardShown) card->AnimHide();
  else card->StartAnim(true);
  m_CardShown = !m_CardShown;
  SetStatus(m_CardShown ? "Card slid in" : "Card slid out");
}

void UIKitShowcase::OnPopCard() {
  if (AnimShowUI* badge = m_Badge.get()) badge->StartAnim(true);
  SetStatus("Badge popped");
}

void UIKitShowcase::OnShake() {
  if (CameraControl* rig = m_Rig.get()) rig->Shake(0.12f, 6, 3.0f);
  SetStatus("Camera shake");
}

void UIKitShowcase::OnLoadScene() {
  SceneConfig* loader = SceneConfig::getInstance();
  if (!loader) return;
  engine::Handle<ProgressBar> bar;
  if (engine::SceneObject* o = world().instantiate(PROGRESS_BAR_PREFAB)) {
    // The bar has to outlive the scene being replaced, so it moves to the persistent scene before
    // the load begins. If the prefab cannot be created, the handle stays empty and the load goes
    // ahead without a bar.
    world().dontDestroyOnLoad(*o);
    bar = o->getComponentInChildren<ProgressBar>(true);
  }
  SetStatus("Loading the Home scene");
  loader->LoadSceneAsync(
      SceneName::Home,
      [bar](float f) {
        if (ProgressBar* b = bar.get()) b->SetProgress(f);
      },
      [bar] {
        ProgressBar* b = bar.get();
        if (!b) return;
        // The ProgressBar may sit on a child, so the root is taken to remove the whole prefab
        // instance. Being persistent, it would otherwise stay on screen in the new scene.
        const engine::Handle<engine::SceneObject> root(&b->transform().root().gameObject());
        // The delay is tied to the bar's own root, so it still runs after this controller is gone.
        // The finished bar stays up for 0.4 s before it is destroyed.
        CallFuncDelay::CallFunc(0.4f, true, engine::Handle<engine::Trackable>(root), [root] {
          if (engine::SceneObject* o = root.get()) o->world().destroy(*o);
        });
      });
}

void RegisterUIKitShowcase(engine::ComponentRegistry& registry) {
  // No fields are registered here, since start finds the widgets by object name; a scene needs the
  // right names, not references.
  registry.add<UIKitShowcase>("UIKitShowcase").base<MyScene>();
}

}  // namespace ink

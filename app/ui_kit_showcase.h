#pragma once
// The "UIKit" scene's controller (inktrail --scene UIKit): every widget
// and popup of the UI kit on one screen, one button each.
//
// It sits on the scene's canvas and finds its widgets by object name when
// it starts: the grid buttons (BtnMessage, BtnTwoButtons, BtnAdMessage,
// BtnLoading, BtnToast, BtnGuide, BtnGuideStay, BtnCount, BtnHintAdd,
// BtnHintSpend, BtnSlide, BtnShake, BtnLoadScene, BtnPopCard), the stage
// card (Card: AnimShowUI, Score: CountingLabel), the hint chip (a LabelHint),
// the footer switches (SwitchSound, SwitchAnim: ButtonToggle) and the
// status line (Status), which names the last thing that happened. In the
// world behind the UI, a pencil line (RotateToTarget) follows an ink dot
// that circles under the stage card, and the camera rig (CameraControl)
// shakes. Like every scene controller it gives its buttons the click cue.

#include <string>
#include <string_view>

#include "app/scene_config.h"
#include "engine/base/handle.h"

namespace engine {
class ComponentRegistry;
class SceneObject;
class Text;
}  // namespace engine

namespace ink {

class CameraControl;
class CountingLabel;
class AnimShowUI;

class UIKitShowcase : public MyScene {
 public:
  std::string_view typeName() const override { return "UIKitShowcase"; }

  static constexpr const char* PROGRESS_BAR_PREFAB = "Prefabs/UI/Common/LoadingBar";

  // The status line's text.
  std::string Status() const;

 protected:
  void start() override;
  void update() override;

 private:
  void Bind(std::string_view button, void (UIKitShowcase::*action)());
  void SetStatus(const std::string& text);
  engine::SceneObject* Find(std::string_view name) const;

  void OnMessage();
  void OnTwoButtons();
  void OnAdMessage();
  void OnLoading();
  void OnToast();
  void OnGuide();
  void OnGuideStay();
  void OnCount();
  void OnHintAdd();
  void OnHintSpend();
  void OnSlide();
  void OnPopCard();
  void OnShake();
  void OnLoadScene();

  engine::Handle<engine::Text> m_Status;
  engine::Handle<CountingLabel> m_Score;
  engine::Handle<AnimShowUI> m_Card;
  engine::Handle<AnimShowUI> m_Badge;
  engine::Handle<CameraControl> m_Rig;
  engine::Handle<engine::SceneObject> m_Stage;
  engine::Handle<engine::SceneObject> m_Dot;
  engine::Handle<engine::SceneObject> m_Pointer;
  bool m_CardShown = true;
  bool m_GuideStays = false;
  int m_ScoreTarget = 0;
};

void RegisterUIKitShowcase(engine::ComponentRegistry& registry);

}  // namespace ink

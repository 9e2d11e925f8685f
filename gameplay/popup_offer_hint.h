#pragma once
// PopupOfferHint: offers hint credits for watching a rewarded video. No
// rule of the game opens it; a control of the scene may (Show()).
//
// Show(): pops in, writes "+{0}" with GameConfig::CF_NUMBER_HINT_REWARDED_VIDEO
// (3) into m_LbNumberHintReward, and asks for a rewarded video to be loaded.
// The message line (m_LbMessage) shows the localised "offer_hint_message"
// with the same number in place of {0}.
// OnClickWatchVideo() (the watch button): with a video to show,
// AdUtils::ShowRewardedVideo("offer hint"): when it is watched to the
// reward, GameDataManager::AddHints(CF_NUMBER_HINT_REWARDED_VIDEO) (which
// posts "OnHintChange") and the popup hides; otherwise nothing happens and
// the popup stays. Without one: a reload and the message "No video
// available now!". OnClickClose() (the close button) hides it.
//
// Template "Prefabs/UI/Game/PopupOfferHint". Main thread only.

#include <string_view>

#include "engine/base/handle.h"
#include "ui/popup.h"

namespace engine {
class Button;
class ComponentRegistry;
class Text;
}  // namespace engine

namespace ink {

class PopupOfferHint : public Popup {
 public:
  static constexpr const char* PREFAB_PATH = "Prefabs/UI/Game/PopupOfferHint";
  static constexpr const char* PLACE = "offer hint";

  std::string_view typeName() const override { return "PopupOfferHint"; }

  engine::Handle<engine::Text> m_LbMessage;
  engine::Handle<engine::Text> m_LbNumberHintReward;
  engine::Handle<engine::Button> m_BtnWatchVideo;
  engine::Handle<engine::Button> m_BtnClose;

  using Popup::Hide;
  void Show() override;
  void OnClickWatchVideo();
  void OnClickClose() { Hide(); }

 protected:
  void awake() override;
};

void RegisterPopupOfferHint(engine::ComponentRegistry& registry);

}  // namespace ink

/*
 * Offers a video in return for hint credits. Show fills in the texts and asks for a video early;
 * the watch button then plays it or reports that none is ready. The labels and the grant read the
 * same GameConfig number, so the promise and the credit agree.
 */
#include "gameplay/popup_offer_hint.h"

#include <string>

#include "ads/ad_utils.h"
#include "engine/core/scene_object.h"
#include "engine/core/serialization.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "gameplay/game_config.h"
#include "gameplay/game_data_manager.h"
#include "localization/language_utils.h"
#include "ui/popup_message.h"

namespace ink {

namespace {
// Replaces every "{0}" and resumes the search behind the inserted number. "+{0}" with 3 is found
// at 1, becomes "+3", and the search goes on from 2, where it ends.
std::string WithNumber(std::string text, int number) {
  const std::string value = std::to_string(number);
  for (size_t at = text.find("{0}"); at != std::string::npos; at = text.find("{0}", at + value.size()))
    text.replace(at, 3, value);
  return text;
}
}  // namespace

void PopupOfferHint::awake() {
  Popup::awake();
  const engine::Handle<PopupOfferHint> self = handle<PopupOfferHint>();
  if (engine::Button* watch = m_BtnWatchVideo.get()) {
    watch->onClick.add([self] {
      if (PopupOfferHint* p = self.get()) p->OnClickWatchVideo();
    });
  }
  if (engine::Button* close = m_BtnClose.get()) {
    close->onClick.add([self] {
      if (PopupOfferHint* p = self.get()) p->OnClickClose();
    });
  }
}

void PopupOfferHint::Show() {
  Popup::Show();
  const int reward = GameConfig::CF_NUMBER_HINT_REWARDED_VIDEO;
  if (engine::Text* label = m_LbNumberHintReward.get()) label->text = WithNumber("+{0}", reward);
  if (engine::Text* message = m_LbMessage.get())
    message->text = WithNumber(
        LanguageUtils::GetLocalizeString("offer_hint_message", "Watch a short video to get {0} hints."), reward);
  AdUtils::ReloadRewardedVideo([](bool) {});
}

void PopupOfferHint::OnClickWatchVideo() {
  if (AdUtils::CanShowRewardedVideo()) {
    const engine::Handle<PopupOfferHint> self = handle<PopupOfferHint>();
    AdUtils::ShowRewardedVideo(PLACE, [self](bool success) {
      if (!success) return;
      // The credit is granted before the popup is looked up and does not depend on it, so a popup
      // that went away during the video costs the player nothing.
      if (GameDataManager* data = GameDataManager::getInstance()) data->AddHints(GameConfig::CF_NUMBER_HINT_REWARDED_VIDEO);
      if (PopupOfferHint* p = self.get()) p->Hide();
    });
    return;
  }
  // Asks again so that a later press may find a video ready.
  AdUtils::ReloadRewardedVideo([](bool) {});
  PopupMessage::Show(LanguageUtils::GetLocalizeString("no_video", "No video available now!"), "",
                     LanguageUtils::GetLocalizeString("btn_ok", "OK"));
}

void RegisterPopupOfferHint(engine::ComponentRegistry& registry) {
  registry.add<PopupOfferHint>("PopupOfferHint")
      .base<Popup>()
      .field("m_LbMessage", &PopupOfferHint::m_LbMessage)
      .field("m_LbNumberHintReward", &PopupOfferHint::m_LbNumberHintReward)
      .field("m_BtnWatchVideo", &PopupOfferHint::m_BtnWatchVideo)
      .field("m_BtnClose", &PopupOfferHint::m_BtnClose);
}

}  // namespace ink

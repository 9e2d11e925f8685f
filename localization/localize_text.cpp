/*
 * Writes a translated text into the Text component beside it, on enabling, on start and on each
 * language-change notification. All these paths meet in UpdateText, which reads the player's
 * language afresh each time, so the preference must be saved before the notification is posted.
 */
#include "localization/localize_text.h"

#include "analytics/game_player_prefs.h"
#include "engine/core/scene_object.h"
#include "engine/core/serialization.h"
#include "engine/ui/text.h"
#include "localization/language_utils.h"
#include "utils/game_event.h"

namespace ink {

LocalizeText::LocalizeText() {
  // Binds the notification to its method once; onEnable and onDisable only add and remove the
  // observer.
  SetNotificationHandler(GameEvent::EVENT_LOCALIZE_CHANGE, &LocalizeText::OnLocalizeChange);
}

void LocalizeText::onEnable() {
  if (NotificationCenter* centre = NotificationCenter::DefaultCenter()) {
    centre->AddObserver(this, GameEvent::EVENT_LOCALIZE_CHANGE);
  }
  UpdateText();
}

void LocalizeText::onDisable() {
  // Never makes a centre while things are going away.
  if (NotificationCenter* centre = NotificationCenter::defaultCenter.get()) {
    centre->RemoveObserver(this, GameEvent::EVENT_LOCALIZE_CHANGE);
  }
}

void LocalizeText::start() { UpdateText(); }

void LocalizeText::OnLocalizeChange() { UpdateText(); }

void LocalizeText::UpdateText() {
  auto* text = gameObject().getComponent<engine::Text>();
  if (!text) return;
  const std::string choice = GamePlayerPrefs::GetLocalize();
  // The text now on display is the default, so a missing row leaves the wording in place.
  const std::string result = LanguageUtils::GetLocalizeString(name_code, choice, text->text);
  text->text = isCap ? LanguageUtils::ToUpper(result, choice) : result;
}

void RegisterLocalizeText(engine::ComponentRegistry& registry) {
  registry.add<LocalizeText>("LocalizeText")
      .field("name_code", &LocalizeText::name_code)
      .field("isCap", &LocalizeText::isCap);
}

}  // namespace ink

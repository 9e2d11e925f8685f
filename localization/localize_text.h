#pragma once
// LocalizeText: shows a localised text of the local database on the UI text
// (engine::Text) of its scene object, and shows it anew whenever
// "OnLocalizeChange" is posted on the default notification centre.
//
// In a template:
//   {"type": "Text", "fields": {"text": "LEVEL {0}"}},
//   {"type": "LocalizeText", "fields": {"name_code": "level_title", "isCap": true}}
//
// Refreshing: result = LanguageUtils::GetLocalizeString(name_code, the
// player's language, the text's current text), upper-cased when isCap. So
// the text written in the template stays when the database has no row for
// the id, and a text once localised stays if its row goes away.
//
// It observes "OnLocalizeChange" while enabled (and refreshes when enabled
// and when it starts); a disabled one refreshes when next enabled.
// Announcing a change of language:
//   GamePlayerPrefs::SaveLocalize("fr");
//   NotificationCenter::DefaultCenter()->PostNotification(nullptr, GameEvent::EVENT_LOCALIZE_CHANGE);

#include <string>

#include "engine/core/component.h"
#include "utils/notification_center.h"

namespace ink {

class LocalizeText : public engine::Component, public NotificationObserver {
 public:
  LocalizeText();
  std::string_view typeName() const override { return "LocalizeText"; }

  std::string name_code;  // the text id to show
  bool isCap = false;     // shown in upper case

  void OnLocalizeChange();
  void UpdateText();

 protected:
  void onEnable() override;
  void onDisable() override;
  void start() override;
};

void RegisterLocalizeText(engine::ComponentRegistry& registry);

}  // namespace ink

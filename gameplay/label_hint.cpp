/*
 * Keeps a counting label at the current hint count: start() and the posted notification both lead
 * to OnHintChange, which takes the number from the game data instead of expecting it with the
 * notification.
 */
#include "gameplay/label_hint.h"

#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "gameplay/game_data_manager.h"
#include "ui/counting_label.h"
#include "utils/notification_key.h"

namespace ink {

LabelHint::LabelHint() { SetNotificationHandler(NotificationKey::OnHintChange, &LabelHint::OnHintChange); }

void LabelHint::awake() {
  if (m_LbHint.empty()) m_LbHint = gameObject().getComponent<CountingLabel>();
}

void LabelHint::onEnable() {
  if (NotificationCenter* center = NotificationCenter::DefaultCenter())
    center->AddObserver(this, NotificationKey::OnHintChange);
}

// Shows the first count without waiting for a post.
void LabelHint::start() { OnHintChange(); }

void LabelHint::onDestroy() {
  if (NotificationCenter* center = NotificationCenter::defaultCenter.get())
    center->RemoveObserver(this, NotificationKey::OnHintChange);
}

void LabelHint::OnHintChange() {
  CountingLabel* label = m_LbHint.get();
  GameDataManager* data = GameDataManager::getInstance();
  // A missing label or data store makes the refresh do nothing; the next post tries again.
  if (label && data) label->CountTo(data->m_NumberHint, 1.0f, nullptr);
}

void RegisterLabelHint(engine::ComponentRegistry& registry) {
  registry.add<LabelHint>("LabelHint").field("m_LbHint", &LabelHint::m_LbHint);
}

}  // namespace ink

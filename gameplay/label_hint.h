#pragma once
// LabelHint: the hint-credit counter. It drives a CountingLabel (its own
// object's when `m_LbHint` is unset) to the progression store's hint count
// (GameDataManager::m_NumberHint), counting for 1 s when the component
// starts and whenever "OnHintChange" is posted. It observes the
// notification while enabled and stops when destroyed.

#include <string_view>

#include "engine/base/handle.h"
#include "engine/core/component.h"
#include "utils/notification_center.h"

namespace engine {
class ComponentRegistry;
}

namespace ink {

class CountingLabel;

class LabelHint : public engine::Component, public NotificationObserver {
 public:
  LabelHint();
  std::string_view typeName() const override { return "LabelHint"; }

  engine::Handle<CountingLabel> m_LbHint;

  void OnHintChange();

 protected:
  void awake() override;
  void onEnable() override;
  void start() override;
  void onDestroy() override;
};

void RegisterLabelHint(engine::ComponentRegistry& registry);

}  // namespace ink

#pragma once
// The showcase scene's button: counts its clicks into a Text child named
// "Label" ("Taps: 3") and pops the object's scale.

#include "engine/core/component.h"

namespace engine {

class ComponentRegistry;

class ShowcaseCounter : public Component {
 public:
  std::string_view typeName() const override { return "ShowcaseCounter"; }
  int count = 0;

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  void clicked();
  int listener_ = 0;
};

void registerShowcaseUi(ComponentRegistry& registry);

}  // namespace engine

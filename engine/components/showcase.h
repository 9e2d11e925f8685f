#pragma once
// Small behaviours of the engine's showcase scene: a line that follows the
// pointer, a particle burst where the screen is tapped, a looping tween
// sequence on the object's transform.

#include "engine/core/component.h"

namespace engine {

class ComponentRegistry;

// Feeds the world positions of touch 0 into a LineRenderer on the same
// object (world space), starting a new line at each touch-down; ignores
// touches that belong to the UI.
class PointerTrail : public Component {
 public:
  std::string_view typeName() const override { return "PointerTrail"; }
  float minSpacing = 0.1f;  // world units between points
  int maxPoints = 200;

 protected:
  void update() override;
};

// Plays the ParticleEmitter on the same object at each tap, where it lands.
class BurstOnTap : public Component {
 public:
  std::string_view typeName() const override { return "BurstOnTap"; }

 protected:
  void update() override;
};

// A looping tween sequence: grow, move right, shrink back, move back.
class TweenShowcase : public Component {
 public:
  std::string_view typeName() const override { return "TweenShowcase"; }
  float distance = 1.5f;
  float scale = 1.4f;
  float stepSeconds = 0.5f;

 protected:
  void start() override;
  void onDestroy() override;
};

void registerShowcaseComponents(ComponentRegistry& registry);

}  // namespace engine

#include "engine/components/showcase.h"

#include "engine/components/sprite_renderer.h"
#include "engine/core/camera.h"
#include "engine/core/scene_object.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "engine/tween/tween_service.h"

namespace engine {

namespace {
const Touch* firstGameTouch(World& w) {
  const Input& in = w.input();
  if (in.touchCount() == 0) return nullptr;
  const Touch& t = in.touch(0);
  return t.overUI ? nullptr : &t;
}
}  // namespace

void PointerTrail::update() {
  auto* line = gameObject().getComponent<LineRenderer>();
  Camera* cam = world().mainCamera();
  const Touch* t = firstGameTouch(world());
  if (!line || !cam || !t) return;
  line->useWorldSpace = true;
  Vec3 p = cam->screenToWorldPoint({t->position.x, t->position.y, 0});
  p.z = 0;
  if (t->phase == TouchPhase::Began) {
    line->positions.clear();
    line->positions.push_back(p);
    return;
  }
  if (t->phase == TouchPhase::Cancelled) return;
  if (line->positions.empty() || (line->positions.back() - p).magnitude() >= minSpacing) {
    if (line->positionCount() >= maxPoints) line->positions.erase(line->positions.begin());
    line->positions.push_back(p);
  }
}

void BurstOnTap::update() {
  auto* emitter = gameObject().getComponent<ParticleEmitter>();
  Camera* cam = world().mainCamera();
  const Touch* t = firstGameTouch(world());
  if (!emitter || !cam || !t || t->phase != TouchPhase::Began) return;
  Vec3 p = cam->screenToWorldPoint({t->position.x, t->position.y, 0});
  transform().setPosition({p.x, p.y, 0});
  emitter->play();
}

void TweenShowcase::start() {
  TweenService* tweens = world().service<TweenService>();
  if (!tweens) return;
  Transform& t = transform();
  const Vec3 base = t.localPosition();
  const Vec3 baseScale = t.localScale();
  auto getPos = [](Transform& x) { return x.localPosition(); };
  auto setPos = [](Transform& x, Vec3 v) { x.setLocalPosition(v); };
  auto getScale = [](Transform& x) { return x.localScale(); };
  auto setScale = [](Transform& x, Vec3 v) { x.setLocalScale(v); };
  // The transform lives inside the object, so the tweens target this
  // component: they stop when it goes.
  Handle<Component> self(this);
  auto seq = tweens->sequence();
  Transform* tp = &t;
  seq.append(tweens->to<Vec3>(self, [tp, getScale](Component&) { return getScale(*tp); },
                              [tp, setScale](Component&, Vec3 v) { setScale(*tp, v); }, baseScale * scale, stepSeconds));
  seq.append(tweens->to<Vec3>(self, [tp, getPos](Component&) { return getPos(*tp); },
                              [tp, setPos](Component&, Vec3 v) { setPos(*tp, v); }, base + Vec3{distance, 0, 0},
                              stepSeconds));
  seq.append(tweens->to<Vec3>(self, [tp, getScale](Component&) { return getScale(*tp); },
                              [tp, setScale](Component&, Vec3 v) { setScale(*tp, v); }, baseScale, stepSeconds));
  seq.append(tweens->to<Vec3>(self, [tp, getPos](Component&) { return getPos(*tp); },
                              [tp, setPos](Component&, Vec3 v) { setPos(*tp, v); }, base, stepSeconds));
  seq.loops(kInfiniteLoops).id(TweenId::object(instanceId())).target(self);
}

void TweenShowcase::onDestroy() {
  if (TweenService* tweens = world().service<TweenService>()) tweens->kill(TweenId::object(instanceId()));
}

void registerShowcaseComponents(ComponentRegistry& r) {
  r.add<PointerTrail>("PointerTrail").field("minSpacing", &PointerTrail::minSpacing).field("maxPoints", &PointerTrail::maxPoints);
  r.add<BurstOnTap>("BurstOnTap");
  r.add<TweenShowcase>("TweenShowcase")
      .field("distance", &TweenShowcase::distance)
      .field("scale", &TweenShowcase::scale)
      .field("stepSeconds", &TweenShowcase::stepSeconds);
}

}  // namespace engine

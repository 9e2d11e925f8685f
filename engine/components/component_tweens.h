#pragma once
// Tween shorthands for scene objects and world drawables, on top of the
// TweenService. Each tween targets the component (or the object's first
// component for transform tweens, see below) so it stops, untouched, when
// its target is destroyed; the object's identity is a handy id:
//
//   tweenScale(tweens, obj, Vec3{1.5f, 1.5f, 1}, 0.25f).id(TweenId::of(obj));
//
// Transform tweens target the SceneObject itself.

#include "engine/components/sprite_renderer.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween_service.h"

namespace engine {

inline TweenBuilder<Vec3> tweenPosition(TweenService& s, SceneObject& o, Vec3 to, float seconds) {
  return s.to<Vec3>(Handle<SceneObject>(&o), [](SceneObject& x) { return x.transform().position(); },
                    [](SceneObject& x, Vec3 v) { x.transform().setPosition(v); }, to, seconds);
}
inline TweenBuilder<Vec3> tweenLocalPosition(TweenService& s, SceneObject& o, Vec3 to, float seconds) {
  return s.to<Vec3>(Handle<SceneObject>(&o), [](SceneObject& x) { return x.transform().localPosition(); },
                    [](SceneObject& x, Vec3 v) { x.transform().setLocalPosition(v); }, to, seconds);
}
inline TweenBuilder<Vec3> tweenScale(TweenService& s, SceneObject& o, Vec3 to, float seconds) {
  return s.to<Vec3>(Handle<SceneObject>(&o), [](SceneObject& x) { return x.transform().localScale(); },
                    [](SceneObject& x, Vec3 v) { x.transform().setLocalScale(v); }, to, seconds);
}
// Rotation about the view axis, in degrees (local).
inline TweenBuilder<float> tweenRotationZ(TweenService& s, SceneObject& o, float toDegrees, float seconds) {
  return s.to<float>(Handle<SceneObject>(&o), [](SceneObject& x) { return x.transform().localEulerAngles().z; },
                     [](SceneObject& x, float v) { x.transform().setLocalRotation(Quat::aroundZ(v)); }, toDegrees,
                     seconds);
}
inline TweenBuilder<Color> tweenColor(TweenService& s, SpriteRenderer& r, Color to, float seconds) {
  return s.to<Color>(Handle<SpriteRenderer>(&r), [](SpriteRenderer& x) { return x.color; },
                     [](SpriteRenderer& x, Color c) { x.color = c; }, to, seconds);
}
inline TweenBuilder<float> tweenAlpha(TweenService& s, SpriteRenderer& r, float to, float seconds) {
  return s.to<float>(Handle<SpriteRenderer>(&r), [](SpriteRenderer& x) { return x.color.a; },
                     [](SpriteRenderer& x, float a) { x.color.a = a; }, to, seconds);
}
// Both ends of a line fade together.
inline TweenBuilder<float> tweenAlpha(TweenService& s, LineRenderer& r, float to, float seconds) {
  return s.to<float>(Handle<LineRenderer>(&r), [](LineRenderer& x) { return x.startColor.a; },
                     [](LineRenderer& x, float a) {
                       x.startColor.a = a;
                       x.endColor.a = a;
                     },
                     to, seconds);
}
inline TweenBuilder<Color> tweenColor(TweenService& s, LineRenderer& r, Color to, float seconds) {
  return s.to<Color>(Handle<LineRenderer>(&r), [](LineRenderer& x) { return x.startColor; },
                     [](LineRenderer& x, Color c) {
                       x.startColor = c;
                       x.endColor = c;
                     },
                     to, seconds);
}

}  // namespace engine

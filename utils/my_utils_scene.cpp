// MyUtils: 2D directions and rotations, screen and world positions, scene
// objects and their scale animations.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "engine/app/engine.h"
#include "engine/base/console.h"
#include "engine/components/component_tweens.h"
#include "engine/components/skeleton_animation.h"
#include "engine/core/camera.h"
#include "engine/core/device.h"
#include "engine/ui/skeleton_graphic.h"
#include "utils/my_utils.h"
#include "utils/number_text.h"

namespace ink {

using engine::Quat;
using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

namespace {

// 2D turns happen in the x-y plane, so they use the z axis. The same angle about kBack turns the
// opposite way from kForward.
constexpr Vec3 kForward{0, 0, 1};
constexpr Vec3 kBack{0, 0, -1};

// Gives 0 without a World, which makes the frame-stepped LookToTarget2D hold its starting
// rotation.
float frameTime() {
  engine::World* w = engine::World::current();
  return w ? static_cast<float>(w->time().deltaTime) : 0.0f;
}

}  // namespace

// ------------------------------------------------- directions and rotations

Quat MyUtils::LookToTarget2D(Vec3 dir, float percent) {
  // atan2 measures from the +x axis and copes with dir.x being 0. percent scales the angle: dir
  // (0, 1) is 90 degrees, so 0.5 turns by 45.
  return Quat::axisAngle(kForward, std::atan2(dir.y, dir.x) * kRad2Deg * percent);
}

// tan is used as an angle in radians, not as a tangent: it is only converted to degrees and
// scaled.
Quat MyUtils::LookToTarget2D(float tan, float percent) { return Quat::axisAngle(kForward, tan * kRad2Deg * percent); }

Quat MyUtils::LookToTarget2D(Vec3 dir, Vec3 SelfDir) {
  return Quat::axisAngle(kForward, UnsignedAngle(dir.xy(), SelfDir.xy()));
}

// angleLimit sets the blend fraction for this frame, not a cap in degrees. With 90 and a 0.02 s
// frame the fraction is 0.02 * 1.571, about 0.031, so each call covers some 3% of the turn that is
// left and the motion slows near the goal.
Quat MyUtils::LookToTarget2D(Vec3 dir, float angleLimit, Quat selfRotate) {
  const Quat goal = Quat::axisAngle(kForward, std::atan2(dir.y, dir.x) * kRad2Deg);
  return Slerp(selfRotate, goal, frameTime() * angleLimit * kDeg2Rad);
}

Quat MyUtils::LookToTarget2D(Vec2 dirV, Vec2 dirS, Vec2 tarP, Vec2 selfP, float angleLimit) {
  // The angle between the directions has no sign, so the sense of the turn comes from the heights
  // below: about kBack when the target is higher, about kForward when it is level or lower.
  const float angle = std::min(UnsignedAngle(dirV, dirS), angleLimit);
  engine::console::info("Angle: " + DefaultNumberText(angle));
  return Quat::axisAngle(tarP.y > selfP.y ? kBack : kForward, angle);
}

float MyUtils::UnsignedAngle(Vec2 a, Vec2 b) {
  const float d = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
  // A zero or nearly zero vector has no direction; returning 0 avoids the division.
  if (d < 1e-15f) return 0;
  // Rounding can push the quotient slightly past 1, where acos gives NaN, hence the clamp. For (1,
  // 0) and (0, 2) the dot product is 0 and the result 90.
  return std::acos(std::clamp(a.dot(b) / d, -1.0f, 1.0f)) * kRad2Deg;
}

// Positive degrees turn from +x towards +y: (1, 0) by 90 becomes (0, 1), up to rounding.
Vec2 MyUtils::RotateVector2(Vec2 v, float degrees) {
  const float a = degrees * kDeg2Rad;
  const float c = std::cos(a), s = std::sin(a);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// Interpolates along both legs, then between the two results. The curve starts at p1, ends at p3
// and is only pulled towards p2: for (0, 0), (1, 2), (2, 0) at t = 0.5, a is (0.5, 1), b is (1.5,
// 1) and the point is (1, 1).
Vec2 MyUtils::Bezier(float t, Vec2 p1, Vec2 p2, Vec2 p3) {
  const float u = engine::clamp01(t);
  const Vec2 a = p1 + (p2 - p1) * u;
  const Vec2 b = p2 + (p3 - p2) * u;
  return a + (b - a) * u;
}

Quat MyUtils::Slerp(Quat a, Quat b, float t) {
  t = engine::clamp01(t);
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // A quaternion and its negative are the same rotation; flipping b makes the blend take the
  // shorter way round.
  if (dot < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    dot = -dot;
  }
  float wa = 1 - t, wb = t;
  // For nearly equal rotations sin(theta) is close to 0 and the divisions would lose precision, so
  // the linear weights stay. Normalizing at the end restores unit length.
  if (dot < 0.9995f) {
    const float theta = std::acos(std::min(dot, 1.0f));
    const float s = std::sin(theta);
    wa = std::sin((1 - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

// --------------------------------------------------------- screen and world

float MyUtils::GetScreenSizeInInches(const engine::Device& device) {
  const float dpi = device.dpi();
  // Written as a negated comparison so that NaN is rejected along with zero and negative values.
  if (!(dpi > 0)) return 0;
  // Example: 1080 x 1920 at 480 dpi is 2.25 x 4 inches, a diagonal of about 4.59.
  const Vec2 inches(static_cast<float>(device.screenWidth()) / dpi, static_cast<float>(device.screenHeight()) / dpi);
  return inches.magnitude();
}

float MyUtils::GetScreenSizeInInches() {
  engine::World* w = engine::World::current();
  return w ? GetScreenSizeInInches(w->device()) : 0.0f;
}

Vec3 MyUtils::GetWorldPosition(const engine::Camera& camera, Vec3 screenPosition, float z) {
  const engine::Ray ray = camera.screenPointToRay(screenPosition.xy());
  // The plane through (0, 0, z) with the forward axis as its normal.
  const float denom = ray.direction.dot(kForward);
  // A ray parallel to the plane has no single meeting point; its origin is returned instead of
  // dividing by almost 0.
  if (std::abs(denom) < 1e-6f) return ray.origin;
  // From origin z -10 to plane z 0 with direction z 1, the distance is 10. It may be negative, so
  // a plane behind the origin is solved too.
  const float distance = (z - ray.origin.z) / denom;
  return ray.origin + ray.direction * distance;
}

Vec3 MyUtils::GetWorldPosition(Vec3 screenPosition, float z) {
  engine::World* w = engine::World::current();
  engine::Camera* camera = w ? w->mainCamera() : nullptr;
  if (!camera) {
    engine::console::warning("GetWorldPosition: no main camera");
    return {0, 0, z};
  }
  return GetWorldPosition(*camera, screenPosition, z);
}

// ------------------------------------------------------------ scene objects

void MyUtils::ForceDestroy(SceneObject* go) {
  if (!go || go->destroyed()) return;
  engine::World& w = go->world();
  // Either an Engine or a counted frame is enough to pick destroy; destroyImmediate is left for a
  // World with neither.
  const bool running = engine::Engine::current() != nullptr || w.time().frameCount > 0;
  if (running) w.destroy(*go);
  else w.destroyImmediate(*go);
}

SceneObject* MyUtils::getChildGameObject(SceneObject* fromGameObject, std::string_view withName) {
  if (!fromGameObject) return nullptr;
  const SceneObject* found = nullptr;
  fromGameObject->walk(true, [&](const SceneObject& o) {
    // The callback returns false once a match is held. Unlike RemoveAllChildrenObject, it has no
    // test that skips the starting object.
    if (o.name() == withName) found = &o;
    return found == nullptr;
  });
  return const_cast<SceneObject*>(found);
}

void MyUtils::RemoveAllChildrenObject(SceneObject* parent) {
  if (!parent) return;
  std::vector<engine::Handle<SceneObject>> doomed;
  parent->walk(false, [&](const SceneObject& o) {
    // Objects are collected first and destroyed after the walk, so the hierarchy does not change
    // under it. Descendants at any visited depth are taken, not just direct children; the parent
    // stays.
    if (&o != parent) doomed.emplace_back(const_cast<SceneObject*>(&o));
    return true;
  });
  // Handles: destroying one at once takes its descendants with it.
  for (auto& h : doomed) ForceDestroy(h.get());
}

void MyUtils::ShowNoticeOnObject(SceneObject* obj, bool isShow) {
  if (!obj || obj->destroyed()) return;
  if (engine::Transform* notice = obj->transform().find("icon_notice")) notice->gameObject().setActive(isShow);
}

// A null anim is treated like a missing animation: a warning and false.
bool MyUtils::CheckExistAnim(const engine::SkeletonAnimation* anim, const std::string& animName) {
  if (anim && anim->findAnimation(animName)) return true;
  engine::console::warning("Anim not found: " + animName);
  return false;
}

bool MyUtils::CheckExistAnim(engine::SkeletonGraphic* anim, const std::string& animName) {
  if (anim && anim->findAnimation(animName)) return true;
  engine::console::warning("Anim not found: " + animName);
  return false;
}

void MyUtils::DeviceVibrate() {
  if (engine::World* w = engine::World::current()) w->device().vibrate();
}

namespace {

Vec3 uniform(float s) { return {s, s, s}; }

}  // namespace

engine::TweenHandle MyUtils::AnimShowByScale(SceneObject* obj, float delayTime, float targetScale) {
  if (!obj || obj->destroyed()) return {};
  obj->setActive(true);
  // Set before the delay starts, so the object is active but has no size while it waits.
  obj->transform().setLocalScale(uniform(0));
  engine::TweenService* tweens = obj->world().service<engine::TweenService>();
  // Without a tween service the object jumps straight to its final scale, and the caller gets an
  // empty handle.
  if (!tweens) {
    obj->transform().setLocalScale(uniform(targetScale));
    return {};
  }
  engine::SequenceBuilder seq = tweens->sequence();
  seq.target(engine::Handle<SceneObject>(obj));
  // Waits, overshoots to 1.2 times the target in 0.2 s, then settles in 0.1 s. For a target of 1
  // the scale goes 0, 1.2, 1.
  seq.appendInterval(delayTime)
      .append(engine::tweenScale(*tweens, *obj, uniform(targetScale * 1.2f), 0.2f))
      .append(engine::tweenScale(*tweens, *obj, uniform(targetScale), 0.1f));
  return seq;
}

engine::TweenHandle MyUtils::AnimHideByScale(SceneObject* obj, float delayTime) {
  if (!obj || obj->destroyed()) return {};
  // Read now, not after the delay, and from x alone: a scale of (1, 2, 1) would swell to 1.2 on
  // all three axes.
  const float s = obj->transform().localScale().x;
  engine::TweenService* tweens = obj->world().service<engine::TweenService>();
  if (!tweens) {
    obj->transform().setLocalScale(uniform(0));
    return {};
  }
  engine::SequenceBuilder seq = tweens->sequence();
  seq.target(engine::Handle<SceneObject>(obj));
  // Swells for 0.1 s, then shrinks to 0 in 0.2 s. The object is left active at zero size;
  // AnimShowByScale sets its own starting scale, so it can bring it back.
  seq.appendInterval(delayTime)
      .append(engine::tweenScale(*tweens, *obj, uniform(s * 1.2f), 0.1f))
      .append(engine::tweenScale(*tweens, *obj, uniform(0), 0.2f));
  return seq;
}

}  // namespace ink

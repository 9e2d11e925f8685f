/*
 * Turns an asset's text into skeleton data, poses a new skeleton at a chosen time, and boils what
 * it draws down to a bounding box or to one difference figure. PoseAt prepares the skeleton that
 * DrawnBox measures, and AnimationBox repeats that pair over a whole animation. Boxes and
 * comparisons share the filter in seen, so a hidden item affects neither. Both read the world
 * matrices of the draw items, so these must be up to date first.
 */
#include "tools/art/inspect.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "engine/anim/animation_state.h"
#include "tools/art/geometry.h"

namespace ink::art {

namespace {

using engine::Affine2;

// Whether a draw item can be seen: not transparent, not shrunk to nothing.
bool seen(const engine::anim::DrawItem& item) {
  // The determinant is the area scale, so a zero scale on one axis hides the item even when the
  // other axis is 1.
  return item.color.a > 0.02f && std::abs(item.world.determinant()) > 1e-6f;
}

void addShape(Box& box, const engine::Shape& shape, const Affine2& m) {
  auto addCircle = [&](float r) {
    // With 32 rim points, an extreme lying between two of them is missed by at most 1 - cos(π/32),
    // about 0.5 % of the radius.
    for (int i = 0; i < 32; ++i) {
      const float a = 2 * kPi * static_cast<float>(i) / 32.0f;
      box.add(m.apply({r * std::cos(a), r * std::sin(a)}));
    }
  };
  std::visit(
      [&](const auto& s) {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, engine::CircleShape>) {
          addCircle(s.radius);
        } else if constexpr (std::is_same_v<T, engine::RingShape>) {
          addCircle(s.outerRadius);
        } else if constexpr (std::is_same_v<T, engine::RoundedRectShape>) {
          const Vec2 h = s.size * 0.5f;
          for (Vec2 c : {Vec2{-h.x, -h.y}, Vec2{h.x, -h.y}, Vec2{h.x, h.y}, Vec2{-h.x, h.y}}) box.add(m.apply(c));
        } else if constexpr (std::is_same_v<T, engine::PolygonShape>) {
          for (Vec2 p : s.points) box.add(m.apply(p));
        } else if constexpr (std::is_same_v<T, engine::PolylineShape>) {
          const float w = s.width / 2;
          // The half width is added before the transform, so the stroke scales with its bone.
          for (Vec2 p : s.points)
            for (Vec2 d : {Vec2{w, 0}, Vec2{-w, 0}, Vec2{0, w}, Vec2{0, -w}}) box.add(m.apply(p + d));
        }
      },
      shape);
}

}  // namespace

void Box::add(Vec2 p) {
  lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
  hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
}

void Box::add(const Box& b) {
  // An empty box holds its corners at ±1e9; adding those as points would blow this box up to that
  // size.
  if (b.empty()) return;
  add(b.lo);
  add(b.hi);
}

engine::anim::SkeletonLoadResult LoadArt(const ArtAsset& asset) {
  return engine::anim::SkeletonData::parse(AssetText(asset));
}

std::unique_ptr<engine::anim::Skeleton> PoseAt(const std::shared_ptr<const engine::anim::SkeletonData>& data,
                                              const std::string& animation, bool loop, float time) {
  auto skeleton = std::make_unique<engine::anim::Skeleton>(data);
  if (!animation.empty()) {
    engine::anim::AnimationState state(data);
    state.setAnimation(0, animation, loop);
    state.update(time);
    state.apply(*skeleton);
  }
  // Comes after the animation is applied, and runs for the rest pose too, since measuring needs
  // world matrices.
  skeleton->updateWorldTransforms();
  return skeleton;
}

Box DrawnBox(const engine::anim::Skeleton& skeleton) {
  Box box;
  for (const engine::anim::DrawItem& item : skeleton.drawItems()) {
    if (!seen(item)) continue;
    if (const engine::Shape* shape = item.attachment->shape()) addShape(box, *shape, item.world);
  }
  return box;
}

Box AnimationBox(const std::shared_ptr<const engine::anim::SkeletonData>& data, const std::string& animation,
                 bool loop, int samples) {
  Box box;
  const engine::anim::Animation* a = data->findAnimation(animation);
  if (!a) return box;
  // Takes samples + 1 poses, both ends included: 48 over 2.4 s is one every 0.05 s. As the
  // divisor, samples must be at least 1.
  for (int i = 0; i <= samples; ++i) {
    const float t = a->duration * static_cast<float>(i) / static_cast<float>(samples);
    // At exactly its duration a loop can wrap to its start, so the last sample steps back a little
    // to catch the end pose.
    box.add(DrawnBox(*PoseAt(data, animation, loop, loop && i == samples ? t - 1e-4f : t)));
  }
  return box;
}

float PoseDifference(const engine::anim::Skeleton& a, const engine::anim::Skeleton& b) {
  // Only what is seen: a slot counts when it is visible in either pose.
  const std::vector<engine::anim::DrawItem> ia = a.drawItems(), ib = b.drawItems();
  auto find = [](const std::vector<engine::anim::DrawItem>& items, int slot) -> const engine::anim::DrawItem* {
    for (const auto& item : items)
      if (item.slot == slot && seen(item)) return &item;
    return nullptr;
  };
  float worst = 0;
  const int slots = static_cast<int>(std::min(a.slots().size(), b.slots().size()));
  for (int slot = 0; slot < slots; ++slot) {
    const engine::anim::DrawItem* x = find(ia, slot);
    const engine::anim::DrawItem* y = find(ib, slot);
    if (!x && !y) continue;
    // Attachments are compared by identity, so both poses should share one SkeletonData.
    if (!x || !y || x->attachment != y->attachment) {
      worst = std::max(worst, 1.0f);
      continue;
    }
    const engine::Affine2 &p = x->world, &q = y->world;
    worst = std::max({worst, std::abs(p.tx - q.tx), std::abs(p.ty - q.ty), std::abs(p.a - q.a), std::abs(p.b - q.b),
                      std::abs(p.c - q.c), std::abs(p.d - q.d), std::abs(x->color.r - y->color.r),
                      std::abs(x->color.g - y->color.g), std::abs(x->color.b - y->color.b),
                      std::abs(x->color.a - y->color.a)});
  }
  return worst;
}

}  // namespace ink::art

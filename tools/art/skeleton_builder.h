#pragma once
// A small writer of skeleton documents (docs/skeleton-format.md) for the art
// generator: bones, slots with their attachments, and animations keyed by
// hand or sampled from a function of time.
//
//   SkeletonBuilder s("hint_button");
//   s.Bone("bulb", "root", {0, -0.36f});
//   s.Slot("glass", "bulb", "#FFD24D", Circle({0, 0.46f}, 0.28f));
//   Anim& idle = s.Animation("idle", 2.4f);
//   idle.Rotate("bulb", {{0, 0, "in-out-sine"}, {1.2f, 4}, {2.4f, 0}});
//   OrderedJson doc = s.Document();
//
// Units are the skeleton's (1 unit = 100 canvas pixels on a SkeletonGraphic
// at its default pixelsPerUnit, 1 world unit on a SkeletonAnimation). Every
// number is rounded to 0.001 as it is written, so the text is stable.

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/math.h"
#include "tools/common/skeleton_text.h"

namespace ink::art {

using engine::Color;
using engine::Vec2;
using tools::OrderedJson;

// ---- attachments (JSON objects; the slot gives their name) ----
OrderedJson Circle(Vec2 centre, float radius);
// A circle stretched to `radii` and turned by `rotation` degrees.
OrderedJson Ellipse(Vec2 centre, Vec2 radii, float rotation = 0);
OrderedJson Ring(Vec2 centre, float inner, float outer);
OrderedJson RoundRect(Vec2 centre, Vec2 size, float corner, float rotation = 0);
OrderedJson Polygon(const std::vector<Vec2>& points);
OrderedJson Polyline(const std::vector<Vec2>& points, float width, bool closed = false);
// The attachment tinted by `color` (multiplies the slot colour).
OrderedJson Tinted(OrderedJson attachment, const std::string& color);

// ---- keys ----
struct VecKey {  // translate (x, y added to the rest position) or scale (multiplies)
  float time = 0;
  float x = 0, y = 0;
  const char* curve = nullptr;  // null: linear
};
struct NumKey {  // rotate (degrees) or alpha (0..1)
  float time = 0;
  float value = 0;
  const char* curve = nullptr;
};
struct AttachmentKey {
  float time = 0;
  std::optional<std::string> name;  // none: nothing shown
};

// Keys of f(t) about every `step` seconds over [0, duration], the last at
// the duration exactly; linear in between.
std::vector<VecKey> SampleVec(float duration, float step, const std::function<Vec2(float)>& f);

// The value of keys at `time`, as the engine's animation runtime samples
// them (curves included), for recipes that derive one motion from another.
Vec2 ValueAt(const std::vector<VecKey>& keys, float time);

class Anim {
 public:
  Anim(std::string name, float duration) : name_(std::move(name)), duration_(duration) {}
  const std::string& name() const { return name_; }
  float duration() const { return duration_; }

  Anim& Translate(const std::string& bone, std::vector<VecKey> keys);
  Anim& Rotate(const std::string& bone, std::vector<NumKey> keys);
  Anim& Scale(const std::string& bone, std::vector<VecKey> keys);
  Anim& Alpha(const std::string& slot, std::vector<NumKey> keys);
  Anim& Show(const std::string& slot, std::vector<AttachmentKey> keys);

  OrderedJson Json() const;

 private:
  std::string name_;
  float duration_;
  // bone → timeline kind → keys; slot → timeline kind → keys (insertion order kept).
  OrderedJson bones_ = OrderedJson::object();
  OrderedJson slots_ = OrderedJson::object();
};

class SkeletonBuilder {
 public:
  explicit SkeletonBuilder(std::string name);

  // The root bone "root" exists from the start; `parent` must be made before.
  // A slip in a recipe (a name made twice, a bone not made yet) throws
  // std::logic_error, which `inktrail-art generate` reports with the asset.
  void Bone(const std::string& name, const std::string& parent, Vec2 at = {}, float rotation = 0,
            Vec2 scale = {1, 1});
  // A slot showing its one attachment "a" at rest (or nothing when `visible`
  // is false: an animation shows it).
  void Slot(const std::string& name, const std::string& bone, const std::string& color, OrderedJson attachment,
            bool visible = true);
  // A slot with named attachments; `shown` at rest (empty: none).
  void SlotOf(const std::string& name, const std::string& bone, const std::string& color,
              std::vector<std::pair<std::string, OrderedJson>> attachments, const std::string& shown);

  Anim& Animation(const std::string& name, float duration);

  const std::vector<std::string>& SlotNames() const { return slotNames_; }
  // The slot's rest alpha (0..1); 0 for an unknown slot.
  float SlotAlpha(const std::string& slot) const;
  bool HasBone(const std::string& name) const;
  OrderedJson Document() const;

 private:
  std::string name_;
  OrderedJson bones_ = OrderedJson::array();
  OrderedJson slots_ = OrderedJson::array();
  std::vector<std::string> boneNames_;
  std::vector<std::string> slotNames_;
  std::vector<float> slotAlphas_;
  std::deque<Anim> animations_;  // stable references
};

}  // namespace ink::art

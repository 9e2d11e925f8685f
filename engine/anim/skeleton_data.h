#pragma once
// Skeleton data: bones, slots, attachments and animations, as read from a
// skeleton JSON file (the format is described in docs/skeleton-format.md).
//
// Loaded data is immutable. Load it once and share the one
// std::shared_ptr<const SkeletonData> between every Skeleton and
// AnimationState made from it; each of them keeps it alive.
//
// Loading never throws. A failure answers a null `data` and an `error` that
// names the place and the field at fault, e.g.
//   bones[2] "arm": field "rotation" must be a number (found string)
//
// Units: positions and sizes in skeleton units (the renderer maps them to
// world units or canvas pixels), angles in degrees counter-clockwise, times
// in seconds, colours as RGBA in 0..1.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/base/math.h"
#include "engine/base/shape.h"

namespace engine::anim {

// How a key moves to the next one. The eases are tweeny's (Penner's) curves.
enum class Curve : uint8_t {
  Linear,
  Stepped,  // holds the key's value until the next key
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InOutSine,
  OutBack,
  OutElastic,
  OutBounce,
};

// "linear", "stepped", "in-quad", ... ; none for an unknown name.
std::optional<Curve> curveFromName(std::string_view name);
std::string_view curveName(Curve curve);
// The eased fraction for t in [0, 1] (t is clamped). Stepped answers 0 below
// 1 and 1 at 1. OutBack and OutElastic overshoot 1 on the way.
float applyCurve(Curve curve, float t);

inline float interpolate(float a, float b, float t) { return a + (b - a) * t; }
inline Vec2 interpolate(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
inline Color interpolate(Color a, Color b, float t) { return Color::lerp(a, b, t); }
inline int interpolate(int a, int, float) { return a; }  // ints (attachment indices) are stepped

template <class T>
struct Keyframe {
  float time = 0;                // seconds from the start of the animation
  T value{};
  Curve curve = Curve::Linear;   // from this key to the next one
};

// Keys sorted by time (equal times allowed: the value jumps there).
template <class T>
struct Timeline {
  std::vector<Keyframe<T>> keys;

  bool empty() const { return keys.empty(); }
  float lastTime() const { return keys.empty() ? 0.0f : keys.back().time; }

  // The value at `time`: the first key's value before it, the last key's
  // value after it, the curve of the key on the left in between.
  // An empty timeline answers T{}.
  T sample(float time) const {
    if (keys.empty()) return T{};
    auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                  [](float t, const Keyframe<T>& k) { return t < k.time; });
    if (after == keys.begin()) return keys.front().value;
    if (after == keys.end()) return keys.back().value;
    const Keyframe<T>& k0 = *(after - 1);
    const Keyframe<T>& k1 = *after;
    float t = (time - k0.time) / (k1.time - k0.time);
    return interpolate(k0.value, k1.value, applyCurve(k0.curve, t));
  }
};

// A bone's local transform relative to its parent: translate, then rotate,
// then scale.
struct BonePose {
  Vec2 position{};
  float rotation = 0;  // degrees, counter-clockwise
  Vec2 scale{1, 1};
  Affine2 matrix() const { return Affine2::trs(position, rotation, scale); }
};

struct BoneData {
  std::string name;
  int parent = -1;  // index of the parent bone, always below this bone's index; -1 for the root
  BonePose rest;
};

// A visual hung on a slot: a vector shape or an image, placed by its own
// local transform within the slot's bone.
struct Attachment {
  std::string name;
  std::variant<Shape, ImageRef> visual;
  BonePose local;              // offset, rotation, scale within the bone
  Color color = Color::white();
  Affine2 localMatrix;         // local.matrix(), kept ready

  const Shape* shape() const { return std::get_if<Shape>(&visual); }
  const ImageRef* image() const { return std::get_if<ImageRef>(&visual); }
};

struct SlotData {
  std::string name;
  int bone = 0;
  Color color = Color::white();
  int attachment = -1;                  // index into `attachments` shown at rest; -1: none
  std::vector<Attachment> attachments;  // sorted by name

  // Index into `attachments`, or -1.
  int findAttachment(std::string_view attachmentName) const;
};

// Bone timelines are relative to the rest pose: translate adds to the rest
// position, rotate adds degrees to the rest rotation, scale multiplies the
// rest scale. Empty timelines leave that part at rest.
struct BoneTimelines {
  int bone = 0;
  Timeline<Vec2> translate;
  Timeline<float> rotate;
  Timeline<Vec2> scale;
};

// Slot timelines are absolute: colour replaces the slot colour, alpha
// replaces its alpha (after the colour), attachment (always stepped) shows an
// attachment index of the slot or -1 for none.
struct SlotTimelines {
  int slot = 0;
  Timeline<Color> color;
  Timeline<float> alpha;
  Timeline<int> attachment;
};

struct Animation {
  std::string name;
  float duration = 0;  // seconds; the last key time when the file gives none
  std::vector<BoneTimelines> bones;
  std::vector<SlotTimelines> slots;
};

class SkeletonData;

struct SkeletonLoadResult {
  std::shared_ptr<const SkeletonData> data;  // null on failure
  std::string error;                         // empty on success
  explicit operator bool() const { return data != nullptr; }
};

class SkeletonData {
 public:
  // What one file may hold (docs/skeleton-format.md); a file beyond these
  // is refused with a message. Reading is linear in the file's size.
  static constexpr size_t kMaxBones = 1024;
  static constexpr size_t kMaxSlots = 1024;
  static constexpr size_t kMaxAttachmentsPerSlot = 256;
  static constexpr size_t kMaxAnimations = 1024;
  static constexpr size_t kMaxKeys = 65536;    // per timeline
  static constexpr size_t kMaxPoints = 65536;  // per polygon or polyline

  // An empty skeleton: no bones, slots or animations.
  SkeletonData() = default;

  static SkeletonLoadResult parse(std::string_view jsonText);
  static SkeletonLoadResult fromJson(const nlohmann::json& root);
  // Reads a file; errors start with the file's path.
  static SkeletonLoadResult loadFile(const std::filesystem::path& file);

  const std::string& name() const { return name_; }
  // Parent-first: every bone's parent comes before it; bones[0] is the root.
  const std::vector<BoneData>& bones() const { return bones_; }
  // In draw order, back to front.
  const std::vector<SlotData>& slots() const { return slots_; }
  // Sorted by name.
  const std::vector<Animation>& animations() const { return animations_; }

  // Indices, or -1 when there is none of that name.
  int findBone(std::string_view boneName) const;
  int findSlot(std::string_view slotName) const;
  // Null for an unknown name.
  const Animation* findAnimation(std::string_view animationName) const;

 private:
  friend class SkeletonJsonReader;
  std::string name_;
  std::vector<BoneData> bones_;
  std::vector<SlotData> slots_;
  std::vector<Animation> animations_;
};

}  // namespace engine::anim

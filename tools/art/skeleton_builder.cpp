/*
 * Builds a skeleton document as ordered JSON. The shape functions make attachment objects,
 * SkeletonBuilder files them under slots that hang on bones, and each Anim gathers key lists by
 * bone or slot until Document joins everything. Bones have to be made before their children and
 * before the slots that use them, or an exception is thrown. Numbers pass through Round3 on their
 * way out, and many neutral values are left out to keep the text short.
 */
#include "tools/art/skeleton_builder.h"

#include <cmath>
#include <stdexcept>

#include "engine/anim/skeleton_data.h"

namespace ink::art {

namespace {

using tools::Point;
using tools::Round3;

OrderedJson placed(const char* type, Vec2 centre) {
  OrderedJson a;
  a["type"] = type;
  // Tests the rounded value, so an offset that Round3 turns into 0 leaves no key behind.
  if (Round3(centre.x) != 0) a["x"] = Round3(centre.x);
  if (Round3(centre.y) != 0) a["y"] = Round3(centre.y);
  return a;
}

OrderedJson points(const std::vector<Vec2>& pts) {
  OrderedJson arr = OrderedJson::array();
  for (Vec2 p : pts) arr.push_back(Point(p));
  return arr;
}

// `fill` writes the channel's own fields between the time and the curve; a key with a null curve
// gets no "curve" entry.
template <class Key, class Fill>
OrderedJson keysJson(const std::vector<Key>& keys, Fill fill) {
  OrderedJson arr = OrderedJson::array();
  for (const Key& k : keys) {
    OrderedJson j;
    j["time"] = Round3(k.time);
    fill(j, k);
    if (k.curve) j["curve"] = k.curve;
    arr.push_back(std::move(j));
  }
  return arr;
}

}  // namespace

OrderedJson Circle(Vec2 centre, float radius) {
  OrderedJson a = placed("circle", centre);
  a["radius"] = Round3(radius);
  return a;
}

// A circle of radius 1 whose scales carry the radii: {0.045, 0.085} becomes scaleX 0.045 and
// scaleY 0.085, which lets the rotation turn the ellipse.
OrderedJson Ellipse(Vec2 centre, Vec2 radii, float rotation) {
  OrderedJson a = placed("circle", centre);
  if (Round3(rotation) != 0) a["rotation"] = Round3(rotation);
  a["scaleX"] = Round3(radii.x);
  a["scaleY"] = Round3(radii.y);
  a["radius"] = 1;
  return a;
}

OrderedJson Ring(Vec2 centre, float inner, float outer) {
  OrderedJson a = placed("ring", centre);
  a["innerRadius"] = Round3(inner);
  a["outerRadius"] = Round3(outer);
  return a;
}

OrderedJson RoundRect(Vec2 centre, Vec2 size, float corner, float rotation) {
  OrderedJson a = placed("rounded-rect", centre);
  if (Round3(rotation) != 0) a["rotation"] = Round3(rotation);
  a["size"] = Point(size);
  // A corner can't exceed half the shorter side: for a size of 0.2 × 0.07, a corner of 0.05 is cut
  // to 0.035.
  a["cornerRadius"] = Round3(std::min(corner, std::min(size.x, size.y) / 2));
  return a;
}

OrderedJson Polygon(const std::vector<Vec2>& pts) {
  OrderedJson a;
  a["type"] = "polygon";
  a["points"] = points(pts);
  return a;
}

OrderedJson Polyline(const std::vector<Vec2>& pts, float width, bool closed) {
  OrderedJson a;
  a["type"] = "polyline";
  a["points"] = points(pts);
  a["width"] = Round3(width);
  if (closed) a["closed"] = true;
  return a;
}

OrderedJson Tinted(OrderedJson attachment, const std::string& color) {
  attachment["color"] = color;
  return attachment;
}

// Samples `f` at even times as keys without a named curve. The step is adjusted to divide the
// duration evenly, so the last key lands on the end: duration 1 with step 0.3 gives n = 3 and keys
// at 0, 0.333, 0.667 and 1. `step` must not be zero.
std::vector<VecKey> SampleVec(float duration, float step, const std::function<Vec2(float)>& f) {
  std::vector<VecKey> keys;
  const int n = std::max(1, static_cast<int>(std::lround(duration / step)));
  for (int i = 0; i <= n; ++i) {
    const float t = duration * static_cast<float>(i) / static_cast<float>(n);
    const Vec2 v = f(t);
    keys.push_back({t, v.x, v.y, nullptr});
  }
  return keys;
}

namespace {

// No name means linear, and so does a name the engine doesn't know.
engine::anim::Curve curveOf(const char* name) {
  if (!name) return engine::anim::Curve::Linear;
  return engine::anim::curveFromName(name).value_or(engine::anim::Curve::Linear);
}

}  // namespace

// Samples through the engine's own Timeline, so a recipe can place something by a movement without
// repeating the easing maths. The keys go in unrounded, unlike those written to the document.
Vec2 ValueAt(const std::vector<VecKey>& keys, float time) {
  engine::anim::Timeline<Vec2> line;
  for (const VecKey& k : keys) line.keys.push_back({k.time, {k.x, k.y}, curveOf(k.curve)});
  return line.sample(time);
}

// Calling this again for the same bone replaces its earlier translate keys; rotate and scale keys
// of that bone stay beside them. The other channels work the same way.
Anim& Anim::Translate(const std::string& bone, std::vector<VecKey> keys) {
  bones_[bone]["translate"] = keysJson(keys, [](OrderedJson& j, const VecKey& k) {
    j["x"] = Round3(k.x);
    j["y"] = Round3(k.y);
  });
  return *this;
}

Anim& Anim::Rotate(const std::string& bone, std::vector<NumKey> keys) {
  bones_[bone]["rotate"] = keysJson(keys, [](OrderedJson& j, const NumKey& k) { j["angle"] = Round3(k.value); });
  return *this;
}

Anim& Anim::Scale(const std::string& bone, std::vector<VecKey> keys) {
  bones_[bone]["scale"] = keysJson(keys, [](OrderedJson& j, const VecKey& k) {
    j["x"] = Round3(k.x);
    j["y"] = Round3(k.y);
  });
  return *this;
}

Anim& Anim::Alpha(const std::string& slot, std::vector<NumKey> keys) {
  slots_[slot]["alpha"] = keysJson(keys, [](OrderedJson& j, const NumKey& k) {
    // Keeps a computed value that overshoots within range: 1.2 is written as 1.
    j["alpha"] = Round3(std::clamp(k.value, 0.0f, 1.0f));
  });
  return *this;
}

Anim& Anim::Show(const std::string& slot, std::vector<AttachmentKey> keys) {
  OrderedJson arr = OrderedJson::array();
  for (const AttachmentKey& k : keys) {
    OrderedJson j;
    j["time"] = Round3(k.time);
    // A key without a name writes null, the same mark SlotOf gives a slot that starts with nothing
    // shown.
    j["name"] = k.name ? OrderedJson(*k.name) : OrderedJson(nullptr);
    arr.push_back(std::move(j));
  }
  slots_[slot]["attachment"] = arr;
  return *this;
}

OrderedJson Anim::Json() const {
  OrderedJson j;
  j["duration"] = Round3(duration_);
  if (!bones_.empty()) j["bones"] = bones_;
  if (!slots_.empty()) j["slots"] = slots_;
  return j;
}

// The root is there from the start, so the first bone of a recipe has a parent to name; making
// another "root" throws.
SkeletonBuilder::SkeletonBuilder(std::string name) : name_(std::move(name)) {
  bones_.push_back(OrderedJson{{"name", "root"}});
  boneNames_.push_back("root");
}

bool SkeletonBuilder::HasBone(const std::string& name) const {
  return std::find(boneNames_.begin(), boneNames_.end(), name) != boneNames_.end();
}

void SkeletonBuilder::Bone(const std::string& name, const std::string& parent, Vec2 at, float rotation, Vec2 scale) {
  // A programming slip in a recipe, found by the first run of the generator.
  if (HasBone(name)) throw std::logic_error("bone '" + name + "' is made twice");
  // Requiring the parent first keeps parents ahead of their children in the list and rules out
  // cycles.
  if (!HasBone(parent)) throw std::logic_error("bone '" + name + "': its parent '" + parent + "' is not made yet");
  OrderedJson b;
  b["name"] = name;
  b["parent"] = parent;
  if (Round3(at.x) != 0) b["x"] = Round3(at.x);
  if (Round3(at.y) != 0) b["y"] = Round3(at.y);
  if (Round3(rotation) != 0) b["rotation"] = Round3(rotation);
  // Scale is neutral at 1, not 0, so that is the value left out here.
  if (Round3(scale.x) != 1) b["scaleX"] = Round3(scale.x);
  if (Round3(scale.y) != 1) b["scaleY"] = Round3(scale.y);
  bones_.push_back(std::move(b));
  boneNames_.push_back(name);
}

// The one-attachment form of SlotOf: the shape is stored under the key "a", and an invisible slot
// keeps it but starts with none shown.
void SkeletonBuilder::Slot(const std::string& name, const std::string& bone, const std::string& color,
                           OrderedJson attachment, bool visible) {
  std::vector<std::pair<std::string, OrderedJson>> one;
  one.emplace_back("a", std::move(attachment));
  SlotOf(name, bone, color, std::move(one), visible ? "a" : "");
}

void SkeletonBuilder::SlotOf(const std::string& name, const std::string& bone, const std::string& color,
                             std::vector<std::pair<std::string, OrderedJson>> attachments, const std::string& shown) {
  if (!HasBone(bone)) throw std::logic_error("slot '" + name + "': no bone '" + bone + "'");
  if (std::find(slotNames_.begin(), slotNames_.end(), name) != slotNames_.end())
    throw std::logic_error("slot '" + name + "' is made twice");
  OrderedJson s;
  s["name"] = name;
  s["bone"] = bone;
  s["color"] = color;
  // `shown` isn't looked up among the attachments, so the caller must pass one of their names, or
  // an empty string to show none.
  s["attachment"] = shown.empty() ? OrderedJson(nullptr) : OrderedJson(shown);
  OrderedJson all = OrderedJson::object();
  for (auto& [key, value] : attachments) all[key] = std::move(value);
  s["attachments"] = std::move(all);
  slots_.push_back(std::move(s));
  slotNames_.push_back(name);
  Color c;
  // Runs in step with slotNames_, since SlotAlpha pairs the two by index. A colour that can't be
  // parsed counts as opaque.
  slotAlphas_.push_back(engine::parseHexColor(color, c) ? c.a : 1.0f);
}

float SkeletonBuilder::SlotAlpha(const std::string& slot) const {
  for (size_t i = 0; i < slotNames_.size(); ++i)
    if (slotNames_[i] == slot) return slotAlphas_[i];
  // An unknown slot gives 0, the same answer as a fully transparent one.
  return 0;
}

// The entry is stored empty and the recipe fills it through the returned reference, so its keys
// must be added before Document is called.
Anim& SkeletonBuilder::Animation(const std::string& name, float duration) {
  animations_.emplace_back(name, duration);
  return animations_.back();
}

OrderedJson SkeletonBuilder::Document() const {
  OrderedJson doc;
  doc["name"] = name_;
  doc["bones"] = bones_;
  doc["slots"] = slots_;
  OrderedJson anims = OrderedJson::object();
  // Animations are keyed by name, so of two with the same name the later one is kept.
  for (const Anim& a : animations_) anims[a.name()] = a.Json();
  doc["animations"] = anims;
  return doc;
}

}  // namespace ink::art

/*
 * Turns a skeleton's JSON into a SkeletonData object, or into one message naming the place and
 * field at fault. Text and file input both become a parsed JSON tree, which SkeletonJsonReader
 * walks in a fixed order: bones, then slots, then animations, because each section resolves names
 * from the ones before it into indices. Small field helpers do the checking and throw ReadError at
 * the first problem, which ends the read; fromJson() catches it, so a half-filled skeleton never
 * reaches the caller. Curve naming and easing live here too, as do the name lookups, some of which
 * rely on the sorted order the reader leaves behind.
 */
#include "engine/anim/skeleton_data.h"

#include <cfloat>
#include <cmath>
#include <unordered_map>
#include <initializer_list>
#include <stdexcept>

#include <nlohmann/json.hpp>
#include <tweeny/easing.h>

#include "engine/base/json_document.h"

namespace engine::anim {

using nlohmann::json;

// ---------------------------------------------------------------- curves

namespace {

struct CurveName {
  Curve curve;
  std::string_view name;
};

// The one table behind both directions of naming and behind the list shown in error messages. A
// new Curve needs a row here, or files cannot name it and curveName() answers "linear" for it.
constexpr CurveName kCurveNames[] = {
    {Curve::Linear, "linear"},         {Curve::Stepped, "stepped"},       {Curve::InQuad, "in-quad"},
    {Curve::OutQuad, "out-quad"},      {Curve::InOutQuad, "in-out-quad"}, {Curve::InCubic, "in-cubic"},
    {Curve::OutCubic, "out-cubic"},    {Curve::InOutCubic, "in-out-cubic"}, {Curve::InOutSine, "in-out-sine"},
    {Curve::OutBack, "out-back"},      {Curve::OutElastic, "out-elastic"}, {Curve::OutBounce, "out-bounce"},
};

// Joins the names in table order, so the text in the error reads "linear, stepped, in-quad, ..."
// and follows the table without a second list to maintain.
std::string curveNameList() {
  std::string out;
  for (const CurveName& c : kCurveNames) {
    if (!out.empty()) out += ", ";
    out += c.name;
  }
  return out;
}

}  // namespace

// The match is exact, including case and hyphens: "in-quad" is found, "In-Quad" and "inquad" are
// not.
std::optional<Curve> curveFromName(std::string_view name) {
  for (const CurveName& c : kCurveNames)
    if (c.name == name) return c.curve;
  return std::nullopt;
}

std::string_view curveName(Curve curve) {
  for (const CurveName& c : kCurveNames)
    if (c.curve == curve) return c.name;
  // Each enumerator has a row in the table, so this is reached only by a value cast from outside
  // the enum.
  return "linear";
}

float applyCurve(Curve curve, float t) {
  t = clamp01(t);
  // tweeny's easings are run from 0 to 1, which gives the eased fraction.
  using E = tweeny::easing;
  switch (curve) {
    case Curve::Linear: return t;
    case Curve::Stepped: return t >= 1.0f ? 1.0f : 0.0f;
    case Curve::InQuad: return E::quadraticIn.run(t, 0.0f, 1.0f);
    case Curve::OutQuad: return E::quadraticOut.run(t, 0.0f, 1.0f);
    case Curve::InOutQuad: return E::quadraticInOut.run(t, 0.0f, 1.0f);
    case Curve::InCubic: return E::cubicIn.run(t, 0.0f, 1.0f);
    case Curve::OutCubic: return E::cubicOut.run(t, 0.0f, 1.0f);
    case Curve::InOutCubic: return E::cubicInOut.run(t, 0.0f, 1.0f);
    case Curve::InOutSine: return E::sinusoidalInOut.run(t, 0.0f, 1.0f);
    case Curve::OutBack: return E::backOut.run(t, 0.0f, 1.0f);
    case Curve::OutElastic: return E::elasticOut.run(t, 0.0f, 1.0f);
    case Curve::OutBounce: return E::bounceOut.run(t, 0.0f, 1.0f);
  }
  // The switch covers each enumerator; a value from outside the enum falls through to here and
  // eases linearly.
  return t;
}

// ---------------------------------------------------------------- lookups

int SlotData::findAttachment(std::string_view attachmentName) const {
  // Binary search, so `attachments` must be sorted by name in plain string order. Appending an
  // attachment without keeping that order would make existing names go missing.
  auto it = std::lower_bound(attachments.begin(), attachments.end(), attachmentName,
                             [](const Attachment& a, std::string_view n) { return a.name < n; });
  // lower_bound gives the first name not less than the one sought, which may be a different name:
  // with "arm" and "leg" in the list, "hand" lands on "leg", so equality still has to be checked.
  if (it == attachments.end() || it->name != attachmentName) return -1;
  return static_cast<int>(it - attachments.begin());
}

// Linear scan, since bones are kept parent-first rather than sorted by name. Callers that need a
// bone often do better to keep the index.
int SkeletonData::findBone(std::string_view boneName) const {
  for (size_t i = 0; i < bones_.size(); ++i)
    if (bones_[i].name == boneName) return static_cast<int>(i);
  return -1;
}

// Linear for the same kind of reason as findBone(): slot order is draw order and cannot be sorted
// for searching.
int SkeletonData::findSlot(std::string_view slotName) const {
  for (size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].name == slotName) return static_cast<int>(i);
  return -1;
}

// Binary search over the name-sorted list. The pointer refers into this object's own vector, so
// the caller must keep the SkeletonData alive while using it.
const Animation* SkeletonData::findAnimation(std::string_view animationName) const {
  auto it = std::lower_bound(animations_.begin(), animations_.end(), animationName,
                             [](const Animation& a, std::string_view n) { return a.name < n; });
  if (it == animations_.end() || it->name != animationName) return nullptr;
  return &*it;
}

// ---------------------------------------------------------------- reader

namespace {

// Thrown inside the reader only; fromJson() turns it into an error message.
struct ReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string inQuotes(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Marked noreturn so that value-returning helpers such as toColor() may end in a call to it. An
// empty `where` leaves out the "place: " prefix.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
  throw ReadError(where.empty() ? what : where + ": " + what);
}

std::string field(std::string_view key) { return "field " + inQuotes(key); }

// The limit itself is allowed: 1024 bones pass, 1025 are refused. Callers check before reading the
// items, so an oversized list costs no work beyond the parse.
void requireAtMost(size_t count, size_t limit, std::string_view what, const std::string& where) {
  if (count > limit) {
    fail(where, std::to_string(count) + " " + std::string(what) + " is more than the " + std::to_string(limit) +
                    " a skeleton may have");
  }
}

const char* typeName(const json& value) { return value.type_name(); }

void requireObject(const json& value, const std::string& where) {
  if (!value.is_object()) fail(where, std::string("must be an object (found ") + typeName(value) + ")");
}

// Our format is strict about field names so that a typo ("rotaton") is an
// error rather than a silently ignored value.
void allowFields(const json& object, std::initializer_list<std::string_view> allowed, const std::string& where) {
  // Runs over what the object holds rather than over the allowed list, so absent fields pass here;
  // the readers decide which ones are required. An unknown field is refused even when its value is
  // null.
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool known = false;
    for (std::string_view a : allowed) known = known || a == it.key();
    if (!known) fail(where, "unknown " + field(it.key()));
  }
}

// Treats an explicit null like an absent field, so "x": null takes the default and a required
// field set to null is reported as missing. The pointer refers into the JSON tree and is valid
// only as long as that tree is.
const json* find(const json& object, std::string_view key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

float toFloat(const json& value, std::string_view key, const std::string& where) {
  if (!value.is_number()) fail(where, field(key) + " must be a number (found " + typeName(value) + ")");
  double v = value.get<double>();
  // The check is made on the double, before narrowing: 1e39 is a finite double but beyond FLT_MAX,
  // and converting it to float would not give a usable value.
  if (!std::isfinite(v) || std::abs(v) > static_cast<double>(FLT_MAX)) fail(where, field(key) + " is out of range");
  return static_cast<float>(v);
}

// Only absence or null gives the fallback. A present value of the wrong type is an error, so "x":
// "5" fails instead of quietly becoming the default.
float number(const json& object, std::string_view key, float fallback, const std::string& where) {
  const json* v = find(object, key);
  return v ? toFloat(*v, key, where) : fallback;
}

float requiredNumber(const json& object, std::string_view key, const std::string& where) {
  const json* v = find(object, key);
  if (!v) fail(where, "missing " + field(key));
  return toFloat(*v, key, where);
}

std::string requiredString(const json& object, std::string_view key, const std::string& where) {
  const json* v = find(object, key);
  if (!v) fail(where, "missing " + field(key));
  if (!v->is_string()) fail(where, field(key) + " must be a string (found " + typeName(*v) + ")");
  std::string s = v->get<std::string>();
  if (s.empty()) fail(where, field(key) + " must not be empty");
  return s;
}

// A string field that may be absent or null.
std::optional<std::string> optionalString(const json& object, std::string_view key, const std::string& where) {
  const json* v = find(object, key);
  if (!v) return std::nullopt;
  if (!v->is_string()) fail(where, field(key) + " must be a string or null (found " + typeName(*v) + ")");
  std::string s = v->get<std::string>();
  // An empty name is refused rather than read as "none", so that null and absence are the only
  // ways to say there is no value.
  if (s.empty()) fail(where, field(key) + " must not be empty (use null for none)");
  return s;
}

int integer(const json& object, std::string_view key, int fallback, const std::string& where) {
  const json* v = find(object, key);
  if (!v) return fallback;
  // Tests how the number is stored, not its value: 8 passes, while 8.0 is held as a floating-point
  // number and is refused.
  if (!v->is_number_integer()) fail(where, field(key) + " must be a whole number (found " + typeName(*v) + ")");
  auto i = v->get<int64_t>();
  // Checked while still 64 bits wide, so the narrowing to int below cannot lose anything. Unsigned
  // values too large for int64_t wrap to negative ones and are refused here as well.
  if (i < 0 || i > 4096) fail(where, field(key) + " must be within 0..4096");
  return static_cast<int>(i);
}

Vec2 vec2(const json& object, std::string_view key, Vec2 fallback, const std::string& where) {
  const json* v = find(object, key);
  if (!v) return fallback;
  if (!v->is_array() || v->size() != 2) fail(where, field(key) + " must be an array [x, y]");
  return {toFloat((*v)[0], key, where), toFloat((*v)[1], key, where)};
}

// Shared by polygon and polyline, which differ in `minimum`: 3 points for the first, 2 for the
// second. The upper limit is tested before the reserve, so the allocation is bounded by
// kMaxPoints.
std::vector<Vec2> points(const json& object, size_t minimum, const std::string& where) {
  const json* v = find(object, "points");
  if (!v) fail(where, "missing " + field("points"));
  if (!v->is_array()) fail(where, field("points") + " must be an array of [x, y] pairs");
  requireAtMost(v->size(), SkeletonData::kMaxPoints, "points", where);
  if (v->size() < minimum)
    fail(where, field("points") + " needs at least " + std::to_string(minimum) + " points (found " +
                    std::to_string(v->size()) + ")");
  std::vector<Vec2> out;
  out.reserve(v->size());
  for (size_t i = 0; i < v->size(); ++i) {
    const json& p = (*v)[i];
    // Used as the field name, so that a bad pair is reported by its own index, as in field
    // "points[3]", and not just as somewhere in the list.
    std::string at = "points[" + std::to_string(i) + "]";
    if (!p.is_array() || p.size() != 2) fail(where, field(at) + " must be an array [x, y]");
    out.push_back({toFloat(p[0], at, where), toFloat(p[1], at, where)});
  }
  return out;
}

// "#RRGGBB", "#RRGGBBAA" or [r, g, b] / [r, g, b, a] in 0..1.
Color toColor(const json& value, std::string_view key, const std::string& where) {
  if (value.is_string()) {
    const std::string s = value.get<std::string>();
    // A string that does not parse falls on to fail(), so a malformed hex colour never gets the
    // fallback colour.
    if (Color c; parseHexColor(s, c)) return c;
    fail(where, field(key) + " must be \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] (found " + inQuotes(s) + ")");
  }
  if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
    // Starts with all four at 1 so that a three-part colour is opaque: [1, 0.5, 0] gives 1, 0.5, 0
    // with alpha 1.
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < value.size(); ++i) {
      c[i] = toFloat(value[i], key, where);
      if (c[i] < 0 || c[i] > 1) fail(where, field(key) + " components must be within 0..1");
    }
    return {c[0], c[1], c[2], c[3]};
  }
  fail(where, field(key) + " must be \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] (found " + typeName(value) + ")");
}

Color color(const json& object, std::string_view key, Color fallback, const std::string& where) {
  const json* v = find(object, key);
  return v ? toColor(*v, key, where) : fallback;
}

void requireNonNegative(float value, std::string_view key, const std::string& where) {
  if (value < 0) fail(where, field(key) + " must not be negative");
}

void requirePositive(float value, std::string_view key, const std::string& where) {
  // Runs on the float, after narrowing. A tiny positive number in the file, such as 1e-50, has
  // become 0 by then and is refused too.
  if (!(value > 0)) fail(where, field(key) + " must be greater than 0");
}

// Looks the key up directly instead of through find(), so a null is reported as the wrong type,
// "found null", and not as a missing field. An empty array passes; readBones() makes its own check
// for that.
const json& requiredArray(const json& object, std::string_view key, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end()) fail(where, "missing " + field(key));
  if (!it->is_array()) fail(where, field(key) + " must be an array (found " + typeName(*it) + ")");
  return *it;
}

}  // namespace

// Names are looked up through hash maps while reading, so a file reads in
// time linear in its size.
class SkeletonJsonReader {
 public:
  explicit SkeletonJsonReader(SkeletonData& out) : d_(out) {}

  void read(const json& root) {
    requireObject(root, "skeleton");
    allowFields(root, {"name", "bones", "slots", "animations"}, "skeleton");
    if (auto n = optionalString(root, "name", "skeleton")) d_.name_ = *n;
    const json& bones = requiredArray(root, "bones", "skeleton");
    requireAtMost(bones.size(), SkeletonData::kMaxBones, "bones", "skeleton");
    // Must come before slots and animations: both turn bone names into indices through the map
    // this fills. Slots in turn must be complete before animations, which refer to slots and to
    // their attachments.
    readBones(bones);
    // Slots and animations are optional, so a file with bones alone loads and leaves both lists
    // empty.
    if (const json* slots = find(root, "slots")) {
      if (!slots->is_array()) fail("skeleton", field("slots") + " must be an array (found " + typeName(*slots) + ")");
      requireAtMost(slots->size(), SkeletonData::kMaxSlots, "slots", "skeleton");
      readSlots(*slots);
    }
    if (const json* animations = find(root, "animations")) {
      requireObject(*animations, "skeleton: " + field("animations"));
      requireAtMost(animations->size(), SkeletonData::kMaxAnimations, "animations", "skeleton");
      for (auto it = animations->begin(); it != animations->end(); ++it) readAnimation(it.key(), it.value());
      // nlohmann's objects iterate sorted by key, so the list is sorted already.
    }
  }

 private:
  // Builds the place used in messages, for example slots[3] "hand". It runs before the item has
  // been validated, so it adds the name only if the item is an object with a string name, and
  // otherwise gives the index alone.
  static std::string itemWhere(std::string_view list, size_t i, const json& item) {
    std::string w = std::string(list) + "[" + std::to_string(i) + "]";
    if (item.is_object()) {
      auto n = item.find("name");
      if (n != item.end() && n->is_string()) w += " " + inQuotes(n->get<std::string>());
    }
    return w;
  }

  // Bones and attachments both keep the pose as flat fields beside their own. Missing parts give
  // the identity: no offset, no rotation, scale 1. A field added here must also be added to the
  // allowed names in readBones() and readAttachment().
  BonePose readPose(const json& o, const std::string& where) {
    BonePose p;
    p.position = {number(o, "x", 0, where), number(o, "y", 0, where)};
    p.rotation = number(o, "rotation", 0, where);
    p.scale = {number(o, "scaleX", 1, where), number(o, "scaleY", 1, where)};
    return p;
  }

  void readBones(const json& bones) {
    if (bones.empty()) fail("skeleton", field("bones") + " needs at least the root bone");
    for (size_t i = 0; i < bones.size(); ++i) {
      const json& b = bones[i];
      std::string where = itemWhere("bones", i, b);
      requireObject(b, where);
      allowFields(b, {"name", "parent", "x", "y", "rotation", "scaleX", "scaleY"}, where);
      BoneData bone;
      bone.name = requiredString(b, "name", where);
      // The bone is not in the map yet, so any hit is an earlier bone with the same name. Names
      // must be unique because slots, parents and animations refer to bones by name.
      if (boneIndex(bone.name) >= 0) fail(where, "a bone named " + inQuotes(bone.name) + " comes earlier");
      std::optional<std::string> parent = optionalString(b, "parent", where);
      if (i == 0 && parent) fail(where, "the first bone is the root and has no " + field("parent"));
      if (i > 0) {
        if (!parent) fail(where, "missing " + field("parent") + " (only the first bone is the root)");
        // Only earlier bones are in the map, so a parent that comes later, or the bone naming
        // itself, is refused. That is what guarantees parent index < own index, rules out cycles
        // and lets users compute transforms in one forward pass.
        bone.parent = boneIndex(*parent);
        if (bone.parent < 0)
          fail(where, field("parent") + ": no bone named " + inQuotes(*parent) + " before this one");
      }
      bone.rest = readPose(b, where);
      // The index is the size before the push, hence the position the bone is about to take. Both
      // this and the name must be read before the move below empties `bone`.
      bonesByName_.emplace(bone.name, static_cast<int>(d_.bones_.size()));
      d_.bones_.push_back(std::move(bone));
    }
  }

  Attachment readAttachment(const std::string& name, const json& a, const std::string& where) {
    requireObject(a, where);
    Attachment out;
    out.name = name;
    std::string type = requiredString(a, "type", where);
    // Fields valid for each attachment type. The lambda below joins them with the type's own
    // extras, so that "radius" on a polygon is refused and the message can name the type.
    auto common = {"type", "x", "y", "rotation", "scaleX", "scaleY", "color"};
    auto allow = [&](std::initializer_list<std::string_view> extra) {
      for (auto it = a.begin(); it != a.end(); ++it) {
        bool known = false;
        for (std::string_view k : common) known = known || k == it.key();
        for (std::string_view k : extra) known = known || k == it.key();
        if (!known) fail(where, "unknown " + field(it.key()) + " for a " + type + " attachment");
      }
    };
    if (type == "circle") {
      allow({"radius", "segments"});
      CircleShape s;
      // Passing the shape's own member as the fallback keeps the defaults in the shape structs,
      // with no second copy here. The other shapes do the same for most of their fields.
      s.radius = number(a, "radius", s.radius, where);
      requireNonNegative(s.radius, "radius", where);
      s.segments = integer(a, "segments", 0, where);
      out.visual = Shape{s};
    } else if (type == "ring") {
      allow({"innerRadius", "outerRadius", "segments"});
      RingShape s;
      s.innerRadius = number(a, "innerRadius", s.innerRadius, where);
      s.outerRadius = number(a, "outerRadius", s.outerRadius, where);
      requireNonNegative(s.innerRadius, "innerRadius", where);
      // With the inner radius known to be at least 0, this also rules out a negative outer radius.
      // Equal radii are accepted.
      if (s.outerRadius < s.innerRadius) fail(where, field("outerRadius") + " must not be below innerRadius");
      s.segments = integer(a, "segments", 0, where);
      out.visual = Shape{s};
    } else if (type == "rounded-rect") {
      allow({"size", "cornerRadius"});
      RoundedRectShape s;
      s.size = vec2(a, "size", s.size, where);
      requireNonNegative(s.size.x, "size", where);
      requireNonNegative(s.size.y, "size", where);
      s.cornerRadius = number(a, "cornerRadius", s.cornerRadius, where);
      requireNonNegative(s.cornerRadius, "cornerRadius", where);
      out.visual = Shape{s};
    } else if (type == "polygon") {
      allow({"points"});
      out.visual = Shape{PolygonShape{points(a, 3, where)}};
    } else if (type == "polyline") {
      allow({"points", "width", "closed"});
      PolylineShape s;
      s.points = points(a, 2, where);
      s.width = number(a, "width", s.width, where);
      requirePositive(s.width, "width", where);
      if (const json* c = find(a, "closed")) {
        if (!c->is_boolean()) fail(where, field("closed") + " must be true or false");
        s.closed = c->get<bool>();
      }
      out.visual = Shape{std::move(s)};
    } else if (type == "image") {
      allow({"path", "region", "pivot", "pixelsPerUnit"});
      ImageRef img;
      img.path = requiredString(a, "path", where);
      if (const json* r = find(a, "region")) {
        if (!r->is_array() || r->size() != 4) fail(where, field("region") + " must be an array [x, y, width, height]");
        img.region = {toFloat((*r)[0], "region", where), toFloat((*r)[1], "region", where),
                      toFloat((*r)[2], "region", where), toFloat((*r)[3], "region", where)};
        // Only the size is checked: a width or height of 0 passes, and so does a negative x or y.
        if (img.region.width < 0 || img.region.height < 0) fail(where, field("region") + " must not have a negative size");
      }
      img.pivot = vec2(a, "pivot", img.pivot, where);
      img.pixelsPerUnit = number(a, "pixelsPerUnit", img.pixelsPerUnit, where);
      requirePositive(img.pixelsPerUnit, "pixelsPerUnit", where);
      out.visual = std::move(img);
    } else {
      fail(where, field("type") + ": unknown attachment type " + inQuotes(type) +
                      " (expected circle, ring, rounded-rect, polygon, polyline or image)");
    }
    out.local = readPose(a, where);
    // Computed once here, after `local` is complete. Code that changes `local` later has to
    // recompute this, since nothing links the two.
    out.localMatrix = out.local.matrix();
    out.color = color(a, "color", Color::white(), where);
    return out;
  }

  void readSlots(const json& slots) {
    for (size_t i = 0; i < slots.size(); ++i) {
      const json& s = slots[i];
      std::string where = itemWhere("slots", i, s);
      requireObject(s, where);
      allowFields(s, {"name", "bone", "color", "attachment", "attachments"}, where);
      SlotData slot;
      slot.name = requiredString(s, "name", where);
      // As with bones, the slot is registered only after this check, so a hit means an earlier
      // slot has taken the name.
      if (slotIndex(slot.name) >= 0) fail(where, "a slot named " + inQuotes(slot.name) + " comes earlier");
      std::string bone = requiredString(s, "bone", where);
      slot.bone = boneIndex(bone);
      if (slot.bone < 0) fail(where, field("bone") + ": no bone named " + inQuotes(bone));
      slot.color = color(s, "color", Color::white(), where);
      if (const json* list = find(s, "attachments")) {
        requireObject(*list, where + ": " + field("attachments"));
        requireAtMost(list->size(), SkeletonData::kMaxAttachmentsPerSlot, "attachments", where);
        for (auto it = list->begin(); it != list->end(); ++it) {
          // Nested places grow by appending, so a bad radius reads like slots[0] "body":
          // attachment "eye": field "radius" must not be negative.
          std::string aw = where + ": attachment " + inQuotes(it.key());
          if (it.key().empty()) fail(where, "an attachment name must not be empty");
          slot.attachments.push_back(readAttachment(it.key(), it.value(), aw));
        }
        // Sorted by name already: nlohmann's objects iterate in key order.
      }
      // Read after the attachments because the name becomes an index into that list. Absent or
      // null keeps -1, nothing shown; a name given for a slot without attachments is an error.
      if (auto shown = optionalString(s, "attachment", where)) {
        slot.attachment = slot.findAttachment(*shown);
        if (slot.attachment < 0) fail(where, field("attachment") + ": the slot has no attachment named " + inQuotes(*shown));
      }
      // Same order as for bones: take the index and the name before the slot is moved away.
      slotsByName_.emplace(slot.name, static_cast<int>(d_.slots_.size()));
      d_.slots_.push_back(std::move(slot));
    }
  }

  // Reads a list of keys; `value` reads one key's value.
  template <class T, class ValueFn>
  Timeline<T> readKeys(const json& list, const std::string& where, bool stepped,
                       std::initializer_list<std::string_view> valueFields, ValueFn value) {
    // One reader for each timeline type: it checks the fields, time order and curve itself and
    // leaves the value to the callback. `valueFields` must name every field the callback reads, or
    // those fields are refused as unknown. An empty array is valid and gives an empty timeline.
    if (!list.is_array()) fail(where, std::string("must be an array of keys (found ") + typeName(list) + ")");
    requireAtMost(list.size(), SkeletonData::kMaxKeys, "keys", where);
    Timeline<T> out;
    for (size_t i = 0; i < list.size(); ++i) {
      const json& k = list[i];
      std::string kw = where + "[" + std::to_string(i) + "]";
      requireObject(k, kw);
      for (auto it = k.begin(); it != k.end(); ++it) {
        bool known = it.key() == "time" || (!stepped && it.key() == "curve");
        for (std::string_view f : valueFields) known = known || f == it.key();
        if (!known) {
          // A known field in the wrong place, so it gets a message that says why instead of
          // "unknown field".
          if (stepped && it.key() == "curve") fail(kw, field("curve") + ": attachment keys are always stepped");
          fail(kw, "unknown " + field(it.key()));
        }
      }
      Keyframe<T> key;
      // A key without a time is at 0. That suits the first key; after a key at 0.5 it fails the
      // order check below, since 0 < 0.5.
      key.time = number(k, "time", 0, kw);
      if (key.time < 0) fail(kw, field("time") + " must not be negative");
      // Strictly earlier is refused, equal is allowed. Timeline::sample() searches by time and
      // needs this order.
      if (!out.keys.empty() && key.time < out.keys.back().time)
        fail(kw, field("time") + ": keys must be in time order (this one is earlier than the key before)");
      key.value = value(k, kw);
      if (stepped) {
        // Set explicitly, because a Keyframe otherwise starts out as Linear.
        key.curve = Curve::Stepped;
      } else if (const json* c = find(k, "curve")) {
        if (!c->is_string()) fail(kw, field("curve") + " must be a string (found " + typeName(*c) + ")");
        auto curve = curveFromName(c->get<std::string>());
        if (!curve)
          fail(kw, field("curve") + ": unknown curve " + inQuotes(c->get<std::string>()) + " (expected " +
                       curveNameList() + ")");
        key.curve = *curve;
      }
      out.keys.push_back(std::move(key));
    }
    return out;
  }

  void readAnimation(const std::string& name, const json& a) {
    std::string where = "animations " + inQuotes(name);
    if (name.empty()) fail("animations", "an animation name must not be empty");
    requireObject(a, where);
    allowFields(a, {"duration", "bones", "slots"}, where);
    Animation anim;
    anim.name = name;
    // Collects the latest key time over all bone and slot timelines, as the default duration.
    // Empty timelines count as 0.
    float lastKey = 0;

    if (const json* bones = find(a, "bones")) {
      requireObject(*bones, where + ": " + field("bones"));
      for (auto it = bones->begin(); it != bones->end(); ++it) {
        std::string bw = where + ": bone " + inQuotes(it.key());
        BoneTimelines tl;
        // Stored as an index, so playback needs no name lookup. Timelines end up in order of bone
        // name, because the JSON object iterates by key, not in bone order.
        tl.bone = boneIndex(it.key());
        if (tl.bone < 0) fail(bw, "the skeleton has no bone of that name");
        const json& b = it.value();
        requireObject(b, bw);
        allowFields(b, {"translate", "rotate", "scale"}, bw);
        if (const json* k = find(b, "translate"))
          tl.translate = readKeys<Vec2>(*k, bw + ": translate", false, {"x", "y"}, [](const json& key, const std::string& kw) {
            // These offsets add to the rest position, so a missing component is 0: a key with only
            // "x" leaves y at rest.
            return Vec2{number(key, "x", 0, kw), number(key, "y", 0, kw)};
          });
        if (const json* k = find(b, "rotate"))
          tl.rotate = readKeys<float>(*k, bw + ": rotate", false, {"angle"},
                                      [](const json& key, const std::string& kw) { return number(key, "angle", 0, kw); });
        if (const json* k = find(b, "scale"))
          tl.scale = readKeys<Vec2>(*k, bw + ": scale", false, {"x", "y"}, [](const json& key, const std::string& kw) {
            // Scale multiplies the rest scale, so the neutral value for a missing component is 1,
            // not 0 as for translate and rotate.
            return Vec2{number(key, "x", 1, kw), number(key, "y", 1, kw)};
          });
        lastKey = std::max({lastKey, tl.translate.lastTime(), tl.rotate.lastTime(), tl.scale.lastTime()});
        anim.bones.push_back(std::move(tl));
      }
    }

    if (const json* slots = find(a, "slots")) {
      requireObject(*slots, where + ": " + field("slots"));
      for (auto it = slots->begin(); it != slots->end(); ++it) {
        std::string sw = where + ": slot " + inQuotes(it.key());
        SlotTimelines tl;
        tl.slot = slotIndex(it.key());
        if (tl.slot < 0) fail(sw, "the skeleton has no slot of that name");
        // The reference is captured by the attachment lambda below. It stays valid because slots
        // are complete by now and the vector no longer grows.
        const SlotData& slot = d_.slots_[static_cast<size_t>(tl.slot)];
        const json& s = it.value();
        requireObject(s, sw);
        allowFields(s, {"color", "alpha", "attachment"}, sw);
        if (const json* k = find(s, "color"))
          tl.color = readKeys<Color>(*k, sw + ": color", false, {"color"}, [](const json& key, const std::string& kw) {
            const json* c = find(key, "color");
            // Colour and alpha keys replace the slot's value instead of adding to it, so there is
            // no neutral default and each key must state one.
            if (!c) fail(kw, "missing " + field("color"));
            return toColor(*c, "color", kw);
          });
        if (const json* k = find(s, "alpha"))
          tl.alpha = readKeys<float>(*k, sw + ": alpha", false, {"alpha"}, [](const json& key, const std::string& kw) {
            float v = requiredNumber(key, "alpha", kw);
            if (v < 0 || v > 1) fail(kw, field("alpha") + " must be within 0..1");
            return v;
          });
        if (const json* k = find(s, "attachment"))
          tl.attachment = readKeys<int>(*k, sw + ": attachment", true, {"name"}, [&slot](const json& key, const std::string& kw) {
            // optionalString() cannot tell null from absent, so absence is caught first. A key has
            // to write "name": null to hide the attachment, which gives -1 below.
            if (!key.contains("name")) fail(kw, "missing " + field("name") + " (null for none)");
            auto n = optionalString(key, "name", kw);
            if (!n) return -1;
            int index = slot.findAttachment(*n);
            if (index < 0) fail(kw, field("name") + ": the slot has no attachment named " + inQuotes(*n));
            return index;
          });
        lastKey = std::max({lastKey, tl.color.lastTime(), tl.alpha.lastTime(), tl.attachment.lastTime()});
        anim.slots.push_back(std::move(tl));
      }
    }

    // With keys ending at 0.4 and 1.2 the duration is 1.2; an animation with no keys gets 0. A
    // duration in the file replaces this as given, and keys beyond it are kept.
    anim.duration = lastKey;
    if (const json* dur = find(a, "duration")) {
      anim.duration = toFloat(*dur, "duration", where);
      if (anim.duration < 0) fail(where, field("duration") + " must not be negative");
    }
    d_.animations_.push_back(std::move(anim));
  }

  // Answers only for bones read so far. readBones() relies on that for its duplicate and parent
  // checks; later sections see all of them.
  int boneIndex(const std::string& name) const {
    auto it = bonesByName_.find(name);
    return it == bonesByName_.end() ? -1 : it->second;
  }
  int slotIndex(const std::string& name) const {
    auto it = slotsByName_.find(name);
    return it == slotsByName_.end() ? -1 : it->second;
  }

  // Filled in place and not owned, so the reader must not outlive it. fromJson() uses a temporary
  // reader for a single read; the name maps below start empty and are dropped with it.
  SkeletonData& d_;
  std::unordered_map<std::string, int> bonesByName_;
  std::unordered_map<std::string, int> slotsByName_;
};

SkeletonLoadResult SkeletonData::fromJson(const json& root) {
  SkeletonLoadResult result;
  try {
    // Built as a mutable object that only this function holds, then handed out as a pointer to
    // const once the read has succeeded.
    auto data = std::make_shared<SkeletonData>();
    SkeletonJsonReader(*data).read(root);
    result.data = std::move(data);
  } catch (const std::exception& e) {
    result.error = e.what();
  }
  return result;
}

// Syntax errors come back from parseJson() with no skeleton; only well-formed text goes on to the
// checks on its content.
SkeletonLoadResult SkeletonData::parse(std::string_view jsonText) {
  engine::JsonReadResult read = engine::parseJson(jsonText, "invalid JSON");
  if (!read) return {nullptr, read.error};
  return fromJson(*read.value);
}

SkeletonLoadResult SkeletonData::loadFile(const std::filesystem::path& file) {
  engine::JsonReadResult read = engine::readJsonFile(file);
  if (!read) return {nullptr, read.error};  // names the file
  SkeletonLoadResult result = fromJson(*read.value);
  // Errors about the content know nothing of the file, so the path is put in front here, as in
  // hero.json: bones[2] "arm": followed by the problem.
  if (!result) result.error = file.string() + ": " + result.error;
  return result;
}

}  // namespace engine::anim

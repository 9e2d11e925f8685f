/*
 * Checks animation data from the bottom up: easing curves, then timelines that apply those curves
 * between keys, then whole skeletons read from JSON. Small cases sit in tables of inputs and
 * expected values that one loop runs, streaming the curve name or case label into the failure
 * text. The skeleton tests go through SkeletonData::parse or loadFile, which both hand back a
 * SkeletonLoadResult that tests true on success and otherwise carries an error message. Bones,
 * slots and attachments are found by name as an index, with -1 for no match, and that index then
 * selects the entry in its list.
 */
#include "engine/anim/skeleton_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace engine::anim {
namespace {

struct CurveCase {
  Curve curve;
  float t;
  float expected;
};

TEST(Curve, EasedFractionsAtKnownPoints) {
  // The in-out curves are two mirrored halves: InOutQuad at 0.25 is 2 * 0.25^2 = 0.125, and at
  // 0.75 it is 1 - 2 * 0.25^2 = 0.875. InOutCubic at 0.25 is 4 * 0.25^3 = 0.0625. OutBounce at 0.5
  // lies on its second arc, 7.5625 * (0.5 - 1.5/2.75)^2 + 0.75 = 0.765625. Stepped holds 0 until t
  // reaches 1, hence the pair at 0.99 and 1.
  const CurveCase cases[] = {
      {Curve::Linear, 0.25f, 0.25f},
      {Curve::Stepped, 0.0f, 0.0f},
      {Curve::Stepped, 0.99f, 0.0f},
      {Curve::Stepped, 1.0f, 1.0f},
      {Curve::InQuad, 0.5f, 0.25f},
      {Curve::OutQuad, 0.5f, 0.75f},
      {Curve::InOutQuad, 0.25f, 0.125f},
      {Curve::InOutQuad, 0.75f, 0.875f},
      {Curve::InCubic, 0.5f, 0.125f},
      {Curve::OutCubic, 0.5f, 0.875f},
      {Curve::InOutCubic, 0.25f, 0.0625f},
      {Curve::InOutSine, 0.5f, 0.5f},
      {Curve::InOutSine, 0.25f, 0.1464466f},  // (1 - cos(pi/4)) / 2
      {Curve::OutBack, 0.5f, 1.0876975f},     // overshoots
      {Curve::OutElastic, 0.5f, 1.015625f},   // 1 + 2^-5 * sin(5pi/6)
      {Curve::OutBounce, 0.5f, 0.765625f},
      {Curve::OutBounce, 1.0f, 1.0f},
      // Out of range is clamped.
      {Curve::InQuad, -1.0f, 0.0f},
      {Curve::OutCubic, 2.0f, 1.0f},
  };
  for (const CurveCase& c : cases) {
    EXPECT_NEAR(applyCurve(c.curve, c.t), c.expected, 1e-5f) << curveName(c.curve) << " at " << c.t;
  }
}

TEST(Curve, EveryCurveStartsAtZeroEndsAtOneAndRoundTripsItsName) {
  // Walks the enum by number, so it relies on the curves being contiguous from 0 with OutBounce
  // last. A curve added after OutBounce is not covered until this bound moves.
  for (int i = 0; i <= static_cast<int>(Curve::OutBounce); ++i) {
    auto curve = static_cast<Curve>(i);
    std::string_view name = curveName(curve);
    EXPECT_EQ(curveFromName(name), curve) << name;
    // The end points matter because a timeline blends from one key's value to the next by this
    // fraction: a curve that missed 0 or 1 would make the value jump at a key.
    EXPECT_NEAR(applyCurve(curve, 0), 0.0f, 1e-5f) << name;
    EXPECT_NEAR(applyCurve(curve, 1), 1.0f, 1e-5f) << name;
  }
  // An unknown name gives an empty result instead of a default curve, which lets the loader reject
  // a misspelt curve; the error table below uses this same name.
  EXPECT_FALSE(curveFromName("ease-in"));
  EXPECT_FALSE(curveFromName(""));
}

struct SampleCase {
  Curve curve;
  float time;
  float expected;
};

TEST(Timeline, SamplesBetweenKeysWithTheLeftKeysCurve) {
  // 10 at t=1, 30 at t=3, 0 at t=3 (a jump), 0 at t=4.
  const SampleCase cases[] = {
      {Curve::Linear, 0.0f, 10},   // before the first key
      {Curve::Linear, 1.0f, 10},
      {Curve::Linear, 2.0f, 20},
      {Curve::Linear, 2.5f, 25},
      {Curve::Stepped, 2.0f, 10},
      {Curve::Stepped, 2.999f, 10},
      {Curve::InQuad, 2.0f, 15},   // 10 + 20 * 0.25
      {Curve::OutQuad, 2.0f, 25},  // 10 + 20 * 0.75
      {Curve::InOutSine, 2.0f, 20},
      {Curve::Linear, 3.0f, 0},    // equal times: the later key wins at that time
      {Curve::Linear, 5.0f, 0},    // after the last key
  };
  for (const SampleCase& c : cases) {
    Timeline<float> tl;
    // Only the first key takes the curve under test, so it shapes just the stretch from t=1 to
    // t=3. At 2.5 the fraction is (2.5 - 1) / 2 = 0.75, and linear gives 10 + 20 * 0.75 = 25. The
    // two keys at t=3 form the jump: just before it the value heads for 30, at it the value is 0.
    tl.keys = {{1, 10, c.curve}, {3, 30, Curve::Linear}, {3, 0, Curve::Linear}, {4, 0, Curve::Linear}};
    EXPECT_NEAR(tl.sample(c.time), c.expected, 1e-4f) << curveName(c.curve) << " at " << c.time;
  }
  Timeline<Vec2> v;
  v.keys = {{0, {0, 10}, Curve::Linear}, {2, {4, 20}, Curve::Linear}};
  // A quarter of the way through the two seconds: x is 0 + 4 * 0.25 = 1 and y is 10 + 10 * 0.25 =
  // 12.5.
  EXPECT_EQ(v.sample(0.5f), Vec2(1, 12.5f));
  Timeline<int> stepped;
  // Both keys ask for Linear, yet the value holds until the next key's time. A blend at 0.9 would
  // give 4.7, which means nothing for a value such as an attachment index.
  stepped.keys = {{0, 2, Curve::Linear}, {1, 5, Curve::Linear}};
  EXPECT_EQ(stepped.sample(0.9f), 2);  // ints never blend
  EXPECT_EQ(stepped.sample(1.0f), 5);
}

// INK_SOURCE_DIR must name the directory that holds resources. The next test spells out this
// asset's bones, slots, colours and durations, so an edit to the file may need a matching edit
// there.
std::filesystem::path flagFile() { return std::filesystem::path(INK_SOURCE_DIR) / "resources/Anim/flag.json"; }

TEST(SkeletonData, LoadsTheSampleFlag) {
  SkeletonLoadResult loaded = SkeletonData::loadFile(flagFile());
  // Stops the test here on failure, because a failed load leaves data null and the next lines
  // dereference it.
  ASSERT_TRUE(loaded) << loaded.error;
  EXPECT_TRUE(loaded.error.empty());
  // A reference into the object that loaded.data owns, so loaded has to stay alive for the rest of
  // the test.
  const SkeletonData& d = *loaded.data;
  EXPECT_EQ(d.name(), "flag");
  ASSERT_EQ(d.bones().size(), 5u);
  EXPECT_EQ(d.bones()[0].parent, -1);
  int cloth = d.findBone("cloth");
  // Fatal on purpose: -1 cast to size_t below would become a huge index.
  ASSERT_GE(cloth, 0);
  // The parent is stored as an index into bones(), not as a name, so it is compared with what
  // findBone returns.
  EXPECT_EQ(d.bones()[static_cast<size_t>(cloth)].parent, d.findBone("pole"));
  EXPECT_EQ(d.bones()[static_cast<size_t>(cloth)].rest.position, Vec2(0.05f, 2.5f));
  EXPECT_EQ(d.findBone("nope"), -1);

  ASSERT_EQ(d.slots().size(), 6u);
  EXPECT_EQ(d.slots()[0].name, "pole");  // draw order as in the file
  EXPECT_EQ(d.slots()[5].name, "star");
  const SlotData& star = d.slots()[static_cast<size_t>(d.findSlot("star"))];
  EXPECT_EQ(star.attachment, -1);  // hidden at rest
  ASSERT_EQ(star.attachments.size(), 2u);
  const Attachment& sparkle = star.attachments[static_cast<size_t>(star.findAttachment("sparkle"))];
  // shape() gives a pointer to a variant of the shape kinds; the null check has to be fatal
  // because the next line dereferences it.
  ASSERT_NE(sparkle.shape(), nullptr);
  EXPECT_TRUE(std::holds_alternative<RingShape>(*sparkle.shape()));
  const SlotData& cloths = d.slots()[static_cast<size_t>(d.findSlot("cloth"))];
  // Hex colour channels map to 0..1 by dividing by 255, so d0 is 208 / 255, about 0.816.
  EXPECT_NEAR(cloths.color.r, 0xd0 / 255.0f, 1e-6f);
  EXPECT_EQ(cloths.color.a, 1.0f);

  for (const char* name : {"before", "complete", "after"}) EXPECT_NE(d.findAnimation(name), nullptr) << name;
  EXPECT_EQ(d.findAnimation("nope"), nullptr);
  EXPECT_FLOAT_EQ(d.findAnimation("before")->duration, 2.0f);
  EXPECT_FLOAT_EQ(d.findAnimation("complete")->duration, 0.5f);  // no duration given: the last key
}

TEST(SkeletonData, ReadsEveryAttachmentKindAndColourForm) {
  SkeletonLoadResult r = SkeletonData::parse(R"({
    "bones": [ { "name": "root", "x": 1, "y": 2, "rotation": 30, "scaleX": 2, "scaleY": 3 } ],
    "slots": [ { "name": "s", "bone": "root", "color": [0.5, 0.25, 1], "attachment": "img", "attachments": {
      "c": { "type": "circle", "radius": 2, "segments": 12 },
      "r": { "type": "ring", "innerRadius": 1, "outerRadius": 2 },
      "rr": { "type": "rounded-rect", "size": [3, 4], "cornerRadius": 0.5 },
      "pg": { "type": "polygon", "points": [[0,0],[1,0],[0,1]] },
      "pl": { "type": "polyline", "points": [[0,0],[1,1]], "width": 0.2, "closed": true },
      "img": { "type": "image", "path": "Sprites/pencil", "region": [1, 2, 30, 40], "pivot": [0, 1],
               "pixelsPerUnit": 50, "x": 3, "rotation": 90, "scaleY": -1, "color": "#ff000080" }
    } } ]
  })");
  ASSERT_TRUE(r) << r.error;
  const BoneData& root = r.data->bones()[0];
  EXPECT_EQ(root.rest.position, Vec2(1, 2));
  EXPECT_EQ(root.rest.rotation, 30.0f);
  EXPECT_EQ(root.rest.scale, Vec2(2, 3));
  const SlotData& s = r.data->slots()[0];
  // The slot's colour lists three numbers, and the missing alpha becomes 1.
  EXPECT_EQ(s.color, (Color{0.5f, 0.25f, 1, 1}));
  ASSERT_EQ(s.attachments.size(), 6u);
  // The slot's "attachment" name has been resolved to an index into its attachments. Going through
  // that index, and through findAttachment below, keeps the test independent of the order in which
  // the JSON members are stored.
  const Attachment& img = s.attachments[static_cast<size_t>(s.attachment)];
  EXPECT_EQ(img.name, "img");
  ASSERT_NE(img.image(), nullptr);
  EXPECT_EQ(img.image()->path, "Sprites/pencil");
  EXPECT_EQ(img.image()->region, (Rect{1, 2, 30, 40}));
  EXPECT_EQ(img.image()->pivot, Vec2(0, 1));
  EXPECT_EQ(img.image()->pixelsPerUnit, 50.0f);
  // The last two of the eight hex digits are alpha: 80 is 128, so about 0.502.
  EXPECT_NEAR(img.color.a, 128 / 255.0f, 1e-6f);
  // Order matters: scaling takes (1, 1) to (1, -1), the 90 degree turn takes that to (1, 1), and
  // the offset gives (4, 1). Turning before scaling would end at (2, -1).
  Vec2 p = img.localMatrix.apply({1, 1});  // scale (1,-1), rotate 90, offset (3,0)
  EXPECT_NEAR(p.x, 4, 1e-5f);
  EXPECT_NEAR(p.y, 1, 1e-5f);
  // std::get throws if the variant holds another kind, so these lookups also check that each
  // "type" string produced the right shape.
  const auto& pl = std::get<PolylineShape>(*s.attachments[static_cast<size_t>(s.findAttachment("pl"))].shape());
  EXPECT_TRUE(pl.closed);
  EXPECT_EQ(pl.width, 0.2f);
  EXPECT_EQ(std::get<CircleShape>(*s.attachments[static_cast<size_t>(s.findAttachment("c"))].shape()).segments, 12);
  EXPECT_EQ(std::get<RoundedRectShape>(*s.attachments[static_cast<size_t>(s.findAttachment("rr"))].shape()).size,
            Vec2(3, 4));
}

struct ErrorCase {
  const char* label;
  std::string json;
  std::vector<std::string> mentions;  // every one of these appears in the message
};

// Two valid bones and a slot, with a hole for the part under test.
std::string skeletonWith(const std::string& bones, const std::string& rest = "") {
  // The root is always bones[0], so the first bone passed in is bones[1], the position the
  // expected messages quote. The text before the hole ends in a comma, so bones must not be empty,
  // and rest must begin with a comma because it follows the closed array.
  return R"({ "bones": [ { "name": "root" }, )" + bones + "]" + rest + "}";
}

TEST(SkeletonData, BadDataNamesTheFieldAndTheItem) {
  const std::string arm = R"({ "name": "arm", "parent": "root" })";
  // A valid slot for the animation cases, starting with the comma skeletonWith needs. The circle
  // gives no radius and must still load, or those cases would stop at the slot and never reach
  // their own fault.
  const std::string slot = R"(, "slots": [ { "name": "hand", "bone": "arm", "attachment": "dot",
                             "attachments": { "dot": { "type": "circle" } } } ])";
  // Each entry breaks one thing, so the message can be tied to it. The mentions are fragments:
  // where the fault is, which field, and often the offending value or what was wanted. Indices
  // count from 0, so translate[1] is the second key, whose time 0.5 comes after 1. In "parent
  // after child" the bone "hand" does exist, but later in the list; a parent has to come before
  // its children.
  const ErrorCase cases[] = {
      {"not JSON", "{ \"bones\": [", {"invalid JSON", "parse error"}},
      {"not an object", "[1, 2]", {"skeleton", "must be an object"}},
      {"no bones", "{}", {"missing", "\"bones\""}},
      {"empty bones", R"({ "bones": [] })", {"\"bones\"", "root"}},
      {"unknown top field", R"({ "bones": [ { "name": "root" } ], "bonez": [] })", {"unknown", "\"bonez\""}},
      {"rotation not a number", skeletonWith(R"({ "name": "arm", "parent": "root", "rotation": "90" })"),
       {"bones[1] \"arm\"", "\"rotation\"", "number", "string"}},
      {"misspelt field", skeletonWith(R"({ "name": "arm", "parent": "root", "rotaton": 90 })"),
       {"bones[1] \"arm\"", "unknown", "\"rotaton\""}},
      {"unknown parent", skeletonWith(R"({ "name": "arm", "parent": "torso" })"),
       {"bones[1] \"arm\"", "\"parent\"", "\"torso\""}},
      {"parent after child", skeletonWith(R"({ "name": "arm", "parent": "hand" }, { "name": "hand", "parent": "root" })"),
       {"bones[1] \"arm\"", "\"hand\""}},
      {"second root", skeletonWith(R"({ "name": "arm" })"), {"bones[1] \"arm\"", "missing", "\"parent\""}},
      {"root with parent", R"({ "bones": [ { "name": "root", "parent": "root" } ] })", {"bones[0] \"root\"", "\"parent\""}},
      {"duplicate bone", skeletonWith(R"({ "name": "root", "parent": "root" })"), {"bones[1] \"root\"", "earlier"}},
      {"bone without name", skeletonWith(R"({ "parent": "root" })"), {"bones[1]", "missing", "\"name\""}},
      {"slot on unknown bone", skeletonWith(arm, R"(, "slots": [ { "name": "hand", "bone": "leg" } ])"),
       {"slots[0] \"hand\"", "\"bone\"", "\"leg\""}},
      {"slot shows unknown attachment", skeletonWith(arm, R"(, "slots": [ { "name": "hand", "bone": "arm", "attachment": "x" } ])"),
       {"slots[0] \"hand\"", "\"attachment\"", "\"x\""}},
      {"bad colour", skeletonWith(arm, R"(, "slots": [ { "name": "hand", "bone": "arm", "color": "#12345" } ])"),
       {"slots[0] \"hand\"", "\"color\"", "#RRGGBB"}},
      {"colour out of range", skeletonWith(arm, R"(, "slots": [ { "name": "hand", "bone": "arm", "color": [2, 0, 0] } ])"),
       {"slots[0] \"hand\"", "\"color\"", "0..1"}},
      {"unknown attachment type",
       skeletonWith(arm, R"(, "slots": [ { "name": "hand", "bone": "arm", "attachments": { "dot": { "type": "square" } } } ])"),
       {"slots[0] \"hand\"", "attachment \"dot\"", "\"square\""}},
      {"polygon too small",
       skeletonWith(arm, R"(, "slots": [ { "name": "hand", "bone": "arm", "attachments": { "p": { "type": "polygon", "points": [[0,0],[1,1]] } } } ])"),
       {"attachment \"p\"", "\"points\"", "3"}},
      {"field of another shape",
       skeletonWith(arm, R"(, "slots": [ { "name": "hand", "bone": "arm", "attachments": { "c": { "type": "circle", "width": 1 } } } ])"),
       {"attachment \"c\"", "\"width\"", "circle"}},
      {"image without path",
       skeletonWith(arm, R"(, "slots": [ { "name": "hand", "bone": "arm", "attachments": { "i": { "type": "image" } } } ])"),
       {"attachment \"i\"", "missing", "\"path\""}},
      {"animation of unknown bone",
       skeletonWith(arm, R"(, "animations": { "wave": { "bones": { "leg": { "rotate": [ { "time": 0, "angle": 1 } ] } } } })"),
       {"animations \"wave\"", "bone \"leg\""}},
      {"unknown curve",
       skeletonWith(arm, R"(, "animations": { "wave": { "bones": { "arm": { "rotate": [ { "time": 0, "curve": "ease-in" } ] } } } })"),
       {"animations \"wave\"", "bone \"arm\"", "rotate[0]", "\"curve\"", "\"ease-in\"", "in-out-sine"}},
      {"keys out of order",
       skeletonWith(arm, R"(, "animations": { "wave": { "bones": { "arm": { "translate": [ { "time": 1 }, { "time": 0.5 } ] } } } })"),
       {"bone \"arm\"", "translate[1]", "\"time\"", "order"}},
      {"negative key time",
       skeletonWith(arm, R"(, "animations": { "wave": { "bones": { "arm": { "scale": [ { "time": -1 } ] } } } })"),
       {"bone \"arm\"", "scale[0]", "\"time\"", "negative"}},
      {"unknown timeline",
       skeletonWith(arm, R"(, "animations": { "wave": { "bones": { "arm": { "shear": [] } } } })"),
       {"bone \"arm\"", "unknown", "\"shear\""}},
      {"keys not a list",
       skeletonWith(arm, R"(, "animations": { "wave": { "bones": { "arm": { "rotate": { "time": 0 } } } } })"),
       {"bone \"arm\"", "rotate", "array"}},
      {"negative duration", skeletonWith(arm, R"(, "animations": { "wave": { "duration": -1 } })"),
       {"animations \"wave\"", "\"duration\""}},
      {"attachment key to unknown attachment",
       skeletonWith(arm, slot + R"(, "animations": { "blink": { "slots": { "hand": { "attachment": [ { "time": 0, "name": "ring" } ] } } } })"),
       {"animations \"blink\"", "slot \"hand\"", "attachment[0]", "\"ring\""}},
      {"attachment key with a curve",
       skeletonWith(arm, slot + R"(, "animations": { "blink": { "slots": { "hand": { "attachment": [ { "time": 0, "name": "dot", "curve": "linear" } ] } } } })"),
       {"slot \"hand\"", "attachment[0]", "\"curve\"", "stepped"}},
      {"alpha out of range",
       skeletonWith(arm, slot + R"(, "animations": { "fade": { "slots": { "hand": { "alpha": [ { "time": 0, "alpha": 1.5 } ] } } } })"),
       {"slot \"hand\"", "alpha[0]", "\"alpha\""}},
      {"animation of unknown slot",
       skeletonWith(arm, slot + R"(, "animations": { "fade": { "slots": { "foot": { "alpha": [] } } } })"),
       {"animations \"fade\"", "slot \"foot\""}},
  };
  for (const ErrorCase& c : cases) {
    SkeletonLoadResult r = SkeletonData::parse(c.json);
    EXPECT_FALSE(r) << c.label;
    // A failed parse hands back no partly built skeleton, only the message.
    EXPECT_EQ(r.data, nullptr) << c.label;
    // Each fragment is searched for on its own, so the wording and order of a message can change
    // as long as these parts remain.
    for (const std::string& m : c.mentions)
      EXPECT_NE(r.error.find(m), std::string::npos) << c.label << ": \"" << m << "\" not in: " << r.error;
  }
}

TEST(SkeletonData, MissingFileNamesThePath) {
  // A file that cannot be opened is reported through the result like bad JSON is, not by an
  // exception escaping to the caller.
  SkeletonLoadResult r = SkeletonData::loadFile("/nonexistent/anim/flag.json");
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find("/nonexistent/anim/flag.json"), std::string::npos) << r.error;
}

}  // namespace
}  // namespace engine::anim

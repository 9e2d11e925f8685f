/*
 * Checks the path from a JSON document through a parsed template to live objects and back. The
 * fixture registers the component types and their field names, adds documents as in-memory
 * resources, and the tests instantiate, clone or write them. Registration has to come before
 * instantiation, because the registry links the JSON names to members. The failure tests separate
 * two outcomes: a fault inside a component's fields costs that field and a warning, while a fault
 * in the document's structure or limits yields null and a warning.
 */
#include <gtest/gtest.h>

#include "engine/core/resources.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "tests/engine/core/recorder.h"
#include "tests/support/world_fixture.h"

using namespace engine;

namespace {

// Documents store the number, so "kind": 1 reads as Close; renumbering changes what existing
// documents mean.
enum class Kind { Open = 0, Close = 1 };

// Holds one member for many of the value kinds a document can fill: numbers, text, enum, colour,
// list, object and component references, and an asset path. The defaults matter too, as the range
// test checks that they survive bad input.
struct Level : Component {
  std::string_view typeName() const override { return "Level"; }
  int number = 0;
  float radius = 0.5f;
  std::string label;
  Kind kind = Kind::Open;
  Color tint = Color::white();
  std::vector<Vec2> points;
  Handle<SceneObject> pointsParent;
  Handle<test::Recorder> recorder;
  AssetRef icon;
  bool awokeWithRefs = false;
  // Samples the reference at awake time; if references were resolved later, the flag would stay
  // false.
  void awake() override { awokeWithRefs = static_cast<bool>(pointsParent); }
};

// References are written as paths that begin with the root's own name. Deco is inactive and has
// the Recorder, so the document also covers a reference to a component on an inactive object.
constexpr const char* kLevel = R"({
  "format": "inktrail.objects", "version": 1,
  "roots": [{
    "name": "LV_1", "tag": "Level", "layer": 3,
    "transform": {"position": [1, 2, 0], "rotation": [0, 0, 90], "scale": [2, 2, 1]},
    "components": [{"type": "Level", "fields": {
        "number": 7, "radius": 0.7, "label": "house", "kind": 1, "tint": "#FF000080",
        "points": [[0, 0], [3, 0], [3, 4]],
        "pointsParent": {"ref": "LV_1/Points"},
        "recorder": {"ref": "LV_1/Points/Deco"},
        "icon": {"asset": "Prefabs/icon"}}}],
    "children": [
      {"name": "Points", "children": [
        {"name": "Deco", "active": false, "components": [{"type": "Recorder"}]}]}
    ]
  }]
})";

}  // namespace

class Templates : public test::WorldFixture {
 protected:
  void SetUp() override {
    // The strings must equal the keys under "fields" in the documents, and the type name must
    // equal "type".
    world().registry().add<Level>("Level")
        .field("number", &Level::number)
        .field("radius", &Level::radius)
        .field("label", &Level::label)
        .field("kind", &Level::kind)
        .field("tint", &Level::tint)
        .field("points", &Level::points)
        .field("pointsParent", &Level::pointsParent)
        .field("recorder", &Level::recorder)
        .field("icon", &Level::icon);
    world().registry().add<test::Recorder>("Recorder");
    // Stored with the .json ending but loaded by the path without it.
    addResource("Levels/LV_1.json", kLevel);
    addResource("Prefabs/icon.json", R"({"roots": [{"name": "icon"}]})");
  }
};

TEST_F(Templates, InstantiateSetsFieldsAndResolvesReferencesBeforeAwake) {
  SceneObject* o = world().instantiate("Levels/LV_1");
  ASSERT_NE(o, nullptr);
  auto* lv = o->getComponent<Level>();
  ASSERT_NE(lv, nullptr);
  EXPECT_EQ(lv->number, 7);
  EXPECT_FLOAT_EQ(lv->radius, 0.7f);
  EXPECT_EQ(lv->label, "house");
  EXPECT_EQ(lv->kind, Kind::Close);
  // The last two hex digits of #FF000080 are the alpha: 0x80 is 128, so a = 128 / 255, about
  // 0.502.
  EXPECT_NEAR(lv->tint.a, 128 / 255.0f, 1e-6f);
  ASSERT_EQ(lv->points.size(), 3u);
  EXPECT_EQ(lv->points[2], Vec2(3, 4));
  EXPECT_TRUE(lv->awokeWithRefs);
  EXPECT_EQ(lv->pointsParent.get(), &o->transform().find("Points")->gameObject());
  // The reference resolves although its object is inactive.
  ASSERT_TRUE(lv->recorder);
  EXPECT_FALSE(lv->recorder->gameObject().activeInHierarchy());
  ASSERT_NE(lv->icon.get(), nullptr);
  EXPECT_EQ(lv->icon.get()->name(), "icon");
  EXPECT_EQ(o->tag(), "Level");
  EXPECT_EQ(o->layer(), 3);
  EXPECT_NEAR(o->transform().eulerAngles().z, 90, 1e-3f);
  // Two instances are independent.
  SceneObject* again = world().instantiate("Levels/LV_1");
  // The second instance must point to its own Points object, not to that of the first.
  EXPECT_NE(again->getComponent<Level>()->pointsParent.get(), lv->pointsParent.get());
}

TEST_F(Templates, InstantiateAtPoseUnderParentAndClone) {
  auto tmpl = world().resources().loadTemplate("Levels/LV_1");
  auto& parent = world().createObject("parent");
  parent.transform().setPosition({10, 0, 0});
  // The pose is given in world space even with a parent: the parent is at x = 10, so world x 1
  // becomes local x 1 - 10 = -9.
  SceneObject* o = world().instantiate(*tmpl, {1, 1, 0}, Quat::identity(), &parent.transform());
  EXPECT_EQ(o->transform().parent(), &parent.transform());
  EXPECT_NEAR(o->transform().position().x, 1, 1e-5f);
  EXPECT_NEAR(o->transform().localPosition().x, -9, 1e-5f);

  // Changing the live value first shows that clone copies the current state: 99, not the 7 of the
  // document.
  o->getComponent<Level>()->number = 99;
  SceneObject* copy = world().clone(*o);
  ASSERT_NE(copy, nullptr);
  auto* lc = copy->getComponent<Level>();
  EXPECT_EQ(lc->number, 99);
  EXPECT_EQ(lc->pointsParent.get(), &copy->transform().find("Points")->gameObject()) << "inner refs follow the copy";
  EXPECT_EQ(lc->icon.path, "Prefabs/icon");
}

TEST_F(Templates, WrittenDocumentReadsBackTheSame) {
  SceneObject* o = world().instantiate("Levels/LV_1");
  Json doc = ObjectTemplate::write({o}, world().registry());
  std::string error;
  auto t = ObjectTemplate::parse(doc, "roundtrip", &error);
  ASSERT_TRUE(t) << error;
  SceneObject* back = world().instantiate(*t);
  Json again = ObjectTemplate::write({back}, world().registry());
  // Comparing the two written documents covers the whole tree at once, including values the test
  // does not name.
  EXPECT_EQ(doc, again);
}

TEST_F(Templates, BrokenInputIsLoggedNeverFatal) {
  addResource("Prefabs/bad_field.json",
              R"({"roots": [{"name": "x", "components": [{"type": "Level", "fields": {"number": "seven", "label": "ok"}}, {"type": "Nope"}]}]})");
  addResource("Prefabs/not_json.json", "{ nope");
  addResource("Prefabs/no_roots.json", R"({"objects": []})");
  // Both faults here sit inside the component list, so the object is still made: the bad number
  // keeps 0, its neighbour label is read, and the unknown component is left out.
  SceneObject* o = world().instantiate("Prefabs/bad_field");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->getComponent<Level>()->number, 0) << "a field that does not parse keeps its default";
  EXPECT_EQ(o->getComponent<Level>()->label, "ok");
  EXPECT_TRUE(console().contains(LogLevel::Warning, "field 'number'"));
  EXPECT_TRUE(console().contains(LogLevel::Warning, "unknown component type 'Nope'"));
  // Here there is no usable document at all, so the answer is null, and the same goes for a path
  // that does not exist or climbs upwards.
  EXPECT_EQ(world().instantiate("Prefabs/not_json"), nullptr);
  EXPECT_EQ(world().instantiate("Prefabs/no_roots"), nullptr);
  EXPECT_EQ(world().instantiate("Prefabs/missing"), nullptr);
  EXPECT_EQ(world().instantiate("../escape"), nullptr);
  EXPECT_TRUE(console().contains(LogLevel::Warning, "no asset template at 'Prefabs/missing'"));
}

struct Config {
  int level = 0;
  std::string name;
  // Generates the JSON conversions for the listed members; reading throws if one of these keys is
  // absent, so a new member here must also be in the data.
  NLOHMANN_DEFINE_TYPE_INTRUSIVE(Config, level, name)
};

TEST_F(Templates, ResourcesLoadTextDataAndFolders) {
  addResource("Data/words.txt", "hello");
  addResource("BuildConfig/BuildConfigs.json", R"({"level": 3, "name": "ink"})");
  EXPECT_EQ(world().resources().loadText("Data/words").value_or(""), "hello");
  auto cfg = world().resources().loadData<Config>("BuildConfig/BuildConfigs");
  ASSERT_TRUE(cfg);
  EXPECT_EQ(cfg->level, 3);
  // A missing file gives an empty result that tests as false, not a default Config.
  EXPECT_FALSE(world().resources().loadData<Config>("Data/missing"));
  // Only LV_1.json from SetUp lies in this folder.
  EXPECT_EQ(world().resources().loadAllTemplates("Levels").size(), 1u);
}

namespace {

// {"roots": [...]} with `roots` plain objects, the first holding `children`
// children, each object with `components` Recorder components.
std::string wideDocument(int roots, int children, int components) {
  std::string comps;
  // The comma goes before an item, except the first, so the list has no trailing comma.
  for (int i = 0; i < components; ++i) comps += std::string(i ? "," : "") + R"({"type": "Recorder"})";
  std::string kids;
  for (int i = 0; i < children; ++i) kids += std::string(i ? "," : "") + R"({"name": "c"})";
  std::string doc = R"({"roots": [{"name": "r0", "components": [)" + comps + R"(], "children": [)" + kids + "]}";
  // Starts at 1 because r0 is already written: 3 roots give r0 and two plain ones.
  for (int i = 1; i < roots; ++i) doc += R"(, {"name": "r"})";
  return doc + "]}";
}

// Wraps a leaf in depth objects, so the tree has depth + 1 levels: 63 gives 64. In raw JSON a
// wrapper costs two levels, an object and an array.
std::string nestedObjects(int depth) {
  std::string doc = R"({"roots": [)";
  for (int i = 0; i < depth; ++i) doc += R"({"name": "n", "children": [)";
  doc += R"({"name": "leaf"})";
  for (int i = 0; i < depth; ++i) doc += "]}";
  return doc + "]}";
}

}  // namespace

TEST_F(Templates, DocumentsBeyondTheLimitsAreRefusedWithAMessage) {
  // The name is also used as the resource name, so it must be unique within the table.
  struct Case {
    std::string name;
    std::string text;
    std::string message;
  } cases[] = {
      {"components", wideDocument(1, 0, 10001), "object 'r0': 10001 components are more than the 256 one object may have"},
      {"children", wideDocument(1, 60000, 0), "more than 50000 objects in one document"},
      {"roots", wideDocument(60000, 0, 0), "more than 50000 objects in one document"},
      {"nesting", nestedObjects(100), "nested deeper than 64 levels"},
      {"json nesting", std::string(100000, '['), "nested deeper than 256 levels"},
      {"huge number", R"({"roots": [{"name": "x", "layer": 1e400}]})", "number overflow"},
      {"layer beyond int", R"({"roots": [{"name": "x", "layer": 1e30}]})", "\"layer\" needs a whole number"},
      {"wrong types", R"({"roots": [{"name": 5}]})", "type must be string, but is number"},
      {"components not a list", R"({"roots": [{"name": "x", "components": {"type": "Recorder"}}]})",
       "\"components\" needs an array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a message left by an earlier case could satisfy the check of a later one.
    console().clear();
    addResource("Prefabs/" + c.name + ".json", c.text);
    EXPECT_EQ(world().instantiate("Prefabs/" + c.name), nullptr);
    EXPECT_TRUE(console().contains(LogLevel::Warning, c.message)) << console().lines().back().text;
  }
  // Within the limits, documents load.
  addResource("Prefabs/at_limits.json", wideDocument(100, 10000, 256));
  SceneObject* o = world().instantiate("Prefabs/at_limits");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->transform().childCount(), 10000u);
  EXPECT_EQ(o->getComponents<test::Recorder>().size(), 256u);
  // 63 wrappers and the leaf are 64 levels, the deepest that is accepted.
  addResource("Prefabs/deep.json", nestedObjects(63));
  EXPECT_NE(world().instantiate("Prefabs/deep"), nullptr);
}

TEST_F(Templates, NumbersOutOfTheirFieldsRangeKeepTheDefault) {
  addResource("Prefabs/ranges.json", R"({"roots": [{"name": "x", "transform": {"position": [1e39, 0, 0]},
      "components": [{"type": "Level", "fields": {
        "number": 1e20, "radius": 1e39, "kind": 99999999999, "tint": [1, 2, 1e300], "points": [[0, 0], [3e38, 1e39]],
        "label": ["not", "text"]}}]}]})");
  // 1e39 exceeds the largest float, about 3.4e38. In a transform this refuses the document, while
  // the same value in a component field only loses that field.
  SceneObject* o = world().instantiate("Prefabs/ranges");
  ASSERT_EQ(o, nullptr) << "a transform that does not fit refuses the document";
  EXPECT_TRUE(console().contains(LogLevel::Warning, "needs a number within the float range"));

  // The same fields without the transform. In points, 3e38 still fits a float but 1e39 does not,
  // and that one number drops the whole list, including the valid first point.
  addResource("Prefabs/fields.json", R"({"roots": [{"name": "x",
      "components": [{"type": "Level", "fields": {
        "number": 1e20, "radius": 1e39, "kind": 99999999999, "tint": [1, 2, 1e300], "points": [[0, 0], [3e38, 1e39]],
        "label": ["not", "text"]}}]}]})");
  o = world().instantiate("Prefabs/fields");
  ASSERT_NE(o, nullptr);
  const Level& lv = *o->getComponent<Level>();
  EXPECT_EQ(lv.number, 0);
  // Compared exactly, since an untouched default has gone through no conversion.
  EXPECT_EQ(lv.radius, 0.5f);
  EXPECT_EQ(lv.kind, Kind::Open);
  EXPECT_EQ(lv.tint, Color::white());
  EXPECT_TRUE(lv.points.empty());
  EXPECT_EQ(lv.label, "");
  // A warning for each of the six names shows that reading goes on after a bad field.
  for (const char* field : {"'number'", "'radius'", "'kind'", "'tint'", "'points'", "'label'"}) {
    EXPECT_TRUE(console().contains(LogLevel::Warning, std::string("field ") + field)) << field;
  }
}

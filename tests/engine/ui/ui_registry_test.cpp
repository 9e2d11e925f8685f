/*
 * Builds a menu from a JSON document and checks that the result is live UI, then writes it out and
 * reads it back. Component types have to be registered before a document is instantiated, which
 * the fixture does for each test. The first test follows the loaded values through layout,
 * references and touches; the second changes one value, writes the tree, parses it and compares
 * the new copy with what was written.
 */
#include <gtest/gtest.h>

#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_registry.h"
#include "tests/engine/ui/ui_test_support.h"

using namespace engine;
using namespace ui_test;

namespace {

// References are paths from the root's name, and Sound names its Check child before that child
// appears in the text, so they can only be resolved once the whole tree exists. Colours may be a
// hex string or an array of numbers, and a component without fields keeps its defaults.
constexpr const char* kMenu = R"({"roots": [{"name": "Menu", "components": [
    {"type": "Canvas", "fields": {"sortingOrder": 3}},
    {"type": "CanvasScaler", "fields": {"referenceResolution": [640, 1136], "matchWidthOrHeight": 1}}],
  "children": [
    {"name": "Play", "components": [
       {"type": "RectTransform", "fields": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
                                            "anchoredPosition": [0, 100], "sizeDelta": [200, 80]}},
       {"type": "Image", "fields": {"color": "#FF8000FF", "sprite": "Sprites/button", "preserveAspect": true}},
       {"type": "Button", "fields": {"targetGraphic": {"ref": "Menu/Play"}, "pressedColor": [0.5, 0.5, 0.5, 1],
                                     "interactable": true}}],
     "children": [
       {"name": "Label", "components": [
          {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
          {"type": "Text", "fields": {"text": "<b>Play</b>", "fontSize": 40, "hAlign": 1, "vAlign": 1,
                                      "raycastTarget": false}}]}]},
    {"name": "Sound", "components": [
       {"type": "RectTransform", "fields": {"anchoredPosition": [0, 0], "sizeDelta": [60, 60]}},
       {"type": "Image"},
       {"type": "Toggle", "fields": {"isOn": true, "checkmark": {"ref": "Menu/Sound/Check"}, "interactable": false}}],
     "children": [
       {"name": "Check", "components": [{"type": "RectTransform"}, {"type": "Image", "fields": {"raycastTarget": false}}]}]}
  ]}]})";

class UiRegistryTest : public UiFixture {
 protected:
  void SetUp() override {
    registerUiComponents(world().registry());
    addResource("Prefabs/menu.json", kMenu);
  }
};

}  // namespace

TEST_F(UiRegistryTest, DocumentsHoldWorkingUi) {
  SceneObject* menu = world().instantiate("Prefabs/menu");
  ASSERT_NE(menu, nullptr);
  // Problems met while building from a document are logged as warnings, so a clean console means
  // that the fields and references were understood.
  EXPECT_FALSE(console().contains(LogLevel::Warning, "menu"));
  auto* canvas = menu->getComponent<Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->sortOrder(), 3);
  EXPECT_FLOAT_EQ(menu->getComponent<CanvasScaler>()->matchWidthOrHeight, 1.0f);

  SceneObject& play = menu->transform().find("Play")->gameObject();
  auto* rt = play.getComponent<RectTransform>();
  ASSERT_NE(rt, nullptr);
  EXPECT_EQ(play.getComponents<RectTransform>().size(), 1u);  // the graphic did not add a second one
  // Play is anchored at the middle of the bottom edge, x = 320 on a 640-wide canvas. Half its
  // width of 200 to the left gives 220, and its position lifts it by 100.
  EXPECT_TRUE(near(rt->worldCorners()[0], {220, 100}));
  auto* image = play.getComponent<Image>();
  EXPECT_EQ(image->sprite.path, "Sprites/button");
  EXPECT_TRUE(image->preserveAspect);
  // The hex byte 80 is 128, and bytes are mapped to 0..1 by dividing by 255, not 256.
  EXPECT_FLOAT_EQ(image->color.g, 128 / 255.0f);
  auto* button = play.getComponent<Button>();
  EXPECT_EQ(button->targetGraphic.get(), image);
  auto* label = menu->transform().find("Play/Label")->gameObject().getComponent<Text>();
  EXPECT_EQ(label->text, "<b>Play</b>");
  EXPECT_EQ(label->hAlign, HAlign::Centre);
  EXPECT_FALSE(label->raycastTarget);
  // Full stretch with a zero sizeDelta takes on the size of the Play rectangle.
  EXPECT_TRUE(near(label->gameObject().getComponent<RectTransform>()->size(), {200, 80}));

  auto* toggle = menu->transform().find("Sound")->gameObject().getComponent<Toggle>();
  auto* check = menu->transform().find("Sound/Check")->gameObject().getComponent<Image>();
  EXPECT_TRUE(toggle->isOn());
  // The document switches the toggle on although it is not interactable: that flag stops the
  // user's clicks, not values being set.
  EXPECT_FALSE(toggle->interactable());
  EXPECT_EQ(toggle->checkmark.get(), check);
  EXPECT_TRUE(check->enabled());

  int clicks = 0;
  button->onClick.add([&] { ++clicks; });
  // The middle of Play, which covers x 220 to 420 and y 100 to 180.
  touchDown(320, 140);
  runFrames(1);
  EXPECT_EQ(image->tint(), button->pressedColor);
  touchUp(320, 140);
  runFrames(1);
  EXPECT_EQ(clicks, 1);
  touchDown(320, 568);  // the toggle is not interactable
  runFrames(1);
  touchUp(320, 568);
  runFrames(1);
  EXPECT_TRUE(toggle->isOn());
}

TEST_F(UiRegistryTest, WrittenUiReadsBackTheSame) {
  SceneObject* menu = world().instantiate("Prefabs/menu");
  ASSERT_NE(menu, nullptr);
  // This differs from the document's [0, 100], so finding it in the copy proves that the live
  // state was written and not the source text.
  menu->transform().find("Play")->gameObject().getComponent<RectTransform>()->anchoredPosition = {12, 34};
  const Json doc = ObjectTemplate::write({menu}, world().registry());
  // Follows the document's order: Menu is the first root, Play its first child and RectTransform
  // the first component of Play.
  const Json& rtFields = doc["roots"][0]["children"][0]["components"][0]["fields"];
  for (const char* f : {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta"})
    EXPECT_TRUE(rtFields.contains(f)) << f;

  std::string error;
  auto tmpl = ObjectTemplate::parse(doc, "written", &error);
  // A failed parse gives an empty result and puts the reason in error, which is printed here; the
  // template is dereferenced next.
  ASSERT_TRUE(tmpl) << error;
  // The first menu is still in the world, so two trees with the same names now stand side by side.
  SceneObject* copy = world().instantiate(*tmpl);
  ASSERT_NE(copy, nullptr);
  auto* rt = copy->transform().find("Play")->gameObject().getComponent<RectTransform>();
  EXPECT_TRUE(near(rt->anchoredPosition, {12, 34}));
  EXPECT_TRUE(near(rt->pivot, {0.5f, 0}));
  auto* toggle = copy->transform().find("Sound")->gameObject().getComponent<Toggle>();
  EXPECT_TRUE(toggle->isOn());
  EXPECT_FALSE(toggle->interactable());
  // The reference must lead to the copy's own checkmark. Resolving the path by name across the
  // world could find the first menu's instead, and the two toggles would then share one mark.
  EXPECT_EQ(toggle->checkmark.get(), copy->transform().find("Sound/Check")->gameObject().getComponent<Image>());
  auto* label = copy->transform().find("Play/Label")->gameObject().getComponent<Text>();
  EXPECT_EQ(label->fontSize, 40);
  // Alignments are stored as numbers, and the document's 1 comes back as Middle after the round
  // trip.
  EXPECT_EQ(label->vAlign, VAlign::Middle);
  EXPECT_EQ(copy->getComponent<Canvas>()->sortOrder(), 3);
}

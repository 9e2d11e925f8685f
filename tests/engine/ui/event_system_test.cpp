/*
 * Feeds synthetic touches into the world's input, runs frames so the event system can handle them,
 * and checks who was hit, pressed and clicked. The fixture puts one button on a canvas and counts
 * its events through listeners; gtest builds a new fixture for each test, so the counts start at
 * zero. Touches carry an id, and tests with two fingers check that each keeps its own press and
 * its own claim on the UI. Other tests cover stacked canvases, covering images, toggles and
 * listeners that destroy their own button.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "tests/engine/ui/ui_test_support.h"

using namespace engine;
using namespace ui_test;

namespace {

// A button over screen (100, 100) .. (300, 200) on a canvas of scale 1.
class PointerTest : public UiFixture {
 protected:
  void SetUp() override {
    canvas = &makeCanvas();
    image = &makeImage(*canvas, "Button", {100, 100, 200, 100}, Color::white());
    button = &image->gameObject().addComponent<Button>();
    button->onClick.add([this] { ++clicks; });
    button->onPointerDown.add([this](const PointerEvent&) { ++downs; });
    button->onPointerUp.add([this](const PointerEvent&) { ++ups; });
  }
  // Runs a frame after each half, so the press and the release are handled in separate frames. The
  // released touch can still be looked up with touch() when this returns.
  void tap(float x, float y, int id = 0) {
    touchDown(x, y, id);
    runFrames(1);
    touchUp(x, y, id);
    runFrames(1);
  }
  const Touch* touch(int id) { return world().input().findTouch(id); }

  SceneObject* canvas = nullptr;
  Image* image = nullptr;
  Button* button = nullptr;
  int clicks = 0, downs = 0, ups = 0;
};

}  // namespace

TEST_F(PointerTest, ClickNeedsDownAndUpOverAnInteractableButton) {
  tap(150, 150);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);

  // Released outside: down and up, no click.
  touchDown(150, 150);
  runFrames(1);
  touchMove(400, 150);
  runFrames(1);
  touchUp(400, 150);
  runFrames(1);
  EXPECT_EQ(clicks, 1);
  // The release is reported to the button that took the press, even though the finger is at x =
  // 400, past its right edge at 300.
  EXPECT_EQ(ups, 2);

  // Out and back in before the release still clicks.
  touchDown(150, 150);
  runFrames(1);
  touchMove(400, 150);
  runFrames(1);
  touchMove(290, 190);
  runFrames(1);
  touchUp(290, 190);
  runFrames(1);
  EXPECT_EQ(clicks, 2);

  button->setInteractable(false);
  // The tint follows the interactable flag at once; no frame has run since the call above.
  EXPECT_EQ(image->tint(), button->disabledColor);
  tap(150, 150);
  EXPECT_EQ(clicks, 2);
  // Three presses were made while the button was enabled; the tap on the disabled one adds neither
  // a down nor a click.
  EXPECT_EQ(downs, 3);
  EXPECT_FALSE(button->click());
  button->setInteractable(true);
  EXPECT_EQ(image->tint(), button->normalColor);
  // A click from code goes through the same listeners without any touch, hence the third click,
  // and reports whether it was accepted.
  EXPECT_TRUE(button->click());
  EXPECT_EQ(clicks, 3);
}

TEST_F(PointerTest, TouchBeganOnTheButtonBelongsToTheUi) {
  touchDown(150, 150, 0);
  touchDown(500, 500, 1);
  runFrames(1);
  // Both pointers are dereferenced below, so the test has to stop here if either touch is missing.
  ASSERT_TRUE(touch(0) && touch(1));
  EXPECT_TRUE(touch(0)->overUI);
  EXPECT_FALSE(touch(1)->overUI);
  EventSystem* es = EventSystem::current(world());
  ASSERT_NE(es, nullptr);
  EXPECT_TRUE(es->isPointerOverUI(0));
  EXPECT_FALSE(es->isPointerOverUI(1));
  EXPECT_EQ(es->pressedHandler(0), button);

  // The flag stays with the touch wherever it goes; the other touch sliding
  // onto the button is not claimed.
  touchMove(500, 600, 0);
  touchMove(150, 150, 1);
  runFrames(1);
  EXPECT_TRUE(touch(0)->overUI);
  EXPECT_FALSE(touch(1)->overUI);
  // Unlike the touch's overUI flag, which is settled when the touch begins, this answer follows
  // the finger's current position, so the two ids have now swapped.
  EXPECT_FALSE(es->isPointerOverUI(0));
  EXPECT_TRUE(es->isPointerOverUI(1));
  touchUp(500, 600, 0);
  touchUp(150, 150, 1);
  runFrames(1);
  EXPECT_TRUE(touch(0)->overUI);
  // Touch 0 pressed the button but was released off it, and touch 1 was released on it without
  // having pressed it. A click needs both halves from the same touch.
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(downs, 1);
}

TEST_F(PointerTest, TouchSlidingOntoTheButtonDoesNotPressOrClick) {
  touchDown(50, 50);
  runFrames(1);
  touchMove(150, 150);
  runFrames(1);
  EXPECT_FALSE(button->isPressed());
  EXPECT_EQ(image->tint(), button->normalColor);
  touchUp(150, 150);
  runFrames(1);
  EXPECT_EQ(clicks + downs + ups, 0);
}

TEST_F(PointerTest, PressedTintFollowsTheTouchOnAndOffTheButton) {
  touchDown(150, 150);
  runFrames(1);
  EXPECT_TRUE(button->isPressed());
  EXPECT_EQ(image->tint(), button->pressedColor);
  touchMove(50, 150);
  runFrames(1);
  // The finger is still down here; isPressed() is true only while the pressing touch is also over
  // the button.
  EXPECT_FALSE(button->isPressed());
  EXPECT_EQ(image->tint(), button->normalColor);
  touchMove(160, 150);
  runFrames(1);
  EXPECT_EQ(image->tint(), button->pressedColor);
  touchUp(160, 150);
  runFrames(1);
  EXPECT_EQ(image->tint(), button->normalColor);
  EXPECT_EQ(image->color, Color::white());  // the saved colour is never touched

  // A cancelled touch lets go without a click.
  touchDown(150, 150);
  runFrames(1);
  world().input().push({InputEvent::Kind::Cancel, 0, {}});
  runFrames(1);
  EXPECT_EQ(image->tint(), button->normalColor);
  EXPECT_EQ(clicks, 1);
  // Cancelling raises the pointer-up event as a release does, so listeners that pair down with up
  // stay balanced: one up from the release, one from the cancel.
  EXPECT_EQ(ups, 2);
}

TEST_F(PointerTest, TopmostRaycastTargetDecidesAndAnyTargetBlocks) {
  // A later canvas of lower order under the button: the button still wins.
  SceneObject& under = makeCanvas(-1, "Under");
  Image& underImage = makeImage(under, "Under", {0, 0, 640, 1136}, Color::black());
  auto& underButton = underImage.gameObject().addComponent<Button>();
  int underClicks = 0;
  underButton.onClick.add([&] { ++underClicks; });
  tap(150, 150);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(underClicks, 0);
  // This point is outside the button's rectangle, so the touch falls to the full-screen button on
  // the lower canvas.
  tap(500, 500);
  EXPECT_EQ(underClicks, 1);

  // A bare image over the button lets the touch through to it...
  Image& cover = makeImage(*canvas, "Cover", {100, 100, 50, 50}, Color::clear());
  EXPECT_FALSE(cover.raycastTarget) << "graphics claim no touch by default";
  tap(120, 120);
  EXPECT_EQ(clicks, 2);
  // ... and one made a raycast target blocks it and still claims the touch.
  cover.raycastTarget = true;
  touchDown(120, 120);
  runFrames(1);
  EXPECT_TRUE(touch(0)->overUI);
  touchUp(120, 120);
  runFrames(1);
  // The cover's colour is fully clear, yet it blocks: being hit depends on raycastTarget and the
  // rectangle, not on what can be seen. The touch does not fall through to the lower canvas
  // either.
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(underClicks, 1);
  cover.raycastTarget = false;

  // A raycast target below the button's object reaches the button (a label).
  Text& label = makeRect(image->gameObject(), "Label", {0, 0, 200, 100}).gameObject().addComponent<Text>();
  label.text = "OK";
  label.raycastTarget = true;
  // The label is what the touch hits, but it has no handler of its own, so the click goes to the
  // button on its parent.
  tap(250, 150);
  EXPECT_EQ(clicks, 3);

  // Hidden or higher canvases change the answer.
  canvas->setActive(false);
  tap(150, 150);
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(underClicks, 2);
  canvas->setActive(true);
  // Raising the order from -1 puts the other canvas in front, and the same tap now lands there
  // instead of on the button.
  under.getComponent<Canvas>()->sortingOrder = 1;
  tap(150, 150);
  EXPECT_EQ(underClicks, 3);
  EXPECT_EQ(clicks, 3);
}

TEST_F(PointerTest, ListenersMayDestroyTheButton) {
  // Runs after the fixture's counting listener, which was added first. From here on the fixture's
  // button and image pointers dangle, so the checks after the tap use only counters, a lookup by
  // name and the touch.
  button->onClick.add([this] { world().destroyImmediate(button->gameObject()); });
  int after = 0;
  button->onClick.add([&] { ++after; });
  tap(150, 150);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(after, 1);  // listeners of the same event still run
  EXPECT_EQ(world().find("Button"), nullptr);
  tap(150, 150);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(touch(0)->overUI);
}

TEST_F(PointerTest, ToggleFlipsOnClickAndShowsItsCheckmark) {
  Image& box = makeImage(*canvas, "Toggle", {400, 100, 50, 50}, Color::white());
  Image& mark = makeImage(box.gameObject(), "Check", {10, 10, 30, 30}, Color::white());
  mark.raycastTarget = false;
  auto& toggle = box.gameObject().addComponent<Toggle>();
  toggle.checkmark = &mark;
  toggle.setIsOn(false);  // no change, but the checkmark follows
  // The image was enabled when it was made, so it is the setIsOn call that hid it.
  EXPECT_FALSE(mark.enabled());
  std::vector<bool> seen;
  toggle.onValueChanged.add([&](bool on) { seen.push_back(on); });
  runFrames(1);
  EXPECT_FALSE(toggle.isOn());

  tap(425, 125);
  EXPECT_TRUE(toggle.isOn());
  EXPECT_TRUE(mark.enabled());
  tap(425, 125);
  EXPECT_FALSE(toggle.isOn());
  EXPECT_FALSE(mark.enabled());
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));

  // The second argument holds back onValueChanged, so the list stays at two entries while the
  // checkmark still follows.
  toggle.setIsOn(true, false);  // quietly
  EXPECT_TRUE(mark.enabled());
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(PointerTest, SelectableAddedBeforeItsGraphicStillTintsIt) {
  SceneObject& o = makeRect(*canvas, "Late", {400, 400, 50, 50}).gameObject();
  auto& late = o.addComponent<Button>();
  auto& img = o.addComponent<Image>();
  touchDown(420, 420);
  runFrames(1);
  // No Image existed when the Button was added, so the target must be found later, at the latest
  // by the time the press is tinted.
  EXPECT_EQ(late.targetGraphic.get(), &img);
  EXPECT_EQ(img.tint(), late.pressedColor);
}

// The animated widgets: entrances, counting labels, toggles, press effects,
// the back key, scrolling backgrounds and pointing sprites.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/components/sprite_renderer.h"
#include "tests/ui/ui_kit_fixture.h"
#include "ui/anim_show_ui.h"
#include "ui/counting_label.h"
#include "ui/widgets.h"

namespace ui_kit_test {
namespace {

using ink::AnimShowUI;
using ink::CountingLabel;

// Each helper places its widget on a fresh canvas through element(), so a test can make several
// cards without one being laid out inside another.
class WidgetsTest : public UiKitFixture {
 protected:
  // The type is set after the component is added but before a frame runs, because the entrance
  // starts in the first frame. A test that changes the rest scale or the delay must do it in that
  // same gap.
  AnimShowUI& animated(AnimShowUI::AnimType type, engine::Vec2 size = {200, 100}, engine::Vec2 pos = {100, 50}) {
    engine::SceneObject& o = element("Card", size, pos);
    AnimShowUI& a = o.addComponent<AnimShowUI>();
    a.m_AnimType = type;
    return a;
  }
  static engine::Vec2 place(const AnimShowUI& a) { return a.gameObject().getComponent<engine::RectTransform>()->anchoredPosition; }

  // The Text sits on the same object as the CountingLabel, and that is where shown() reads the
  // count from.
  CountingLabel& label() {
    engine::SceneObject& o = element("Count", {200, 60});
    o.addComponent<engine::Text>();
    return o.addComponent<CountingLabel>();
  }
  static std::string shown(const CountingLabel& l) { return l.gameObject().getComponent<engine::Text>()->text; }
};

// The card is 200 wide, so the slide starts 200 * 1.2 = 240 to the right of its place: 100 + 240 =
// 340. Its y stays at 50.
TEST_F(WidgetsTest, ASlideInStartsOneAndAFifthWidthsAwayAndLandsOnItsPlace) {
  AnimShowUI& a = animated(AnimShowUI::AnimType::MoveLeft);
  runFrames(1);  // starts: set up at the start of the slide
  EXPECT_FLOAT_EQ(place(a).x, 100 + 240);
  EXPECT_FLOAT_EQ(place(a).y, 50);
  EXPECT_TRUE(a.IS_ANIM_RUNNING);
  // The overshoot lasts only some frames, so the leftmost x is sampled after each one. The large
  // start value lets the first sample replace it.
  float least = 1e9f;
  for (int i = 0; i < 30; ++i) {
    runFrames(1);
    least = std::min(least, place(a).x);
  }
  EXPECT_LT(least, 100);  // the back ease overshoots a little
  EXPECT_FLOAT_EQ(place(a).x, 100);
  EXPECT_FALSE(a.IS_ANIM_RUNNING);

  // Hiding slides the card back out to 340 but leaves the object active. The replay must then
  // return to the remembered 100; taking the current place as the target would leave the card at
  // 340.
  a.AnimHide();
  runFor(0.5);
  EXPECT_FLOAT_EQ(place(a).x, 340);
  EXPECT_TRUE(a.gameObject().activeSelf());
  a.StartAnim(true);  // back in: to the place it had before it left
  runFor(0.5);
  EXPECT_FLOAT_EQ(place(a).x, 100);
}

TEST_F(WidgetsTest, SlidesFromEachSide) {
  // The offsets are 1.2 times the card's 200 by 100 size, so 240 across and 120 up or down. The
  // direction names the movement, not the side it comes from: MoveRight starts left of its place
  // at 100 - 240 = -140, and MoveUp starts below it at 50 - 120 = -70.
  const struct {
    AnimShowUI::AnimType type;
    engine::Vec2 start;
  } cases[] = {{AnimShowUI::AnimType::MoveRight, {100 - 240, 50}},
               {AnimShowUI::AnimType::MoveUp, {100, 50 - 120}},
               {AnimShowUI::AnimType::MoveDown, {100, 50 + 120}},
               {AnimShowUI::AnimType::None, {100, 50}}};
  for (const auto& c : cases) {
    AnimShowUI& a = animated(c.type);
    runFrames(1);
    EXPECT_FLOAT_EQ(place(a).x, c.start.x) << static_cast<int>(c.type);
    EXPECT_FLOAT_EQ(place(a).y, c.start.y) << static_cast<int>(c.type);
    runFor(0.5);
    EXPECT_FLOAT_EQ(place(a).x, 100);
    EXPECT_FLOAT_EQ(place(a).y, 50);
  }
}

TEST_F(WidgetsTest, APopInGrowsFromNothingAndAReplayKeepsTheRestScale) {
  AnimShowUI& a = animated(AnimShowUI::AnimType::Scale);
  // A rest scale other than 1 shows that the pop returns to the object's own scale and not to a
  // fixed 1. It is set before the first frame so that the entrance can capture it.
  a.transform().setLocalScale({0.8f, 0.8f, 1});
  a.m_DelayAnim = 0.2f;
  runFrames(1);
  EXPECT_EQ(scaleX(a.gameObject()), 0);
  // One frame and 0.15 s stay within the 0.2 s delay, so the card must still be at zero.
  runFor(0.15);
  EXPECT_EQ(scaleX(a.gameObject()), 0);  // still waiting out its delay
  runFor(0.5);
  EXPECT_FLOAT_EQ(scaleX(a.gameObject()), 0.8f);
  EXPECT_TRUE(a.IS_ANIM_RUNNING);  // a pop keeps it set
  runFor(0.1);
  a.StartAnim(true);
  runFor(0.05);
  // If this second start took the scale of the moment as the rest scale, the card would end
  // smaller than 0.8.
  a.StartAnim(true);  // mid-pop: the rest scale captured at first stays
  runFor(0.7);
  EXPECT_FLOAT_EQ(scaleX(a.gameObject()), 0.8f);
}

TEST_F(WidgetsTest, NoEntranceWithAnimationsOffOrWhilePausedOnGameTime) {
  // The switch lives in the shared GameSetting instance, so it has to be set back to true before
  // the second half of the test.
  ink::GameSetting::getInstance()->ANIM_UI = false;
  AnimShowUI& off = animated(AnimShowUI::AnimType::MoveLeft);
  runFrames(1);
  EXPECT_FLOAT_EQ(place(off).x, 100);
  EXPECT_FALSE(off.IS_ANIM_RUNNING);

  ink::GameSetting::getInstance()->ANIM_UI = true;
  AnimShowUI& paused = animated(AnimShowUI::AnimType::MoveLeft);
  // The component is disabled before its first frame, so the StartAnim calls below are the only
  // things that can move the card.
  paused.setEnabled(false);  // no start-up entrance
  runFrames(1);
  world().setTimeScale(0);
  // An entrance on game time could not advance at scale 0. The card must therefore stay at its
  // place and not be left waiting at the start of the slide.
  paused.StartAnim(false);
  runFrames(5);
  EXPECT_FLOAT_EQ(place(paused).x, 100);
  paused.StartAnim(true);  // on real time it plays anyway
  runFor(0.6);
  EXPECT_FLOAT_EQ(place(paused).x, 100);
  EXPECT_TRUE(paused.IS_ANIM_RUNNING);  // cleared on game time, which stands still
}

TEST_F(WidgetsTest, ACountStepsEveryTenthOfASecondAndFinishesOnItsTarget) {
  CountingLabel& l = label();
  runFrames(1);
  l.SetValue(0);
  int finished = 0;
  // Ten units over one second in steps of a tenth of a second make ten steps of 1.
  l.CountTo(10, 1.0f, [&] { ++finished; });
  std::vector<std::string> seen;
  for (int i = 0; i < 70; ++i) {
    runFrames(1);
    // Equal neighbouring readings are folded into one entry, so the list holds the texts in the
    // order they were shown. A skipped value or a step backwards would break the comparison below.
    if (seen.empty() || seen.back() != shown(l)) seen.push_back(shown(l));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
  EXPECT_EQ(finished, 1);
  // Another second shows that the finish callback does not fire again.
  runFor(1);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(l.targetValue, 10);
}

TEST_F(WidgetsTest, ShortAndEmptyCountsTakeOneStep) {
  CountingLabel& l = label();
  runFrames(1);
  // The cases are a time of zero, a count whose ends are equal, and a downward count whose 0.05 s
  // is shorter than one step. Each still takes one step of a tenth of a second, so its callback is
  // absent at 0.09 s and present at 0.13 s.
  const struct {
    int from, to;
    float time;
  } cases[] = {{0, 5, 0}, {7, 7, 1}, {9, 3, 0.05f}};
  for (const auto& c : cases) {
    l.SetValue(c.from);
    int finished = 0;
    l.CountTo(c.to, c.time, [&] { ++finished; });
    runFor(0.09);
    EXPECT_EQ(finished, 0) << c.from << "->" << c.to;
    runFor(0.04);
    EXPECT_EQ(finished, 1) << c.from << "->" << c.to;
    EXPECT_EQ(shown(l), std::to_string(c.to));
  }
}

TEST_F(WidgetsTest, ANewCountReplacesTheRunningOne) {
  CountingLabel& l = label();
  runFrames(1);
  l.SetValue(0);
  int first = 0, second = 0;
  l.CountTo(100, 1.0f, [&] { ++first; });
  runFor(0.5);
  // The first count is still on its way to 100 here. Replacing it drops its callback, and the 2 s
  // that follow go past the end of both counts, so a leftover first count would show up.
  l.CountTo(20, 0.5f, [&] { ++second; });
  runFor(2);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(shown(l), "20");
  EXPECT_FALSE(l.IsCounting());
}

TEST_F(WidgetsTest, AToggleShowsItsImageAndReportsTheNewState) {
  engine::SceneObject& o = element("Switch", {100, 50});
  o.addComponent<engine::Image>();
  o.addComponent<engine::Button>();
  engine::SceneObject& on = world().createObject("On");
  engine::SceneObject& off = world().createObject("Off");
  on.transform().setParent(&o.transform(), false);
  off.transform().setParent(&o.transform(), false);
  auto& toggle = o.addComponent<ink::ButtonToggle>();
  toggle.imgOn = &on;
  toggle.imgOff = &off;
  std::vector<bool> calls;
  // The callback is set before SetValue(false), so the empty list below proves that SetValue
  // switches the images without reporting. A tap and Toggle() do report, which gives true and then
  // false.
  toggle.Callback = [&](bool v) { calls.push_back(v); };
  toggle.SetValue(false);
  EXPECT_FALSE(on.activeSelf());
  EXPECT_TRUE(off.activeSelf());
  EXPECT_TRUE(calls.empty());
  runFrames(1);
  tap(o);
  EXPECT_TRUE(toggle.isOn());
  EXPECT_TRUE(on.activeSelf());
  EXPECT_FALSE(off.activeSelf());
  toggle.Toggle();
  EXPECT_EQ(calls, (std::vector<bool>{true, false}));
}

TEST_F(WidgetsTest, APressShrinksTheButtonUntilItIsLetGo) {
  engine::SceneObject& o = element("Pressable", {200, 100});
  o.addComponent<engine::Image>();
  o.addComponent<engine::Button>();
  o.addComponent<ink::TweenButton>();
  runFrames(1);
  // Down and Up are pushed separately because tap() leaves one frame between them, too short a
  // press for checking that the button settles at 0.9.
  world().input().push({engine::InputEvent::Kind::Down, 0, centre(o)});
  runFor(0.2);
  EXPECT_FLOAT_EQ(scaleX(o), 0.9f);
  world().input().push({engine::InputEvent::Kind::Up, 0, centre(o)});
  runFor(0.2);
  EXPECT_FLOAT_EQ(scaleX(o), 1);
}

TEST_F(WidgetsTest, TheBackKeyClicksEveryActiveBackButtonOnly) {
  int shownClicks = 0, hiddenClicks = 0;
  for (auto [name, counter, active] : {std::tuple{"Shown", &shownClicks, true}, std::tuple{"Hidden", &hiddenClicks, false}}) {
    engine::SceneObject& o = element(name, {100, 100});
    o.addComponent<engine::Image>();
    // The counter pointer is captured by value, since the loop's own variables end with each pass
    // while the listener stays on the button.
    o.addComponent<engine::Button>().onClick.add([counter] { ++*counter; });
    o.addComponent<ink::BackButton>();
    o.setActive(active);
  }
  // Frames without the key come first, to show that a back button does not click by itself when it
  // starts.
  runFrames(2);
  EXPECT_EQ(shownClicks, 0);
  world().input().push({engine::InputEvent::Kind::Back, 0, {}});
  runFrames(3);
  EXPECT_EQ(shownClicks, 1);
  EXPECT_EQ(hiddenClicks, 0);
}

TEST_F(WidgetsTest, AScrollingBackgroundMovesItsTextureByItsVelocity) {
  engine::SceneObject& o = world().createObject("Scroll");
  auto& quad = o.addComponent<engine::ScrollingQuad>();
  auto& bg = o.addComponent<ink::ScrollingBG>();
  bg.m_VelocityX = 0.5f;
  bg.m_VelocityY = -0.25f;
  runFrames(1);
  // The comparison starts from the offset after the first frame, so the movement measured is that
  // of exactly the second that follows.
  const engine::Vec2 before = quad.textureOffset;
  runFor(1.0);
  // The quad keeps its offset within one repeat.
  auto turned = [](float d) { return std::fmod(d + 10.0f, 1.0f); };
  // Adding 10 keeps the value given to fmod positive. A move of -0.25 becomes 9.75 and then 0.75,
  // the same result as an offset that has already wrapped round to +0.75.
  EXPECT_NEAR(turned(quad.textureOffset.x - before.x), 0.5f, 1e-3f);
  EXPECT_NEAR(turned(quad.textureOffset.y - before.y), 0.75f, 1e-3f);
  // m_Offset equals the two velocities although more than a second has passed, so it is not a
  // running sum of the movement.
  EXPECT_EQ(bg.m_Offset, (engine::Vec2{0.5f, -0.25f}));
}

TEST_F(WidgetsTest, APointingSpriteTurnsToItsTargetAndSpansTheDistance) {
  engine::SceneObject& target = world().createObject("Target");
  engine::SceneObject& o = world().createObject("Pointer");
  auto& sprite = o.addComponent<engine::SpriteRenderer>();
  sprite.sprite.path = "Sprites/UI/pencil_line";  // 256 pixels at 100 per unit: 2.56 units
  o.addComponent<ink::RotateToTarget>().m_Target = &target;
  // The pointer stays at the origin, so the target's position is also the vector to span. A
  // distance of 5.12 over the sprite's 2.56 gives scale 2, and (-2.56, -2.56) lies 2.56 * sqrt(2)
  // away at -135 degrees.
  const struct {
    engine::Vec3 at;
    float degrees, scale;
  } cases[] = {{{5.12f, 0, 0}, 0, 2}, {{0, 2.56f, 0}, 90, 1}, {{-2.56f, -2.56f, 0}, -135, std::sqrt(2.0f)}};
  for (const auto& c : cases) {
    target.transform().setPosition(c.at);
    runFor(0.05);
    // The Euler angle is compared in the range from 0 to 360, so -135 is expected as 225.
    EXPECT_NEAR(o.transform().eulerAngles().z, c.degrees < 0 ? c.degrees + 360 : c.degrees, 0.05f) << c.degrees;
    EXPECT_NEAR(scaleX(o), c.scale, 1e-3f) << c.degrees;
  }
}

}  // namespace
}  // namespace ui_kit_test

// Popups: the show and hide animations, overlapping calls, repeated taps,
// the veil and the busy indicator swallowing touches, and the message
// boxes' filling rules.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/canvas_group.h"
#include "sound/sound_config.h"
#include "tests/ui/ui_kit_fixture.h"
#include "ui/ol_popup_loading.h"
#include "ui/popup.h"
#include "ui/popup_message.h"

namespace ui_kit_test {
namespace {

using ink::OLPopupLoading;
using ink::OLPopupMessage;
using ink::Popup;
using ink::PopupMessage;

// Drives the message boxes, the plain popup and the loading panel through their public calls, then
// lets frames pass on the fixture's clock and reads scale, veil alpha, state and activity back
// from the scene. PopupMessage keeps one shared box, so a later Show refills the same widgets and
// takes over whatever animation is still running. Taps go through screen positions rather than
// handlers, which is how the veil's blocking gets checked. Tests that look for a removed box read
// PopupMessage::instance, since box() would ask getInstance() for one.
class PopupTest : public UiKitFixture {
 protected:
  PopupMessage& box() {
    PopupMessage* b = PopupMessage::getInstance();
    EXPECT_NE(b, nullptr);
    return *b;
  }
  float panelScale() { return scaleX(box().popup->gameObject()); }
  float veilAlpha() { return box().popupBG->color.a; }
  bool active() { return box().gameObject().activeInHierarchy(); }
};

TEST_F(PopupTest, ShowPopsInWithAnOvershootWhileTheVeilDarkensEvenWhenPaused) {
  // Game time stands still from here on, so any movement seen below has to come from real time.
  world().setTimeScale(0);
  PopupMessage::Show("Hello", "Title", "OK");
  EXPECT_TRUE(active());
  EXPECT_EQ(panelScale(), 0);
  EXPECT_EQ(veilAlpha(), 0);
  float peak = 0;
  for (int i = 0; i < 20; ++i) {  // 0.3 s of real time, and the frame it starts in
    runFrames(1);
    // The overshoot lies between the start scale 0 and the final 1, so it is caught by sampling
    // each frame; a single reading at the end would miss it.
    peak = std::max(peak, panelScale());
  }
  EXPECT_NEAR(peak, 1.2f, 0.01f);
  EXPECT_FLOAT_EQ(panelScale(), 1);
  EXPECT_EQ(box().GetState(), Popup::State::Shown);
  // The panel has settled while the veil is still darkening: the two run for different lengths,
  // and 0.2 s more completes the veil.
  EXPECT_LT(veilAlpha(), Popup::kVeilAlpha);
  runFor(0.2);
  EXPECT_FLOAT_EQ(veilAlpha(), Popup::kVeilAlpha);
}

TEST_F(PopupTest, HideSwellsShrinksAndThenDeactivatesOrDestroys) {
  PopupMessage::Show("Hello");
  runFor(0.6);
  box().Hide();
  EXPECT_EQ(box().GetState(), Popup::State::Hiding);
  // The hide is sampled at three points: swollen to 1.2 after 0.1 s, still active at 0.18 s,
  // inactive by 0.22 s.
  runFor(0.1);
  EXPECT_NEAR(panelScale(), 1.2f, 0.01f);
  runFor(0.08);
  EXPECT_TRUE(active());
  runFor(0.04);
  EXPECT_FALSE(active());
  EXPECT_EQ(box().GetState(), Popup::State::Hidden);

  PopupMessage::Show("Again");
  runFor(0.6);
  // With true the object is destroyed at the end of the hide instead of being kept inactive for
  // the next Show.
  box().Hide(true);
  runFor(0.25);
  EXPECT_FALSE(PopupMessage::instance);  // removed with its object
}

// Each case: calls at given times (seconds after the first Show), and
// whether the popup ends up shown.
struct RaceCase {
  const char* name;
  std::vector<std::pair<double, std::function<void(Popup&)>>> calls;
  bool shown;
};

TEST_F(PopupTest, OverlappingCallsEndInTheStateAskedForLast) {
  auto show = [](Popup& p) { p.Show(); };
  auto hide = [](Popup& p) { p.Hide(); };
  const std::vector<RaceCase> cases = {
      {"hide while showing", {{0, show}, {0.1, hide}}, false},
      {"show while hiding", {{0, show}, {0.5, hide}, {0.6, show}}, true},
      {"show right after a hide", {{0, show}, {0.5, hide}, {0.5, show}}, true},
      {"hide twice", {{0, show}, {0.5, hide}, {0.65, hide}}, false},
      {"show twice", {{0, show}, {0.1, show}}, true},
      {"show, hide, show, hide", {{0, show}, {0.4, hide}, {0.45, show}, {0.5, hide}}, false},
  };
  for (const RaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    PopupMessage& b = box();
    // All cases share one box, and a case may leave it shown, so each starts from an inactive
    // object.
    b.gameObject().setActive(false);
    double at = 0;
    for (const auto& [t, call] : c.calls) {
      // Times count from the start of the case, so the wait is the difference to the previous
      // call: 0, 0.5, 0.6 waits 0, then 0.5, then 0.1 s. Two calls at 0.5 leave no time between
      // them.
      runFor(t - at);
      at = t;
      call(b);
    }
    // Long enough after the last call for either animation to finish, so what is read below is the
    // final state and not a passing one.
    runFor(0.75);
    EXPECT_EQ(b.IsVisible(), c.shown);
    EXPECT_EQ(b.gameObject().activeInHierarchy(), c.shown);  // never an invisible popup left blocking
    if (c.shown) {
      EXPECT_EQ(b.GetState(), Popup::State::Shown);
      EXPECT_FLOAT_EQ(panelScale(), 1);
      EXPECT_FLOAT_EQ(veilAlpha(), Popup::kVeilAlpha);
      // A show that interrupts a hide must also leave the box taking input, not just looking
      // right.
      EXPECT_TRUE(b.gameObject().getComponent<engine::CanvasGroup>()->interactable);
    }
  }
}

TEST_F(PopupTest, ASecondTapOnAClosingBoxDoesNothing) {
  int actions = 0;
  PopupMessage::Show("Tap twice", "", "OK", [&] { ++actions; });
  runFor(0.6);
  // The point is taken while the panel stands at full size, so all three taps land on the same
  // spot even as the closing panel changes scale.
  const engine::Vec2 ok = centre(box().m_BtnMiddle->gameObject());
  tap(ok);
  tap(ok);  // 2 frames later: the box is closing
  tap(ok);
  runFor(0.4);
  EXPECT_EQ(actions, 1);
  EXPECT_FALSE(active());
  // The button was active when the popup started, so it was given its click sound without the test
  // adding one.
  EXPECT_TRUE(box().m_BtnMiddle->gameObject().getComponent<ink::SoundButton>());
}

TEST_F(PopupTest, TheVeilSwallowsTouchesMeantForTheSceneBelow) {
  int below = 0;
  sceneButton(below);
  runFrames(1);
  // Proves that this point reaches the scene button; without it, an unchanged count under the veil
  // would mean nothing.
  tap({320, 60});
  EXPECT_EQ(below, 1);

  PopupMessage::Show("Modal");
  runFor(0.6);
  tap({320, 60});  // outside the panel, on the veil
  EXPECT_EQ(below, 1);
  EXPECT_TRUE(active());  // and the veil does not close it

  box().Hide();
  // Past the end of the hide, when the veil is gone with its box and touches reach the scene
  // again.
  runFor(0.3);
  tap({320, 60});
  EXPECT_EQ(below, 2);
}

TEST_F(PopupTest, MessageBoxesFillTheirWidgets) {
  PopupMessage& b = box();
  int left = 0, right = 0;
  // Each label is followed by its own action, left pair first; the last argument is disableHide.
  PopupMessage::Show2Btns("Spend a hint?", "Use a hint", "No", [&] { ++left; }, "Yes", [&] { ++right; }, true);
  EXPECT_TRUE(b.m_BtnLeft->gameObject().activeSelf());
  EXPECT_TRUE(b.m_BtnRight->gameObject().activeSelf());
  EXPECT_FALSE(b.m_BtnMiddle->gameObject().activeSelf());
  EXPECT_EQ(b.m_LbMsg->text, "Spend a hint?");
  EXPECT_EQ(b.m_LbTitle->text, "Use a hint");  // as given
  EXPECT_EQ(b.m_LbLeft->text, "No");
  EXPECT_EQ(b.m_LbRight->text, "Yes");
  runFor(0.6);
  tap(b.m_BtnRight->gameObject());  // disableHide: the action runs, the box stays
  tap(b.m_BtnLeft->gameObject());
  runFor(0.3);
  EXPECT_EQ(right, 1);
  EXPECT_EQ(left, 1);
  EXPECT_TRUE(active());

  // One button after two: the pair goes, the middle one comes, and the
  // one-button box closes on its click (its own disableHide, false).
  PopupMessage::Show("Done.", "well done", "OK");
  EXPECT_FALSE(b.m_BtnLeft->gameObject().activeSelf());
  EXPECT_FALSE(b.m_BtnRight->gameObject().activeSelf());
  EXPECT_TRUE(b.m_BtnMiddle->gameObject().activeSelf());
  // The one-button Show puts its title in capitals, unlike Show2Btns, which left "Use a hint"
  // alone.
  EXPECT_EQ(b.m_LbTitle->text, "WELL DONE");
  EXPECT_TRUE(b.m_LbTitle->gameObject().activeSelf());
  EXPECT_FALSE(b.m_OnClickMiddle);
  runFor(0.6);
  tap(b.m_BtnMiddle->gameObject());  // no action: it just closes
  runFor(0.3);
  EXPECT_FALSE(active());

  PopupMessage::Show("No title");
  // An omitted title switches the label off, so the "WELL DONE" of the previous box cannot linger.
  EXPECT_FALSE(b.m_LbTitle->gameObject().activeSelf());
  // The stored pair's actions are kept for the next two-button box.
  EXPECT_TRUE(b.m_OnClickLeft);
}

TEST_F(PopupTest, ButtonsInactiveWhenThePopupStartsGetNoClickSound) {
  engine::SceneObject& root = element("Popup", {300, 300});
  auto& popup = root.addComponent<Popup>();
  auto makeButton = [&](const char* name, bool activeNow) -> engine::SceneObject& {
    engine::SceneObject& o = world().createObject(name);
    o.transform().setParent(&root.transform(), false);
    o.addComponent<engine::Image>();
    o.addComponent<engine::Button>();
    // Activity is set before the first frame because the popup looks for its buttons when it
    // starts; "Later" is inactive at that moment, and neither its activation nor Show() makes up
    // for it.
    o.setActive(activeNow);
    return o;
  };
  engine::SceneObject& shown = makeButton("Shown", true);
  engine::SceneObject& later = makeButton("Later", false);
  runFrames(1);  // the popup starts
  later.setActive(true);
  popup.Show();
  runFrames(2);
  EXPECT_NE(shown.getComponent<ink::SoundButton>(), nullptr);
  EXPECT_EQ(later.getComponent<ink::SoundButton>(), nullptr);
}

TEST_F(PopupTest, TheLoadingPanelBlocksTouchesAndOneHideClosesIt) {
  int below = 0;
  sceneButton(below);
  OLPopupLoading* loading = OLPopupLoading::getInstance();
  ASSERT_NE(loading, nullptr);
  EXPECT_EQ(loading->gameObject().name(), "OLPopupLoading");
  EXPECT_FALSE(loading->IsShowing());
  loading->Show();
  // Shows are not counted: after two of them a single Hide must be enough.
  loading->Show();
  runFrames(1);
  tap({320, 568});
  tap({20, 20});
  EXPECT_EQ(below, 0);
  loading->Hide();
  // No frame has run since Hide(), so the panel closes within the call and the next tap already
  // reaches the scene.
  EXPECT_FALSE(loading->IsShowing());
  tap({320, 568});
  EXPECT_EQ(below, 1);
}

TEST_F(PopupTest, TheAdvertBoxShowsAtOnceAndClosesOnAClick) {
  int ok = 0;
  OLPopupMessage::Show("Rewarded", "Ad test", "OK", [&] { ++ok; });
  OLPopupMessage* b = OLPopupMessage::instance.get();
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->gameObject().activeInHierarchy());
  EXPECT_EQ(b->m_LbTitle->text, "AD TEST");
  runFrames(1);
  tap(b->m_BtnMiddle->gameObject());
  EXPECT_EQ(ok, 1);
  // Read straight after the tap with no waiting time, as this box has no closing animation to sit
  // through.
  EXPECT_FALSE(b->gameObject().activeInHierarchy());
}

TEST_F(PopupTest, WithoutItsTemplateNothingShowsAndNothingBreaks) {
  test::TempDir empty{"ink-ui-empty"};
  engine::EngineOptions o = defaultOptions();
  o.resourcesDir = empty.path();
  // Booting again over an empty resource folder leaves the kit without templates; the kit is
  // registered again for the new engine.
  boot(o);
  registerKit();
  EXPECT_EQ(PopupMessage::getInstance(), nullptr);
  // The static calls have no box to work on here and must return quietly.
  PopupMessage::Show("Nobody sees this");
  PopupMessage::HidePopup();
  EXPECT_EQ(OLPopupLoading::getInstance(), nullptr);
  runFrames(2);
  EXPECT_FALSE(PopupMessage::instance);
}

}  // namespace
}  // namespace ui_kit_test

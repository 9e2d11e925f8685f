// Toast and guide text: their timelines on game time, removal and hiding,
// and later calls winning over earlier ones.
#include <gtest/gtest.h>

#include "engine/ui/canvas_group.h"
#include "tests/ui/ui_kit_fixture.h"
#include "ui/toast.h"

namespace ui_kit_test {
namespace {

using ink::GuideText;
using ink::Toast;

// Steps toasts and guide texts through their timelines by running the clock to points just before
// and just after each change. Both are shared instances reached through getInstance(), but they
// end differently: a toast removes its object, so Toast::instance turns false, while a guide
// merely hides and can be shown again. Calls that overlap are checked by waiting past the moment
// when the earlier one would have ended.
class ToastGuideTest : public UiKitFixture {
 protected:
  float toastFade(Toast& t) { return t.mainTextHolder->getComponent<engine::CanvasGroup>()->alpha; }
};

TEST_F(ToastGuideTest, AToastPopsInFadesOutAndRemovesItself) {
  Toast* toast = Toast::getInstance();
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->transform().root().gameObject().name(), "Toast");
  toast->showToast("Saved", 1.0f);
  EXPECT_EQ(toast->txt->text, "Saved");
  // The toast starts enlarged within the call and shrinks to 1, instead of growing from 0 as the
  // guide does.
  EXPECT_FLOAT_EQ(scaleX(*toast->mainTextHolder), Toast::kPopScale);
  runFor(0.22);
  EXPECT_FLOAT_EQ(scaleX(*toast->mainTextHolder), 1);
  EXPECT_FLOAT_EQ(toastFade(*toast), 1);
  // The given 1.0 s is not the whole life: the toast still exists at 1.12 s and is gone by 1.27 s,
  // fade included.
  runFor(0.9);  // 1.12 s: still there
  ASSERT_TRUE(Toast::instance);
  runFor(0.15);  // 1.27 s: faded out and gone
  EXPECT_FALSE(Toast::instance);
  // The old pointer leads to a removed object by now, so a new toast is asked for.
  Toast* fresh = Toast::getInstance();
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(Toast::instance);
  EXPECT_EQ(fresh->txt->text, "Toast");  // the template's own text: a new toast
}

TEST_F(ToastGuideTest, TheToastWaitsOnGameTime) {
  Toast* toast = Toast::getInstance();
  toast->showToast("Paused", 0.5f);
  world().setTimeScale(0);
  // Far longer than the toast's life, yet it survives, because its sequence stands still with game
  // time.
  runFor(2);
  EXPECT_TRUE(Toast::instance);
  world().setTimeScale(1);
  runFor(0.8);
  EXPECT_FALSE(Toast::instance);
}

TEST_F(ToastGuideTest, ForceHideHidesAtOnceAndTheSequenceStillEndsIt) {
  Toast* toast = Toast::getInstance();
  toast->showToast("Bye", 1.0f);
  runFor(0.3);
  toast->forceHideToast();
  EXPECT_FALSE(toast->gameObject().activeInHierarchy());
  ASSERT_TRUE(Toast::instance);
  // 1.4 s after the start, past the normal end: hiding does not stop the sequence that removes the
  // toast.
  runFor(1.1);
  EXPECT_FALSE(Toast::instance);
}

TEST_F(ToastGuideTest, ALaterToastIsNotCutShortByTheFirst) {
  Toast* toast = Toast::getInstance();
  toast->showToast("First", 1.0f);
  runFor(0.8);
  toast->showToast("Second", 1.0f);
  // 1.6 s after the first call, whose own end was due by about 1.27 s; the second toast is just
  // 0.8 s old and must still be fully visible.
  runFor(0.8);  // past the first one's end
  ASSERT_TRUE(Toast::instance);
  EXPECT_EQ(toast->txt->text, "Second");
  EXPECT_FLOAT_EQ(toastFade(*toast), 1);
  runFor(0.6);
  EXPECT_FALSE(Toast::instance);
}

TEST_F(ToastGuideTest, ASecondToastWhileOneLivesShowsNothing) {
  Toast* first = Toast::getInstance();
  // Makes another toast beside the living one instead of returning it.
  Toast* other = Toast::newInstance();
  ASSERT_NE(other, nullptr);
  other->showToast("Never seen", 1.0f);
  EXPECT_FALSE(other->gameObject().activeInHierarchy());
  // The extra toast is inactive at once, but its removal is checked after a frame has passed.
  runFrames(1);
  EXPECT_EQ(Toast::instance.get(), first);
  EXPECT_EQ(world().findObjectsOfType<Toast>(true).size(), 1u);
}

TEST_F(ToastGuideTest, ATimedGuideScalesInStaysAndHides) {
  GuideText* guide = GuideText::getInstance();
  ASSERT_NE(guide, nullptr);
  EXPECT_FALSE(guide->IsShowing());
  guide->ShowGuide("Draw one line", 2.0f);
  // A lone message uses its own label; the title and message pair belongs to the call with two
  // texts.
  EXPECT_TRUE(guide->lbMsgSingle->gameObject().activeSelf());
  EXPECT_FALSE(guide->lbTitle->gameObject().activeSelf());
  EXPECT_FALSE(guide->lbMsg->gameObject().activeSelf());
  EXPECT_EQ(guide->lbMsgSingle->text, "Draw one line");
  EXPECT_EQ(guide->lbMsgSingle->alpha(), 0);
  runFor(0.1);
  EXPECT_LT(scaleX(guide->gameObject()), 1);
  runFor(0.07);  // 0.17 s
  EXPECT_FLOAT_EQ(scaleX(guide->gameObject()), 1);
  runFor(0.2);
  EXPECT_FLOAT_EQ(guide->lbMsgSingle->alpha(), 1);
  // The times add up: 0.1 + 0.07 + 0.2 + 1.75 is 2.12 s, so the guide outlasts its 2 s duration
  // slightly and is hidden by 2.32 s.
  runFor(1.75);  // 2.12 s
  EXPECT_FLOAT_EQ(scaleX(guide->gameObject()), 1);
  EXPECT_TRUE(guide->IsShowing());
  runFor(0.2);  // 2.32 s
  EXPECT_FALSE(guide->IsShowing());
}

TEST_F(ToastGuideTest, AGuideWithoutDurationStaysUntilHiddenAndIsNotHiddenByAnEarlierOne) {
  GuideText* guide = GuideText::getInstance();
  guide->ShowGuide("Soon gone", 1.0f);
  runFor(0.5);
  // Duration 0 sets no end.
  guide->ShowGuide("Tip", "Stays until hidden", 0);
  EXPECT_TRUE(guide->lbTitle->gameObject().activeSelf());
  EXPECT_TRUE(guide->lbMsg->gameObject().activeSelf());
  EXPECT_FALSE(guide->lbMsgSingle->gameObject().activeSelf());
  EXPECT_EQ(guide->lbMsg->text, "Stays until hidden");
  EXPECT_EQ(scaleX(guide->gameObject()), 0);  // starts again from 0
  // The first guide's hide falls due within these 5 s and must not touch the second one.
  runFor(5);
  EXPECT_TRUE(guide->IsShowing());
  EXPECT_FLOAT_EQ(scaleX(guide->gameObject()), 1);
  EXPECT_FLOAT_EQ(guide->lbMsg->alpha(), 1);
  guide->ForceHideGuideText();
  EXPECT_FALSE(guide->IsShowing());
  // Leaves time for any leftover animation to bring the guide back, which must not happen.
  runFor(0.5);
  EXPECT_FALSE(guide->IsShowing());
}

}  // namespace
}  // namespace ui_kit_test

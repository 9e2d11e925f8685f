/*
 * Exercises the UI tween helpers on an Image and its RectTransform, with a TweenService advanced
 * by hand in fixed steps so that elapsed time is exact. One test reads values part-way and after
 * the end; the other destroys the target while its tweens run.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/tween/tween_service.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_tweens.h"
#include "tests/engine/ui/ui_test_support.h"

using namespace engine;
using namespace ui_test;

class UiTweenTest : public UiFixture {
 protected:
  void step(int times, float seconds = 0.1f) {
    for (int i = 0; i < times; ++i) tweens.update(seconds, seconds);
  }
  TweenService tweens;
};

TEST_F(UiTweenTest, ShorthandsReachTheirEndValues) {
  SceneObject& canvas = makeCanvas();
  Image& img = makeImage(canvas, "Img", {0, 0, 10, 10}, Color::white());
  RectTransform& rt = img.rectTransform();
  tweenAlpha(tweens, img, 0.25f, 1.0f).ease(Ease::InQuad);
  tweenAnchoredPosition(tweens, rt, {40, 80}, 1.0f);
  tweenSizeDelta(tweens, rt, {20, 30}, 0.5f);
  tweenScale(tweens, rt, 1.5f, 1.0f);
  tweenRotation(tweens, rt, 90, 1.0f);
  // At 0.5 s the size tween is done, while InQuad has alpha at 1 - 0.75 * 0.25 = 0.8125.
  step(5);
  EXPECT_GT(img.alpha(), 0.25f);
  EXPECT_LT(img.alpha(), 1.0f);
  EXPECT_TRUE(near(rt.sizeDelta, {20, 30}));
  // Totals 1.1 s, one step beyond the longest tween, so float rounding can't leave it short.
  step(6);
  EXPECT_FLOAT_EQ(img.alpha(), 0.25f);
  EXPECT_TRUE(near(rt.anchoredPosition, {40, 80}));
  EXPECT_TRUE(near(rt.scale(), {1.5f, 1.5f}));
  EXPECT_NEAR(rt.rotation(), 90, 1e-3f);
  EXPECT_EQ(tweens.count(), 0);

  tweenColor(tweens, img, Color{1, 0, 0, 1}, 0.2f);
  step(3);
  EXPECT_EQ(img.color, (Color{1, 0, 0, 1}));
  // A full turn from a negative angle goes through the numbers, not the short way.
  rt.setRotation(-90);
  tweenRotation(tweens, rt, 270, 1.0f).ease(Ease::Linear);
  step(2);
  // After 0.2 s this is -18; the short way would not move, since -90 and 270 are the same
  // direction.
  EXPECT_NEAR(rt.rotation(), -90 + 360 * 0.2f, 1e-3f);
}

TEST_F(UiTweenTest, TweenStopsWhenItsObjectIsDestroyed) {
  SceneObject& canvas = makeCanvas();
  Image& img = makeImage(canvas, "Img", {0, 0, 10, 10}, Color::white());
  bool killed = false, completed = false;
  tweenAlpha(tweens, img, 0, 1.0f).onKill([&] { killed = true; }).onComplete([&] { completed = true; });
  tweenScale(tweens, img.rectTransform(), 2.0f, 1.0f);
  step(3);
  EXPECT_TRUE(tweens.isTweeningTarget(&img));
  EXPECT_EQ(tweens.count(), 2);
  world().destroy(img.gameObject());
  runFrames(1);
  // Runs past the alpha tween's one second, so a surviving tween would have completed.
  step(10);
  EXPECT_TRUE(killed);
  EXPECT_FALSE(completed);
  EXPECT_EQ(tweens.count(), 0);
}

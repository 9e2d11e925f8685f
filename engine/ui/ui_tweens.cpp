/*
 * Builds each tween from a handle to the target, a getter for the start value and a setter for
 * each step. The lambdas capture nothing and receive the target as a parameter, so they hold no
 * reference that could outlive it.
 */
#include "engine/ui/ui_tweens.h"

#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {

TweenBuilder<Vec2> tweenAnchoredPosition(TweenService& tweens, RectTransform& rect, Vec2 end, float seconds) {
  return tweens.to<Vec2>(
      Handle<RectTransform>(&rect), [](RectTransform& r) { return r.anchoredPosition; },
      [](RectTransform& r, const Vec2& v) { r.anchoredPosition = v; }, end, seconds);
}

TweenBuilder<Vec2> tweenSizeDelta(TweenService& tweens, RectTransform& rect, Vec2 end, float seconds) {
  return tweens.to<Vec2>(
      Handle<RectTransform>(&rect), [](RectTransform& r) { return r.sizeDelta; },
      [](RectTransform& r, const Vec2& v) { r.sizeDelta = v; }, end, seconds);
}

// Writes the whole colour, alpha included, so running it together with tweenAlpha on one graphic
// makes the two overwrite each other's alpha.
TweenBuilder<Color> tweenColor(TweenService& tweens, Graphic& graphic, Color end, float seconds) {
  return tweens.to<Color>(
      Handle<Graphic>(&graphic), [](Graphic& g) { return g.color; }, [](Graphic& g, const Color& c) { g.color = c; },
      end, seconds);
}

TweenBuilder<float> tweenAlpha(TweenService& tweens, Graphic& graphic, float end, float seconds) {
  return tweens.to<float>(
      Handle<Graphic>(&graphic), [](Graphic& g) { return g.alpha(); }, [](Graphic& g, const float& a) { g.setAlpha(a); },
      end, seconds);
}

TweenBuilder<float> tweenGroupAlpha(TweenService& tweens, CanvasGroup& group, float end, float seconds) {
  return tweens.to<float>(
      Handle<CanvasGroup>(&group), [](CanvasGroup& g) { return g.alpha; },
      [](CanvasGroup& g, const float& a) { g.alpha = a; }, end, seconds);
}

TweenBuilder<Vec2> tweenScale(TweenService& tweens, RectTransform& rect, Vec2 end, float seconds) {
  return tweens.to<Vec2>(
      Handle<RectTransform>(&rect), [](RectTransform& r) { return r.scale(); },
      [](RectTransform& r, const Vec2& s) { r.setScale(s); }, end, seconds);
}

// Only the end is uniform: from a scale of (1, 2) to 1.5, x grows while y shrinks until both meet.
TweenBuilder<Vec2> tweenScale(TweenService& tweens, RectTransform& rect, float end, float seconds) {
  return tweenScale(tweens, rect, Vec2{end, end}, seconds);
}

// The plain difference is travelled, not the shortest way: an object at 270 degrees reads as -90,
// so a tween to 180 turns it by 270.
TweenBuilder<float> tweenRotation(TweenService& tweens, RectTransform& rect, float endDegrees, float seconds) {
  return tweens.to<float>(
      Handle<RectTransform>(&rect), [](RectTransform& r) { return r.rotation(); },
      [](RectTransform& r, const float& degrees) { r.setRotation(degrees); }, endDegrees, seconds);
}

}  // namespace engine

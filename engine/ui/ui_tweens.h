#pragma once
// Tween shorthands for UI objects on top of the TweenService
// (engine/tween/tween_service.h). Each tween is bound to its target, so it
// stops (onKill, no more writes) once the target is destroyed, and
// TweenService::killTarget(target) ends it. The builders take the usual
// settings (ease, delay, loops, onComplete, ...). Scale and rotation go
// through the RectTransform (the same Transform figures the world-space
// shorthands of engine/components tween on a SceneObject).
//
//   tweenAlpha(engine.tweens(), image, 0, 0.3f).ease(Ease::InQuad);

#include "engine/base/math.h"
#include "engine/tween/tween_service.h"

namespace engine {

class CanvasGroup;
class Graphic;
class RectTransform;

// RectTransform::anchoredPosition / sizeDelta, canvas units; target: the RectTransform.
TweenBuilder<Vec2> tweenAnchoredPosition(TweenService& tweens, RectTransform& rect, Vec2 end, float seconds);
TweenBuilder<Vec2> tweenSizeDelta(TweenService& tweens, RectTransform& rect, Vec2 end, float seconds);
// Graphic::color and its alpha; target: the graphic.
TweenBuilder<Color> tweenColor(TweenService& tweens, Graphic& graphic, Color end, float seconds);
TweenBuilder<float> tweenAlpha(TweenService& tweens, Graphic& graphic, float end, float seconds);
// CanvasGroup::alpha: the group and everything under it fade together;
// target: the group.
TweenBuilder<float> tweenGroupAlpha(TweenService& tweens, CanvasGroup& group, float end, float seconds);
// The object's Transform local scale (x, y; z is kept); target: the RectTransform.
TweenBuilder<Vec2> tweenScale(TweenService& tweens, RectTransform& rect, Vec2 end, float seconds);
TweenBuilder<Vec2> tweenScale(TweenService& tweens, RectTransform& rect, float end, float seconds);
// The object's Transform local z rotation in degrees, from the current angle
// read in (-180, 180] to `endDegrees` as a plain number (360 more is one
// full turn). Target: the RectTransform.
TweenBuilder<float> tweenRotation(TweenService& tweens, RectTransform& rect, float endDegrees, float seconds);

}  // namespace engine

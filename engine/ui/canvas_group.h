#pragma once
// CanvasGroup: settings shared by a UI object and everything under it.
//
//   alpha           multiplies the alpha of every graphic drawn in the
//                   subtree (groups nest: alphas multiply). A subtree whose
//                   alpha is 0 draws nothing (it may still block touches).
//   interactable    false: buttons and toggles in the subtree take no
//                   presses or clicks (Selectable asks isInteractable()).
//   blocksRaycasts  false: graphics in the subtree are no raycast targets,
//                   so touches pass through to what lies below.
//   ignoreParentGroups  the groups above this one no longer count.
//
// A popup fades as one through its group's alpha (see tweenGroupAlpha in
// ui_tweens.h) instead of tweening each graphic. A disabled CanvasGroup
// has no effect.

#include <string_view>

#include "engine/core/component.h"

namespace engine {

class SceneObject;

class CanvasGroup : public Component {
 public:
  std::string_view typeName() const override { return "CanvasGroup"; }

  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // Whether the groups at and above `object` let its selectables be used.
  static bool allowsInteraction(const SceneObject& object);
  // The product of the alphas of the groups at and above `object`.
  static float alphaAt(const SceneObject& object);
};

// RectMask2D: clips the drawing of its object's descendants (not of its own
// graphics) to its rectangle on screen (the axis-aligned bounds of its
// corners), and lets them take touches only inside it. Masks nest: a
// child of a masked subtree is clipped to both. A disabled mask clips
// nothing.
class RectMask2D : public Component {
 public:
  std::string_view typeName() const override { return "RectMask2D"; }
};

}  // namespace engine

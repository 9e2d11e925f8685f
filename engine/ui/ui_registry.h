#pragma once
// Registers every UI component type and its fields with a World's
// ComponentRegistry, so scenes and templates can hold UI:
//   RectTransform  anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta
//   Canvas         sortingOrder
//   CanvasScaler   referenceResolution, matchWidthOrHeight
//   Graphic        color, raycastTarget (the base of the three below)
//   Image          sprite, preserveAspect, cornerRadius, outlineWidth,
//                  outlineColor, shadowColor, shadowOffset, shadowSoftness,
//                  ringWidth, fillAmount, fillFade
//   Text           text, font, fontSize, bold, italic, hAlign, vAlign (enum
//                  numbers: Left 0 / Centre 1 / Right 2, Top 0 / Middle 1 /
//                  Bottom 2), wrap, richText, lineSpacing
//   SkeletonGraphic  skeleton (resource path), animation, loop, timeScale,
//                  pixelsPerUnit
//   Selectable     interactable, targetGraphic, normalColor, pressedColor,
//                  disabledColor (the base of the two below)
//   Button
//   Toggle         isOn, checkmark
//   EventSystem
//   CanvasGroup    alpha, interactable, blocksRaycasts, ignoreParentGroups
//   RectMask2D
// Call once per World, before loading documents that contain UI.

namespace engine {

class ComponentRegistry;

void registerUiComponents(ComponentRegistry& registry);

}  // namespace engine

/*
 * Maps the component and field names used in scene documents to C++ types and member pointers.
 * Each add() opens the entry of one type, field() calls attach its members, and base() links it to
 * an entry whose fields it shares. The strings are what documents refer to, so a C++ member can be
 * renamed freely, while changing a string breaks documents that use it.
 */
#include "engine/ui/ui_registry.h"

#include "engine/core/serialization.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/skeleton_graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace engine {

void registerUiComponents(ComponentRegistry& registry) {
  registry.add<RectTransform>("RectTransform")
      .field("anchorMin", &RectTransform::anchorMin)
      .field("anchorMax", &RectTransform::anchorMax)
      .field("pivot", &RectTransform::pivot)
      .field("anchoredPosition", &RectTransform::anchoredPosition)
      .field("sizeDelta", &RectTransform::sizeDelta);
  registry.add<Canvas>("Canvas").field("sortingOrder", &Canvas::sortingOrder);
  registry.add<CanvasScaler>("CanvasScaler")
      .field("referenceResolution", &CanvasScaler::referenceResolution)
      .field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);

  // Registered ahead of Image, Text and SkeletonGraphic, which name it as their base; keep that
  // order when adding a graphic.
  registry.add<Graphic>("Graphic").field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
  registry.add<Image>("Image")
      .base<Graphic>()
      .field("sprite", &Image::sprite)
      .field("preserveAspect", &Image::preserveAspect)
      .field("cornerRadius", &Image::cornerRadius)
      .field("outlineWidth", &Image::outlineWidth)
      .field("outlineColor", &Image::outlineColor)
      .field("shadowColor", &Image::shadowColor)
      .field("shadowOffset", &Image::shadowOffset)
      .field("shadowSoftness", &Image::shadowSoftness)
      .field("ringWidth", &Image::ringWidth)
      .field("fillAmount", &Image::fillAmount)
      .field("fillFade", &Image::fillFade);
  registry.add<CanvasGroup>("CanvasGroup")
      .field("alpha", &CanvasGroup::alpha)
      .field("interactable", &CanvasGroup::interactable)
      .field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
  registry.add<RectMask2D>("RectMask2D");
  // hAlign and vAlign appear in documents as numbers, so reordering their enumerators would change
  // the meaning of existing documents.
  registry.add<Text>("Text")
      .base<Graphic>()
      .field("text", &Text::text)
      .field("font", &Text::font)
      .field("fontSize", &Text::fontSize)
      .field("bold", &Text::bold)
      .field("italic", &Text::italic)
      .field("hAlign", &Text::hAlign)
      .field("vAlign", &Text::vAlign)
      .field("wrap", &Text::wrap)
      .field("richText", &Text::richText)
      .field("lineSpacing", &Text::lineSpacing);
  // The document name is "skeleton", but the member is skeletonPath. SkeletonGraphic reads the
  // path and the animation while loading, so both must be set before awake; later changes wait for
  // another load().
  registry.add<SkeletonGraphic>("SkeletonGraphic")
      .base<Graphic>()
      .field("skeleton", &SkeletonGraphic::skeletonPath)
      .field("animation", &SkeletonGraphic::animation)
      .field("loop", &SkeletonGraphic::loop)
      .field("timeScale", &SkeletonGraphic::timeScale)
      .field("pixelsPerUnit", &SkeletonGraphic::pixelsPerUnit);

  registry.add<Selectable>("Selectable")
      .field("interactable", &Selectable::interactable_)
      .field("targetGraphic", &Selectable::targetGraphic)
      .field("normalColor", &Selectable::normalColor)
      .field("pressedColor", &Selectable::pressedColor)
      .field("disabledColor", &Selectable::disabledColor);
  registry.add<Button>("Button").base<Selectable>();
  // isOn is bound to the private member, which Toggle allows by making this function a friend.
  // Setting it this way bypasses setIsOn(), so no listener runs, and the checkmark catches up in
  // awake() or onEnable().
  registry.add<Toggle>("Toggle")
      .base<Selectable>()
      .field("isOn", &Toggle::isOn_)
      .field("checkmark", &Toggle::checkmark);
  registry.add<EventSystem>("EventSystem");
}

}  // namespace engine

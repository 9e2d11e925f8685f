#pragma once
// PopupShop: the shop's popup, opened by the main game's shop button. It
// has nothing to sell yet ("shop_coming_soon"); its close button
// (OnClickClose, also the back key) hides it.
//
// Template "Prefabs/UI/Game/PopupShop". Main thread only.

#include <string_view>

#include "engine/base/handle.h"
#include "ui/popup.h"

namespace engine {
class Button;
class ComponentRegistry;
}  // namespace engine

namespace ink {

class PopupShop : public Popup {
 public:
  static constexpr const char* PREFAB_PATH = "Prefabs/UI/Game/PopupShop";

  std::string_view typeName() const override { return "PopupShop"; }

  engine::Handle<engine::Button> m_BtnClose;

  using Popup::Hide;
  void OnClickClose() { Hide(); }

 protected:
  void awake() override;
};

void RegisterPopupShop(engine::ComponentRegistry& registry);

}  // namespace ink

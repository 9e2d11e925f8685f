/*
 * Connects the shop popup's close button when it wakes; the click goes through a handle, so it
 * does nothing once the popup is gone.
 */
#include "gameplay/popup_shop.h"

#include "engine/core/serialization.h"
#include "engine/ui/button.h"

namespace ink {

void PopupShop::awake() {
  Popup::awake();
  if (engine::Button* close = m_BtnClose.get()) {
    const engine::Handle<PopupShop> self = handle<PopupShop>();
    close->onClick.add([self] {
      if (PopupShop* p = self.get()) p->OnClickClose();
    });
  }
}

void RegisterPopupShop(engine::ComponentRegistry& registry) {
  registry.add<PopupShop>("PopupShop").base<Popup>().field("m_BtnClose", &PopupShop::m_BtnClose);
}

}  // namespace ink

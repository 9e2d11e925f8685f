/*
 * Adds the UI kit's component types to one World's registry, two of them directly and the others
 * through registration functions that take the same registry.
 */
#include "ui/ui_components.h"

#include "engine/core/serialization.h"
#include "engine/ui/image.h"
#include "ui/anim_show_ui.h"
#include "ui/counting_label.h"
#include "ui/image_uploader.h"
#include "ui/layout_share_image.h"
#include "ui/ol_popup_loading.h"
#include "ui/popup.h"
#include "ui/popup_message.h"
#include "ui/progress_bar.h"
#include "ui/remote_image.h"
#include "ui/screen_adaptation.h"
#include "ui/screen_capture.h"
#include "ui/toast.h"
#include "ui/widgets.h"

namespace ink {

void RegisterUiKitComponents(engine::ComponentRegistry& registry) {
  // The quoted names are the keys under which these members are serialised, so renaming one cuts
  // it off from documents already saved with the old key.
  registry.add<Popup>("Popup").field("popup", &Popup::popup).field("popupBG", &Popup::popupBG);
  RegisterPopupMessages(registry);
  RegisterLoading(registry);
  RegisterToastAndGuide(registry);
  RegisterAnimShowUI(registry);
  RegisterCountingLabel(registry);
  RegisterWidgets(registry);
  RegisterScreenAdaptation(registry);
  RegisterProgressBar(registry);
  // Registered without fields, so a document can attach it but sets no values on it.
  registry.add<ScreenCapture>("ScreenCapture");
  RegisterLayoutShareImage(registry);
  RegisterRemoteImages(registry);
  RegisterImageUploader(registry);
}

}  // namespace ink

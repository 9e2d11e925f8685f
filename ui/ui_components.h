#pragma once
// Registers the UI kit's component types (and their serialised fields) with
// a World's registry: Popup, PopupMessage, OLPopupMessage, OLPopupLoading,
// Spinner, Toast, GuideText, AnimShowUI, CountingLabel, ButtonToggle,
// TweenButton, BackButton, ScrollingBG, RotateToTarget, MyCanvasScaler,
// MySafeAreaDetector, ProgressBar, ScreenCapture, LayoutShareImage,
// RemoteImage, RemoteSprite, ImageUploader. Call once per World before loading documents that
// hold them (the game's set-up does).

namespace engine {
class ComponentRegistry;
}

namespace ink {

void RegisterUiKitComponents(engine::ComponentRegistry& registry);

}  // namespace ink

#pragma once
// The game's message boxes: one or two buttons under a title and a message.
//
//   PopupMessage::Show("No internet connection.", "Oops", "OK", [] { Retry(); });
//   PopupMessage::Show2Btns("Watch a video for a hint?", "Hint", "No", nullptr, "Yes", [] { WatchVideo(); });
//
// PopupMessage is an animated Popup (popup.h); OLPopupMessage, used by the
// advert test scenes, is the same box without animation (Show activates
// it, a click or Hide deactivates it). Each is a single instance made on
// first use from its template ("Prefabs/UI/Common/PopupMessage",
// "Prefabs/UI/Common/OLPopupMessage"); a box of the class found in the
// loaded scenes is adopted first. The instance moves to the persistent scene, is
// named after its class and is only deactivated between uses. A later
// component of the same class destroys its own object when it wakes. When
// the template is missing the engine logs it and the call shows nothing.
//
// Filling (the operations name the widgets they set; a widget the template
// leaves out is skipped, for PopupMessage):
//   ShowWithMsg(msg, title, lbMiddle, onClickMiddle, disableHide): the
//     message; the left and right buttons hidden; the middle caption and
//     button shown; the middle action stored; the title line shown only for
//     a non-empty title, upper-cased; disableHide stored; then Show(). The
//     stored left and right actions stay as they were.
//   ShowWith2Btns(msg, lbLeft, onClickLeft, lbRight, onClickRight,
//     disableHide): the message; the left and right buttons shown with
//     their captions and actions; the middle button hidden and its action
//     cleared; disableHide stored; then Show(). The title is left as it was.
//   Show2Btns with a title sets the title text as given (not upper-cased,
//     its line neither shown nor hidden).
// Clicks (OnClickLeft / Middle / Right, bound to the buttons when the box
// wakes): the button's action runs first (if any); then, unless
// disableHide, the box closes. With disableHide the box stays open.
//
// The one-button form stores its own disableHide as well (false unless
// asked), so a box kept open for an earlier two-button question never
// leaves a plain "OK" box that cannot be closed.

#include <functional>
#include <string>
#include <string_view>

#include "engine/base/handle.h"
#include "engine/core/component.h"
#include "ui/popup.h"

namespace engine {
class Button;
class ComponentRegistry;
class Text;
}  // namespace engine

namespace ink {

using Action = std::function<void()>;

// The fields and the filling shared by both boxes; Box is the derived
// class, Base its base (Popup or a plain component).
template <class Box, class Base>
class MessageBoxBase : public Base {
 public:
  engine::Handle<engine::Text> m_LbMsg;
  engine::Handle<engine::Text> m_LbTitle;
  engine::Handle<engine::Button> m_BtnRight, m_BtnLeft, m_BtnMiddle;
  engine::Handle<engine::Text> m_LbMiddle, m_LbLeft, m_LbRight;
  Action m_OnClickRight, m_OnClickLeft, m_OnClickMiddle;
  bool disableHide = false;

  void ShowWithMsg(const std::string& msg, const std::string& title, const std::string& lbMiddle,
                   Action onClickMiddle, bool hideDisabled = false);
  void ShowWith2Btns(const std::string& msg, const std::string& lbLeft, Action onClickLeft,
                     const std::string& lbRight, Action onClickRight, bool hideDisabled = false);
  void OnClickMiddle() { Clicked(m_OnClickMiddle); }
  void OnClickLeft() { Clicked(m_OnClickLeft); }
  void OnClickRight() { Clicked(m_OnClickRight); }

 protected:
  // Binds the three buttons to the click handlers.
  void BindButtons();
  void UnbindButtons();

 private:
  void Clicked(const Action& action);
  int m_Listeners[3] = {0, 0, 0};
  engine::Handle<engine::Button> m_Bound[3];
};

class PopupMessage : public MessageBoxBase<PopupMessage, Popup> {
 public:
  static constexpr const char* PREFAB_PATH = "Prefabs/UI/Common/PopupMessage";
  std::string_view typeName() const override { return "PopupMessage"; }

  static inline engine::Handle<PopupMessage> instance;

  // The live box; else one in the loaded scenes; else one from the template
  // (inactive until shown). Null when there is no World or no template.
  static PopupMessage* getInstance();

  using Popup::Show;
  static void Show(const std::string& msg, const std::string& title = "", const std::string& lbMiddle = "OK",
                   Action onClickMiddle = nullptr, bool hideDisabled = false);
  static void Show2Btns(const std::string& msg, const std::string& title, const std::string& lbLeft,
                        Action onClickLeft, const std::string& lbRight, Action onClickRight, bool hideDisabled = false);
  static void Show2Btns(const std::string& msg, const std::string& lbLeft, Action onClickLeft,
                        const std::string& lbRight, Action onClickRight, bool hideDisabled = false);
  static void HidePopup();

  // What a click does after the action: close the box.
  void Close() { HidePopup(); }

 protected:
  void awake() override;
  void onDestroy() override;
};

class OLPopupMessage : public MessageBoxBase<OLPopupMessage, engine::Component> {
 public:
  static constexpr const char* PREFAB_PATH = "Prefabs/UI/Common/OLPopupMessage";
  std::string_view typeName() const override { return "OLPopupMessage"; }

  static inline engine::Handle<OLPopupMessage> instance;

  static OLPopupMessage* getInstance();

  static void Show(const std::string& msg, const std::string& title = "", const std::string& lbMiddle = "OK",
                   Action onClickMiddle = nullptr, bool hideDisabled = false);
  static void Show2Btns(const std::string& msg, const std::string& title, const std::string& lbLeft,
                        Action onClickLeft, const std::string& lbRight, Action onClickRight, bool hideDisabled = false);
  static void Show2Btns(const std::string& msg, const std::string& lbLeft, Action onClickLeft,
                        const std::string& lbRight, Action onClickRight, bool hideDisabled = false);

  // Activates / deactivates the box.
  void Show();
  void Hide();
  void Close() { Hide(); }

 protected:
  void awake() override;
  void onDestroy() override;
};

void RegisterPopupMessages(engine::ComponentRegistry& registry);

}  // namespace ink

/*
 * Fills a message box with captions and actions, shows it, and on a click runs the stored action
 * before closing. The static Show and Show2Btns calls get the single box from FindOrMake and pass
 * their arguments to MessageBoxBase, which reaches the class's own Show and Close by casting
 * itself to Box. awake() registers the box and binds its buttons; onDestroy() removes those
 * listeners. A box holds one set of texts and actions, so a new call overwrites the previous
 * message rather than queueing behind it.
 */
#include "ui/popup_message.h"

#include <algorithm>
#include <cctype>

#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

namespace ink {

namespace {

std::string Upper(std::string s) {
  // Taking unsigned char matters: a negative char passed to toupper is undefined behaviour. The
  // mapping is byte by byte, so in the default C locale "Oops" becomes "OOPS" while the bytes of a
  // UTF-8 accented letter stay as they are.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

void SetText(const engine::Handle<engine::Text>& label, const std::string& text) {
  if (engine::Text* t = label.get()) t->text = text;
}

void SetShown(const engine::Handle<engine::Button>& button, bool shown) {
  if (engine::Button* b = button.get()) b->gameObject().setActive(shown);
}

// The single instance of a box class: the registered one, else one in the
// loaded scenes, else a fresh one from the template, inactive until shown.
template <class Box>
Box* FindOrMake(bool searchScenes) {
  // A handle that no longer resolves falls through, so a lost box is looked for or made again.
  if (Box* live = Box::instance.get()) return live;
  engine::World* world = engine::World::current();
  if (!world) return nullptr;
  if (searchScenes) {
    if (Box* found = world->findObjectOfType<Box>(true)) {
      // Recorded here without relying on the box's awake() having run. An adopted box keeps its
      // active state, unlike a fresh one, which is switched off below.
      Box::instance = engine::Handle<Box>(found);
      return found;
    }
  }
  engine::SceneObject* made = world->instantiate(Box::PREFAB_PATH);
  Box* box = made ? made->template getComponent<Box>() : nullptr;
  if (!box) {
    if (made) world->destroy(*made);
    return nullptr;
  }
  Box::instance = engine::Handle<Box>(box);
  made->setActive(false);
  return box;
}

}  // namespace

// ---- the shared part -----------------------------------------------------------

template <class Box, class Base>
void MessageBoxBase<Box, Base>::ShowWithMsg(const std::string& msg, const std::string& title,
                                            const std::string& lbMiddle, Action onClickMiddle, bool hideDisabled) {
  SetText(m_LbMsg, msg);
  SetShown(m_BtnLeft, false);
  SetShown(m_BtnRight, false);
  SetText(m_LbMiddle, lbMiddle);
  SetShown(m_BtnMiddle, true);
  m_OnClickMiddle = std::move(onClickMiddle);
  if (engine::Text* t = m_LbTitle.get()) {
    // Set on every call, so a title line hidden by an earlier untitled message comes back with the
    // next titled one.
    t->gameObject().setActive(!title.empty());
    t->text = Upper(title);
  }
  disableHide = hideDisabled;
  // Comes last, so the box is activated with its new texts, buttons and actions already in place.
  static_cast<Box*>(this)->Show();
}

template <class Box, class Base>
void MessageBoxBase<Box, Base>::ShowWith2Btns(const std::string& msg, const std::string& lbLeft, Action onClickLeft,
                                              const std::string& lbRight, Action onClickRight, bool hideDisabled) {
  SetText(m_LbMsg, msg);
  SetShown(m_BtnLeft, true);
  SetText(m_LbLeft, lbLeft);
  m_OnClickLeft = std::move(onClickLeft);
  SetShown(m_BtnRight, true);
  SetText(m_LbRight, lbRight);
  m_OnClickRight = std::move(onClickRight);
  SetShown(m_BtnMiddle, false);
  disableHide = hideDisabled;
  // Drops the action of an earlier one-button message along with whatever it captured, so a direct
  // OnClickMiddle() call finds nothing to run.
  m_OnClickMiddle = nullptr;
  static_cast<Box*>(this)->Show();
}

template <class Box, class Base>
void MessageBoxBase<Box, Base>::Clicked(const Action& action) {
  // A copy: the action may show the box again and replace the stored one.
  if (Action run = action) run();
  // The flag is read after the action has run, so an action that sets disableHide to true keeps
  // the box open.
  if (!disableHide) static_cast<Box*>(this)->Close();
}

template <class Box, class Base>
void MessageBoxBase<Box, Base>::BindButtons() {
  // Listeners hold a handle and a handler, not an action. The handler reads the stored action at
  // click time, so one binding serves every later message, and a click after the box is gone does
  // nothing.
  const engine::Handle<Box> self(static_cast<Box*>(this));
  // This array and `handlers` run in parallel: left, middle, right. A change of order in one must
  // be made in the other.
  engine::Handle<engine::Button>* buttons[3] = {&m_BtnLeft, &m_BtnMiddle, &m_BtnRight};
  void (MessageBoxBase::*handlers[3])() = {&MessageBoxBase::OnClickLeft, &MessageBoxBase::OnClickMiddle,
                                           &MessageBoxBase::OnClickRight};
  for (int i = 0; i < 3; ++i) {
    engine::Button* b = buttons[i]->get();
    if (!b) continue;
    auto handler = handlers[i];
    // Remembers the button actually bound, since the public button fields could be pointed
    // elsewhere before the listener is removed.
    m_Bound[i] = engine::Handle<engine::Button>(b);
    m_Listeners[i] = b->onClick.add([self, handler] {
      if (Box* box = self.get()) (box->*handler)();
    });
  }
}

template <class Box, class Base>
void MessageBoxBase<Box, Base>::UnbindButtons() {
  for (int i = 0; i < 3; ++i) {
    // An id of 0 means nothing was bound. A duplicate box destroyed in awake() before
    // BindButtons() has three zeros here and passes through untouched.
    if (engine::Button* b = m_Bound[i].get(); b && m_Listeners[i]) b->onClick.remove(m_Listeners[i]);
    m_Listeners[i] = 0;
  }
}

// The template bodies above are visible only in this source file, so both versions are
// instantiated here for callers elsewhere to link against.
template class MessageBoxBase<PopupMessage, Popup>;
template class MessageBoxBase<OLPopupMessage, engine::Component>;

// ---- PopupMessage -----------------------------------------------------------------

PopupMessage* PopupMessage::getInstance() { return FindOrMake<PopupMessage>(true); }

void PopupMessage::awake() {
  // The registered box may already be this one, when FindOrMake recorded it before it woke; that
  // is not a duplicate.
  if (PopupMessage* live = instance.get(); live && live != this) {
    world().destroy(gameObject());
    return;
  }
  instance = engine::Handle<PopupMessage>(this);
  world().dontDestroyOnLoad(gameObject());
  gameObject().setName("PopupMessage");
  // This override replaces the base step, so it is called by hand to have the CanvasGroup ready.
  Popup::awake();
  BindButtons();
}

void PopupMessage::onDestroy() { UnbindButtons(); }

void PopupMessage::Show(const std::string& msg, const std::string& title, const std::string& lbMiddle,
                        Action onClickMiddle, bool hideDisabled) {
  if (PopupMessage* box = getInstance()) box->ShowWithMsg(msg, title, lbMiddle, std::move(onClickMiddle), hideDisabled);
}

void PopupMessage::Show2Btns(const std::string& msg, const std::string& title, const std::string& lbLeft,
                             Action onClickLeft, const std::string& lbRight, Action onClickRight, bool hideDisabled) {
  PopupMessage* box = getInstance();
  if (!box) return;
  box->ShowWith2Btns(msg, lbLeft, std::move(onClickLeft), lbRight, std::move(onClickRight), hideDisabled);
  // ShowWith2Btns takes no title, so it is written here, in the case given: "Hint" stays "Hint",
  // where the one-button form makes it "HINT".
  SetText(box->m_LbTitle, title);
}

// The third argument tells the two overloads apart: text there means a title came second, a
// callable means the second was the left caption.
void PopupMessage::Show2Btns(const std::string& msg, const std::string& lbLeft, Action onClickLeft,
                             const std::string& lbRight, Action onClickRight, bool hideDisabled) {
  if (PopupMessage* box = getInstance())
    box->ShowWith2Btns(msg, lbLeft, std::move(onClickLeft), lbRight, std::move(onClickRight), hideDisabled);
}

void PopupMessage::HidePopup() {
  // A box made by this very call is inactive, so Hide(false) returns at once.
  if (PopupMessage* box = getInstance()) box->Hide(false);
}

// ---- OLPopupMessage ---------------------------------------------------------------

OLPopupMessage* OLPopupMessage::getInstance() { return FindOrMake<OLPopupMessage>(true); }

void OLPopupMessage::awake() {
  if (OLPopupMessage* live = instance.get(); live && live != this) {
    world().destroy(gameObject());
    return;
  }
  instance = engine::Handle<OLPopupMessage>(this);
  world().dontDestroyOnLoad(gameObject());
  gameObject().setName("OLPopupMessage");
  BindButtons();
}

void OLPopupMessage::onDestroy() { UnbindButtons(); }

// The form without arguments is the one MessageBoxBase calls once the box is filled.
void OLPopupMessage::Show() { gameObject().setActive(true); }

void OLPopupMessage::Hide() { gameObject().setActive(false); }

void OLPopupMessage::Show(const std::string& msg, const std::string& title, const std::string& lbMiddle,
                          Action onClickMiddle, bool hideDisabled) {
  if (OLPopupMessage* box = getInstance())
    box->ShowWithMsg(msg, title, lbMiddle, std::move(onClickMiddle), hideDisabled);
}

void OLPopupMessage::Show2Btns(const std::string& msg, const std::string& title, const std::string& lbLeft,
                               Action onClickLeft, const std::string& lbRight, Action onClickRight,
                               bool hideDisabled) {
  OLPopupMessage* box = getInstance();
  if (!box) return;
  box->ShowWith2Btns(msg, lbLeft, std::move(onClickLeft), lbRight, std::move(onClickRight), hideDisabled);
  SetText(box->m_LbTitle, title);
}

void OLPopupMessage::Show2Btns(const std::string& msg, const std::string& lbLeft, Action onClickLeft,
                               const std::string& lbRight, Action onClickRight, bool hideDisabled) {
  if (OLPopupMessage* box = getInstance())
    box->ShowWith2Btns(msg, lbLeft, std::move(onClickLeft), lbRight, std::move(onClickRight), hideDisabled);
}

// ---- registry ------------------------------------------------------------------------

namespace {
// One list serves both classes, so a widget added to MessageBoxBase is registered for both by one
// line here. The three actions are left out because they are set at run time by each message.
template <class Box, class Builder>
void BoxFields(Builder b) {
  b.field("m_LbMsg", &Box::m_LbMsg)
      .field("m_LbTitle", &Box::m_LbTitle)
      .field("m_BtnRight", &Box::m_BtnRight)
      .field("m_BtnLeft", &Box::m_BtnLeft)
      .field("m_BtnMiddle", &Box::m_BtnMiddle)
      .field("m_LbMiddle", &Box::m_LbMiddle)
      .field("m_LbLeft", &Box::m_LbLeft)
      .field("m_LbRight", &Box::m_LbRight)
      .field("disableHide", &Box::disableHide);
}
}  // namespace

void RegisterPopupMessages(engine::ComponentRegistry& registry) {
  BoxFields<PopupMessage>(registry.add<PopupMessage>("PopupMessage").base<Popup>());
  BoxFields<OLPopupMessage>(registry.add<OLPopupMessage>("OLPopupMessage"));
}

}  // namespace ink

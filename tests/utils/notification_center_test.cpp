/*
 * Exercises name-based messaging between components. An observer declares handlers by name and is
 * registered with the centre; a post then walks the registrations for that name and calls the
 * handlers on each observer's object. Most tests use recorders that append to one shared log, so
 * the log gives the delivery order, and compare the exact console lines. The harder cases change
 * registrations, destroy objects or destroy the centre from inside a handler.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "tests/support/world_fixture.h"
#include "utils/game_event.h"
#include "utils/notification_center.h"
#include "utils/notification_key.h"
#include "utils/utils_components.h"

using namespace ink;
using engine::Component;
using engine::LogLevel;
using engine::SceneObject;
using Notification = NotificationCenter::Notification;

namespace {

// One entry per handler call, appended in call order.
struct Delivery {
  std::string who;
  const Notification* notification;  // identity only: it lives for the post alone
  Component* sender;
};

// Records every notification it handles; `onReceive` lets a test act from
// inside a handler.
struct Recorder : Component, NotificationObserver {
  Recorder(std::vector<Delivery>* log, std::string who, std::vector<std::string> names) : log_(log), who_(std::move(who)) {
    for (const std::string& name : names) {
      // This only declares a handler. The recorder hears nothing until it, or another component on
      // its object, is added to the centre.
      SetNotificationHandler(name, [this](const Notification& n) {
        // Logged before the action runs, so a recorder that destroys itself is still recorded, and
        // an outer delivery comes before any nested one.
        log_->push_back({who_, &n, n.sender.get()});
        if (auto act = onReceive) act(n);  // a copy: the action may destroy this recorder
      });
    }
  }
  std::function<void(const Notification&)> onReceive;

 private:
  std::vector<Delivery>* log_;
  std::string who_;
};

// Handlers bound as member functions, the way the game's components declare them.
struct HintLabel : Component, NotificationObserver {
  // Covers both accepted handler shapes: one takes the notification, the other takes no argument.
  HintLabel() {
    SetNotificationHandler("OnHintChange", &HintLabel::OnHintChange);
    SetNotificationHandler("OnLocalizeChange", &HintLabel::OnLocalizeChange);
  }
  void OnHintChange(const Notification& n) { hintSenders.push_back(n.sender.get()); }
  void OnLocalizeChange() { ++localized; }
  std::vector<Component*> hintSenders;
  int localized = 0;
};

// Has no handlers, so it can stand as a sender or as a sibling that delivery must pass over.
struct Plain : Component {};

class NotificationCenterTest : public test::WorldFixture {
 protected:
  void SetUp() override {
    RegisterUtilsComponents(world().registry());
    center_ = NotificationCenter::DefaultCenter();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use center_
    // unchecked.
    ASSERT_NE(center_, nullptr);
  }

  // Creates the recorder on an object of the same name but does not register it; each test calls
  // AddObserver itself.
  Recorder& observer(const std::string& who, std::vector<std::string> names = {"OnTest"}) {
    return world().createObject(who).addComponent<Recorder>(&log_, who, std::move(names));
  }
  std::vector<std::string> receivers() const {
    std::vector<std::string> out;
    for (const Delivery& d : log_) out.push_back(d.who);
    return out;
  }
  // Takes lines of every level, so tests that compare the whole list clear the console just before
  // the step they check.
  std::vector<std::string> consoleTexts() {
    std::vector<std::string> out;
    for (const auto& line : console().lines()) out.push_back(line.text);
    return out;
  }
  void post(std::string_view name = "OnTest") { center_->PostNotification(nullptr, name); }

  NotificationCenter* center_ = nullptr;
  std::vector<Delivery> log_;
};

using Texts = std::vector<std::string>;

// ---- delivery ----

TEST_F(NotificationCenterTest, DeliversInRegistrationOrderOneNotificationWithItsSenderAndData) {
  Recorder& b = observer("b");
  Recorder& a = observer("a");
  Recorder& c = observer("c");
  Recorder& other = observer("other", {"OnOther"});
  // Siblings on b's object: one with a handler receives too, one without is skipped.
  b.gameObject().addComponent<Plain>();
  b.gameObject().addComponent<Recorder>(&log_, "b-sibling", Texts{"OnTest"});
  // b comes before a, so an order sorted by name would fail. "other" is registered for a name it
  // has no handler for, and must be passed over without harm.
  for (Recorder* r : {&b, &a, &c, &other}) center_->AddObserver(r, "OnTest");

  SceneObject& poster = world().createObject("poster");
  Plain& sender = poster.addComponent<Plain>();
  NotificationCenter::Data data{{"count", std::any(3)}, {"label", std::any(std::string("three"))}};
  center_->PostNotification(&sender, "OnTest", data);

  // Only b was registered, yet its sibling hears too: a registration reaches the handlers on the
  // observer's whole object, and that object is finished before a is called.
  EXPECT_EQ(receivers(), (Texts{"b", "b-sibling", "a", "c"}));  // "other" has no handler for the name
  ASSERT_EQ(log_.size(), 4u);
  for (const Delivery& d : log_) {
    EXPECT_EQ(d.notification, log_[0].notification) << d.who;  // one object for every handler
    EXPECT_EQ(d.sender, &sender) << d.who;
  }
}

TEST_F(NotificationCenterTest, HandlersSeeTheNameSenderAndDataOfThePost) {
  Recorder& r = observer("r");
  center_->AddObserver(&r, "OnTest");
  Plain& sender = world().createObject("poster").addComponent<Plain>();
  int count = 0;
  std::string label;
  bool hadData = false;
  r.onReceive = [&](const Notification& n) {
    EXPECT_EQ(n.name, "OnTest");
    EXPECT_EQ(n.sender.get(), &sender);
    hadData = n.data.has_value();
    if (hadData) {
      // any_cast throws std::bad_any_cast unless the stored type matches exactly. That is why the
      // label is wrapped as a std::string: std::any("three") would hold a const char*.
      count = std::any_cast<int>(n.data->at("count"));
      label = std::any_cast<std::string>(n.data->at("label"));
    }
  };
  center_->PostNotification(&sender, "OnTest", {{"count", std::any(3)}, {"label", std::any(std::string("three"))}});
  EXPECT_TRUE(hadData);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(label, "three");

  center_->PostNotification(&sender, "OnTest");  // without data
  EXPECT_FALSE(hadData);
  // Replaces the earlier action, whose sender check would fail for a post without one.
  r.onReceive = [&](const Notification& n) { EXPECT_FALSE(n.sender); };
  post();  // without a sender
  EXPECT_EQ(log_.size(), 3u);
}

TEST_F(NotificationCenterTest, GameNamesReachHandlersDeclaredAsMemberFunctions) {
  // HintLabel declares its handlers with literal names, so these constants must keep the same text
  // or its handlers would go silent.
  EXPECT_EQ(NotificationKey::OnHintChange, "OnHintChange");
  EXPECT_EQ(GameEvent::EVENT_LOCALIZE_CHANGE, "OnLocalizeChange");

  HintLabel& label = world().createObject("label").addComponent<HintLabel>();
  center_->AddObserver(&label, NotificationKey::OnHintChange);
  center_->AddObserver(&label, GameEvent::EVENT_LOCALIZE_CHANGE);
  Plain& store = world().createObject("store").addComponent<Plain>();

  center_->PostNotification(&store, NotificationKey::OnHintChange);
  center_->PostNotification(nullptr, GameEvent::EVENT_LOCALIZE_CHANGE);
  center_->PostNotification(nullptr, NotificationKey::OnMissionStart);  // nobody observes it

  EXPECT_EQ(label.hintSenders, (std::vector<Component*>{&store}));
  EXPECT_EQ(label.localized, 1);
}

TEST_F(NotificationCenterTest, SenderGivenToAddObserverDoesNotFilter) {
  Recorder& r = observer("r");
  Plain& one = world().createObject("one").addComponent<Plain>();
  Plain& two = world().createObject("two").addComponent<Plain>();
  // The third argument is accepted, but a post from another sender still arrives.
  center_->AddObserver(&r, "OnTest", &one);
  center_->PostNotification(&two, "OnTest");
  center_->PostNotification(&one, "OnTest");
  EXPECT_EQ(log_.size(), 2u);
}

// ---- registrations ----

TEST_F(NotificationCenterTest, ObserverAddedTwiceIsHeldOnceAndOneRemovalEndsIt) {
  Recorder& r = observer("r");
  center_->AddObserver(&r, "OnTest");
  center_->AddObserver(&r, "OnTest");
  EXPECT_EQ(center_->ObserverCount("OnTest"), 1u);
  post();
  EXPECT_EQ(receivers(), (Texts{"r"}));

  // The second AddObserver was ignored, not counted, so one removal is enough.
  center_->RemoveObserver(&r, "OnTest");
  console().clear();
  post();
  EXPECT_EQ(receivers(), (Texts{"r"}));
  // Removing the last observer drops the name's list as well, which is why the post reports it as
  // not found. Observers that are destroyed instead leave an empty list behind, and then no such
  // line appears.
  EXPECT_EQ(consoleTexts(), (Texts{"sender: OnTest", "Notify list not found in PostNotification: OnTest"}));
}

TEST_F(NotificationCenterTest, RemovingOneObserverKeepsTheOthersAndTheirOrder) {
  Recorder& a = observer("a");
  Recorder& b = observer("b");
  Recorder& c = observer("c");
  for (Recorder* r : {&a, &b, &c}) center_->AddObserver(r, "OnTest");
  center_->RemoveObserver(&b, "OnTest");
  center_->RemoveObserver(&b, "OnTest");         // not held any more: nothing
  center_->RemoveObserver(&a, "OnNeverAdded");  // no such list: nothing
  post();
  EXPECT_EQ(receivers(), (Texts{"a", "c"}));
}

TEST_F(NotificationCenterTest, NamesNobodyObservesAndEmptyNamesOnlyWriteTheirLines) {
  Recorder& r = observer("r");
  console().clear();
  post("OnNobody");
  center_->PostNotification(nullptr, "");
  center_->AddObserver(&r, "");
  EXPECT_TRUE(log_.empty());
  // Three calls give five lines. A post writes its "sender:" line before it looks at the name, so
  // even the empty name gets one; AddObserver writes only its warning.
  EXPECT_EQ(consoleTexts(), (Texts{"sender: OnNobody", "Notify list not found in PostNotification: OnNobody",
                                   "sender: ", "Null name sent to PostNotification.",
                                   "Null name specified for notification in AddObserver."}));
  EXPECT_TRUE(console().contains(LogLevel::Warning, "Null name sent to PostNotification."));
  EXPECT_EQ(center_->ObserverCount(""), 0u);
}

// ---- destroyed observers ----

TEST_F(NotificationCenterTest, DestroyedObserverIsNeverCalledAndIsDroppedByThePostKeepingTheName) {
  struct Case {
    const char* how;
    std::function<void(Recorder&)> destroy;
  };
  // The second way leaves the object and its sibling alive, while the other two take the whole
  // object.
  const std::vector<Case> cases = {
      {"object at once", [this](Recorder& r) { world().destroyImmediate(r.gameObject()); }},
      {"component at once", [this](Recorder& r) { world().destroyImmediate(r); }},
      {"object at frame end",
       [this](Recorder& r) {
         // Destruction is deferred to the end of the frame, so a frame has to pass before the
         // post.
         world().destroy(r.gameObject());
         runFrames(1);
       }},
  };
  // The cases share one centre, so each must end with no observer left for the name and no object
  // left over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    log_.clear();
    Recorder& gone = observer("gone");
    // A sibling with a handler: it only hears through a live observer.
    gone.gameObject().addComponent<Recorder>(&log_, "gone-sibling", Texts{"OnTest"});
    Recorder& kept = observer("kept");
    center_->AddObserver(&gone, "OnTest");
    center_->AddObserver(&kept, "OnTest");
    c.destroy(gone);

    console().clear();
    post();
    EXPECT_EQ(receivers(), (Texts{"kept"}));  // nor its sibling, which may live on with the object
    EXPECT_EQ(center_->ObserverCount("OnTest"), 1u);  // dropped after the walk
    EXPECT_EQ(consoleTexts(), (Texts{"sender: OnTest"}));

    world().destroyImmediate(kept.gameObject());
    // This post meets only a dead registration and prunes it, taking the count from 1 to 0. The
    // next post then finds the list empty but present.
    post();
    EXPECT_EQ(center_->ObserverCount("OnTest"), 0u);
    console().clear();
    post();  // the name stays, with an empty list
    EXPECT_EQ(consoleTexts(), (Texts{"sender: OnTest"}));
    center_->RemoveObserver(&kept, "OnTest");  // harmless on a gone observer's name
    // Needed after the component-only case, where the object outlives its recorder; otherwise its
    // sibling would stay in the world for the next case.
    if (SceneObject* leftover = world().find("gone")) world().destroyImmediate(*leftover);
  }
}

TEST_F(NotificationCenterTest, ObserverScheduledForDestructionStillHearsThisFrame) {
  Recorder& r = observer("r");
  center_->AddObserver(&r, "OnTest");
  // No frame runs before the post, so the object is marked for destruction but still alive.
  world().destroy(r.gameObject());
  post();
  EXPECT_EQ(receivers(), (Texts{"r"}));
}

// ---- changes during delivery ----

TEST_F(NotificationCenterTest, HandlersChangingRegistrationsDoNotDisturbTheWalk) {
  Recorder& a = observer("a");
  Recorder& b = observer("b");
  Recorder& c = observer("c");
  Recorder& d = observer("d");
  Recorder& late = observer("late");
  for (Recorder* r : {&a, &b, &c, &d}) center_->AddObserver(r, "OnTest");
  // Runs first in the walk, while b, c and d are still waiting for their turn.
  a.onReceive = [&](const Notification&) {
    center_->RemoveObserver(&a, "OnTest");  // itself
    center_->RemoveObserver(&b, "OnTest");  // one not reached yet
    center_->RemoveObserver(&c, "OnTest");  // removed and added again: a new registration
    center_->AddObserver(&c, "OnTest");
    center_->AddObserver(&late, "OnTest");
  };
  post();
  // b is gone, and c and late now hold registrations made after the post began, so of those still
  // to come only d is called.
  EXPECT_EQ(receivers(), (Texts{"a", "d"}));

  log_.clear();
  post();
  // The re-added c has lost its old place and stands behind d, in the order of the new
  // registrations.
  EXPECT_EQ(receivers(), (Texts{"d", "c", "late"}));
}

TEST_F(NotificationCenterTest, HandlerRemovingEveryoneEndsTheListAndALaterObserverIsNotCalled) {
  Recorder& a = observer("a");
  Recorder& b = observer("b");
  center_->AddObserver(&a, "OnTest");
  center_->AddObserver(&b, "OnTest");
  // The last removal ends the list while it is still being walked; the walk must cope with that
  // and not call b.
  a.onReceive = [&](const Notification&) {
    center_->RemoveObserver(&a, "OnTest");
    center_->RemoveObserver(&b, "OnTest");
  };
  post();
  EXPECT_EQ(receivers(), (Texts{"a"}));
  EXPECT_EQ(center_->ObserverCount("OnTest"), 0u);
  console().clear();
  post();
  EXPECT_TRUE(console().contains("Notify list not found in PostNotification: OnTest"));
}

TEST_F(NotificationCenterTest, HandlerDestroyingObjectsAndPostingAgainIsSafe) {
  Recorder& a = observer("a", {"OnTest", "OnInner"});
  Recorder& b = observer("b");
  Recorder& c = observer("c");
  for (Recorder* r : {&a, &b, &c}) center_->AddObserver(r, "OnTest");
  center_->AddObserver(&a, "OnInner");
  // A sibling of a that destroys a's object: later components of it are skipped.
  a.gameObject().addComponent<Recorder>(&log_, "a-sibling", Texts{"OnTest"});
  bool once = false;
  a.onReceive = [&](const Notification& n) {
    // The nested post comes back into this same action. The name check ends it there, so nothing
    // is destroyed until the outer call goes on.
    if (n.name != "OnTest" || once) return;
    once = true;
    // Runs to its end before the outer walk continues, which puts both entries for a ahead of c.
    post("OnInner");                          // nested post
    world().destroyImmediate(b.gameObject());  // one not reached yet
    // The action can finish after this because the recorder called a copy of it; the stored
    // original goes with a.
    world().destroyImmediate(a.gameObject());  // its own object, mid-delivery
  };
  post();
  EXPECT_EQ(receivers(), (Texts{"a", "a", "c"}));  // OnTest to a, OnInner to a, then c
  // Of three registrations only c's is left: those of a and b were dropped along with their
  // destroyed objects.
  EXPECT_EQ(center_->ObserverCount("OnTest"), 1u);
}

TEST_F(NotificationCenterTest, HandlerDestroyingTheCentreStopsTheWalk) {
  Recorder& a = observer("a");
  Recorder& b = observer("b");
  center_->AddObserver(&a, "OnTest");
  center_->AddObserver(&b, "OnTest");
  a.onReceive = [&](const Notification&) { world().destroyImmediate(center_->gameObject()); };
  post();
  EXPECT_EQ(receivers(), (Texts{"a"}));
  // Asked through the static handle, because center_ now points at a destroyed component.
  EXPECT_FALSE(NotificationCenter::defaultCenter.alive());
}

TEST_F(NotificationCenterTest, HandlerMayReplaceItsOwnHandlerWhileRunning) {
  struct SelfReplacing : Component, NotificationObserver {
    SelfReplacing() {
      SetNotificationHandler("OnTest", [this] {
        ++first;
        // Overwrites the handler that is running at this moment. The call has to keep the old
        // callable alive until it returns, or this closure would be destroyed under its own feet.
        SetNotificationHandler("OnTest", [this] { ++second; });
      });
    }
    int first = 0;
    int second = 0;
  };
  SelfReplacing& s = world().createObject("s").addComponent<SelfReplacing>();
  center_->AddObserver(&s, "OnTest");
  post();
  post();
  // The first post runs the old handler and installs the new one; the second post reaches only the
  // new one.
  EXPECT_EQ(s.first, 1);
  EXPECT_EQ(s.second, 1);
}

// ---- the default centre ----

TEST_F(NotificationCenterTest, DefaultCentreIsOnePersistentObjectAndADuplicateRemovesItself) {
  EXPECT_EQ(NotificationCenter::DefaultCenter(), center_);
  EXPECT_EQ(NotificationCenter::getInstance(), center_);
  EXPECT_EQ(center_->gameObject().name(), "Default Notification Center");
  EXPECT_EQ(center_->gameObject().scene(), engine::kPersistentScene);

  SceneObject& second = world().createObject("Another Centre");
  // Added directly, bypassing DefaultCenter, to force a second centre into the world.
  second.addComponent<NotificationCenter>();
  runFrames(1);
  EXPECT_EQ(world().find("Another Centre"), nullptr);
  EXPECT_EQ(world().findObjectsOfType<NotificationCenter>(true).size(), 1u);
  EXPECT_EQ(NotificationCenter::DefaultCenter(), center_);

  world().destroyImmediate(center_->gameObject());
  // The old default is dead, so a new one must be made; center_ must not be used from here on.
  NotificationCenter* fresh = NotificationCenter::DefaultCenter();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->gameObject().name(), "Default Notification Center");
  EXPECT_EQ(world().findObjectsOfType<NotificationCenter>(true).size(), 1u);
}

TEST_F(NotificationCenterTest, CentrePlacedInAnInactiveObjectIsAdoptedRatherThanDuplicated) {
  // Clears away the centre made in SetUp, so the placed one is the only candidate.
  world().destroyImmediate(center_->gameObject());
  SceneObject& placed = world().createObject("Placed Centre");
  placed.setActive(false);
  NotificationCenter& centre = placed.addComponent<NotificationCenter>();  // not awake yet

  // awake has not run, so the component cannot have announced itself: it has to be found by a
  // search that includes inactive objects. Creating another here would leave two centres once the
  // placed one wakes.
  EXPECT_EQ(NotificationCenter::DefaultCenter(), &centre);
  placed.setActive(true);  // wakes as the default, not as a duplicate
  runFrames(1);
  EXPECT_EQ(world().find("Placed Centre"), &placed);
  EXPECT_EQ(NotificationCenter::DefaultCenter(), &centre);
  // Adoption moves the object to the persistent scene but leaves it its own name.
  EXPECT_EQ(placed.scene(), engine::kPersistentScene);
}

}  // namespace

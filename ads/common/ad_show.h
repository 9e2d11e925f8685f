#pragma once
// What every network adapter needs to keep the adapter contract whatever
// its network's client does.
//
// MainThreadHop brings a client callback to the main thread:
//
//   MainThreadHop hop(*this);                          // main thread, in the adapter
//   client->OnAdLoaded += [hop, weak] { hop([weak] { ... main thread ... }); };
//
// Called on the main thread it runs the action at once; on any other
// thread it queues it to the World's main-thread queue (the next frame).
// Either way the action is dropped when the owner component is gone by
// then. The hop may be copied to, carried and called on any thread.
//
// AdShow follows one full-screen show from the show request to its one
// finish report:
//
//   auto show = AdShow::Start(*this, "admob interstitial " + id, false, onFinish);
//   client events:  opened -> show->Presented();  reward -> show->Reward();
//                   closed -> show->Closed();     failed to show -> show->Finish(false)
//   the adapter's onApplicationFocus(true) -> shows.AppResumed();
//   the adapter's onApplicationFocus(false) -> shows.AppCovered();
//
// - onFinish runs at most once, on the main thread; later reports (a
//   duplicated close, a second failure) are dropped.
// - A show that has not gone on screen PRESENT_TIMEOUT seconds after the
//   request reports false (a network that fails to present without a word).
//   That wait holds while the app is covered (it lost the focus: an ad
//   activity is over it, whether or not its opened event came), so it never
//   cuts an ad on screen short; once the app is back it starts again.
// - A rewarded show closed without its reward waits LATE_REWARD_GRACE
//   seconds for a reward that comes after the close, then reports whether
//   it came. A reward counts only for the show on screen (or closed and
//   waiting): one before the show went on screen, or after its report,
//   is dropped.
// - When the app returns to the foreground (the ad activity is gone) and
//   no close has come MISSING_CLOSE_GRACE seconds later, the show counts as
//   closed.
// Times are real seconds (the game's time is frozen while an ad is up).
// The timers belong to the host component and end with it. Main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/handle.h"
#include "engine/base/main_thread_queue.h"

namespace engine {
class Component;
}

namespace ink {

class MainThreadHop {
 public:
  MainThreadHop() = default;
  // Main thread.
  explicit MainThreadHop(engine::Component& owner);

  // Any thread (see above).
  void operator()(std::function<void()> action) const;

 private:
  std::thread::id mainThread_;
  std::weak_ptr<engine::MainThreadQueue> queue_;
  engine::Handle<engine::Trackable> owner_;
};

class AdShow : public std::enable_shared_from_this<AdShow> {
 public:
  using Callback = std::function<void(bool)>;

  static constexpr double PRESENT_TIMEOUT = 2.0;
  static constexpr double LATE_REWARD_GRACE = 0.5;
  static constexpr double MISSING_CLOSE_GRACE = 1.0;

  // `label` names the show in log lines ("admob rewarded <unit id>").
  static std::shared_ptr<AdShow> Start(engine::Component& host, std::string label, bool rewarded,
                                       Callback onFinish);

  void Presented();
  void Reward();
  void Closed();
  void Finish(bool result);
  void AppResumed();
  void AppCovered();

  bool presented() const { return presented_; }
  bool rewarded() const { return rewarded_; }
  bool closed() const { return closed_; }
  bool finished() const { return finished_; }
  const std::string& label() const { return label_; }

  AdShow(engine::Component& host, std::string label, bool rewarded, Callback onFinish);

 private:
  std::string timerName(const char* what) const;
  void after(const char* what, double seconds, std::function<void(AdShow&)> action);
  void WaitForPresent();

  engine::Handle<engine::Component> host_;
  std::string label_;
  bool rewardedKind_;
  Callback onFinish_;
  uint64_t id_;
  bool presented_ = false;
  bool rewarded_ = false;
  bool closed_ = false;
  bool finished_ = false;
  bool covered_ = false;
};

// The shows of one adapter that have not reported yet. It keeps them alive
// until they do, also when the unit object that started one is dropped.
class AdShowList {
 public:
  void Add(std::shared_ptr<AdShow> show);
  // The app is back in the foreground: every open show starts its
  // missing-close wait (and those not on screen their present wait again).
  void AppResumed();
  // The app lost the focus: the open shows hold their present wait.
  void AppCovered();
  size_t open() const;

 private:
  void prune();
  std::vector<std::shared_ptr<AdShow>> shows_;
};

}  // namespace ink

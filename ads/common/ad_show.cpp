/*
 * Turns client events that may be late, doubled or absent into one finish report per show. An
 * AdShow collects flags from the events it is told about, and named timers on the host component
 * stand in for events that do not come; the report is made in Finish alone, which lets the first
 * result through and drops the rest. Adapters keep their open shows in an AdShowList, which passes
 * on focus changes. The thread hop and the banner hand-off slot live here as well.
 */
#include "ads/common/ad_show.h"

#include <algorithm>
#include <atomic>

#include "ads/common/ad_controller.h"
#include "engine/core/component.h"
#include "engine/core/world.h"
#include "utils/simple_log.h"

namespace ink {

// --------------------------------------------------------------------- hop

MainThreadHop::MainThreadHop(engine::Component& owner)
    : mainThread_(std::this_thread::get_id()), queue_(owner.world().mainThreadQueue()), owner_(&owner) {}

// The owner is tested where the action runs, not where it is posted, as the component may go away
// between the two. A default-made hop has no queue and matches no running thread, so it drops its
// actions.
void MainThreadHop::operator()(std::function<void()> action) const {
  if (!action) return;
  if (std::this_thread::get_id() == mainThread_) {
    if (owner_) action();
    return;
  }
  if (auto queue = queue_.lock()) {
    queue->post([owner = owner_, action = std::move(action)] {
      if (owner) action();
    });
  }
}

// ---------------------------------------------------------------- the show

namespace {
std::atomic<uint64_t> g_nextShow{1};
}

AdShow::AdShow(engine::Component& host, std::string label, bool rewarded, Callback onFinish)
    : host_(&host), label_(std::move(label)), rewardedKind_(rewarded), onFinish_(std::move(onFinish)), id_(g_nextShow++) {}

std::shared_ptr<AdShow> AdShow::Start(engine::Component& host, std::string label, bool rewarded, Callback onFinish) {
  auto show = std::make_shared<AdShow>(host, std::move(label), rewarded, std::move(onFinish));
  // The wait is started here and not in the constructor because weak_from_this is empty until
  // make_shared has returned.
  show->WaitForPresent();
  return show;
}

void AdShow::WaitForPresent() {
  after("present", PRESENT_TIMEOUT, [](AdShow& s) {
    // Covered: the app is behind an ad (AppResumed waits again).
    if (s.presented_ || s.finished_ || s.covered_) return;
    SimpleLog::LogWarning("AdShow: " + s.label_ + " never went on screen; reporting false");
    s.Finish(false);
  });
}

// The id keeps shows on one host apart: for id 7 the present wait is named "AdShow#7.present", and
// finishing show 7 leaves the timers of show 8 running.
std::string AdShow::timerName(const char* what) const { return "AdShow#" + std::to_string(id_) + "." + what; }

void AdShow::after(const char* what, double seconds, std::function<void(AdShow&)> action) {
  engine::Component* host = host_.get();
  if (!host) return;
  std::weak_ptr<AdShow> weak = weak_from_this();
  host->schedule(
      timerName(what), seconds,
      [weak, action = std::move(action)] {
        if (auto self = weak.lock()) action(*self);
      },
      engine::TimeSource::Real);
}

void AdShow::Presented() { presented_ = true; }

void AdShow::Reward() {
  if (finished_) {
    SimpleLog::LogWarning("AdShow: " + label_ + " reward after the show was reported; dropped");
    return;
  }
  if (!presented_) {
    SimpleLog::LogWarning("AdShow: " + label_ + " reward before the show went on screen; dropped");
    return;
  }
  rewarded_ = true;
  if (closed_) Finish(true);  // the late reward the show was waiting for
}

void AdShow::Closed() {
  if (finished_ || closed_) return;
  closed_ = true;
  if (!rewardedKind_ || rewarded_) {
    Finish(rewardedKind_ ? rewarded_ : true);
    return;
  }
  after("late_reward", LATE_REWARD_GRACE, [](AdShow& s) {
    if (!s.finished_) s.Finish(s.rewarded_);
  });
}

void AdShow::Finish(bool result) {
  if (finished_) {
    SimpleLog::LogWarning("AdShow: " + label_ + " reported again; dropped");
    return;
  }
  // The flag is set and the callback moved out before the call, so a callback that reports again
  // or starts another show finds this one already finished.
  finished_ = true;
  if (engine::Component* host = host_.get()) {
    host->cancelScheduled(timerName("present"));
    host->cancelScheduled(timerName("late_reward"));
    host->cancelScheduled(timerName("missing_close"));
  }
  Callback done = std::move(onFinish_);
  onFinish_ = nullptr;
  if (done) done(result);
}

void AdShow::AppCovered() {
  if (!finished_) covered_ = true;
}

void AdShow::AppResumed() {
  const bool wasCovered = covered_;
  covered_ = false;
  if (finished_ || closed_) return;
  engine::Component* host = host_.get();
  if (!host) return;
  if (!presented_) {
    if (wasCovered) {
      // Example: covered at 1.5 s and back at 1.8 s, the first timer would still fire at 2.0 s and
      // report false; cancelling it gives a full new wait, to 3.8 s.
      host->cancelScheduled(timerName("present"));
      WaitForPresent();
    }
    return;
  }
  // A wait already running is kept, so repeated focus changes cannot push the close report back.
  if (host->isScheduled(timerName("missing_close"))) return;
  after("missing_close", MISSING_CLOSE_GRACE, [](AdShow& s) {
    if (s.finished_ || s.closed_) return;
    SimpleLog::LogWarning("AdShow: " + s.label_ + " closed without a close callback");
    s.Closed();
  });
}

void AdShowList::prune() {
  shows_.erase(std::remove_if(shows_.begin(), shows_.end(), [](const auto& s) { return !s || s->finished(); }),
               shows_.end());
}

void AdShowList::Add(std::shared_ptr<AdShow> show) {
  prune();
  if (show) shows_.push_back(std::move(show));
}

void AdShowList::AppResumed() {
  prune();
  for (const auto& s : std::vector<std::shared_ptr<AdShow>>(shows_)) s->AppResumed();
}

void AdShowList::AppCovered() {
  prune();
  for (const auto& s : shows_) s->AppCovered();
}

size_t AdShowList::open() const {
  size_t n = 0;
  for (const auto& s : shows_) n += s && !s->finished() ? 1 : 0;
  return n;
}

// ---------------------------------------------------------------- hand-off

namespace {
std::function<bool()>& bannerHandOff() {
  static std::function<bool()> f;
  return f;
}
}  // namespace

void AdBannerHandOff::Install(std::function<bool()> showBanner) { bannerHandOff() = std::move(showBanner); }

bool AdBannerHandOff::ShowBanner() {
  // Called through a copy, so an Install made during the call does not destroy the function that
  // is running.
  const auto f = bannerHandOff();
  return f ? f() : false;
}

}  // namespace ink

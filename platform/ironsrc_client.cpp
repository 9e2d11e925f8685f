/*
 * Maps the static IronSource calls onto sandbox ads and the sandbox's events back onto the
 * client's event lists. All state sits in one IronSrcState kept by the running sandbox: the units
 * named by init, the event lists and up to one ad per kind, made on first use. A call goes through
 * ironSrcAd to the sandbox; the answer arrives at IronSrcAd::handlerFor, which picks the handlers
 * to call. Rewarded videos also drive themselves: their events schedule loadRewardedIfDue, which
 * fetches the next video.
 */
#include "platform/ironsrc_client.h"

#include <array>
#include <memory>

#include "engine/base/console.h"
#include "platform/ad_sandbox.h"

namespace platform::ironsrc {

std::string_view toString(AdUnit unit) {
  switch (unit) {
    case AdUnit::RewardedVideo: return "rewarded_video";
    case AdUnit::Interstitial: return "interstitial";
    case AdUnit::Banner: return "banner";
  }
  // Reached only by a value outside the enum; callers still get a usable text.
  return "rewarded_video";
}

// One handler on any of the rewarded events is enough. A new rewarded event in the struct has to
// be added here too, or a game that listens to it alone counts as not subscribed.
bool IronSourceEvents::rewardedSubscribed() const {
  return !onRewardedVideoAdOpenedEvent.empty() || !onRewardedVideoAdClosedEvent.empty() ||
         !onRewardedVideoAvailabilityChangedEvent.empty() || !onRewardedVideoAdStartedEvent.empty() ||
         !onRewardedVideoAdClickedEvent.empty() || !onRewardedVideoAdEndedEvent.empty() ||
         !onRewardedVideoAdRewardedEvent.empty() || !onRewardedVideoAdShowFailedEvent.empty();
}

bool IronSourceEvents::interstitialSubscribed() const {
  return !onInterstitialAdReadyEvent.empty() || !onInterstitialAdLoadFailedEvent.empty() ||
         !onInterstitialAdShowSucceededEvent.empty() || !onInterstitialAdShowFailedEvent.empty() ||
         !onInterstitialAdClickedEvent.empty() || !onInterstitialAdOpenedEvent.empty() ||
         !onInterstitialAdClosedEvent.empty();
}

bool IronSourceEvents::bannerSubscribed() const {
  return !onBannerAdLoadedEvent.empty() || !onBannerAdLoadFailedEvent.empty() || !onBannerAdClickedEvent.empty() ||
         !onBannerAdScreenPresentedEvent.empty() || !onBannerAdScreenDismissedEvent.empty() ||
         !onBannerAdLeftApplicationEvent.empty();
}

namespace {

using Type = AdSandboxEvent::Type;

// Code given with failed interstitial and banner loads. A failed rewarded load raises no error
// event; it is retried instead.
constexpr int kLoadErrorCode = 509;
// Code given with failed rewarded and interstitial shows.
constexpr int kShowErrorCode = 1036;

class IronSrcAd;

// Lives in the sandbox's client state, so subscriptions, named units and ads all belong to one
// sandbox and none carry over to the next.
struct IronSrcState {
  bool started = false;
  // Indexed by the value of AdUnit, so its size has to grow with that enum.
  std::array<bool, 3> units{};
  bool rewardedAnnounced = false;  // the last availability change said true
  IronSourceEvents events;
  std::unique_ptr<IronSrcAd> rewarded;
  std::unique_ptr<IronSrcAd> interstitial;
  std::unique_ptr<IronSrcAd> banner;
};

// The handler calls in order, as one call; empty when none is set.
std::function<void()> inOrder(std::initializer_list<std::function<void()>> calls) {
  std::vector<std::function<void()>> set;
  for (const auto& c : calls) {
    if (c) set.push_back(c);
  }
  // Stays empty rather than becoming a lambda over no calls, so that "nobody listens" can still be
  // told from a real call.
  if (set.empty()) return {};
  return [set = std::move(set)] {
    for (const auto& c : set) c();
  };
}

// Declared ahead because the reload timer in IronSrcAd calls it, while its body needs the complete
// class.
void loadRewardedIfDue(AdSandbox& sandbox);

// One ad of the client and the listener for its events. It holds no handlers of its own: they are
// looked up in the sandbox's IronSrcState when an event comes, so subscribing after the ad was
// made works.
class IronSrcAd : public AdListener {
 public:
  IronSrcAd(AdSandbox& sandbox, AdKind kind, const char* unit) : kind_(kind), ad_(&sandbox, AdNetwork::IronSrc, kind, unit, this) {}

  const SandboxAdHandle& ad() const { return ad_; }

  std::function<void()> handlerFor(const AdSandboxEvent& e) override {
    AdSandbox* s = ad_.sandbox();
    if (!s) return {};
    IronSrcState& st = s->clientState<IronSrcState>();
    const IronSourceEvents& ev = st.events;
    switch (kind_) {
      case AdKind::Rewarded: return rewardedCall(*s, st, ev, e);
      case AdKind::Interstitial:
        switch (e.type) {
          case Type::Loaded: return ev.onInterstitialAdReadyEvent.bind();
          case Type::LoadFailed: return ev.onInterstitialAdLoadFailedEvent.bind(IronSourceError{kLoadErrorCode, e.message});
          // The sandbox reports one opening, the client raises two events for it: opened first,
          // then show succeeded.
          case Type::Opened: return inOrder({ev.onInterstitialAdOpenedEvent.bind(), ev.onInterstitialAdShowSucceededEvent.bind()});
          case Type::Clicked: return ev.onInterstitialAdClickedEvent.bind();
          case Type::Closed: return ev.onInterstitialAdClosedEvent.bind();
          case Type::ShowFailed: return ev.onInterstitialAdShowFailedEvent.bind(IronSourceError{kShowErrorCode, e.message});
          case Type::Rewarded: return {};
        }
        return {};
      case AdKind::Banner:
        switch (e.type) {
          case Type::Loaded: return ev.onBannerAdLoadedEvent.bind();
          case Type::LoadFailed: return ev.onBannerAdLoadFailedEvent.bind(IronSourceError{kLoadErrorCode, e.message});
          case Type::Clicked: return inOrder({ev.onBannerAdClickedEvent.bind(), ev.onBannerAdLeftApplicationEvent.bind()});
          default: return {};  // the impression has no event
        }
    }
    return {};
  }

 private:
  // Works out the handlers for a rewarded event and, unlike the other kinds, also changes state:
  // it updates rewardedAnnounced and schedules the next load. Both happen while the call is being
  // built, whether or not anyone has subscribed.
  std::function<void()> rewardedCall(AdSandbox& s, IronSrcState& st, const IronSourceEvents& ev,
                                     const AdSandboxEvent& e) {
    const auto availability = [&st, &ev](bool available) -> std::function<void()> {
      // Repeats are dropped, so listeners hear changes only. If a video is announced as ready and
      // another Loaded arrives, nothing is raised; after availability(false) the next Loaded is
      // announced again.
      if (st.rewardedAnnounced == available) return {};
      st.rewardedAnnounced = available;
      return ev.onRewardedVideoAvailabilityChangedEvent.bind(available);
    };
    const auto loadNext = [&s](double after) {
      // The sandbox is looked up again when the timer fires instead of being captured, so the
      // callback does not lean on a reference that may be out of date by then.
      s.after(after, [] {
        if (AdSandbox* sb = AdSandbox::Find()) loadRewardedIfDue(*sb);
      });
    };
    switch (e.type) {
      case Type::Loaded: return availability(true);
      case Type::LoadFailed:
        // The game hears nothing of the failure: no video was announced, so availability does not
        // change either.
        loadNext(IronSource::RELOAD_AFTER_FAILURE_SECONDS);
        return {};
      case Type::Opened:
        // The braced list is evaluated from left to right, and the calls run in the same order, so
        // availability false follows opened and started.
        return inOrder({ev.onRewardedVideoAdOpenedEvent.bind(), ev.onRewardedVideoAdStartedEvent.bind(),
                        availability(false)});
      case Type::Rewarded: return ev.onRewardedVideoAdRewardedEvent.bind(IronSourcePlacement{});
      case Type::Clicked: return ev.onRewardedVideoAdClickedEvent.bind(IronSourcePlacement{});
      case Type::Closed:
        // A delay of 0 still goes through the timer, so the load is not started from inside the
        // handling of the close.
        loadNext(0);
        // The ended event needs e.watchedToEnd; a video closed early raises closed alone.
        return inOrder({e.watchedToEnd ? ev.onRewardedVideoAdEndedEvent.bind() : std::function<void()>(),
                        ev.onRewardedVideoAdClosedEvent.bind()});
      case Type::ShowFailed: {
        std::function<void()> change;
        // If the ad is still loaded after the failure it stays available and no reload is due.
        // Otherwise false is announced, unless that was the last thing said, and a new load is
        // scheduled.
        if (!ad_.loaded()) {  // used up by the failed show (or never there)
          change = availability(false);
          loadNext(0);
        }
        return inOrder({ev.onRewardedVideoAdShowFailedEvent.bind(IronSourceError{kShowErrorCode, e.message}), change});
      }
    }
    return {};
  }

  // Declared before ad_, so the kind is set by the time the handle receives this object as its
  // listener.
  AdKind kind_;
  SandboxAdHandle ad_;
};

IronSrcState* ironSrcState() {
  AdSandbox* s = AdSandbox::Current();
  return s ? &s->clientState<IronSrcState>() : nullptr;
}

// Gives the ad of a kind, making it on first use. The reference holds until the slot is emptied,
// which destroyBanner does for the banner; the next loadBanner then makes a new one.
IronSrcAd& ironSrcAd(AdSandbox& sandbox, AdKind kind) {
  IronSrcState& st = sandbox.clientState<IronSrcState>();
  std::unique_ptr<IronSrcAd>& slot = kind == AdKind::Rewarded       ? st.rewarded
                                     : kind == AdKind::Interstitial ? st.interstitial
                                                                    : st.banner;
  if (!slot) {
    const char* unit = kind == AdKind::Rewarded       ? IronSource::REWARDED_UNIT
                       : kind == AdKind::Interstitial ? IronSource::INTERSTITIAL_UNIT
                                                      : IronSource::BANNER_UNIT;
    slot = std::make_unique<IronSrcAd>(sandbox, kind, unit);
  }
  return *slot;
}

// Loads a rewarded video if the client has started, the rewarded unit was named and no video is on
// its way or ready. Because it checks all this itself, init and several timers may call it freely:
// a second call during a load does nothing.
void loadRewardedIfDue(AdSandbox& sandbox) {
  IronSrcState& st = sandbox.clientState<IronSrcState>();
  if (!st.started || !st.units[static_cast<size_t>(AdUnit::RewardedVideo)]) return;
  const AdRef& ad = ironSrcAd(sandbox, AdKind::Rewarded).ad().ad();
  if (!ad) return;
  const SandboxAd::State state = ad->state();
  // These states have no usable video: not loaded yet, failed, or already shown. In the others a
  // load would join the running one or announce a ready video again.
  if (state == SandboxAd::State::Idle || state == SandboxAd::State::Failed || state == SandboxAd::State::Shown) {
    sandbox.load(ad);
  }
}

void loadOf(AdKind kind) {
  AdSandbox* s = AdSandbox::Current();
  if (!s) return;
  s->load(ironSrcAd(*s, kind).ad().ad());
}

// The outcome of the show is not returned; the game learns it from the opened or show failed
// event. The ad is made if needed, so a show without an earlier load also has a listener.
void showOf(AdKind kind) {
  AdSandbox* s = AdSandbox::Current();
  if (!s) return;
  s->show(ironSrcAd(*s, kind).ad().ad());
}

bool loadedOf(AdKind kind) {
  AdSandbox* s = AdSandbox::Current();
  return s && ironSrcAd(*s, kind).ad().loaded();
}

}  // namespace

IronSourceEvents* IronSource::Events() {
  IronSrcState* st = ironSrcState();
  return st ? &st->events : nullptr;
}

void IronSource::init(const std::string& appKey, std::initializer_list<AdUnit> units) {
  init(appKey, std::vector<AdUnit>(units));
}

void IronSource::init(const std::string& appKey, const std::vector<AdUnit>& units) {
  AdSandbox* s = AdSandbox::Current();
  if (!s) return;
  IronSrcState& st = s->clientState<IronSrcState>();
  // Returns before any unit is marked, so unitStarted stays false and a later init with a key can
  // still start the client.
  if (appKey.empty()) {
    engine::console::warning("IronSource: init without an app key; the client does not start");
    s->record(AdNetwork::IronSrc, "", std::nullopt, "init_failed", {{"error", "no app key"}});
    return;
  }
  nlohmann::ordered_json names = nlohmann::ordered_json::array();
  for (AdUnit u : units) {
    names.push_back(toString(u));
    // Units add up over calls and are never taken away.
    st.units[static_cast<size_t>(u)] = true;
  }
  s->record(AdNetwork::IronSrc, "", std::nullopt, "configure", {{"units", names}});
  // The network is started once; later calls just extend the units.
  if (!st.started) {
    st.started = true;
    s->startNetwork(AdNetwork::IronSrc);
  }
  // Outside the block above on purpose: if a first init named Interstitial and a second names
  // RewardedVideo, the second has to begin the rewarded loads.
  loadRewardedIfDue(*s);
}

bool IronSource::unitStarted(AdUnit unit) {
  IronSrcState* st = ironSrcState();
  return st && st->started && st->units[static_cast<size_t>(unit)];
}

void IronSource::setClientSideCallbacks(bool enabled) {
  if (AdSandbox* s = AdSandbox::Current()) {
    s->record(AdNetwork::IronSrc, "", std::nullopt, "client_side_callbacks", {{"enabled", enabled}});
  }
}

void IronSource::shouldTrackNetworkState(bool track) {
  if (AdSandbox* s = AdSandbox::Current()) {
    s->record(AdNetwork::IronSrc, "", std::nullopt, "track_network_state", {{"enabled", track}});
  }
}

bool IronSource::isRewardedVideoAvailable() { return loadedOf(AdKind::Rewarded); }
void IronSource::showRewardedVideo() { showOf(AdKind::Rewarded); }

void IronSource::loadInterstitial() { loadOf(AdKind::Interstitial); }
bool IronSource::isInterstitialReady() { return loadedOf(AdKind::Interstitial); }
void IronSource::showInterstitial() { showOf(AdKind::Interstitial); }

void IronSource::loadBanner(BannerSize, BannerPosition) { loadOf(AdKind::Banner); }

// Uses the banner only if loadBanner has made one. Going through ironSrcAd here would create a
// banner that nobody asked to load.
void IronSource::displayBanner() {
  AdSandbox* s = AdSandbox::Current();
  IronSrcState* st = s ? &s->clientState<IronSrcState>() : nullptr;
  if (st && st->banner) s->showBanner(st->banner->ad().ad(), true);
}

// The ad stays in its slot, so displayBanner can bring it back without another load.
void IronSource::hideBanner() {
  AdSandbox* s = AdSandbox::Current();
  IronSrcState* st = s ? &s->clientState<IronSrcState>() : nullptr;
  if (st && st->banner) s->showBanner(st->banner->ad().ad(), false);
}

void IronSource::destroyBanner() {
  AdSandbox* s = AdSandbox::Current();
  IronSrcState* st = s ? &s->clientState<IronSrcState>() : nullptr;
  if (!st || !st->banner) return;
  s->record(AdNetwork::IronSrc, BANNER_UNIT, AdKind::Banner, "destroy");
  st->banner.reset();  // releases the ad: its strip goes, nothing more is delivered for it
}

void IronSource::onApplicationPause(bool paused) {
  if (AdSandbox* s = AdSandbox::Current()) {
    s->record(AdNetwork::IronSrc, "", std::nullopt, paused ? "pause" : "resume");
  }
}

}  // namespace platform::ironsrc

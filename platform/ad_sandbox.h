#pragma once
// The ad network sandbox: one shared core behind the stand-ins of every ad
// network client (admob_client.h, fan_client.h, unity_ads_client.h,
// applovin_client.h, and any further network that plugs in the same way).
// It behaves toward the game as the networks' own test ads do:
//
// - Loads answer asynchronously after the network's load latency, with a
//   fill (a seeded probability or a scripted list) or "no fill"; offline
//   (engine::Device reachability, which Engine::setReachable shares with
//   the HTTP client's offline switch) a load fails.
// - A shown interstitial or rewarded video is a real full-screen overlay
//   above the game: its own canvas with the highest sort order, a veil that
//   swallows every touch, "Test ad", the network, the unit id and the kind,
//   a countdown, "Reward in N s" for rewarded videos, and a close button once
//   closing is allowed (before the end of a rewarded video it reads "Skip",
//   and the reward is lost). While it is up the game is paused as the engine
//   pauses on a device: focus lost and pause hooks when it appears, resume
//   and focus hooks when it goes, game time frozen and the audio muted in
//   between. In a window the person closes it (mouse, or the back key);
//   headless the sandbox's player does what the settings say (watch to the
//   end, skip, close early with the back key), and a scripted tap on the
//   close button or a scripted back key closes it too.
// - A banner is a strip at the bottom of the safe area with its network's
//   name, shown while its view is loaded and shown; a tap on it is a click.
// - Faults on request, per network and per unit id (AdUnitSettings): the
//   callbacks on a worker thread instead of the main thread, a duplicated
//   close or reward callback, a missing close callback, a load that never
//   answers, a show that fails, a reward that arrives after the close.
// - Every load request and result, show, impression, click, reward and
//   close goes to "<data>/ads/events.jsonl" (one run; the previous run's
//   file is kept as events.previous.jsonl):
//     {"t": 3.5, "network": "admob", "unit": "...", "kind": "interstitial",
//      "event": "loaded", ...}
//   with "error" on failures, "thread" on lines whose callback goes to the
//   game, and "fault" where a fault bent what happened.
//
// A network client owns its ad objects; each holds an AdRef made by
// createAd() with an AdListener that turns the sandbox's events into that
// network's callbacks. The core never calls a client's handlers itself: on
// the main thread it asks the listener for the handler call (handlerFor),
// then runs it at once or hands it to the worker thread. Client objects
// release their ad (releaseAd) when they go; events still due for it are
// dropped.
//
// Settings: the "ads" section of the sandbox file (docs/sandbox.md), read by
// AdSandboxSettings::fromSection.
//
// Lifetime and threads. Current() answers the running World's sandbox,
// making it on first use (a persistent scene object "AdSandbox" owns it and
// ticks it once per frame) from the World's platform::PlatformSettings.
// Everything here is main-thread only except ClientDispatcher::post and
// what runs on the worker (the handler calls the listeners made). Destroying
// the sandbox drops the callbacks not yet delivered and joins the worker.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/base/handle.h"
#include "engine/base/main_thread_queue.h"
#include "engine/base/math.h"
#include "platform/record_files.h"
#include "platform/sandbox.h"

namespace engine {
class World;
class SceneObject;
class Button;
}  // namespace engine

namespace platform {

class Worker;

// ----------------------------------------------------------------- names

enum class AdNetwork { Admob, Fan, Unity, AppLovin, IronSrc };
inline constexpr std::array<AdNetwork, 5> kAdNetworks = {AdNetwork::Admob, AdNetwork::Fan, AdNetwork::Unity,
                                                          AdNetwork::AppLovin, AdNetwork::IronSrc};
// The key of its settings and its name in the events file: "admob", "fan",
// "unity", "applovin", "ironsrc".
std::string_view toString(AdNetwork network);
// What the test ads show: "AdMob", "Audience Network", "Unity Ads", "AppLovin", "IronSource".
std::string_view displayName(AdNetwork network);
std::optional<AdNetwork> adNetworkFromString(std::string_view name);

enum class AdKind { Banner, Interstitial, Rewarded };
// "banner", "interstitial", "rewarded"
std::string_view toString(AdKind kind);

// What the sandbox's player does with a full-screen ad (headless).
enum class AdPlayer { Watch, Skip, CloseEarly };
// "watch", "skip", "close_early"
std::string_view toString(AdPlayer player);

enum class AdCallbackThread { Main, Worker };
// "main", "worker"
std::string_view toString(AdCallbackThread thread);

// -------------------------------------------------------------- settings

// How one ad unit behaves: the network's settings with the unit's own on top.
struct AdUnitSettings {
  double loadLatencySeconds = 0.5;
  // The chance that a load fills, drawn from a generator seeded with `seed`
  // and the unit id (the same run of draws every time).
  double fillProbability = 1;
  // When not empty it wins over the probability: the answers of the
  // successive loads, the last one standing for every later load.
  std::vector<bool> fillScript;
  uint32_t seed = 1;
  // Full-screen ads: the length of the video (a rewarded video grants its
  // reward when it has run this long) and when closing is allowed.
  double videoSeconds = 5;
  double closeButtonSeconds = 2;
  AdPlayer player = AdPlayer::Watch;
  // close_early: when the player leaves with the back key.
  double watchSeconds = 1;
  // Unity placements: which kind of ad the placement serves (the game names
  // only the placement). Unset: rewarded when the id contains "reward".
  std::optional<AdKind> kind;
  // Faults.
  AdCallbackThread callbackThread = AdCallbackThread::Main;
  bool duplicateClose = false;
  bool duplicateReward = false;
  bool missingClose = false;
  bool loadNeverAnswers = false;
  bool showFails = false;
  bool rewardAfterClose = false;
  double lateRewardSeconds = 0.2;  // reward_after_close: seconds after the close
};

struct AdNetworkSettings {
  AdNetwork network = AdNetwork::Admob;
  // Seconds from the client's start call until it is ready; loads asked for
  // meanwhile wait for it.
  double initDelaySeconds = 0;
  AdUnitSettings defaults;
  std::map<std::string, AdUnitSettings, std::less<>> units;
  // Unity: the placements the client loads as soon as it is started.
  std::vector<std::string> placements;

  const AdUnitSettings& unit(std::string_view unitId) const;

  // The networks whose real clients call back on threads of their own.
  static AdCallbackThread defaultThread(AdNetwork network);
};

struct AdSandboxSettings {
  // When set, the engine's reachability (and the HTTP client's offline
  // switch) is set to it when the sandbox is made.
  std::optional<bool> reachable;
  std::array<AdNetworkSettings, kAdNetworks.size()> networks;

  AdSandboxSettings();
  const AdNetworkSettings& network(AdNetwork network) const { return networks[static_cast<size_t>(network)]; }
  AdNetworkSettings& network(AdNetwork network) { return networks[static_cast<size_t>(network)]; }

  // Keys of the "ads" section, of a network and of a unit.
  static const std::vector<std::string_view>& KEYS();
  static const std::vector<std::string_view>& NETWORK_KEYS();
  static const std::vector<std::string_view>& UNIT_KEYS();
  // The "ads" section of a sandbox. Throws SandboxError "<origin>:
  // ads.<network>.<key> ..." on a wrong type or value; with warnUnknown,
  // warns (engine console) about keys that are no setting.
  static AdSandboxSettings fromSection(const Sandbox& sandbox, bool warnUnknown = false);
};

// ----------------------------------------------------------------- events

// What the sandbox tells a client about one of its ads. Opened: a
// full-screen ad went on screen, or a banner made its first impression
// after a load.
struct AdSandboxEvent {
  enum class Type { Loaded, LoadFailed, Opened, Clicked, Rewarded, Closed, ShowFailed };
  Type type = Type::Loaded;
  std::string message;        // LoadFailed, ShowFailed
  bool watchedToEnd = false;  // Closed: the video ran to its end
  // Which show of the ad object the event belongs to (1 for its first show
  // request); 0 for loads. A late or duplicated event keeps its show's number.
  uint64_t show = 0;
};
std::string_view toString(AdSandboxEvent::Type type);

// A client's translation of sandbox events into its own callbacks.
class AdListener {
 public:
  virtual ~AdListener() = default;
  // Main thread, when the event happens: the call of the client's handlers
  // (copies of them), run at once or on the worker; empty when the network
  // has no such callback.
  virtual std::function<void()> handlerFor(const AdSandboxEvent& event) = 0;
};

// ------------------------------------------------------------------- core

class AdSandbox;

// One ad object of a client (a banner view, an interstitial, a rewarded
// video, a placement). Main thread only.
class SandboxAd {
 public:
  enum class State { Idle, Loading, Loaded, Failed, Showing, Shown };

  AdNetwork network() const { return network_; }
  AdKind kind() const { return kind_; }
  const std::string& unit() const { return unit_; }
  State state() const { return state_; }
  bool loaded() const { return state_ == State::Loaded; }
  bool loading() const { return state_ == State::Loading; }
  bool showing() const { return state_ == State::Showing; }
  uint64_t id() const { return id_; }
  // Show requests so far (the number of the latest one).
  uint64_t shows() const { return shows_; }

 private:
  friend class AdSandbox;
  uint64_t id_ = 0;
  AdNetwork network_ = AdNetwork::Admob;
  AdKind kind_ = AdKind::Interstitial;
  std::string unit_;
  AdListener* listener_ = nullptr;  // none once released
  State state_ = State::Idle;
  uint64_t loadGeneration_ = 0;
  uint64_t shows_ = 0;  // show requests so far
  bool waitingForStart_ = false;
  // Banners.
  bool bannerShown_ = false;
  bool impressionRecorded_ = false;
  engine::Handle<engine::SceneObject> strip_;
};
using AdRef = std::shared_ptr<SandboxAd>;

// What show() did.
enum class AdShowOutcome { Started, Refused };

class AdSandbox {
 public:
  // The sandbox of a World: made by Current(), or by a test that offers it
  // as the World's service (world.setService<AdSandbox>) before first use.
  AdSandbox(engine::World& world, AdSandboxSettings settings);
  ~AdSandbox();
  AdSandbox(const AdSandbox&) = delete;
  AdSandbox& operator=(const AdSandbox&) = delete;

  // The running World's sandbox (see above); nullptr without a World.
  static AdSandbox* Current();
  // The running World's sandbox if it has one; never makes one (for calls
  // that may come while the World is being torn down).
  static AdSandbox* Find();

  engine::World& world() { return world_; }
  const AdSandboxSettings& settings() const { return settings_; }
  const AdUnitSettings& unitSettings(AdNetwork network, std::string_view unit) const {
    return settings_.network(network).unit(unit);
  }
  std::filesystem::path eventsFile() const;

  // ---- network start ----
  // Records "init"; after the network's init delay the network is ready
  // (loads that waited begin) and `done` runs, on the network's callback
  // thread. A second start only runs `done` again when ready.
  void startNetwork(AdNetwork network, std::function<void()> done = {});
  bool networkStarted(AdNetwork network) const;
  bool networkReady(AdNetwork network) const;
  // Networks whose loads wait until the client has been started.
  static bool needsStart(AdNetwork network);

  // ---- ad objects ----
  AdRef createAd(AdNetwork network, AdKind kind, std::string unit, AdListener* listener);
  // The client object goes: nothing more is delivered for it; a banner's
  // strip goes too. An ad on screen stays until it is closed.
  void releaseAd(const AdRef& ad);

  // Starts a load (a load running is replaced by it). Answers after the
  // latency: Loaded, or LoadFailed with "no fill" or "network unreachable
  // (offline)"; with load_never_answers, never.
  void load(const AdRef& ad);
  // Full-screen ads: the overlay appears in the next frame (Opened), unless
  // the ad is not loaded, another one is on screen, or show_fails is set:
  // then ShowFailed is delivered and Refused answered.
  AdShowOutcome show(const AdRef& ad);
  // Banners: shown while loaded; hiding keeps the view.
  void showBanner(const AdRef& ad, bool shown);

  // Records a line of the events file (main thread).
  void record(AdNetwork network, std::string_view unit, std::optional<AdKind> kind, std::string_view event,
              nlohmann::ordered_json extra = nlohmann::ordered_json::object());

  // ---- what is on screen (tests and the console scene) ----
  bool fullScreenShowing() const { return presentation_ != nullptr; }
  // The ad on screen, or none.
  AdRef fullScreenAd() const;
  // Seconds the ad on screen has been up.
  double fullScreenElapsed() const;
  // The close button while closing is allowed (none before, or with no ad).
  engine::Button* closeButton() const;
  // Its centre in screen pixels (bottom-left origin), when it is there.
  std::optional<engine::Vec2> closeButtonCenter() const;
  // Closes the ad on screen as the player's close button does.
  void closeFullScreen();
  // The banner strips on screen, bottom first.
  std::vector<AdRef> visibleBanners() const;

  // A weak reference for what may outlive the sandbox (main thread only):
  // lock() it and read the pointer, none once the sandbox is gone.
  std::weak_ptr<AdSandbox*> token() const { return self_; }

  // ---- per-client state ----
  // One T per sandbox, made on first use (a client's registered listeners,
  // its start, its SDK key, ...).
  template <class T>
  T& clientState() {
    auto it = clientState_.find(std::type_index(typeid(T)));
    if (it == clientState_.end()) {
      it = clientState_.emplace(std::type_index(typeid(T)), std::shared_ptr<void>(std::make_shared<T>())).first;
    }
    return *static_cast<T*>(it->second.get());
  }

  // A client's own main-thread dispatcher (the Admob client's event
  // executor, say): post() from any thread; the actions run in the
  // sandbox's next frame step, first posted first run. Actions posted with
  // no sandbox running wait for the next one.
  class ClientDispatcher {
   public:
    static void post(std::function<void()> action);
    static engine::MainThreadQueue& queue();
  };

  // Once per frame (the owning scene object's update).
  void tick();
  // Blocks until the worker thread has delivered everything handed to it
  // so far (tests; not from a callback).
  void waitUntilIdle();

  // Runs `action` on the main thread after `seconds` of real time, in a
  // frame step (never inside this call).
  void after(double seconds, std::function<void()> action);

 private:
  struct Presentation;
  struct UnitDraws {
    std::mt19937 rng;
    size_t scripted = 0;
  };

  bool drawFill(const SandboxAd& ad);
  void beginLoad(const AdRef& ad);
  void finishLoad(const AdRef& ad, uint64_t generation);
  void deliver(AdRef ad, const AdSandboxEvent& event, int times = 1);
  void runOn(AdCallbackThread thread, std::function<void()> call);
  void present();
  void updatePresentation();
  void finishPresentation(std::string_view how);
  void grantReward();
  void clicked(const AdRef& ad);
  void pauseGame(bool paused);
  void updateBanners();
  void removeStrip(SandboxAd& ad);
  engine::SceneObject& overlayRoot();
  double now() const;
  bool headless() const;

  engine::World& world_;
  AdSandboxSettings settings_;
  std::shared_ptr<AdSandbox*> self_;
  JsonLinesFile events_;
  std::unique_ptr<Worker> worker_;
  uint64_t nextId_ = 1;
  std::vector<std::weak_ptr<SandboxAd>> ads_;
  std::map<std::pair<int, std::string>, UnitDraws, std::less<>> draws_;
  std::multimap<double, std::function<void()>> timers_;
  std::array<int, kAdNetworks.size()> started_{};  // 0 not started, 1 starting, 2 ready
  std::array<std::vector<std::function<void()>>, kAdNetworks.size()> startWaiters_;
  std::unique_ptr<Presentation> presentation_;
  AdRef pendingShow_;
  engine::Handle<engine::SceneObject> root_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> clientState_;
  // The game's state while an ad is up.
  double savedTimeScale_ = 1;
  bool savedMuted_ = false;
  bool paused_ = false;
};

// A client object's ad in the sandbox, released when the object goes (or
// reset), also when it outlives the sandbox. Main thread only.
class SandboxAdHandle {
 public:
  SandboxAdHandle() = default;
  // Makes the ad (no sandbox: none; every use then does nothing).
  SandboxAdHandle(AdSandbox* sandbox, AdNetwork network, AdKind kind, std::string unit, AdListener* listener);
  ~SandboxAdHandle() { reset(); }
  SandboxAdHandle(SandboxAdHandle&& other) noexcept;
  SandboxAdHandle& operator=(SandboxAdHandle&& other) noexcept;
  SandboxAdHandle(const SandboxAdHandle&) = delete;
  SandboxAdHandle& operator=(const SandboxAdHandle&) = delete;

  void reset();
  // None once the sandbox is gone or the ad was released.
  AdSandbox* sandbox() const;
  const AdRef& ad() const { return ad_; }
  bool loaded() const { return sandbox() && ad_ && ad_->loaded(); }

 private:
  std::weak_ptr<AdSandbox*> sandbox_;
  AdRef ad_;
};

// A list of handlers, as the networks' event fields are.
template <class... Args>
class AdEventHandlers {
 public:
  using Handler = std::function<void(Args...)>;
  void add(Handler handler) {
    if (handler) handlers_.push_back(std::move(handler));
  }
  AdEventHandlers& operator+=(Handler handler) {
    add(std::move(handler));
    return *this;
  }
  void clear() { handlers_.clear(); }
  bool empty() const { return handlers_.empty(); }
  // A call of copies of the handlers with these arguments (for handlerFor).
  std::function<void()> bind(Args... args) const {
    if (handlers_.empty()) return {};
    return [handlers = handlers_, args...] {
      for (const auto& h : handlers) h(args...);
    };
  }

 private:
  std::vector<Handler> handlers_;
};

}  // namespace platform

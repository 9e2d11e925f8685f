/*
 * Simulates several advertising networks inside the game: loads that take time and may fail,
 * full-screen test ads and banner strips drawn with the engine's UI, and callbacks on the main
 * thread or a worker. Settings from the sandbox's "ads" section decide each unit's latency, fill,
 * reward and faults. A load queues a timer and a show is only noted; tick, called each frame by a
 * persistent host object, runs due timers, puts the noted show on screen and keeps the banners in
 * step. A released ad is marked by its null listener, which is checked before an event is
 * delivered.
 */
#include "platform/ad_sandbox.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/app/engine.h"
#include "engine/audio/audio_device.h"
#include "engine/base/console.h"
#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "platform/worker.h"

namespace platform {

// ------------------------------------------------------------------ names

std::string_view toString(AdNetwork network) {
  // These names are more than labels: fromSection uses them as JSON keys, the event log stores
  // them and unitHash mixes them into the fill seed. Changing one changes which settings are read
  // and which loads fill. The return after the switch covers a value outside the enum.
  switch (network) {
    case AdNetwork::Admob: return "admob";
    case AdNetwork::Fan: return "fan";
    case AdNetwork::Unity: return "unity";
    case AdNetwork::AppLovin: return "applovin";
    case AdNetwork::IronSrc: return "ironsrc";
  }
  return "admob";
}

// Used for the wording on test ads and banners only, so it can change without touching settings or
// the log.
std::string_view displayName(AdNetwork network) {
  switch (network) {
    case AdNetwork::Admob: return "AdMob";
    case AdNetwork::Fan: return "Audience Network";
    case AdNetwork::Unity: return "Unity Ads";
    case AdNetwork::AppLovin: return "AppLovin";
    case AdNetwork::IronSrc: return "IronSource";
  }
  return "AdMob";
}

std::optional<AdNetwork> adNetworkFromString(std::string_view name) {
  // Matches the toString names exactly, including case: "admob" is found, "AdMob" gives nullopt.
  for (AdNetwork n : kAdNetworks) {
    if (toString(n) == name) return n;
  }
  return std::nullopt;
}

std::string_view toString(AdKind kind) {
  switch (kind) {
    case AdKind::Banner: return "banner";
    case AdKind::Interstitial: return "interstitial";
    case AdKind::Rewarded: return "rewarded";
  }
  return "banner";
}

std::string_view toString(AdPlayer player) {
  switch (player) {
    case AdPlayer::Watch: return "watch";
    case AdPlayer::Skip: return "skip";
    case AdPlayer::CloseEarly: return "close_early";
  }
  return "watch";
}

std::string_view toString(AdCallbackThread thread) { return thread == AdCallbackThread::Worker ? "worker" : "main"; }

std::string_view toString(AdSandboxEvent::Type type) {
  using T = AdSandboxEvent::Type;
  switch (type) {
    case T::Loaded: return "Loaded";
    case T::LoadFailed: return "LoadFailed";
    case T::Opened: return "Opened";
    case T::Clicked: return "Clicked";
    case T::Rewarded: return "Rewarded";
    case T::Closed: return "Closed";
    case T::ShowFailed: return "ShowFailed";
  }
  return "Loaded";
}

// --------------------------------------------------------------- settings

namespace {

// Returns the fallback when the key is absent and refuses negative, infinite and NaN values, so
// the timers built from these numbers can be ordered.
double secondsOf(const SandboxSection& s, std::string_view key, double fallback) {
  const double v = s.getDouble(key, fallback);
  if (!std::isfinite(v) || v < 0) s.fail(key, "must be 0 or more seconds");
  return v;
}

// Reads the unit keys of `s` on top of `out` (a network's or a unit's object).
void readUnitKeys(const SandboxSection& s, AdUnitSettings& out) {
  // Every key falls back to the value already in `out`. That is what lets the same function fill a
  // network's defaults and then a unit's overrides on top of a copy of them.
  out.loadLatencySeconds = secondsOf(s, "load_latency_seconds", out.loadLatencySeconds);
  if (s.has("fill")) {
    const nlohmann::json& fill = s.json().at("fill");
    if (fill.is_number()) {
      const double p = fill.get<double>();
      if (!(p >= 0 && p <= 1)) s.fail("fill", "must be a chance from 0 to 1, or a list of true and false");
      out.fillProbability = p;
      // drawFill prefers a script over a chance, so an inherited script must be cleared or the
      // number given here would have no effect.
      out.fillScript.clear();
    } else if (fill.is_array() && !fill.empty()) {
      // Collected in a local list first, so `out` keeps its old script until every element has
      // proved to be a boolean.
      std::vector<bool> script;
      for (const auto& v : fill) {
        if (!v.is_boolean()) s.fail("fill", "must be a chance from 0 to 1, or a list of true and false");
        script.push_back(v.get<bool>());
      }
      out.fillScript = std::move(script);
    } else {
      s.fail("fill", "must be a chance from 0 to 1, or a non-empty list of true and false");
    }
  }
  // Read as 64 bits so that the range check sees a negative or too large number before it is
  // narrowed to 32 bits.
  const int64_t seed = s.getInt("seed", out.seed);
  if (seed < 0 || seed > UINT32_MAX) s.fail("seed", "must be a whole number from 0 to 4294967295");
  out.seed = static_cast<uint32_t>(seed);
  out.videoSeconds = secondsOf(s, "video_seconds", out.videoSeconds);
  out.closeButtonSeconds = secondsOf(s, "close_button_seconds", out.closeButtonSeconds);
  if (s.has("player")) {
    const std::string p = s.getString("player", "");
    if (p == "watch") out.player = AdPlayer::Watch;
    else if (p == "skip") out.player = AdPlayer::Skip;
    else if (p == "close_early") out.player = AdPlayer::CloseEarly;
    else s.fail("player", "must be \"watch\", \"skip\" or \"close_early\", not \"" + p + "\"");
  }
  // Only the CloseEarly player uses this time; Watch and Skip go by the video and close button
  // times.
  out.watchSeconds = secondsOf(s, "watch_seconds", out.watchSeconds);
  if (s.has("kind")) {
    const std::string k = s.getString("kind", "");
    if (k == "interstitial") out.kind = AdKind::Interstitial;
    else if (k == "rewarded") out.kind = AdKind::Rewarded;
    else s.fail("kind", "must be \"interstitial\" or \"rewarded\", not \"" + k + "\"");
  }
  if (s.has("callback_thread")) {
    const std::string t = s.getString("callback_thread", "");
    if (t == "main") out.callbackThread = AdCallbackThread::Main;
    else if (t == "worker") out.callbackThread = AdCallbackThread::Worker;
    else s.fail("callback_thread", "must be \"main\" or \"worker\", not \"" + t + "\"");
  }
  out.duplicateClose = s.getBool("duplicate_close", out.duplicateClose);
  out.duplicateReward = s.getBool("duplicate_reward", out.duplicateReward);
  out.missingClose = s.getBool("missing_close", out.missingClose);
  out.loadNeverAnswers = s.getBool("load_never_answers", out.loadNeverAnswers);
  out.showFails = s.getBool("show_fails", out.showFails);
  out.rewardAfterClose = s.getBool("reward_after_close", out.rewardAfterClose);
  out.lateRewardSeconds = secondsOf(s, "late_reward_seconds", out.lateRewardSeconds);
}

SandboxSection subsection(const SandboxSection& parent, std::string_view key, const std::string& origin) {
  // `at` throws when the key is absent, so callers check has() first or take the key from the
  // object itself. The child's name extends the parent's: a parent named "ads" and the key "admob"
  // give "ads.admob" for messages.
  const nlohmann::json& value = parent.json().at(std::string(key));
  if (!value.is_object()) parent.fail(key, "must be a JSON object");
  return SandboxSection(parent.name() + "." + std::string(key), value, origin);
}

}  // namespace

const AdUnitSettings& AdNetworkSettings::unit(std::string_view unitId) const {
  auto it = units.find(unitId);
  // A unit without an entry gets the network's defaults as a whole. An entry needs no merging
  // here, because fromSection started it as a copy of those defaults.
  return it == units.end() ? defaults : it->second;
}

AdCallbackThread AdNetworkSettings::defaultThread(AdNetwork network) {
  // The Admob and IronSource clients raise their events on threads of
  // their own; the others deliver through the engine's main loop.
  return network == AdNetwork::Admob || network == AdNetwork::IronSrc ? AdCallbackThread::Worker
                                                                      : AdCallbackThread::Main;
}

// Gives every network its number and usual callback thread even when no settings are read, so a
// default-constructed object is usable as it is.
AdSandboxSettings::AdSandboxSettings() {
  for (AdNetwork n : kAdNetworks) {
    AdNetworkSettings& s = network(n);
    s.network = n;
    s.defaults.callbackThread = AdNetworkSettings::defaultThread(n);
  }
}

const std::vector<std::string_view>& AdSandboxSettings::KEYS() {
  static const std::vector<std::string_view> keys = {"reachable", "admob", "fan", "unity", "applovin", "ironsrc"};
  return keys;
}

const std::vector<std::string_view>& AdSandboxSettings::UNIT_KEYS() {
  // Must list the same keys as readUnitKeys reads; a key missing here would still take effect but
  // be warned about as unknown.
  static const std::vector<std::string_view> keys = {
      "load_latency_seconds", "fill",          "seed",          "video_seconds",        "close_button_seconds",
      "player",               "watch_seconds", "kind",          "callback_thread",      "duplicate_close",
      "duplicate_reward",     "missing_close", "load_never_answers", "show_fails",      "reward_after_close",
      "late_reward_seconds"};
  return keys;
}

const std::vector<std::string_view>& AdSandboxSettings::NETWORK_KEYS() {
  static const std::vector<std::string_view> keys = [] {
    // A network object accepts all unit keys, as its defaults, plus three of its own.
    std::vector<std::string_view> k = UNIT_KEYS();
    k.insert(k.begin(), "init_delay_seconds");
    k.push_back("units");
    k.push_back("placements");
    return k;
  }();
  return keys;
}

AdSandboxSettings AdSandboxSettings::fromSection(const Sandbox& sandbox, bool warnUnknown) {
  AdSandboxSettings out;
  const std::string& origin = sandbox.origin();
  const SandboxSection ads = sandbox.section("ads");
  // Left unset when the key is absent, which tells the AdSandbox constructor to leave the device's
  // reachability alone.
  if (ads.has("reachable")) out.reachable = ads.getBool("reachable", true);
  if (warnUnknown) ads.warnUnknownKeys(KEYS());
  for (AdNetwork n : kAdNetworks) {
    const std::string_view key = toString(n);
    if (!ads.has(key)) continue;
    const SandboxSection net = subsection(ads, key, origin);
    AdNetworkSettings& s = out.network(n);
    s.initDelaySeconds = secondsOf(net, "init_delay_seconds", s.initDelaySeconds);
    // The defaults must be complete before "units" is read below, because each unit begins as a
    // copy of them.
    readUnitKeys(net, s.defaults);
    if (warnUnknown) net.warnUnknownKeys(NETWORK_KEYS());
    if (net.has("placements")) {
      const nlohmann::json& list = net.json().at("placements");
      if (!list.is_array()) net.fail("placements", "must be a list of placement ids");
      for (const auto& p : list) {
        if (!p.is_string() || p.get<std::string>().empty()) net.fail("placements", "must be a list of placement ids");
        s.placements.push_back(p.get<std::string>());
      }
    }
    if (net.has("units")) {
      const SandboxSection units = subsection(net, "units", origin);
      for (const auto& [id, value] : units.json().items()) {
        const SandboxSection unit = subsection(units, id, origin);
        // For example, a network with video_seconds 10 and a unit that sets only seed 7 gives that
        // unit a 10-second video and seed 7.
        AdUnitSettings u = s.defaults;
        readUnitKeys(unit, u);
        if (warnUnknown) unit.warnUnknownKeys(UNIT_KEYS());
        s.units[id] = std::move(u);
      }
    }
  }
  return out;
}

// ---------------------------------------------------------------- the host

namespace {

// The persistent object of a sandbox: ticks it every frame and, when
// Current() made it, owns it.
class AdSandboxHost : public engine::Component {
 public:
  // The sandbox to tick, set in both kinds of ownership; it is null once either side has begun to
  // go away.
  AdSandbox* sandbox = nullptr;
  // Filled only by Current(). A sandbox constructed directly belongs to its maker and leaves this
  // empty.
  std::unique_ptr<AdSandbox> owned;
  bool going = false;

 protected:
  void update() override {
    if (sandbox) sandbox->tick();
  }
  void onDestroy() override {
    // Must be set before owned.reset(): the sandbox's destructor looks at it and would otherwise
    // destroy the scene object that is already being destroyed.
    going = true;
    sandbox = nullptr;
    owned.reset();
  }
};

// Higher than the banners' order, so a full-screen ad covers any strip.
constexpr int kOverlaySortOrder = 32000;
constexpr int kBannerSortOrder = 31000;

engine::SceneObject& makeChild(engine::World& world, engine::SceneObject& parent, std::string name) {
  engine::SceneObject& o = world.createObject(std::move(name));
  o.transform().setParent(&parent.transform(), false);
  return o;
}

engine::RectTransform& rectOf(engine::SceneObject& o) { return o.getOrAddComponent<engine::RectTransform>(); }

// Bottom-left anchored rectangle in pixels of the parent (a scaler-less canvas: 1 unit = 1 pixel).
void place(engine::SceneObject& o, engine::Rect r) {
  engine::RectTransform& rt = rectOf(o);
  rt.setAnchors({0, 0}, {0, 0});
  rt.pivot = {0, 0};
  rt.anchoredPosition = {r.x, r.y};
  rt.sizeDelta = {r.width, r.height};
}

engine::Image& addImage(engine::SceneObject& o, engine::Color color, bool blocks = false) {
  engine::Image& img = o.addComponent<engine::Image>();
  img.color = color;
  img.raycastTarget = blocks;
  return img;
}

engine::Text& addText(engine::World& world, engine::SceneObject& parent, std::string name, engine::Rect r,
                      std::string text, float size, engine::Color color, bool bold = false,
                      engine::HAlign align = engine::HAlign::Centre) {
  engine::SceneObject& o = makeChild(world, parent, std::move(name));
  place(o, r);
  engine::Text& t = o.addComponent<engine::Text>();
  t.text = std::move(text);
  t.fontSize = size;
  t.color = color;
  t.bold = bold;
  t.hAlign = align;
  t.vAlign = engine::VAlign::Middle;
  // Rich text is off so that a unit id containing markup characters is shown as written.
  t.richText = false;
  return t;
}

engine::Color networkColor(AdNetwork network) {
  switch (network) {
    case AdNetwork::Admob: return {0.16f, 0.45f, 0.85f, 1};
    case AdNetwork::Fan: return {0.26f, 0.36f, 0.62f, 1};
    case AdNetwork::Unity: return {0.12f, 0.12f, 0.14f, 1};
    case AdNetwork::AppLovin: return {0.05f, 0.55f, 0.62f, 1};
    case AdNetwork::IronSrc: return {0.55f, 0.22f, 0.62f, 1};
  }
  return {0.3f, 0.3f, 0.3f, 1};
}

// Rounds up so that a countdown reaches 0 only at the end: 4.2 gives "5". The tiny subtraction
// keeps a clock error from adding a second, so 5.0000000001 gives "5" and not "6". Negative times
// give "0".
std::string wholeSeconds(double s) { return std::to_string(static_cast<long>(std::ceil(std::max(0.0, s) - 1e-9))); }

uint32_t unitHash(AdNetwork network, std::string_view unit) {
  // Folds the network name, a slash and the unit id into 32 bits, byte by byte, with unsigned
  // wrap-around. The result depends on the text alone, so the same seed and unit start the same
  // random sequence in every run, and the same id on two networks is hashed from different text.
  uint32_t h = 2166136261u;
  auto mix = [&h](std::string_view text) {
    for (unsigned char c : text) {
      h ^= c;
      h *= 16777619u;
    }
  };
  mix(toString(network));
  mix("/");
  mix(unit);
  return h;
}

}  // namespace

// ------------------------------------------------------------ presentation

struct AdSandbox::Presentation {
  // A strong reference: the ad stays alive while on screen even if its handle is dropped.
  AdRef ad;
  uint64_t number = 0;  // the ad's show number
  // A copy taken when the ad opens, so the whole presentation runs by one set of values.
  AdUnitSettings settings;
  AdKind kind = AdKind::Interstitial;
  double startedAt = 0;
  // Earned by reaching the end of the video; rewardDelivered says whether the event has been sent.
  // They differ when rewardAfterClose holds the event back until after the close.
  bool rewardGranted = false;
  bool rewardDelivered = false;
  // Handles, not pointers, as the scene objects may be destroyed separately; each use checks that
  // its object is still there.
  engine::Handle<engine::SceneObject> canvas;
  engine::Handle<engine::Text> countdown;
  engine::Handle<engine::Text> reward;
  engine::Handle<engine::Image> progress;
  engine::Handle<engine::SceneObject> closeObject;
  engine::Handle<engine::Button> close;
  engine::Handle<engine::Text> closeLabel;
  // Width of the full progress bar in pixels; the bar is drawn at this width times the played
  // fraction.
  float progressWidth = 0;
};

// --------------------------------------------------------------------- core

engine::MainThreadQueue& AdSandbox::ClientDispatcher::queue() {
  // One queue for the process, independent of any sandbox, so clients can post before one exists.
  // It is emptied by tick().
  static engine::MainThreadQueue q;
  return q;
}

void AdSandbox::ClientDispatcher::post(std::function<void()> action) {
  if (action) queue().post(std::move(action));
}

AdSandbox::AdSandbox(engine::World& world, AdSandboxSettings settings)
    : world_(world),
      settings_(std::move(settings)),
      self_(std::make_shared<AdSandbox*>(this)),
      worker_(std::make_unique<Worker>()) {
  const std::filesystem::path file = eventsFile();
  // A log that cannot be opened costs a warning, not the ads.
  if (std::string error = events_.open(file); !error.empty()) {
    engine::console::warning("AdSandbox: " + error + "; nothing is recorded");
  }
  if (settings_.reachable) {
    // Goes through the running engine when it drives this World; any other World has its device
    // set directly.
    if (engine::Engine* eng = engine::Engine::current(); eng && &eng->world() == &world_) {
      eng->setReachable(*settings_.reachable);
    } else {
      world_.device().setReachability(*settings_.reachable ? engine::NetworkReachability::ViaLocalArea
                                                            : engine::NetworkReachability::NotReachable);
    }
  }
  engine::SceneObject& root = world_.createObject("AdSandbox");
  // The host must outlive scene changes, or ticking would stop and, with Current(), the sandbox
  // would go too.
  world_.dontDestroyOnLoad(root);
  root.addComponent<AdSandboxHost>().sandbox = this;
  root_ = &root;
}

// The shared cell is cleared first so that anything still holding a token finds no sandbox. The
// worker goes next, before the members its calls might use.
AdSandbox::~AdSandbox() {
  *self_ = nullptr;
  worker_.reset();  // nothing runs on it any more
  // Another sandbox may have been registered since; only this one's own entry is withdrawn.
  if (world_.service<AdSandbox>() == this) world_.setService<AdSandbox>(nullptr);
  if (paused_) {
    // The game's time and sound as they were (no hooks: the World may be going).
    if (world_.time().timeScale == 0) world_.setTimeScale(savedTimeScale_);
    if (auto* audio = world_.service<engine::AudioDevice>()) audio->setMuted(savedMuted_);
  }
  if (engine::SceneObject* root = root_.get()) {
    auto* host = root->getComponent<AdSandboxHost>();
    // When `going` is set, the host is itself being destroyed and brought us here, so its object
    // must be left alone. Otherwise the link is cut before the object is destroyed, so that no
    // later update reaches this sandbox.
    if (host && !host->going) {
      host->sandbox = nullptr;
      world_.destroyImmediate(*root);
    }
  }
}

// Unlike Current(), never creates one.
AdSandbox* AdSandbox::Find() {
  engine::World* world = engine::World::current();
  return world ? world->service<AdSandbox>() : nullptr;
}

// Returns the World's sandbox, making it on first use from the command-line settings. A directly
// constructed sandbox is found here only if its maker registered it as the service.
AdSandbox* AdSandbox::Current() {
  engine::World* world = engine::World::current();
  if (!world) return nullptr;
  if (auto* s = world->service<AdSandbox>()) return s;
  AdSandboxSettings settings;
  if (const auto* platformSettings = world->service<PlatformSettings>()) {
    try {
      settings = AdSandboxSettings::fromSection(platformSettings->sandbox);
    } catch (const SandboxError& e) {
      engine::console::error(std::string("AdSandbox: ") + e.what() + "; every network behaves as a healthy one");
      // One bad value discards all the ad settings, not just its own key.
      settings = AdSandboxSettings();
    }
  }
  auto owned = std::make_unique<AdSandbox>(*world, std::move(settings));
  // The raw pointer is taken before the move. From then on the host component owns the sandbox,
  // which therefore lives exactly as long as that scene object.
  AdSandbox* sandbox = owned.get();
  sandbox->root_->getComponent<AdSandboxHost>()->owned = std::move(owned);
  world->setService<AdSandbox>(sandbox);
  return sandbox;
}

std::filesystem::path AdSandbox::eventsFile() const { return world_.device().persistentDataPath() / "ads" / "events.jsonl"; }

// Real time, because pauseGame sets the time scale to 0 while an ad is up and the ad's own
// countdown must go on.
double AdSandbox::now() const { return world_.time().realtimeSinceStartup; }

bool AdSandbox::headless() const {
  engine::Engine* eng = engine::Engine::current();
  // A missing engine, or one driving another World, counts as headless. Full-screen ads are then
  // ended by the unit's `player` setting, not by a person.
  return !eng || &eng->world() != &world_ || eng->options().headless;
}

void AdSandbox::record(AdNetwork network, std::string_view unit, std::optional<AdKind> kind, std::string_view event,
                       nlohmann::ordered_json extra) {
  nlohmann::ordered_json line;
  // Rounded to milliseconds: 1.23456 is written as 1.235.
  line["t"] = std::round(now() * 1000) / 1000;
  line["network"] = toString(network);
  line["unit"] = unit;
  line["kind"] = kind ? nlohmann::ordered_json(toString(*kind)) : nlohmann::ordered_json(nullptr);
  line["event"] = event;
  // Added last, so an extra key with the same name as one of the fixed fields would replace it.
  for (auto& [k, v] : extra.items()) line[k] = v;
  events_.append(line);
}

void AdSandbox::after(double seconds, std::function<void()> action) {
  // A negative delay counts as 0. Even then the action is not run here but by tick().
  timers_.emplace(now() + std::max(0.0, seconds), std::move(action));
}

void AdSandbox::runOn(AdCallbackThread thread, std::function<void()> call) {
  // An empty call is dropped. Note that a Main call runs at once, inside the caller, so a handler
  // may load, show or release ads before this returns; callers finish their state changes first
  // and hold their own AdRef.
  if (!call) return;
  if (thread == AdCallbackThread::Worker) {
    worker_->post(std::move(call));
  } else {
    call();
  }
}

// ------------------------------------------------------------ network start

bool AdSandbox::needsStart(AdNetwork network) {
  // The other networks accept loads without being started. If they have been started and are not
  // ready yet, load() waits for them all the same.
  return network == AdNetwork::Unity || network == AdNetwork::AppLovin || network == AdNetwork::IronSrc;
}

// started_ holds 0 before a start, 1 while the start delay runs and 2 when ready.
bool AdSandbox::networkStarted(AdNetwork network) const { return started_[static_cast<size_t>(network)] > 0; }
bool AdSandbox::networkReady(AdNetwork network) const { return started_[static_cast<size_t>(network)] == 2; }

void AdSandbox::startNetwork(AdNetwork network, std::function<void()> done) {
  const size_t i = static_cast<size_t>(network);
  const AdNetworkSettings& s = settings_.network(network);
  // The start belongs to no unit, so the network's default thread is used for its callbacks.
  const AdCallbackThread thread = s.defaults.callbackThread;
  if (started_[i] == 2) {
    record(network, "", std::nullopt, "init", {{"already", true}});
    runOn(thread, std::move(done));
    return;
  }
  // Queued before the check for a running start: a second caller joins the first start and is
  // answered with it, without a new delay.
  if (done) startWaiters_[i].push_back(std::move(done));
  if (started_[i] == 1) return;
  started_[i] = 1;
  record(network, "", std::nullopt, "init", {{"delay", s.initDelaySeconds}});
  after(s.initDelaySeconds, [this, network, i, thread] {
    // Set before the waiters run, so one that loads an ad goes ahead and one that calls
    // startNetwork again is answered directly.
    started_[i] = 2;
    record(network, "", std::nullopt, "init_done", {{"thread", toString(thread)}});
    auto waiters = std::move(startWaiters_[i]);
    startWaiters_[i].clear();
    for (auto& w : waiters) runOn(thread, std::move(w));
    // Loads that waited for the start begin now.
    const std::vector<std::weak_ptr<SandboxAd>> ads = ads_;
    // Walks a copy, because a load or waiter may create ads and so change ads_. An ad released
    // while waiting may still begin here; finishLoad then drops it for its null listener.
    for (const auto& weak : ads) {
      AdRef ad = weak.lock();
      if (ad && ad->network_ == network && ad->waitingForStart_) {
        ad->waitingForStart_ = false;
        beginLoad(ad);
      }
    }
  });
}

// ---------------------------------------------------------------- ad objects

AdRef AdSandbox::createAd(AdNetwork network, AdKind kind, std::string unit, AdListener* listener) {
  auto ad = std::make_shared<SandboxAd>();
  // Ads are built here and handed out as shared references; this class keeps only weak ones in
  // ads_, so an ad that nobody holds simply disappears.
  ad->id_ = nextId_++;
  ad->network_ = network;
  ad->kind_ = kind;
  ad->unit_ = std::move(unit);
  ad->listener_ = listener;
  // Expired entries are cleared at each creation, which keeps the list from growing with every ad
  // ever made.
  ads_.erase(std::remove_if(ads_.begin(), ads_.end(), [](const std::weak_ptr<SandboxAd>& w) { return w.expired(); }),
             ads_.end());
  ads_.push_back(ad);
  return ad;
}

// Cuts the ad off from its listener without stopping what is on screen: an ad already presented
// runs to its close, so the game is resumed properly, but its events go nowhere. A show not yet
// presented is cancelled.
void AdSandbox::releaseAd(const AdRef& adIn) {
  AdRef ad = adIn;
  if (!ad) return;
  ad->listener_ = nullptr;
  ad->bannerShown_ = false;
  removeStrip(*ad);
  if (pendingShow_ == ad) pendingShow_.reset();
}

bool AdSandbox::drawFill(const SandboxAd& ad) {
  const AdUnitSettings& s = unitSettings(ad.network_, ad.unit_);
  // Draw state is kept per network and unit, not per ad object, so a new ad for the same unit
  // continues the sequence instead of starting over.
  auto key = std::make_pair(static_cast<int>(ad.network_), ad.unit_);
  auto it = draws_.find(key);
  if (it == draws_.end()) {
    it = draws_.emplace(key, UnitDraws{std::mt19937(s.seed ^ unitHash(ad.network_, ad.unit_)), 0}).first;
  }
  UnitDraws& d = it->second;
  if (!s.fillScript.empty()) {
    // The last entry repeats once the script is used up: [false, true] gives no fill, then a fill
    // on every later load.
    const size_t i = std::min(d.scripted, s.fillScript.size() - 1);
    ++d.scripted;
    return s.fillScript[i];
  }
  std::uniform_real_distribution<double> u(0.0, 1.0);
  // The drawn number is at least 0 and below 1, so a chance of 0 never fills and a chance of 1
  // does every time.
  return u(d.rng) < s.fillProbability;
}

void AdSandbox::load(const AdRef& adIn) {
  AdRef ad = adIn;  // a handler run here may drop the caller's reference
  if (!ad || !ad->listener_) return;
  const AdUnitSettings& s = unitSettings(ad->network_, ad->unit_);
  if (ad->state_ == SandboxAd::State::Loading) {
    // One load at a time: the request joins the running one.
    record(ad->network_, ad->unit_, ad->kind_, "load_request", {{"joins_running_load", true}});
    return;
  }
  if (ad->state_ == SandboxAd::State::Loaded) {
    // Nothing new to fetch: the loaded ad is announced again.
    record(ad->network_, ad->unit_, ad->kind_, "load_request", {{"already_loaded", true}});
    std::weak_ptr<SandboxAd> weak = ad;
    // Compared when the timer fires. If the ad has been shown or loaded anew in the meantime, the
    // old announcement is dropped.
    const uint64_t generation = ad->loadGeneration_;
    after(s.loadLatencySeconds, [this, weak, generation] {
      AdRef a = weak.lock();
      if (!a || a->loadGeneration_ != generation || !a->loaded() || !a->listener_) return;
      record(a->network_, a->unit_, a->kind_, "loaded",
             {{"already_loaded", true}, {"thread", toString(unitSettings(a->network_, a->unit_).callbackThread)}});
      deliver(a, AdSandboxEvent{AdSandboxEvent::Type::Loaded, {}, false});
    });
    return;
  }
  // The state and generation change before anything can answer, so a repeated request joins this
  // load, and timers of earlier loads no longer match.
  ad->state_ = SandboxAd::State::Loading;
  ++ad->loadGeneration_;
  nlohmann::ordered_json extra = nlohmann::ordered_json::object();
  const size_t i = static_cast<size_t>(ad->network_);
  // Waits while a start is running on any network, and also before one on networks that need it.
  // In the second case nothing happens until the game calls startNetwork.
  const bool waits = started_[i] == 1 || (started_[i] == 0 && needsStart(ad->network_));
  if (waits) extra["waits_for"] = "init";
  if (s.loadNeverAnswers) extra["fault"] = "load_never_answers";
  record(ad->network_, ad->unit_, ad->kind_, "load_request", std::move(extra));
  // The ad stays in Loading, so later requests only join this unanswered load.
  if (s.loadNeverAnswers) return;
  if (waits) {
    ad->waitingForStart_ = true;
    return;
  }
  beginLoad(ad);
}

void AdSandbox::beginLoad(const AdRef& ad) {
  const AdUnitSettings& s = unitSettings(ad->network_, ad->unit_);
  // The caller has already set Loading and raised the generation; finishLoad answers only if both
  // still hold after the latency.
  const uint64_t generation = ad->loadGeneration_;
  std::weak_ptr<SandboxAd> weak = ad;
  after(s.loadLatencySeconds, [this, weak, generation] {
    if (AdRef a = weak.lock()) finishLoad(a, generation);
  });
}

void AdSandbox::finishLoad(const AdRef& ad, uint64_t generation) {
  if (ad->loadGeneration_ != generation || ad->state_ != SandboxAd::State::Loading || !ad->listener_) return;
  AdSandboxEvent e;
  // Connectivity and fill are judged when the answer is due, not when it was asked for. Offline is
  // tested first and so uses up no script entry: with [true, false], a load that fails offline
  // leaves true for the next one.
  if (!world_.device().online()) {
    e.type = AdSandboxEvent::Type::LoadFailed;
    e.message = "network unreachable (offline)";
  } else if (!drawFill(*ad)) {
    e.type = AdSandboxEvent::Type::LoadFailed;
    e.message = "no fill";
  } else {
    e.type = AdSandboxEvent::Type::Loaded;
  }
  // Set before the event goes out, because a Main handler may call show or load from inside
  // deliver().
  ad->state_ = e.type == AdSandboxEvent::Type::Loaded ? SandboxAd::State::Loaded : SandboxAd::State::Failed;
  // A newly loaded banner may count one impression again; updateBanners sets the flag when it
  // does.
  ad->impressionRecorded_ = false;
  nlohmann::ordered_json extra = nlohmann::ordered_json::object();
  if (!e.message.empty()) extra["error"] = e.message;
  extra["thread"] = toString(unitSettings(ad->network_, ad->unit_).callbackThread);
  record(ad->network_, ad->unit_, ad->kind_, e.type == AdSandboxEvent::Type::Loaded ? "loaded" : "load_failed",
         std::move(extra));
  deliver(ad, e);
}

void AdSandbox::deliver(AdRef ad, const AdSandboxEvent& event, int times) {
  if (!ad) return;
  // The thread is that of the unit. The handler is fetched from the listener here, on the calling
  // thread, once per delivery; only the function it returns runs on the worker.
  const AdCallbackThread thread = unitSettings(ad->network_, ad->unit_).callbackThread;
  for (int i = 0; i < times; ++i) {
    if (!ad->listener_) return;  // a handler run here may have released it
    runOn(thread, ad->listener_->handlerFor(event));
  }
}

// ------------------------------------------------------------- full screen

AdShowOutcome AdSandbox::show(const AdRef& adIn) {
  AdRef ad = adIn;  // a handler run here may drop the caller's reference
  // Refused without a log line or event, since no listener is there to hear of it. Other refusals
  // are recorded and send ShowFailed.
  if (!ad || !ad->listener_) return AdShowOutcome::Refused;
  const AdUnitSettings& s = unitSettings(ad->network_, ad->unit_);
  nlohmann::ordered_json extra = nlohmann::ordered_json::object();
  std::string refusal;
  // The first reason that applies is the one reported. The pending show counts as on screen, so
  // two requests made in one frame cannot both be accepted.
  if (ad->kind_ == AdKind::Banner) refusal = "a banner is shown with showBanner";
  else if (ad->state_ != SandboxAd::State::Loaded) refusal = "the ad is not loaded";
  else if (presentation_ || pendingShow_) refusal = "another full-screen ad is on screen";
  else if (s.showFails) {
    refusal = "the sandbox fails this show";
    extra["fault"] = "show_fails";
  }
  const uint64_t number = ++ad->shows_;
  record(ad->network_, ad->unit_, ad->kind_, "show", {{"show", number}});
  if (!refusal.empty()) {
    if (ad->state_ == SandboxAd::State::Loaded && s.showFails) ad->state_ = SandboxAd::State::Shown;
    extra["error"] = refusal;
    extra["thread"] = toString(s.callbackThread);
    record(ad->network_, ad->unit_, ad->kind_, "show_failed", std::move(extra));
    AdSandboxEvent e;
    e.type = AdSandboxEvent::Type::ShowFailed;
    e.message = refusal;
    e.show = number;
    deliver(ad, e);
    return AdShowOutcome::Refused;
  }
  // Nothing is drawn yet: the ad only becomes the pending show, and tick() builds the overlay.
  // Leaving the Loaded state means one load serves one show.
  ad->state_ = SandboxAd::State::Showing;
  pendingShow_ = ad;
  return AdShowOutcome::Started;
}

AdRef AdSandbox::fullScreenAd() const { return presentation_ ? presentation_->ad : AdRef(); }

double AdSandbox::fullScreenElapsed() const { return presentation_ ? now() - presentation_->startedAt : 0; }

engine::Button* AdSandbox::closeButton() const {
  if (!presentation_) return nullptr;
  engine::SceneObject* o = presentation_->closeObject.get();
  // The button object exists from the start but is inactive until closing is allowed, so callers
  // get null until then.
  if (!o || !o->activeInHierarchy()) return nullptr;
  return presentation_->close.get();
}

std::optional<engine::Vec2> AdSandbox::closeButtonCenter() const {
  engine::Button* b = closeButton();
  if (!b) return std::nullopt;
  const engine::Rect r = b->gameObject().getOrAddComponent<engine::RectTransform>().screenRect();
  // A button at x 100 that is 50 wide has its centre at x 125.
  return engine::Vec2{r.x + r.width / 2, r.y + r.height / 2};
}

void AdSandbox::closeFullScreen() {
  // Ends the ad whether or not the button has appeared; it is what the button's own callback
  // calls.
  if (presentation_) finishPresentation("close_button");
}

engine::SceneObject& AdSandbox::overlayRoot() { return *root_.get(); }

void AdSandbox::pauseGame(bool paused) {
  // Repeated calls must do nothing: a second pause would save the time scale 0 and the muted state
  // as the game's own values.
  if (paused == paused_) return;
  paused_ = paused;
  engine::AudioDevice* audio = world_.service<engine::AudioDevice>();
  if (paused) {
    // As a device does when another activity covers the game.
    world_.notifyFocus(false);
    world_.notifyPause(true);
    // Saved after the focus and pause hooks, so a change the game makes in them is what gets
    // restored.
    savedTimeScale_ = world_.time().timeScale;
    world_.setTimeScale(0);
    if (audio) {
      savedMuted_ = audio->muted();
      audio->setMuted(true);
    }
  } else {
    // A scale that is no longer 0 was set by someone else during the ad and is kept. Time and
    // sound are back before the resume hooks run, which come in the reverse order of the pausing
    // ones.
    if (world_.time().timeScale == 0) world_.setTimeScale(savedTimeScale_);
    if (audio) audio->setMuted(savedMuted_);
    world_.notifyPause(false);
    world_.notifyFocus(true);
  }
}

void AdSandbox::present() {
  // The pending slot is emptied first, whatever follows. The ad is then checked again because time
  // has passed since show() accepted it.
  AdRef ad = std::move(pendingShow_);
  pendingShow_.reset();
  if (!ad || !ad->listener_ || ad->state_ != SandboxAd::State::Showing) return;
  auto p = std::make_unique<Presentation>();
  p->ad = ad;
  p->number = ad->shows_;
  p->settings = unitSettings(ad->network_, ad->unit_);
  p->kind = ad->kind_;
  if (ad->network_ == AdNetwork::Unity) {
    // This network's ads take their kind from the setting or, without one, from the unit id:
    // "rewardedVideo" gives a rewarded ad and "video" an interstitial. The search is
    // case-sensitive. Log lines still carry the kind the ad was created with.
    p->kind = p->settings.kind.value_or(ad->unit_.find("reward") != std::string::npos ? AdKind::Rewarded
                                                                                      : AdKind::Interstitial);
  }
  p->startedAt = now();

  // The overlay: its own canvas above everything, 1 unit = 1 pixel.
  const float W = static_cast<float>(world_.device().screenWidth());
  const float H = static_cast<float>(world_.device().screenHeight());
  // The layout is designed for 640 by 1136 and scaled by the tighter side: at 1080 by 1920 the
  // ratios are 1.6875 and about 1.690, so one unit is 1.6875 pixels.
  const float u = std::min(W / 640.0f, H / 1136.0f);  // layout unit
  engine::SceneObject& canvasObject = makeChild(world_, overlayRoot(), "TestAdOverlay");
  canvasObject.addComponent<engine::Canvas>().sortingOrder = kOverlaySortOrder;
  p->canvas = &canvasObject;
  engine::SceneObject& veil = makeChild(world_, canvasObject, "Veil");
  place(veil, {0, 0, W, H});
  addImage(veil, {0.04f, 0.04f, 0.06f, 0.94f}, true);

  // The card is centred and 760 units high. At least 188 units stay free above it, enough for the
  // close button, whose top lies 86 units above the card.
  const float cw = W * 0.86f, ch = 760 * u;
  const float cx = (W - cw) / 2, cy = (H - ch) / 2;
  engine::SceneObject& card = makeChild(world_, canvasObject, "Card");
  place(card, {cx, cy, cw, ch});
  addImage(card, {0.97f, 0.96f, 0.93f, 1});
  const engine::Color ink{0.13f, 0.13f, 0.16f, 1};
  const engine::Color head = networkColor(ad->network_);
  engine::SceneObject& band = makeChild(world_, card, "Header");
  place(band, {0, ch - 120 * u, cw, 120 * u});
  addImage(band, head);
  addText(world_, band, "Title", {24 * u, 0, cw - 48 * u, 120 * u}, "Test ad", 44 * u, engine::Color::white(), true,
          engine::HAlign::Left);
  const std::string kindName = p->kind == AdKind::Rewarded ? "Rewarded video" : "Interstitial";
  addText(world_, card, "Network", {0, ch - 200 * u, cw, 60 * u}, std::string(displayName(ad->network_)), 38 * u,
          ink, true);
  addText(world_, card, "Kind", {0, ch - 256 * u, cw, 50 * u}, kindName, 30 * u, ink);
  addText(world_, card, "Unit", {20 * u, ch - 316 * u, cw - 40 * u, 50 * u}, "Unit: " + ad->unit_, 22 * u,
          {0.35f, 0.35f, 0.4f, 1});

  // The "video": a dark screen with a progress bar.
  engine::SceneObject& video = makeChild(world_, card, "Video");
  const float vw = cw - 80 * u, vh = 220 * u;
  place(video, {40 * u, ch - 570 * u, vw, vh});
  addImage(video, {0.1f, 0.1f, 0.12f, 1});
  addText(world_, video, "Play", {0, 20 * u, vw, vh - 20 * u}, "Playing sample video", 28 * u,
          {0.85f, 0.85f, 0.9f, 1});
  engine::SceneObject& bar = makeChild(world_, video, "Progress");
  // Starts with no width; updatePresentation widens it as the video plays.
  place(bar, {0, 0, 0, 14 * u});
  p->progress = &addImage(bar, head.withAlpha(1));
  p->progressWidth = vw;
  p->countdown = &addText(world_, card, "Countdown", {0, ch - 630 * u, cw, 50 * u}, "", 30 * u, ink);
  if (p->kind == AdKind::Rewarded) {
    p->reward = &addText(world_, card, "Reward", {0, ch - 680 * u, cw, 50 * u}, "", 30 * u, {0.1f, 0.5f, 0.2f, 1},
                         true);
  }

  // "Learn more": a click on the ad.
  engine::SceneObject& more = makeChild(world_, card, "LearnMore");
  place(more, {cw / 2 - 130 * u, 20 * u, 260 * u, 60 * u});
  addImage(more, head.withAlpha(0.18f));
  addText(world_, more, "Label", {0, 0, 260 * u, 60 * u}, "Learn more", 26 * u, ink);
  engine::Button& moreButton = more.addComponent<engine::Button>();
  std::weak_ptr<SandboxAd> weak = ad;
  // Captures the token and a weak reference, not `this` or the ad, because the button could
  // outlive either.
  moreButton.onClick.add([token = token(), weak] {
    auto alive = token.lock();
    AdSandbox* self = alive ? *alive : nullptr;
    AdRef a = weak.lock();
    if (!self || !a) return;
    self->clicked(a);
  });

  // The close button, shown once closing is allowed.
  engine::SceneObject& closeObject = makeChild(world_, canvasObject, "Close");
  place(closeObject, {cx + cw - 200 * u, cy + ch + 16 * u, 200 * u, 70 * u});
  addImage(closeObject, {0.92f, 0.92f, 0.92f, 1});
  p->closeLabel = &addText(world_, closeObject, "Label", {0, 0, 200 * u, 70 * u}, "Close", 30 * u, ink, true);
  engine::Button& closeButton = closeObject.addComponent<engine::Button>();
  closeButton.onClick.add([token = token()] {
    auto alive = token.lock();
    if (AdSandbox* self = alive ? *alive : nullptr) self->closeFullScreen();
  });
  p->close = &closeButton;
  p->closeObject = &closeObject;
  // Hidden until closeButtonSeconds have passed; updatePresentation activates it.
  closeObject.setActive(false);

  // Stored before the pause hooks and the Opened event, so that code run from them already finds
  // this ad on screen.
  presentation_ = std::move(p);
  const AdUnitSettings& s = presentation_->settings;
  record(ad->network_, ad->unit_, ad->kind_, "impression",
         {{"video_seconds", s.videoSeconds},
          {"close_button_seconds", s.closeButtonSeconds},
          {"player", headless() ? toString(s.player) : "person"},
          {"thread", toString(s.callbackThread)}});
  pauseGame(true);
  AdSandboxEvent opened;
  opened.type = AdSandboxEvent::Type::Opened;
  opened.show = presentation_->number;
  deliver(ad, opened);
  // Updates at once so that the labels are filled in the first frame. The Opened handler may have
  // closed the ad already; updatePresentation checks for that.
  updatePresentation();
}

void AdSandbox::grantReward() {
  // Needs a live presentation. `p` must not be used after deliver() below, because a Main handler
  // may close the ad and so free it; everything needed is copied out first.
  Presentation& p = *presentation_;
  p.rewardGranted = true;
  if (p.settings.rewardAfterClose) return;  // delivered after the close
  // Set before delivery, so that if the handler closes the ad, finishPresentation does not send
  // the reward a second time.
  p.rewardDelivered = true;
  const AdRef ad = p.ad;
  const bool twice = p.settings.duplicateReward;
  nlohmann::ordered_json extra = {{"thread", toString(p.settings.callbackThread)}};
  if (twice) extra["fault"] = "duplicate_reward";
  record(ad->network_, ad->unit_, ad->kind_, "reward", std::move(extra));
  AdSandboxEvent e;
  e.type = AdSandboxEvent::Type::Rewarded;
  e.show = p.number;
  deliver(ad, e, twice ? 2 : 1);
}

void AdSandbox::updatePresentation() {
  if (!presentation_) return;
  // Runs before the labels and the player choice, so an ad closed in the very frame its video ends
  // still earns the reward. The small tolerance absorbs rounding in the clock difference.
  if (presentation_->kind == AdKind::Rewarded && !presentation_->rewardGranted &&
      now() - presentation_->startedAt + 1e-9 >= presentation_->settings.videoSeconds) {
    grantReward();
    // The reward handler may have closed the ad.
    if (!presentation_) return;
  }
  Presentation& p = *presentation_;
  const double elapsed = now() - p.startedAt;
  const AdUnitSettings& s = p.settings;
  const bool videoOver = elapsed + 1e-9 >= s.videoSeconds;
  const bool closable = elapsed + 1e-9 >= s.closeButtonSeconds;
  if (engine::Text* t = p.countdown.get()) t->text = videoOver ? "Video over" : "Ends in " + wholeSeconds(s.videoSeconds - elapsed) + " s";
  if (engine::Text* t = p.reward.get()) {
    t->text = p.rewardGranted ? "Reward granted" : "Reward in " + wholeSeconds(s.videoSeconds - elapsed) + " s";
  }
  if (engine::Image* bar = p.progress.get()) {
    // 5 of 20 seconds fill a quarter of the bar; a video of 0 seconds counts as fully played.
    const double f = s.videoSeconds > 0 ? std::min(1.0, elapsed / s.videoSeconds) : 1.0;
    bar->rectTransform().sizeDelta.x = static_cast<float>(f) * p.progressWidth;
  }
  if (engine::SceneObject* c = p.closeObject.get(); c && closable && !c->activeSelf()) c->setActive(true);
  if (engine::Text* label = p.closeLabel.get()) {
    // A rewarded ad offers "Skip" until the reward is earned, as closing earlier forfeits it.
    label->text = p.kind == AdKind::Rewarded && !p.rewardGranted ? "Skip" : "Close";
  }

  // Back ends the ad at any time, even before the close button is out, headless or not.
  if (world_.input().backPressed()) {
    finishPresentation("back_key");
    return;
  }
  if (!headless()) return;  // in a window the person closes it
  // With a 15-second video and a close button at 5, Watch ends at 15 with the reward and Skip at 5
  // without it. CloseEarly goes by watchSeconds alone and ignores the button.
  switch (s.player) {
    case AdPlayer::Watch:
      if (videoOver && closable) finishPresentation("watched");
      break;
    case AdPlayer::Skip:
      if (closable) finishPresentation("skipped");
      break;
    case AdPlayer::CloseEarly:
      if (elapsed + 1e-9 >= s.watchSeconds) finishPresentation("back_key");
      break;
  }
}

void AdSandbox::finishPresentation(std::string_view how) {
  if (!presentation_) return;
  // Taken out of the member first, so handlers run from here see no ad on screen and may ask for
  // the next show. `p` keeps the data alive until the function ends.
  std::unique_ptr<Presentation> p = std::move(presentation_);
  presentation_.reset();
  const AdRef ad = p->ad;
  const AdUnitSettings& s = p->settings;
  const double watched = now() - p->startedAt;
  const bool toEnd = watched + 1e-9 >= s.videoSeconds;
  if (engine::SceneObject* c = p->canvas.get()) world_.destroy(*c);
  // A shown ad is spent; it must be loaded again before another show.
  ad->state_ = SandboxAd::State::Shown;
  // The game runs again before Closed goes out, so a handler sees the game's own time scale and
  // sound.
  pauseGame(false);

  nlohmann::ordered_json extra = {{"how", how},
                                  {"watched_seconds", std::round(watched * 1000) / 1000},
                                  {"rewarded", p->rewardGranted},
                                  {"thread", toString(s.callbackThread)}};
  // missingClose wins when both faults are set. The log line is written in either case; only the
  // event is withheld.
  if (s.missingClose) extra["fault"] = "missing_close";
  else if (s.duplicateClose) extra["fault"] = "duplicate_close";
  record(ad->network_, ad->unit_, ad->kind_, "close", std::move(extra));
  if (!s.missingClose) {
    AdSandboxEvent e;
    e.type = AdSandboxEvent::Type::Closed;
    e.watchedToEnd = toEnd;
    e.show = p->number;
    deliver(ad, e, s.duplicateClose ? 2 : 1);
  }
  // True only when rewardAfterClose held the reward back. An ad closed before its video ended was
  // never granted one and sends nothing here.
  if (p->rewardGranted && !p->rewardDelivered) {
    std::weak_ptr<SandboxAd> weak = ad;
    const bool twice = s.duplicateReward;
    const AdCallbackThread thread = s.callbackThread;
    const uint64_t number = p->number;
    // The values are copied because the presentation is gone when the timer fires. If the ad is
    // dropped or released before then, the reward is lost.
    after(s.lateRewardSeconds, [this, weak, twice, thread, number] {
      AdRef a = weak.lock();
      if (!a || !a->listener_) return;
      nlohmann::ordered_json late = {{"thread", toString(thread)}, {"fault", "reward_after_close"}};
      record(a->network_, a->unit_, a->kind_, "reward", std::move(late));
      AdSandboxEvent e;
      e.type = AdSandboxEvent::Type::Rewarded;
      e.show = number;
      deliver(a, e, twice ? 2 : 1);
    });
  }
}

void AdSandbox::clicked(const AdRef& ad) {
  if (!ad->listener_) return;
  const bool onScreen = presentation_ && presentation_->ad == ad;
  // Ignores a click on a full-screen ad that is no longer the one on screen.
  if (ad->kind_ != AdKind::Banner && !onScreen) return;
  record(ad->network_, ad->unit_, ad->kind_, "click",
         {{"thread", toString(unitSettings(ad->network_, ad->unit_).callbackThread)}});
  AdSandboxEvent e;
  e.type = AdSandboxEvent::Type::Clicked;
  // Banners have no presentation, so their clicks carry show number 0.
  e.show = onScreen ? presentation_->number : 0;
  deliver(ad, e);
}

// ----------------------------------------------------------------- banners

void AdSandbox::showBanner(const AdRef& adIn, bool shown) {
  AdRef ad = adIn;
  if (!ad || !ad->listener_ || ad->kind_ != AdKind::Banner) return;
  if (ad->bannerShown_ == shown) return;
  // Only records the wish. A banner that is not loaded yet appears later, when updateBanners finds
  // it loaded.
  ad->bannerShown_ = shown;
  record(ad->network_, ad->unit_, ad->kind_, shown ? "show" : "hide");
  updateBanners();
}

void AdSandbox::removeStrip(SandboxAd& ad) {
  if (engine::SceneObject* strip = ad.strip_.get()) world_.destroy(*strip);
  ad.strip_.reset();
}

std::vector<AdRef> AdSandbox::visibleBanners() const {
  std::vector<std::pair<float, AdRef>> shown;
  for (const auto& weak : ads_) {
    AdRef ad = weak.lock();
    // Goes by the strip actually built, not by the request to show it.
    if (!ad || !ad->strip_.get()) continue;
    const engine::Transform* body = ad->strip_->transform().find("Strip");
    shown.emplace_back(body ? body->gameObject().getOrAddComponent<engine::RectTransform>().anchoredPosition.y : 0, ad);
  }
  // Sorted by height on screen, lowest strip first.
  std::sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<AdRef> out;
  for (auto& [y, ad] : shown) out.push_back(ad);
  return out;
}

// Brings the strips in line with the ads' state, and runs every frame as well as after showBanner.
// Strips stack upwards from the bottom of the safe area in order of creation: at 320 dpi each is
// 100 pixels high, so the second starts 100 above the first. The height stays between 32 pixels
// and a fifth of the screen.
void AdSandbox::updateBanners() {
  const engine::Rect safe = world_.device().safeArea();
  // 50 dp high, within reason on odd screens.
  const float h = std::clamp(std::round(50.0f * world_.device().dpi() / 160.0f), 32.0f,
                             std::max(32.0f, static_cast<float>(world_.device().screenHeight()) / 5));
  int slot = 0;
  const std::vector<std::weak_ptr<SandboxAd>> ads = ads_;  // handlers may make ads
  for (const auto& weak : ads) {
    AdRef ad = weak.lock();
    if (!ad || ad->kind_ != AdKind::Banner) continue;
    // Released, hidden and reloading banners fail this test, lose their strip and take no slot, so
    // those above move down.
    const bool visible = ad->listener_ && ad->bannerShown_ && ad->state_ == SandboxAd::State::Loaded;
    if (!visible) {
      removeStrip(*ad);
      continue;
    }
    const engine::Rect r{safe.x, safe.y + static_cast<float>(slot++) * h, safe.width, h};
    if (engine::SceneObject* strip = ad->strip_.get()) {
      // Placed again each time, as the safe area or the number of strips below may have changed.
      if (engine::Transform* body = strip->transform().find("Strip")) place(body->gameObject(), r);
      continue;
    }
    // A canvas of its own (it covers the screen) with the strip in it.
    engine::SceneObject& strip = makeChild(world_, overlayRoot(), "TestBanner");
    strip.addComponent<engine::Canvas>().sortingOrder = kBannerSortOrder;
    engine::SceneObject& body = makeChild(world_, strip, "Strip");
    place(body, r);
    addImage(body, networkColor(ad->network_));
    engine::Text& title = addText(world_, body, "Title", {0, h * 0.5f, r.width, h * 0.45f},
                                  "Test banner \xC2\xB7 " + std::string(displayName(ad->network_)), h * 0.3f,
                                  engine::Color::white(), true);
    title.wrap = false;
    engine::Text& unit = addText(world_, body, "Unit", {0, h * 0.08f, r.width, h * 0.4f}, ad->unit_, h * 0.2f,
                                 {0.92f, 0.94f, 1, 1});
    unit.wrap = false;
    engine::Button& button = body.addComponent<engine::Button>();
    std::weak_ptr<SandboxAd> w = ad;
    button.onClick.add([token = token(), w] {
      auto alive = token.lock();
      AdSandbox* self = alive ? *alive : nullptr;
      AdRef a = w.lock();
      if (self && a) self->clicked(a);
    });
    // Stored before the Opened event: a Main handler that calls showBanner re-enters
    // updateBanners, which must find this strip and not build a second.
    ad->strip_ = &strip;
    // One impression for each load; hiding and showing the banner again does not add another.
    if (!ad->impressionRecorded_) {
      ad->impressionRecorded_ = true;
      record(ad->network_, ad->unit_, ad->kind_, "impression",
             {{"thread", toString(unitSettings(ad->network_, ad->unit_).callbackThread)}});
      deliver(ad, AdSandboxEvent{AdSandboxEvent::Type::Opened, {}, false});
    }
  }
}

// ------------------------------------------------------------------- frame

void AdSandbox::waitUntilIdle() {
  // Covers only the worker's calls. Whatever those posted to the ClientDispatcher still waits for
  // the next tick().
  if (worker_) worker_->waitUntilIdle();
}

void AdSandbox::tick() {
  // Emptied first, so a show requested by a posted callback can be presented within this same
  // tick.
  ClientDispatcher::queue().drain();
  // Timed actions due by now, in due order (an action may add more).
  const double t = now();
  while (!timers_.empty() && timers_.begin()->first <= t + 1e-9) {
    // Moved out and erased before it runs, because the action may add timers and change which
    // entry is first.
    auto action = std::move(timers_.begin()->second);
    timers_.erase(timers_.begin());
    action();
  }
  // A new show waits until the current presentation has ended. present() does its own first
  // update, so only one of the two runs in a tick.
  if (pendingShow_ && !presentation_) present();
  else updatePresentation();
  updateBanners();
}

}  // namespace platform

namespace platform {

// ------------------------------------------------------------------ handle

SandboxAdHandle::SandboxAdHandle(AdSandbox* sandbox, AdNetwork network, AdKind kind, std::string unit,
                                 AdListener* listener) {
  // Without a sandbox the handle stays empty, and reset() on it does nothing.
  if (!sandbox) return;
  sandbox_ = sandbox->token();
  ad_ = sandbox->createAd(network, kind, std::move(unit), listener);
}

SandboxAdHandle::SandboxAdHandle(SandboxAdHandle&& other) noexcept
    : sandbox_(std::move(other.sandbox_)), ad_(std::move(other.ad_)) {}

SandboxAdHandle& SandboxAdHandle::operator=(SandboxAdHandle&& other) noexcept {
  if (this != &other) {
    // Releases the ad held so far before taking over the other one, so its listener gets no
    // further events. The moved-from handle is left empty and releases nothing.
    reset();
    sandbox_ = std::move(other.sandbox_);
    ad_ = std::move(other.ad_);
  }
  return *this;
}

AdSandbox* SandboxAdHandle::sandbox() const {
  // Null in two cases: the shared cell is gone, or it still exists but the sandbox's destructor
  // has cleared it.
  auto token = sandbox_.lock();
  return token ? *token : nullptr;
}

void SandboxAdHandle::reset() {
  // Once the sandbox has gone there is nobody to tell, and only the references are dropped.
  if (AdSandbox* s = sandbox()) s->releaseAd(ad_);
  ad_.reset();
  sandbox_.reset();
}

}  // namespace platform

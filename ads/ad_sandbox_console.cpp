/*
 * Builds a test panel that drives single network adapters directly and the in-house manager as a
 * whole. start() brings up the clients, loads the configuration, turns the unit lists into rows
 * and only then builds the interface from them. After that update() polls readiness each frame,
 * while button clicks call the public methods, which report through Note(). Answers from adapters
 * may come later, so their callbacks hold a handle to the console and a copy of the row's name
 * instead of raw references.
 */
#include "ads/ad_sandbox_console.h"

#include "ads/ad_mediation_mgr.h"
#include "ads/ad_network_mgr.h"
#include "ads/adlovin/ad_lovin_controller.h"
#include "ads/admob/admob_controller.h"
#include "ads/ironsrc/iron_src_controller.h"
#include "ads/my_ads_manager.h"
#include "engine/app/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace ink {

namespace {

// The canvas scaler uses this size as its reference, and the coordinates in Build() are worked out
// against it, so a change here moves the whole layout.
constexpr float kWidth = 640;
constexpr float kHeight = 1136;
const engine::Color kInk{0.14f, 0.13f, 0.16f, 1};
const engine::Color kPaper{0.95f, 0.93f, 0.88f, 1};
const engine::Color kButton{0.82f, 0.86f, 0.93f, 1};

engine::SceneObject& child(engine::World& world, engine::SceneObject& parent, std::string name) {
  engine::SceneObject& o = world.createObject(std::move(name));
  o.transform().setParent(&parent.transform(), false);
  return o;
}

// Bottom-left anchored rectangle in reference units (640 x 1136).
void place(engine::SceneObject& o, float x, float y, float w, float h) {
  auto& rt = o.getOrAddComponent<engine::RectTransform>();
  rt.setAnchors({0, 0}, {0, 0});
  rt.pivot = {0, 0};
  rt.anchoredPosition = {x, y};
  rt.sizeDelta = {w, h};
}

// Returns the text component so that the caller can adjust it or keep a handle to it. Rich text is
// off, so markup characters in a unit id are shown as they are.
engine::Text& label(engine::World& world, engine::SceneObject& parent, std::string text, float x, float y, float w,
                    float h, float size, engine::HAlign align = engine::HAlign::Left) {
  engine::SceneObject& o = child(world, parent, "Label");
  place(o, x, y, w, h);
  auto& t = o.addComponent<engine::Text>();
  t.text = std::move(text);
  t.fontSize = size;
  t.color = kInk;
  t.hAlign = align;
  t.vAlign = engine::VAlign::Middle;
  t.richText = false;
  return t;
}

// An unknown code still gets a readable name, for example "network 9".
std::string networkLabel(int32_t code) {
  switch (code) {
    case MyAdType::ADTYPE_ADMOB: return "AdMob";
    case MyAdType::ADTYPE_FAN: return "Audience Network";
    case MyAdType::ADTYPE_UNITY: return "Unity Ads";
    case MyAdType::ADTYPE_ADLOVIN: return "AppLovin";
    case MyAdType::ADTYPE_IRONSRC: return "IronSource";
    default: return "network " + std::to_string(code);
  }
}

std::string yesNo(bool b) { return b ? "true" : "false"; }

}  // namespace

void AdSandboxConsole::start() {
  // The in-house mediation with banners, as the start-up sequence starts it.
  AdMediationMgr::SHOW_BANNER = true;
  if (auto* admob = AdmobController::getInstance()) admob->InitSDK();
  AdLovinController::getInstance();
  AdLovinController::InitSDK();
  MyAdsManager* manager = MyAdsManager::getInstance();
  // This console drives the in-house path whatever "mediation_type" says:
  // a banner that loads asks it, not the selector, for the best banner.
  AdBannerHandOff::Install([] {
    MyAdsManager* m = MyAdsManager::getInstance();
    return m && m->ShowBanner();
  });
  // Started after the hand-off is in place, so a banner that loads at once is passed to the
  // in-house manager.
  IronSrcController::InitSDK(true);
  // Must come before the rows are made, because they copy their units out of the manager's lists.
  manager->LoadAdsConfig();

  // Thirteen rows in display order. Unity and AdLovin have no banner row, matching AdNetworkMgr,
  // which has no banner adapter for them.
  const struct {
    int32_t network;
    Kind kind;
  } layout[] = {
      {MyAdType::ADTYPE_ADMOB, Kind::Banner},   {MyAdType::ADTYPE_ADMOB, Kind::Interstitial},
      {MyAdType::ADTYPE_ADMOB, Kind::Rewarded}, {MyAdType::ADTYPE_FAN, Kind::Banner},
      {MyAdType::ADTYPE_FAN, Kind::Interstitial}, {MyAdType::ADTYPE_FAN, Kind::Rewarded},
      {MyAdType::ADTYPE_UNITY, Kind::Interstitial}, {MyAdType::ADTYPE_UNITY, Kind::Rewarded},
      {MyAdType::ADTYPE_ADLOVIN, Kind::Interstitial}, {MyAdType::ADTYPE_ADLOVIN, Kind::Rewarded},
      {MyAdType::ADTYPE_IRONSRC, Kind::Banner}, {MyAdType::ADTYPE_IRONSRC, Kind::Interstitial},
      {MyAdType::ADTYPE_IRONSRC, Kind::Rewarded},
  };
  for (const auto& l : layout) {
    Row row;
    row.network = l.network;
    row.kind = l.kind;
    const auto& list = l.kind == Kind::Banner         ? manager->listBanner
                       : l.kind == Kind::Interstitial ? manager->listInterstitial
                                                      : manager->listRewardedVideo;
    // The first unit of the network wins and later ones are ignored. Without a match row.unit
    // keeps its empty id, which the other methods read as "not configured".
    for (const MyAdType& unit : list) {
      if (unit.adType == l.network) {
        row.unit = unit;
        break;
      }
    }
    // The two escaped bytes are the UTF-8 form of a middle dot. The space after them also ends the
    // hex escape; a hex digit placed directly there would be read as part of it.
    row.label = networkLabel(l.network) + " \xC2\xB7 " +
                (l.kind == Kind::Banner ? "banner" : l.kind == Kind::Interstitial ? "interstitial" : "rewarded");
    rows_.push_back(std::move(row));
  }
  // Build() comes after the last row is added, since it walks rows_ once and its buttons keep row
  // indices. It comes before Note(), which needs the log text to exist to show the line.
  Build();
  Note("Networks started; the record is <data>/ads/events.jsonl");
}

void AdSandboxConsole::Build() {
  engine::World& w = world();
  engine::SceneObject& canvasObject = child(w, gameObject(), "ConsoleCanvas");
  auto& canvas = canvasObject.addComponent<engine::Canvas>();
  canvas.sortingOrder = 10;
  auto& scaler = canvasObject.addComponent<engine::CanvasScaler>();
  scaler.referenceResolution = {kWidth, kHeight};
  scaler.matchWidthOrHeight = 0.5f;
  canvas_ = &canvasObject;

  engine::SceneObject& paper = child(w, canvasObject, "Paper");
  paper.getOrAddComponent<engine::RectTransform>().stretch();
  paper.addComponent<engine::Image>().color = kPaper;

  label(w, paper, "Ad sandbox", 24, kHeight - 84, 400, 56, 40).bold = true;
  reachText_ = &label(w, paper, "", 24, kHeight - 140, 300, 44, 24);
  MakeButton(paper, "Offline", 340, kHeight - 138, 130, 40, [this] { SetReachable(false); });
  MakeButton(paper, "Online", 486, kHeight - 138, 130, 40, [this] { SetReachable(true); });

  // Rows step down by 56 from 936, so row i sits at 936 - 56 * i. The thirteenth is at 264 and the
  // loop leaves y at 208. The heading then goes to 228, the core buttons to 168, and the log gets
  // a height of 168 - 26 = 142. Adding rows shrinks the log.
  float y = kHeight - 200;
  for (size_t i = 0; i < rows_.size(); ++i, y -= 56) {
    Row& row = rows_[i];
    // Banner rows carry a third button starting at x 330 instead of 428, so their label uses the
    // smaller size. Wrapping is off to keep it on one line.
    label(w, paper, row.label, 20, y + 20, 400, 30, row.kind == Kind::Banner ? 19 : 21).wrap = false;
    row.status = &label(w, paper, row.unit.adID.empty() ? "no unit configured" : row.unit.adID, 20, y, 300, 22, 15);
    // A row without a unit gets no buttons, and update() skips it too, so its "no unit configured"
    // text stays.
    if (row.unit.adID.empty()) continue;
    if (row.kind == Kind::Banner) {
      // The buttons capture the index, not a reference to the row, and Load, Show and Hide check
      // it again before use.
      MakeButton(paper, "Load", 330, y + 5, 90, 42, [this, i] { Load(i); });
      MakeButton(paper, "Show", 428, y + 5, 90, 42, [this, i] { Show(i); });
      MakeButton(paper, "Hide", 526, y + 5, 90, 42, [this, i] { Hide(i); });
    } else {
      MakeButton(paper, "Load", 428, y + 5, 90, 42, [this, i] { Load(i); });
      MakeButton(paper, "Show", 526, y + 5, 90, 42, [this, i] { Show(i); });
    }
  }
  label(w, paper, "In-house mediation, by weight", 20, y + 20, 600, 34, 22).bold = true;
  y -= 40;
  MakeButton(paper, "Interstitial", 20, y, 190, 50, [this] { ShowCoreInterstitial(); });
  MakeButton(paper, "Rewarded", 224, y, 190, 50, [this] { ShowCoreRewarded(); });
  MakeButton(paper, "Banner", 428, y, 190, 50, [this] { ShowCoreBanner(); });
  logText_ = &label(w, paper, "", 20, 16, 600, y - 26, 15);
  logText_->vAlign = engine::VAlign::Top;
}

engine::SceneObject& AdSandboxConsole::MakeButton(engine::SceneObject& parent, std::string text, float x, float y,
                                                  float w, float h, std::function<void()> onClick) {
  engine::World& wd = world();
  // The name is built from the text before the label call below moves that text away.
  engine::SceneObject& o = child(wd, parent, "Button " + text);
  place(o, x, y, w, h);
  o.addComponent<engine::Image>().color = kButton;
  auto& b = o.addComponent<engine::Button>();
  engine::Text& t = label(wd, o, std::move(text), 0, 0, w, h, 20, engine::HAlign::Centre);
  // Replaces the rectangle set by label() so that the caption fills the button.
  t.rectTransform().stretch();
  // The callers' closures capture a raw this. The handle is tested first, so a click that arrives
  // after the console has gone does not run them.
  b.onClick.add([self = engine::Handle<AdSandboxConsole>(this), onClick = std::move(onClick)] {
    if (self) onClick();
  });
  return o;
}

// Readiness is asked from the adapters again each frame rather than remembered from load answers,
// so the status also follows units that were shown or that changed through the core buttons.
void AdSandboxConsole::update() {
  for (Row& row : rows_) {
    engine::Text* status = row.status.get();
    if (!status || row.unit.adID.empty()) continue;
    bool ready = false;
    if (row.kind == Kind::Banner) {
      if (IBannerController* b = AdNetworkMgr::GetBannerController(row.network)) ready = b->CanShowBanner(row.unit);
    } else if (IAdController* c = AdNetworkMgr::GetAdController(row.network)) {
      ready = row.kind == Kind::Interstitial ? c->CanShowInterstitial(row.unit) : c->CanShowRewardedVideo(row.unit);
    }
    status->text = (ready ? "ready  \xC2\xB7 " : "not ready  \xC2\xB7 ") + row.unit.adID;
  }
  if (engine::Text* r = reachText_.get()) {
    r->text = std::string("Network: ") + (world().device().online() ? "reachable" : "offline");
  }
}

void AdSandboxConsole::Note(std::string line) {
  log_.push_back(std::move(line));
  // Keeps the newest ten lines: adding an eleventh removes the oldest. The whole text is then
  // rebuilt from what remains.
  if (log_.size() > 10) log_.erase(log_.begin());
  if (engine::Text* t = logText_.get()) {
    std::string all;
    for (const auto& l : log_) all += l + "\n";
    t->text = all;
  }
}

void AdSandboxConsole::Load(size_t i) {
  // This method is public, so the index may come from elsewhere than a button; a bad index or an
  // unconfigured row is ignored without a log line.
  if (i >= rows_.size() || rows_[i].unit.adID.empty()) return;
  const Row& row = rows_[i];
  engine::Handle<AdSandboxConsole> self(this);
  const std::string name = row.label;
  // May run long after this call, or during it. In the second case the "loaded" line appears above
  // "load asked".
  auto loaded = [self, name](bool ok) {
    if (AdSandboxConsole* c = self.get()) c->Note(name + ": loaded " + yesNo(ok));
  };
  bool asked = false;
  if (row.kind == Kind::Banner) {
    if (IBannerController* b = AdNetworkMgr::GetBannerController(row.network)) asked = b->ReloadBanner(row.unit, loaded);
  } else if (IAdController* c = AdNetworkMgr::GetAdController(row.network)) {
    asked = row.kind == Kind::Interstitial ? c->ReloadInterstitial(row.unit, loaded)
                                           : c->ReloadRewardedVideo(row.unit, loaded);
  }
  // Tells only whether the adapter accepted the request; it is false as well when there is no
  // adapter. The result of the load comes through the callback.
  Note(name + ": load asked (" + yesNo(asked) + ")");
}

void AdSandboxConsole::Show(size_t i) {
  if (i >= rows_.size() || rows_[i].unit.adID.empty()) return;
  const Row& row = rows_[i];
  engine::Handle<AdSandboxConsole> self(this);
  const std::string name = row.label;
  if (row.kind == Kind::Banner) {
    IBannerController* b = AdNetworkMgr::GetBannerController(row.network);
    // A banner show answers directly, so one line is enough; the other kinds log the start here
    // and the end through their callback.
    Note(name + ": shown " + yesNo(b && b->ShowBanner(row.unit)));
    return;
  }
  IAdController* c = AdNetworkMgr::GetAdController(row.network);
  if (!c) return;
  const bool rewarded = row.kind == Kind::Rewarded;
  // The flag means different things by kind: for a rewarded video whether the reward was earned,
  // for an interstitial whether it finished.
  auto done = [self, name, rewarded](bool ok) {
    if (AdSandboxConsole* con = self.get()) con->Note(name + (rewarded ? ": rewarded " : ": finished ") + yesNo(ok));
  };
  const bool started = rewarded ? c->ShowRewardedVideo(row.unit, done) : c->ShowInterstitial(row.unit, done);
  Note(name + ": show started " + yesNo(started));
}

void AdSandboxConsole::Hide(size_t i) {
  if (i >= rows_.size() || rows_[i].kind != Kind::Banner) return;
  if (IBannerController* b = AdNetworkMgr::GetBannerController(rows_[i].network)) {
    Note(rows_[i].label + ": hidden " + yesNo(b->HideBanner(rows_[i].unit)));
  }
}

// Unlike Show(), this names no unit: the manager picks one itself. Two lines are logged, one for
// the immediate answer and one when the advert ends.
void AdSandboxConsole::ShowCoreInterstitial() {
  engine::Handle<AdSandboxConsole> self(this);
  const bool asked = MyAdsManager::getInstance()->ShowInterstitial([self](bool ok) {
    if (AdSandboxConsole* c = self.get()) c->Note("core interstitial: finished " + yesNo(ok));
  });
  Note("core interstitial: show " + yesNo(asked));
}

void AdSandboxConsole::ShowCoreRewarded() {
  engine::Handle<AdSandboxConsole> self(this);
  const bool asked = MyAdsManager::getInstance()->ShowRewardVideo([self](bool ok) {
    if (AdSandboxConsole* c = self.get()) c->Note("core rewarded: rewarded " + yesNo(ok));
  });
  Note("core rewarded: show " + yesNo(asked));
}

void AdSandboxConsole::ShowCoreBanner() { Note("core banner: shown " + yesNo(MyAdsManager::getInstance()->ShowBanner())); }

void AdSandboxConsole::SetReachable(bool reachable) {
  // The engine is preferred because its switch reaches beyond this world. Without a current engine
  // only the world's own device changes, which is also what the "Network" text reads.
  if (engine::Engine* eng = engine::Engine::current()) {
    eng->setReachable(reachable);
  } else {
    world().device().setReachability(reachable ? engine::NetworkReachability::ViaLocalArea
                                               : engine::NetworkReachability::NotReachable);
  }
  Note(reachable ? "network reachable" : "network offline");
}

// The registered name is the same string that typeName() answers; change them together.
void RegisterAdSandboxConsole(engine::ComponentRegistry& registry) {
  registry.add<AdSandboxConsole>("AdSandboxConsole");
}

}  // namespace ink

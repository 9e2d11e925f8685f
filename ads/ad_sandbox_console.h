#pragma once
// AdSandboxConsole: the scene "AdSandbox" (`inktrail --scene AdSandbox`), a
// tester's console for the in-house mediation in the ad network sandbox.
// It starts the networks and the in-house core with the packaged (or
// remote) ad configuration, banners on, and offers a row per network and
// kind (the first configured unit of that network): Load asks the adapter
// to reload the unit, Show shows it (banners: Show / Hide), and a status
// that says whether it is ready. The last row asks the core itself
// (interstitial, rewarded video, banner, by weight). A switch turns the
// network reachability off and on (Engine::setReachable, which the HTTP
// client shares). Results appear in the log lines at the bottom; the
// sandbox's record is "<data>/ads/events.jsonl" (docs/sandbox.md).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ads/common/my_ad_type.h"
#include "engine/base/handle.h"
#include "engine/core/component.h"

namespace engine {
class ComponentRegistry;
class SceneObject;
class Text;
}  // namespace engine

namespace ink {

class AdSandboxConsole : public engine::Component {
 public:
  std::string_view typeName() const override { return "AdSandboxConsole"; }

  enum class Kind { Banner, Interstitial, Rewarded };
  struct Row {
    int32_t network = 0;
    Kind kind = Kind::Interstitial;
    std::string label;
    MyAdType unit;  // empty id: none configured
    engine::Handle<engine::Text> status;
  };

  const std::vector<Row>& rows() const { return rows_; }
  // The log lines shown at the bottom, oldest first.
  const std::vector<std::string>& log() const { return log_; }

  // What the buttons do (also for tests).
  void Load(size_t row);
  void Show(size_t row);
  void Hide(size_t row);
  void ShowCoreInterstitial();
  void ShowCoreRewarded();
  void ShowCoreBanner();
  void SetReachable(bool reachable);

 protected:
  void start() override;
  void update() override;

 private:
  void Build();
  void Note(std::string line);
  engine::SceneObject& MakeButton(engine::SceneObject& parent, std::string label, float x, float y, float w, float h,
                                  std::function<void()> onClick);

  std::vector<Row> rows_;
  std::vector<std::string> log_;
  engine::Handle<engine::Text> logText_;
  engine::Handle<engine::Text> reachText_;
  engine::Handle<engine::SceneObject> canvas_;
};

void RegisterAdSandboxConsole(engine::ComponentRegistry& registry);

}  // namespace ink

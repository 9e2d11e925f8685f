/*
 * A test component that turns its lifecycle callbacks into checkable data: one-time and
 * state-change callbacks become text entries in order, while the per-frame ones only raise
 * counters and so keep the log short.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

namespace test {

// Records its lifecycle calls into a shared log.
class Recorder : public engine::Component {
 public:
  std::shared_ptr<std::vector<std::string>> log;
  std::string tag = "r";
  std::string_view typeName() const override { return "Recorder"; }
  int updates = 0, fixedUpdates = 0, lateUpdates = 0;

 protected:
  void put(const char* what) {
    // Without a log the call is dropped; otherwise put("awake") with the default tag appends
    // "r.awake".
    if (log) log->push_back(tag + "." + what);
  }
  void awake() override { put("awake"); }
  void onEnable() override { put("enable"); }
  void start() override { put("start"); }
  void update() override { ++updates; }
  void fixedUpdate() override { ++fixedUpdates; }
  void lateUpdate() override { ++lateUpdates; }
  void onDisable() override { put("disable"); }
  void onDestroy() override { put("destroy"); }
  void onApplicationPause(bool p) override { put(p ? "pause" : "resume"); }
};

}  // namespace test

#pragma once
// Scripted input: JSON lines, one event each, played by real time since start.
//
//   {"t": 1.25, "touch": "down"|"move"|"up"|"cancel", "id": 0, "x": 320, "y": 568}
//   {"t": 1.30, "touch": "move", "wx": 1.5, "wy": -2.0}      (world units, through the main camera)
//   {"t": 3.0, "key": "back"}
//
// `t` is seconds of real time since start, x/y screen pixels with the
// origin at the bottom-left. Each event takes effect in the first frame at
// or after its time; nothing is interpolated; a held touch between events
// reports Stationary. Blank lines and lines starting with '#' are skipped.
// A touch id is a whole number 0..2147483647; x/y and wx/wy lie within
// -1000000..1000000; a key given twice in one line is an error.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/input.h"

namespace engine {

class World;

struct ScriptedEvent {
  double t = 0;
  InputEvent event;
  bool world = false;  // position is in world units
  int line = 0;
};

class InputScript {
 public:
  // Parses a script; on failure answers none and sets `error` ("line 3: ...").
  static std::optional<InputScript> parse(const std::string& text, std::string* error);
  static std::optional<InputScript> load(const std::string& file, std::string* error);

  // Queues into the world's input every event whose time has come.
  void feed(World& world);
  bool finished() const { return next_ >= events_.size(); }
  const std::vector<ScriptedEvent>& events() const { return events_; }
  // The time of the last event.
  double duration() const { return events_.empty() ? 0 : events_.back().t; }

 private:
  std::vector<ScriptedEvent> events_;
  size_t next_ = 0;
};

}  // namespace engine

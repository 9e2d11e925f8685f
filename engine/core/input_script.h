#pragma once
// Scripted input: JSON lines, one event each, played by real time since start.
//
//   {"t": 1.25, "touch": "down"|"move"|"up"|"cancel", "id": 0, "x": 320, "y": 568}
//   {"t": 1.30, "touch": "move", "wx": 1.5, "wy": -2.0}      (world units, through the main camera)
//   {"t": 3.0, "key": "back"}
//   {"t": 5.0, "tap": "UI/HudBottom/BtnHint", "id": 0}          (a tap on a UI element)
//
// `t` is seconds of real time since start, x/y screen pixels with the
// origin at the bottom-left. Each event takes effect in the first frame at
// or after its time; nothing is interpolated; a held touch between events
// reports Stationary. Blank lines and lines starting with '#' are skipped.
//
// A tap presses the centre of the active UI element at an object path (the
// names from a root object down, "/" between them; `id` defaults to 0):
// the touch goes down in the frame of its time and up in the next one, so
// a button under it clicks. The path is looked up when the tap is due,
// through the script's TapLocator (the Engine gives it one that knows the
// canvases); a path that names no object, an inactive one or one that is
// no UI element is an error naming the line and the path: the tap is
// skipped and the error is kept for takeErrors().
// A touch id is a whole number 0..2147483647; x/y and wx/wy lie within
// -1000000..1000000; a key given twice in one line is an error.

#include <functional>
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
  std::string tap;     // a tap on the UI element at this object path (event.kind is Down)
  int line = 0;
};

// Where a tap on the UI element at `path` presses, in screen pixels; none
// with `error` set ("no such object", "is inactive", ...) when it cannot.
using TapLocator = std::function<std::optional<Vec2>(World& world, const std::string& path, std::string* error)>;

class InputScript {
 public:
  // Parses a script; on failure answers none and sets `error` ("line 3: ...").
  static std::optional<InputScript> parse(const std::string& text, std::string* error);
  static std::optional<InputScript> load(const std::string& file, std::string* error);

  // Queues into the world's input every event whose time has come (and the
  // lift of a tap that went down in the frame before).
  void feed(World& world);
  bool finished() const { return next_ >= events_.size() && pendingUps_.empty(); }
  void setTapLocator(TapLocator locator) { locator_ = std::move(locator); }
  // The errors of taps since the last call ("line 4: tap \"A/B\": is inactive").
  std::vector<std::string> takeErrors();
  const std::vector<ScriptedEvent>& events() const { return events_; }
  // The time of the last event.
  double duration() const { return events_.empty() ? 0 : events_.back().t; }

 private:
  std::vector<ScriptedEvent> events_;
  size_t next_ = 0;
  std::vector<InputEvent> pendingUps_;
  TapLocator locator_;
  std::vector<std::string> errors_;
};

}  // namespace engine

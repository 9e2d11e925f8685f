/*
 * Turns JSON lines into a time-sorted list of input events and replays it into a world's Input.
 * parse() gives up at the first bad line, while load() adds the file name to its message. feed()
 * moves the cursor next_ through the sorted list, and has to run before Input::beginFrame() for an
 * event to act in the same frame. Tap paths and world positions are resolved only in feed(),
 * because they depend on the UI and camera of that moment.
 */
#include "engine/core/input_script.h"

#include <algorithm>
#include <filesystem>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/base/json_document.h"
#include "engine/core/camera.h"
#include "engine/core/world.h"

namespace engine {

namespace {

// An event is one flat object; screen pixels and world units far beyond any
// screen are refused (they would overflow the conversions that follow).
const JsonLimits kLineLimits{64u << 10, 8, true};
// Tested as a double before narrowing to float. Near this bound a float still resolves steps of
// 0.0625.
constexpr double kMaxCoordinate = 1e6;

}  // namespace

std::optional<InputScript> InputScript::parse(const std::string& text, std::string* error) {
  InputScript s;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(number) + ": " + why;
    return std::nullopt;
  };
  while (std::getline(in, line)) {
    ++number;
    // Counting '\r' as blank lets empty lines of a CRLF file be skipped. Skipped lines still
    // advance the number used in messages.
    auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    JsonReadResult read = parseJson(line, "not JSON", kLineLimits);
    if (!read) return fail(read.error);
    if (!read.value->is_object()) return fail("not a JSON object");
    const nlohmann::json& j = *read.value;
    if (!j.contains("t") || !j["t"].is_number()) return fail("needs a number \"t\" (seconds)");
    ScriptedEvent e;
    e.line = number;
    e.t = j["t"].get<double>();
    if (e.t < 0) return fail("\"t\" must not be negative");
    if (j.contains("tap")) {
      if (!j["tap"].is_string() || j["tap"].get<std::string>().empty())
        return fail("\"tap\" needs the object path of a UI element, such as \"UI/BtnPlay\"");
      if (j.contains("touch") || j.contains("key")) return fail("give one of \"touch\", \"key\" or \"tap\"");
      e.tap = j["tap"].get<std::string>();
      e.event.kind = InputEvent::Kind::Down;
      if (j.contains("id")) {
        // The integer test also turns away 1.0, which the JSON library holds as a float.
        const auto id = jsonToInt(j["id"], 0, std::numeric_limits<int>::max());
        if (!j["id"].is_number_integer() || !id) return fail("\"id\" must be a whole number 0..2147483647");
        e.event.id = static_cast<int>(*id);
      }
    } else if (j.contains("key")) {
      if (j["key"] != "back") return fail("unknown key (only \"back\")");
      e.event.kind = InputEvent::Kind::Back;
    } else if (j.contains("touch") && j["touch"].is_string()) {
      const std::string kind = j["touch"].get<std::string>();
      if (kind == "down") e.event.kind = InputEvent::Kind::Down;
      else if (kind == "move") e.event.kind = InputEvent::Kind::Move;
      else if (kind == "up") e.event.kind = InputEvent::Kind::Up;
      else if (kind == "cancel") e.event.kind = InputEvent::Kind::Cancel;
      else return fail("\"touch\" must be down, move, up or cancel");
      if (j.contains("id")) {
        const auto id = jsonToInt(j["id"], 0, std::numeric_limits<int>::max());
        if (!j["id"].is_number_integer() || !id) return fail("\"id\" must be a whole number 0..2147483647");
        e.event.id = static_cast<int>(*id);
      }
      const bool screen = j.contains("x") || j.contains("y");
      const bool world = j.contains("wx") || j.contains("wy");
      // Equal flags mean neither pair or a mix: {"x": 1, "wy": 2} sets both and is refused.
      if (screen == world) return fail("give either \"x\" and \"y\" (pixels) or \"wx\" and \"wy\" (world units)");
      const char* kx = screen ? "x" : "wx";
      const char* ky = screen ? "y" : "wy";
      if (!j.contains(kx) || !j.contains(ky) || !j[kx].is_number() || !j[ky].is_number())
        return fail(std::string("needs numbers \"") + kx + "\" and \"" + ky + "\"");
      const double px = j[kx].get<double>(), py = j[ky].get<double>();
      if (std::fabs(px) > kMaxCoordinate || std::fabs(py) > kMaxCoordinate)
        return fail(std::string("\"") + kx + "\" and \"" + ky + "\" must be within -1000000..1000000");
      e.event.position = {static_cast<float>(px), static_cast<float>(py)};
      e.world = world;
    } else {
      return fail("needs \"touch\", \"key\" or \"tap\"");
    }
    s.events_.push_back(e);
  }
  // feed() stops at the first event that is not due, so the list must be in time order. Stability
  // keeps file order for equal times: a down and an up both at 2.0 stay in that sequence.
  std::stable_sort(s.events_.begin(), s.events_.end(),
                   [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.t < b.t; });
  return s;
}

std::optional<InputScript> InputScript::load(const std::string& file, std::string* error) {
  auto refuse = [&](const std::string& why) {
    if (error) *error = file + ": " + why;
    return std::nullopt;
  };
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (!std::filesystem::exists(status)) return refuse("no such file");
  // Some platforms open a folder as a stream and fail only on reading, so it is ruled out first.
  if (std::filesystem::is_directory(status)) return refuse("is a folder, not a file of scripted touches");
  std::ifstream in(file, std::ios::binary);
  if (!in) return refuse("cannot be read");
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return refuse("cannot be read");
  auto s = parse(ss.str(), error);
  if (!s && error) *error = file + ": " + *error;
  return s;
}

std::vector<std::string> InputScript::takeErrors() {
  std::vector<std::string> out;
  out.swap(errors_);
  return out;
}

// Lifts go in ahead of new events, so a second tap with the same id finds the first one ended.
// Input then holds the new down back for one frame instead of merging the two touches.
void InputScript::feed(World& world) {
  // A tap that went down in the last frame lifts in this one.
  for (const InputEvent& up : pendingUps_) world.input().push(up);
  pendingUps_.clear();
  // The frame about to run reads the clock at this time.
  const double now = world.clock().now();
  // The tolerance absorbs rounding: ten steps of 0.1 sum to 0.9999999999999999, and an event at
  // 1.0 still counts as due. After a long frame the loop plays the whole backlog in order.
  while (next_ < events_.size() && events_[next_].t <= now + 1e-9) {
    // Works on a copy, so events() keeps the scripted positions. The cursor moves first, so a
    // failed tap is not retried.
    ScriptedEvent e = events_[next_++];
    if (!e.tap.empty()) {
      std::string why;
      std::optional<Vec2> at = locator_ ? locator_(world, e.tap, &why) : std::nullopt;
      if (!at) {
        if (!locator_) why = "no UI to tap in this run";
        errors_.push_back("line " + std::to_string(e.line) + ": tap \"" + e.tap + "\": " + why);
        continue;
      }
      e.event.position = *at;
      world.input().push(e.event);
      // Held until the next feed() call; finished() stays false until then.
      pendingUps_.push_back({InputEvent::Kind::Up, e.event.id, *at});
      continue;
    }
    if (e.world) {
      if (Camera* cam = world.mainCamera()) {
        Vec3 s = cam->worldToScreenPoint({e.event.position.x, e.event.position.y, 0});
        e.event.position = {s.x, s.y};
      }
    }
    world.input().push(e.event);
  }
}

}  // namespace engine

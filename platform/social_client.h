#pragma once
// Social-network stand-in: the app-event log that the event logger may
// copy its events to.
//
// The client is initialised, when it is made, only when the sandbox says so
// ({"social": {"enabled": true}}); the game itself never initialises it.
//
// Records, under "<data>/social/" (only when enabled):
// - app_events.jsonl: one line per accepted app event, in call order,
//     {"t": 12.5, "name": "lv_start", "value_to_sum": null,
//      "params": [{"name": "lv_cur", "value": 3}, ...]}
//   "t" is real seconds from the injected clock (default: since the client
//   was made); parameters keep the caller's order, numbers stay numbers.
//   The file holds one run (the previous run's moves to
//   app_events.previous.jsonl).
//
// Before the client is initialised (and always when it is disabled) app
// events are ignored; the first ignored call says so in one console
// warning, later ones are silent.
//
// Limits (as the real service): event and parameter names have 1 to 40
// characters, ASCII letters, digits, '_', '-' and spaces, and start with a
// letter, a digit or '_'; at most 25 parameters; text values up to 100
// characters; numbers finite. An event that breaks one is dropped whole,
// with a console warning "Social: ...".
//
// Threads: every operation may be called from any thread; one lock
// serialises them.

#include <array>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/analytics_client.h"
#include "platform/clock.h"
#include "platform/record_files.h"
#include "platform/sandbox.h"

namespace platform {

// The "social" section of the sandbox.
struct SocialSettings {
  bool enabled = false;  // the client initialises

  static constexpr std::array<std::string_view, 1> KEYS = {"enabled"};
  // Throws SandboxError on a value of the wrong type.
  static SocialSettings fromSection(const SandboxSection& section);
};

class SocialClient {
 public:
  static constexpr size_t MAX_NAME = 40;
  static constexpr size_t MAX_PARAMETERS = 25;
  static constexpr size_t MAX_TEXT_VALUE = 100;

  explicit SocialClient(std::filesystem::path dataFolder, SocialSettings settings = {}, RealClock clock = {});
  SocialClient(const SocialClient&) = delete;
  SocialClient& operator=(const SocialClient&) = delete;

  bool isInitialized() const;

  // Records one app event: its name, the value to sum (none: no value) and
  // its parameters. Answers false when it was ignored or dropped (see
  // above).
  bool logAppEvent(std::string_view name, std::optional<double> valueToSum = std::nullopt,
                   const std::vector<EventParameter>& parameters = {});

  std::filesystem::path appEventsFile() const;

 private:
  const std::filesystem::path folder_;
  RealClock clock_;
  mutable std::mutex mutex_;
  JsonLinesFile appEvents_;
  const bool initialized_;
  bool warnedNotInitialized_ = false;
};

}  // namespace platform

#pragma once
// Crash-reporting stand-in: non-fatal reports, with the breadcrumb log
// lines and custom keys that go with them, recorded under
// "<data>/analytics/crash_reports.jsonl", one line per report:
//
//   {"t": 3.5, "type": "non_fatal", "exception": "std::runtime_error",
//    "message": "...", "context": "...", "user_id": null,
//    "logs": ["..."], "keys": {"name": "value"}}
//
// "t" is real seconds from the injected clock (default: since the reporter
// was made); "exception" is the exception's type, empty for
// recordNonFatal(); "context" is the stack or whatever text the caller has
// about where it failed. The file holds one run (the previous run's moves
// to crash_reports.previous.jsonl). Each report also writes the engine
// console warning "CrashReporter: non-fatal: <message>".
//
// Limits: the breadcrumb log keeps its most recent 64 KiB; at most 64
// custom keys (further keys are ignored with a warning); keys and values
// are cut to 1024 bytes (the log lines to 64 KiB). With collection off nothing is recorded.
//
// Threads: every operation may be called from any thread; one lock
// serialises them.

#include <array>
#include <cstddef>
#include <deque>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/record_files.h"
#include "platform/sandbox.h"

namespace platform {

// The "crash" section of the sandbox.
struct CrashSettings {
  bool collectionEnabled = true;

  static constexpr std::array<std::string_view, 1> KEYS = {"collection_enabled"};
  // Throws SandboxError on a value of the wrong type.
  static CrashSettings fromSection(const SandboxSection& section);
};

class CrashReporter {
 public:
  static constexpr size_t MAX_LOG_BYTES = 64 * 1024;
  static constexpr size_t MAX_CUSTOM_KEYS = 64;
  static constexpr size_t MAX_KEY_TEXT = 1024;

  explicit CrashReporter(std::filesystem::path dataFolder, CrashSettings settings = {}, RealClock clock = {});
  CrashReporter(const CrashReporter&) = delete;
  CrashReporter& operator=(const CrashReporter&) = delete;

  // A non-fatal failure: its message and a stack or context text.
  void recordNonFatal(std::string_view message, std::string_view context = {});
  // The same for a caught exception: its type and what().
  void recordException(const std::exception& exception, std::string_view context = {});

  // A breadcrumb line carried by the following reports.
  void log(std::string_view line);
  void setCustomKey(std::string_view key, std::string_view value);
  void setUserId(std::optional<std::string_view> id);

  void setCrashCollectionEnabled(bool enabled);
  bool crashCollectionEnabled() const;

  // Reports recorded by this reporter.
  size_t reportCount() const;
  std::filesystem::path reportsFile() const;

 private:
  void record(std::string_view type, std::string_view exception, std::string_view message,
              std::string_view context);

  const std::filesystem::path folder_;
  RealClock clock_;
  mutable std::mutex mutex_;
  JsonLinesFile reports_;
  bool enabled_ = true;
  std::deque<std::string> logs_;
  size_t logBytes_ = 0;
  std::map<std::string, std::string> keys_;
  bool warnedKeys_ = false;
  std::optional<std::string> userId_;
  size_t count_ = 0;
};

}  // namespace platform

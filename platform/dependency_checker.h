#pragma once
// Dependency check and repair of the analytics / remote-config service, as
// the real client does it before first use (on a phone: the platform's
// services present and up to date).
//
// The sandbox section "dependencies" sets the status the check answers
// (default "available") and whether a repair makes it available (default
// yes). A repair lasts for this checker's life; the next run starts from
// the sandbox status again.
//
// Asynchronous like the real client: every callback runs on the checker's
// worker thread, never inside the call that started it. Calls may come
// from any thread. Destroying the checker drops callbacks that have not
// run yet; never destroy it from one of its callbacks.

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sandbox.h"
#include "platform/worker.h"

namespace platform {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdating,
  UnavailableUpdateRequired,
  UnavailableOther,
};

// "Available", "UnavailableMissing", ...
std::string_view toString(DependencyStatus status);
// The sandbox spelling: "available", "unavailable_missing", ...
std::string_view sandboxName(DependencyStatus status);
std::optional<DependencyStatus> parseDependencyStatus(std::string_view sandboxName);

// The "dependencies" section of the sandbox.
struct DependencySettings {
  DependencyStatus status = DependencyStatus::Available;
  bool repairable = true;  // fixDependencies() makes the status Available

  static constexpr std::array<std::string_view, 2> KEYS = {"status", "repairable"};
  // Throws SandboxError on a value of the wrong type or an unknown status.
  static DependencySettings fromSection(const SandboxSection& section);
};

class DependencyChecker {
 public:
  using StatusCallback = std::function<void(DependencyStatus)>;

  explicit DependencyChecker(DependencySettings settings = {});
  ~DependencyChecker();
  DependencyChecker(const DependencyChecker&) = delete;
  DependencyChecker& operator=(const DependencyChecker&) = delete;

  // Answers the current status.
  void checkDependencies(StatusCallback done);
  // Tries to repair; `done` runs when the attempt is over (check again to
  // learn the outcome).
  void fixDependencies(std::function<void()> done);
  // Checks, repairs when unavailable, and answers the status after that.
  void checkAndFixDependencies(StatusCallback done);

 private:
  DependencyStatus repair();
  DependencyStatus current();

  const bool repairable_;
  std::mutex mutex_;
  DependencyStatus status_;
  std::unique_ptr<Worker> worker_;
};

}  // namespace platform

/*
 * Holds one dependency status, seeded from the sandbox settings, and answers or repairs it through
 * tasks posted to a worker. Each task reads or changes the status under the mutex, then runs the
 * caller's callback with the lock released. A single name table serves both the display texts and
 * the parsing of sandbox spellings.
 */
#include "platform/dependency_checker.h"

#include <array>
#include <utility>

namespace platform {

namespace {

struct Names {
  DependencyStatus status;
  std::string_view display;
  std::string_view sandbox;
};

// A new status needs a row here; without one, both name lookups fall back to the "other" texts and
// parsing cannot yield it.
constexpr std::array<Names, 8> kNames = {{
    {DependencyStatus::Available, "Available", "available"},
    {DependencyStatus::UnavailableDisabled, "UnavailableDisabled", "unavailable_disabled"},
    {DependencyStatus::UnavailableInvalid, "UnavailableInvalid", "unavailable_invalid"},
    {DependencyStatus::UnavailableMissing, "UnavailableMissing", "unavailable_missing"},
    {DependencyStatus::UnavailablePermission, "UnavailablePermission", "unavailable_permission"},
    {DependencyStatus::UnavailableUpdating, "UnavailableUpdating", "unavailable_updating"},
    {DependencyStatus::UnavailableUpdateRequired, "UnavailableUpdateRequired", "unavailable_update_required"},
    {DependencyStatus::UnavailableOther, "UnavailableOther", "unavailable_other"},
}};

}  // namespace

std::string_view toString(DependencyStatus status) {
  for (const Names& n : kNames) {
    if (n.status == status) return n.display;
  }
  return "UnavailableOther";
}

std::string_view sandboxName(DependencyStatus status) {
  for (const Names& n : kNames) {
    if (n.status == status) return n.sandbox;
  }
  return "unavailable_other";
}

std::optional<DependencyStatus> parseDependencyStatus(std::string_view name) {
  for (const Names& n : kNames) {
    if (n.sandbox == name) return n.status;
  }
  return std::nullopt;
}

DependencySettings DependencySettings::fromSection(const SandboxSection& section) {
  DependencySettings s;
  const std::string status = section.getString("status", std::string(sandboxName(s.status)));
  auto parsed = parseDependencyStatus(status);
  if (!parsed) {
    std::string known;
    for (const Names& n : kNames) known += (known.empty() ? "" : ", ") + std::string(n.sandbox);
    // The code below dereferences the parsed value, so it relies on this call throwing.
    section.fail("status", "is \"" + status + "\"; expected one of " + known);
  }
  s.status = *parsed;
  s.repairable = section.getBool("repairable", s.repairable);
  return s;
}

DependencyChecker::DependencyChecker(DependencySettings settings)
    : repairable_(settings.repairable), status_(settings.status), worker_(std::make_unique<Worker>()) {}

// Ends the worker while the mutex and status its tasks use still exist.
DependencyChecker::~DependencyChecker() { worker_.reset(); }

DependencyStatus DependencyChecker::current() {
  std::lock_guard lock(mutex_);
  return status_;
}

DependencyStatus DependencyChecker::repair() {
  std::lock_guard lock(mutex_);
  // When not repairable, the status stays as it was and is returned unchanged.
  if (repairable_) status_ = DependencyStatus::Available;
  return status_;
}

void DependencyChecker::checkDependencies(StatusCallback done) {
  worker_->post([this, done = std::move(done)] {
    const DependencyStatus status = current();
    if (done) done(status);
  });
}

void DependencyChecker::fixDependencies(std::function<void()> done) {
  worker_->post([this, done = std::move(done)] {
    repair();
    // An empty callback is allowed; the repair still takes place. The callback gets no outcome, so
    // a failed repair looks the same here as a successful one.
    if (done) done();
  });
}

void DependencyChecker::checkAndFixDependencies(StatusCallback done) {
  worker_->post([this, done = std::move(done)] {
    DependencyStatus status = current();
    // Starting from UnavailableMissing, the callback gets Available if repairable, otherwise
    // UnavailableMissing again.
    if (status != DependencyStatus::Available) status = repair();
    if (done) done(status);
  });
}

}  // namespace platform

/*
 * Collects breadcrumb lines, custom keys and a user id in memory and writes a snapshot of them
 * with each non-fatal report. Both public report calls funnel into one private method, which
 * appends a JSON line to the records file. One mutex guards the shared state, and console warnings
 * go out after it is released. Turning collection off stops reports and breadcrumbs, while keys
 * and the user id can still be set.
 */
#include "platform/crash_reporter.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/base/console.h"

namespace platform {

namespace {

// The demangler allocates its result with malloc, hence std::free as the deleter. If demangling
// fails, the raw type name is used.
std::string typeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

std::string cut(std::string_view text, size_t maxBytes) { return std::string(text.substr(0, maxBytes)); }

}  // namespace

CrashSettings CrashSettings::fromSection(const SandboxSection& section) {
  CrashSettings s;
  s.collectionEnabled = section.getBool("collection_enabled", s.collectionEnabled);
  return s;
}

CrashReporter::CrashReporter(std::filesystem::path dataFolder, CrashSettings settings, RealClock clock)
    : folder_(std::move(dataFolder) / "analytics"),
      clock_(clock ? std::move(clock) : steadyClockFromNow()),
      enabled_(settings.collectionEnabled) {
  const std::string error = reports_.open(reportsFile());
  if (!error.empty()) engine::console::warning("CrashReporter: " + error);
}

std::filesystem::path CrashReporter::reportsFile() const { return folder_ / "crash_reports.jsonl"; }

void CrashReporter::recordNonFatal(std::string_view message, std::string_view context) {
  record("non_fatal", {}, message, context);
}

void CrashReporter::recordException(const std::exception& exception, std::string_view context) {
  // typeid on a reference to a polymorphic class gives the dynamic type, so a std::runtime_error
  // is named as such.
  record("non_fatal", typeName(typeid(exception)), exception.what(), context);
}

void CrashReporter::record(std::string_view type, std::string_view exception, std::string_view message,
                           std::string_view context) {
  {
    std::lock_guard lock(mutex_);
    // Leaves before the console warning too, so a disabled reporter is silent.
    if (!enabled_) return;
    nlohmann::ordered_json line;
    line["t"] = clock_();
    line["type"] = type;
    line["exception"] = exception;
    line["message"] = message;
    line["context"] = context;
    line["user_id"] = userId_ ? nlohmann::ordered_json(*userId_) : nlohmann::ordered_json(nullptr);
    line["logs"] = nlohmann::ordered_json::array();
    // Breadcrumbs are copied, not drained, so later reports carry them again.
    for (const std::string& l : logs_) line["logs"].push_back(l);
    line["keys"] = nlohmann::ordered_json::object();
    for (const auto& [k, v] : keys_) line["keys"][k] = v;
    reports_.append(line);
    ++count_;
  }
  engine::console::warning("CrashReporter: non-fatal: " + std::string(message));
}

void CrashReporter::log(std::string_view line) {
  std::lock_guard lock(mutex_);
  if (!enabled_) return;
  std::string kept = cut(line, MAX_LOG_BYTES);
  logBytes_ += kept.size();
  logs_.push_back(std::move(kept));
  // Drops the oldest lines until the total fits: 65,000 bytes held plus a 1,000-byte line makes
  // 66,000, over 65,536, so lines leave the front. The new line alone never exceeds the limit, so
  // it survives.
  while (logBytes_ > MAX_LOG_BYTES) {
    logBytes_ -= logs_.front().size();
    logs_.pop_front();
  }
}

void CrashReporter::setCustomKey(std::string_view key, std::string_view value) {
  bool warn = false;
  {
    std::lock_guard lock(mutex_);
    std::string k = cut(key, MAX_KEY_TEXT);
    // Looks up the cut key, so names sharing their first 1024 bytes are one entry. An existing key
    // can still be updated when the map is full.
    auto it = keys_.find(k);
    if (it != keys_.end()) {
      it->second = cut(value, MAX_KEY_TEXT);
    } else if (keys_.size() < MAX_CUSTOM_KEYS) {
      keys_.emplace(std::move(k), cut(value, MAX_KEY_TEXT));
    } else if (!warnedKeys_) {
      warnedKeys_ = warn = true;
    }
  }
  if (warn) {
    engine::console::warning("CrashReporter: more than " + std::to_string(MAX_CUSTOM_KEYS) +
                             " custom keys; further keys are ignored");
  }
}

void CrashReporter::setUserId(std::optional<std::string_view> id) {
  std::lock_guard lock(mutex_);
  // An empty id counts as none and is reported as null.
  if (id && !id->empty()) {
    userId_ = cut(*id, MAX_KEY_TEXT);
  } else {
    userId_.reset();
  }
}

void CrashReporter::setCrashCollectionEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  enabled_ = enabled;
}

bool CrashReporter::crashCollectionEnabled() const {
  std::lock_guard lock(mutex_);
  return enabled_;
}

size_t CrashReporter::reportCount() const {
  std::lock_guard lock(mutex_);
  return count_;
}

}  // namespace platform

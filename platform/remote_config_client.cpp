/*
 * Fetches key and text pairs from an HTTP address or a file and serves them over in-app defaults.
 * fetch() decides at once whether the cache, a refusal or the source answers, and the outcome
 * reaches complete() on the worker, which stores new values as the fetched document and runs the
 * waiting callbacks. Readers see only the active document, so new values show after activate()
 * copies the fetched one over it. Both documents are saved under the data folder and loaded at the
 * next start. One mutex guards them, the defaults, the fetch state and the waiting callbacks, and
 * is released before callbacks run.
 */
#include "platform/remote_config_client.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/base/console.h"
#include "engine/net/http_client.h"
#include "engine/base/json_document.h"
#include "engine/base/stored_file.h"
#include "platform/record_files.h"
#include "platform/worker.h"

namespace platform {

namespace {

bool isHttpUrl(std::string_view source) { return source.starts_with("http://") || source.starts_with("https://"); }

// The result points into `text` and lives no longer than it; the cast is needed because isspace is
// undefined for negative char values.
std::string_view trimmed(std::string_view text) {
  const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

std::string shortestText(double value) {
  std::array<char, 64> buffer{};
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  if (ec != std::errc()) return std::to_string(value);
  return std::string(buffer.data(), end);
}

std::string formatSeconds(double seconds) {
  std::ostringstream o;
  o << seconds;
  return o.str();
}

}  // namespace

// ---------------------------------------------------------------- settings

RemoteConfigSettings RemoteConfigSettings::fromSection(const SandboxSection& section) {
  RemoteConfigSettings s;
  s.fetchError = section.getString("fetch_error", s.fetchError);
  s.fetchDelaySeconds = section.getDouble("fetch_delay_seconds", s.fetchDelaySeconds);
  // The negated comparison also catches NaN, for which >= is false; isfinite adds infinity.
  if (!(s.fetchDelaySeconds >= 0) || !std::isfinite(s.fetchDelaySeconds)) {
    section.fail("fetch_delay_seconds", "must be 0 or more seconds");
  }
  s.fetchHang = section.getBool("fetch_hang", s.fetchHang);
  s.throttleMaxFetches = section.getInt("throttle_max_fetches", s.throttleMaxFetches);
  if (s.throttleMaxFetches < 0) section.fail("throttle_max_fetches", "must be 0 (no throttling) or more");
  s.throttleWindowSeconds = section.getDouble("throttle_window_seconds", s.throttleWindowSeconds);
  if (!(s.throttleWindowSeconds > 0) || !std::isfinite(s.throttleWindowSeconds)) {
    section.fail("throttle_window_seconds", "must be above 0 seconds");
  }
  s.httpTimeoutSeconds = section.getDouble("http_timeout_seconds", s.httpTimeoutSeconds);
  if (!(s.httpTimeoutSeconds > 0) || !std::isfinite(s.httpTimeoutSeconds)) {
    section.fail("http_timeout_seconds", "must be above 0 seconds");
  }
  return s;
}

// ------------------------------------------------------------------ values

std::string_view toString(ValueSource source) {
  switch (source) {
    case ValueSource::Static: return "static";
    case ValueSource::Default: return "default";
    case ValueSource::Remote: return "remote";
  }
  return "static";
}

std::string_view toString(LastFetchStatus status) {
  switch (status) {
    case LastFetchStatus::NoFetchYet: return "no_fetch_yet";
    case LastFetchStatus::Pending: return "pending";
    case LastFetchStatus::Success: return "success";
    case LastFetchStatus::Failure: return "failure";
  }
  return "failure";
}

std::string_view toString(FetchFailureReason reason) {
  switch (reason) {
    case FetchFailureReason::None: return "none";
    case FetchFailureReason::Error: return "error";
    case FetchFailureReason::Throttled: return "throttled";
  }
  return "error";
}

// from_chars takes no leading plus, so one is removed first. It must then use up the whole text,
// so "12px" is refused, and the finite check refuses "inf" and "nan", which from_chars accepts.
std::optional<double> ConfigValue::asDouble() const {
  std::string_view text = trimmed(text_);
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Only a sign and decimal digits pass, so "12.0" and "1e3" give nullopt rather than a cut-off
// number. Overflow is caught by from_chars: 9223372036854775807 is read, one more gives nullopt.
std::optional<int64_t> ConfigValue::asInt64() const {
  std::string_view text = trimmed(text_);
  if (text.starts_with('+')) text.remove_prefix(1);
  const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Compares without case or outer spaces: " Yes " is true and "OFF" is false, while a text in
// neither list, such as "2", gives nullopt.
std::optional<bool> ConfigValue::asBool() const {
  std::string lower(trimmed(text_));
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* yes : {"1", "true", "t", "yes", "y", "on"}) {
    if (lower == yes) return true;
  }
  for (const char* no : {"0", "false", "f", "no", "n", "off", ""}) {
    if (lower == no) return false;
  }
  return std::nullopt;
}

ConfigDefault::ConfigDefault(double value) : text_(shortestText(value)) {}

// ------------------------------------------------------------------ client

RemoteConfigClient::RemoteConfigClient(RemoteConfigOptions options)
    : folder_(options.dataFolder / "remote_config"),
      source_(std::move(options.source)),
      httpSource_(isHttpUrl(source_)),
      online_(std::move(options.online)),
      wallClock_(options.wallClock ? std::move(options.wallClock) : WallClock(systemWallSeconds)),
      settings_(std::move(options.settings)) {
  fetched_ = load(fetchedFile());
  active_ = load(activeFile());
  if (fetched_) info_.fetchTime = fetched_->fetchTime;
  if (httpSource_ && options.mainQueue) {
    try {
      http_ = std::make_unique<engine::HttpClient>(options.mainQueue);
    } catch (const std::exception& e) {
      engine::console::warning(std::string("RemoteConfig: no HTTP client: ") + e.what());
    }
  }
  worker_ = std::make_unique<Worker>();
}

RemoteConfigClient::~RemoteConfigClient() {
  // The HTTP client goes first: its callbacks post to the worker.
  http_.reset();
  // Worker tasks use `this`, so the worker ends here, while the mutex, the documents and the
  // waiting callbacks still exist.
  worker_.reset();
}

std::filesystem::path RemoteConfigClient::fetchedFile() const { return folder_ / "fetched.json"; }
std::filesystem::path RemoteConfigClient::activeFile() const { return folder_ / "active.json"; }

// Reads the shape save() writes. A missing file and a damaged one both give nullopt, so the client
// goes on as if nothing had been stored.
std::optional<RemoteConfigClient::Stored> RemoteConfigClient::load(const std::filesystem::path& file) {
  // A stored document that does not read is set aside and reported.
  auto doc = engine::readStoredJson(file, "RemoteConfig");
  if (!doc) return std::nullopt;
  std::string problem;
  Stored stored;
  const auto number = doc->is_object() && doc->contains("fetch_number") ? engine::jsonToInt((*doc)["fetch_number"], 0)
                                                                        : std::nullopt;
  const double noTime = std::numeric_limits<double>::quiet_NaN();
  const double fetchTime = engine::jsonNumber(*doc, "fetch_time", noTime);
  const auto values = doc->is_object() ? doc->find("values") : doc->end();
  if (!doc->is_object()) {
    problem = "is not a JSON object";
  } else if (!number) {
    problem = "has no whole \"fetch_number\"";
  } else if (std::isnan(fetchTime)) {
    problem = "has no number \"fetch_time\"";
  } else if (values == doc->end() || !values->is_object()) {
    problem = "has no object \"values\"";
  } else {
    for (const auto& [key, value] : values->items()) {
      // One value that is not a text rejects the whole document, so a half-read set is never
      // served.
      if (!value.is_string()) {
        problem = "holds " + engine::describeJson(value) + " for \"" + key.substr(0, 40) + "\", not a text";
        break;
      }
      stored.values[key] = value.get<std::string>();
    }
  }
  if (!problem.empty()) {
    engine::setAsideStoredFile(file, "RemoteConfig", problem);
    return std::nullopt;
  }
  stored.number = static_cast<uint64_t>(*number);
  stored.fetchTime = fetchTime;
  return stored;
}

// Called with the lock held. Malformed UTF-8 is replaced instead of thrown, so such a value may
// read differently after a restart than in this run.
std::string RemoteConfigClient::save(const std::filesystem::path& file, const Stored& stored) {
  nlohmann::ordered_json doc;
  doc["fetch_number"] = stored.number;
  doc["fetch_time"] = stored.fetchTime;
  doc["values"] = nlohmann::ordered_json::object();
  for (const auto& [key, value] : stored.values) doc["values"][key] = value;
  return writeFileAtomically(file, doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
}

void RemoteConfigClient::setDefaults(const std::map<std::string, ConfigDefault>& defaults) {
  std::lock_guard lock(mutex_);
  defaults_.clear();
  for (const auto& [key, value] : defaults) defaults_.emplace(key, value.text());
}

ConfigValue RemoteConfigClient::getValue(std::string_view key) const {
  std::lock_guard lock(mutex_);
  if (active_) {
    if (auto it = active_->values.find(key); it != active_->values.end()) return {it->second, ValueSource::Remote};
  }
  if (auto it = defaults_.find(key); it != defaults_.end()) return {it->second, ValueSource::Default};
  return {};
}

std::vector<std::string> RemoteConfigClient::keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  if (active_) {
    for (const auto& [key, value] : active_->values) out.push_back(key);
  }
  for (const auto& [key, value] : defaults_) {
    // Skips keys already taken from the active document: active b, d and defaults a, b collect b,
    // d, a, which the sort turns into a, b, d.
    if (!active_ || !active_->values.count(key)) out.push_back(key);
  }
  std::sort(out.begin(), out.end());
  return out;
}

FetchInfo RemoteConfigClient::info() const {
  std::lock_guard lock(mutex_);
  return info_;
}

bool RemoteConfigClient::activate() {
  std::lock_guard lock(mutex_);
  // Equal fetch numbers mean the fetched document is already active. Both numbers are stored, so a
  // fetch not activated before a restart can still be activated after it.
  if (!fetched_ || (active_ && active_->number == fetched_->number)) return false;
  active_ = fetched_;
  if (std::string error = save(activeFile(), *active_); !error.empty()) {
    engine::console::warning("RemoteConfig: the activated values last only this run: " + error);
  }
  return true;
}

void RemoteConfigClient::waitUntilIdle() { worker_->waitUntilIdle(); }

// Posts even at delay 0, because fetch() calls this with the mutex held and complete() locks it
// again; callbacks therefore run on the worker, not inside fetch().
void RemoteConfigClient::postCompletion(Outcome outcome, double delaySeconds) {
  worker_->post([this, outcome = std::move(outcome)]() mutable { complete(std::move(outcome)); }, delaySeconds);
}

// Tests the expiry, the cache, the throttle, the connection and the source in this order, and the
// first that settles the fetch ends it. Each such outcome goes through the worker, so `pending_`
// is cleared in complete() alone.
void RemoteConfigClient::fetch(double cacheExpirySeconds, FetchCallback done) {
  const double now = wallClock_();
  // Outside the lock: the check may read engine state of the calling thread.
  const bool online = !online_ || online_();

  std::lock_guard lock(mutex_);
  // Added before the pending test so a joining call gets the same result; its own cache expiry is
  // not looked at.
  waiters_.push_back(std::move(done));
  if (pending_) return;  // joins the fetch under way
  pending_ = true;
  info_.lastFetchStatus = LastFetchStatus::Pending;

  Outcome outcome;
  if (!std::isfinite(cacheExpirySeconds) || cacheExpirySeconds < 0) {
    outcome.message = "the cache expiry must be 0 or more seconds";
    return postCompletion(std::move(outcome), 0);
  }
  // With a fetch time of 1000 and an expiry of 60, 1059 is served from the cache and 1060 is not.
  // A clock set back to 990 also goes past the cache, since the age would be negative.
  if (fetched_ && cacheExpirySeconds > 0 && now >= fetched_->fetchTime &&
      now - fetched_->fetchTime < cacheExpirySeconds) {
    outcome.success = true;
    outcome.reason = FetchFailureReason::None;
    outcome.fromCache = true;
    return postCompletion(std::move(outcome), 0);
  }
  const double window = settings_.throttleWindowSeconds;
  while (!serverFetchTimes_.empty() && serverFetchTimes_.front() <= now - window) serverFetchTimes_.pop_front();
  // After the loop only fetches inside the window are left, in the order they were made. With 2
  // per 60 s and fetches at 100 and 130, one at 150 is refused with end time 160; at 160 the first
  // has dropped out and the fetch may go on.
  if (settings_.throttleMaxFetches > 0 &&
      serverFetchTimes_.size() >= static_cast<size_t>(settings_.throttleMaxFetches)) {
    outcome.reason = FetchFailureReason::Throttled;
    outcome.throttledEndTime = serverFetchTimes_.front() + window;
    outcome.message = "too many fetches: " + std::to_string(settings_.throttleMaxFetches) + " per " +
                      formatSeconds(window) + " s";
    return postCompletion(std::move(outcome), 0);
  }
  if (!online) {
    outcome.message = "network unreachable (offline)";
    return postCompletion(std::move(outcome), 0);
  }
  if (source_.empty()) {
    outcome.message = "no remote configuration source is set (--remote-config URL|FILE)";
    return postCompletion(std::move(outcome), 0);
  }

  // From here on the fetch reaches the server.
  serverFetchTimes_.push_back(now);
  // complete() never runs for this fetch, so later calls join it and wait as well.
  if (settings_.fetchHang) return;  // stays pending
  const double delay = settings_.fetchDelaySeconds;
  if (!settings_.fetchError.empty()) {
    outcome.message = settings_.fetchError;
    return postCompletion(std::move(outcome), delay);
  }
  if (!httpSource_) {
    // The file is read when the delay ends, on the worker and without the mutex, so slow reading
    // does not block getValue().
    worker_->post([this] { complete(readFileSource()); }, delay);
    return;
  }
  if (!http_) {
    outcome.message = "no HTTP client for " + source_ + " (the client was made without a main-thread queue)";
    return postCompletion(std::move(outcome), 0);
  }
  engine::HttpRequest request;
  request.url = source_;
  request.headers = {{"Accept", "application/json"}};
  request.timeoutSeconds = settings_.httpTimeoutSeconds;
  const auto sent = std::chrono::steady_clock::now();
  // Runs on the main thread inside a queue drain; the HTTP client is
  // destroyed before this client, so `this` is alive whenever it runs.
  http_->send(std::move(request), [this, sent, delay](engine::HttpResponse response) {
    // The delay counts from the sending: with 2 s set, an answer after 0.5 s waits 1.5 s more, and
    // one after 3 s gives -1, which is already past.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    worker_->post(
        [this, response = std::move(response)] {
          Outcome o;
          if (!response.ok()) {
            o.message = source_ + ": " + response.error;
          } else if (response.status != 200) {
            o.message = source_ + ": HTTP " + std::to_string(response.status);
          } else {
            o = parseDocument(response.body, source_);
          }
          complete(std::move(o));
        },
        delay - elapsed);
  });
}

RemoteConfigClient::Outcome RemoteConfigClient::readFileSource() const {
  std::ifstream in(source_, std::ios::binary);
  if (!in) {
    Outcome o;
    o.message = "cannot read " + source_;
    return o;
  }
  std::stringstream text;
  text << in.rdbuf();
  return parseDocument(text.str(), source_);
}

RemoteConfigClient::Outcome RemoteConfigClient::parseDocument(const std::string& text, const std::string& origin) {
  Outcome o;
  engine::JsonReadResult read = engine::parseJson(text, origin);
  if (!read) {
    std::string why = read.error;  // "<origin>: what"
    if (why.rfind(origin + ": ", 0) == 0) why.erase(0, origin.size() + 2);
    o.message = origin + " is not valid JSON: " + why;
    return o;
  }
  const nlohmann::json& doc = *read.value;
  if (!doc.is_object()) {
    o.message = origin + " is not a JSON object of key -> value";
    return o;
  }
  for (const auto& [key, value] : doc.items()) {
    // Values become text for the typed readers: true gives "true" and 5 gives "5". A null is left
    // out, so getValue() falls back to the default.
    switch (value.type()) {
      case nlohmann::json::value_t::null: break;
      case nlohmann::json::value_t::string: o.values[key] = value.get<std::string>(); break;
      // The same form as a numeric default: 1.0 becomes "1", which asInt64() reads, where dump()
      // would write "1.0".
      case nlohmann::json::value_t::number_float: o.values[key] = shortestText(value.get<double>()); break;
      default: o.values[key] = value.dump(); break;  // integers, booleans, objects, arrays
    }
  }
  o.success = true;
  o.reason = FetchFailureReason::None;
  return o;
}

// Runs on the worker without the lock held and ends the pending fetch. A failure leaves the
// fetched and active documents as they were.
void RemoteConfigClient::complete(Outcome outcome) {
  std::vector<FetchCallback> callbacks;
  FetchResult result;
  {
    std::lock_guard lock(mutex_);
    if (outcome.success && !outcome.fromCache) {
      Stored stored;
      // One above both numbers, so activate() sees a new document even when the fetched file was
      // lost: nothing fetched and active 7 gives 8.
      stored.number = std::max(fetched_ ? fetched_->number : 0, active_ ? active_->number : 0) + 1;
      stored.fetchTime = wallClock_();
      stored.values = std::move(outcome.values);
      if (std::string error = save(fetchedFile(), stored); !error.empty()) {
        engine::console::warning("RemoteConfig: the fetched values last only this run: " + error);
      }
      fetched_ = std::move(stored);
      info_.fetchTime = fetched_->fetchTime;
    }
    info_.lastFetchStatus = outcome.success ? LastFetchStatus::Success : LastFetchStatus::Failure;
    info_.failureReason = outcome.success ? FetchFailureReason::None : outcome.reason;
    info_.failureMessage = outcome.success ? std::string() : outcome.message;
    if (outcome.reason == FetchFailureReason::Throttled) info_.throttledEndTime = outcome.throttledEndTime;
    pending_ = false;
    // Taken under the same lock that clears `pending_`: a fetch() after this starts anew and its
    // callback is not in this batch.
    callbacks.swap(waiters_);

    result.success = outcome.success;
    result.failureReason = info_.failureReason;
    result.message = info_.failureMessage;
    result.fromCache = outcome.fromCache;
    result.fetchTime = info_.fetchTime;
    result.throttledEndTime = outcome.throttledEndTime;
  }
  // Run without the mutex, so a callback may call activate(), getValue() or fetch(), which lock it
  // themselves.
  for (FetchCallback& callback : callbacks) {
    if (callback) callback(result);
  }
}

}  // namespace platform

#pragma once
// Remote-configuration stand-in: registered defaults, fetches from a
// "server" (a JSON document of key -> value, read from an http(s) URL or a
// file), activation of the fetched values, typed reads with their source.
//
// Values. Every value is kept as text, as the real service does. A key
// reads from the active (activated) values, else from the registered
// defaults, else as the static value: the empty text. Remote numbers and
// booleans become their JSON text ("3", "0.7", "true"); a remote object or
// array becomes its JSON text; a remote null leaves the key out.
//
// Fetch. fetch(expiry, done) asks for new values; `done` runs later on the
// client's worker thread (never inside fetch()), with the outcome, and the
// fetch-info record then tells the same. In order:
// - a completed fetch (of this run or an earlier one) younger than
//   `cacheExpirySeconds` answers success at once without asking the
//   server (0: always ask);
// - throttling: when the sandbox limits fetches per window and the limit is
//   reached, the fetch fails with reason Throttled and a throttled-until
//   time; fetches that reached the server count, cached ones do not;
// - offline (the `online` check answers false): fails with an Error;
// - the sandbox may make the server fail, answer late, or never answer
//   ("hang": the fetch stays pending; only the caller's time-out ends the
//   wait);
// - otherwise the source is read; no source, an unreadable source, an HTTP
//   status other than 200 or a document that is not a JSON object fail
//   with an Error and a message saying why.
// A fetch asked for while one is pending joins it: both callbacks get the
// same outcome. A successful fetch is stored in
// "<data>/remote_config/fetched.json" with its fetch time; it does not
// change what the getters read until activate().
//
// Activation. activate() makes the latest completed fetch the active values
// (also one stored by an earlier run) and keeps them in
// "<data>/remote_config/active.json", so they stay active in later runs.
// It answers false when there is no fetch, or when it is already active.
//
// Number reads fail on text that is not a number: asDouble() and asInt64()
// answer nullopt (never a silent 0); asInt64() takes whole decimal
// numbers only ("3", "-12"; not "3.5" nor "3e2").
//
// Threads. Every operation may be called from any thread and is guarded by
// one lock; callbacks run without it, on the worker, so a callback may call
// back into the client (another fetch, a read). With an http(s) source the
// transfer goes through an engine::HttpClient that this client owns, whose
// completions arrive through the main-thread queue: the queue must be
// drained (the engine does it every frame) for such a fetch to end, and
// the client must then be made and destroyed on the draining thread.
// Destroying the client drops callbacks of fetches that have not ended;
// never destroy it from one of its callbacks. The `online` check runs on
// the thread that calls fetch(): one that reads engine::Device needs the
// main thread.

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/clock.h"
#include "platform/sandbox.h"

namespace engine {
class HttpClient;
class MainThreadQueue;
}  // namespace engine

namespace platform {

class Worker;

// The "remote_config" section of the sandbox.
struct RemoteConfigSettings {
  std::string fetchError;            // non-empty: fetches that reach the server fail with this text
  double fetchDelaySeconds = 0;      // real seconds before the server's answer arrives
  bool fetchHang = false;            // fetches that reach the server never end
  int64_t throttleMaxFetches = 0;    // fetches allowed per window; 0: no throttling
  double throttleWindowSeconds = 3600;
  double httpTimeoutSeconds = 30;

  static constexpr std::array<std::string_view, 6> KEYS = {
      "fetch_error",        "fetch_delay_seconds",     "fetch_hang",
      "throttle_max_fetches", "throttle_window_seconds", "http_timeout_seconds"};
  // Throws SandboxError on a value of the wrong type or out of range.
  static RemoteConfigSettings fromSection(const SandboxSection& section);
};

enum class ValueSource {
  Static,   // neither fetched nor registered: the empty text
  Default,  // a registered default
  Remote,   // an activated fetched value
};
std::string_view toString(ValueSource source);

class ConfigValue {
 public:
  ConfigValue() = default;
  ConfigValue(std::string text, ValueSource source) : text_(std::move(text)), source_(source) {}

  const std::string& asString() const { return text_; }
  // nullopt when the text (spaces around it aside) is not a finite number.
  std::optional<double> asDouble() const;
  // nullopt unless the text is a whole decimal number within 64 bits.
  std::optional<int64_t> asInt64() const;
  // "1", "true", "t", "yes", "y", "on" / "0", "false", "f", "no", "n",
  // "off", "" (any case); nullopt for anything else.
  std::optional<bool> asBool() const;
  ValueSource source() const { return source_; }

 private:
  std::string text_;
  ValueSource source_ = ValueSource::Static;
};

// A registered default: text, number or boolean, kept as its text.
class ConfigDefault {
 public:
  template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
  ConfigDefault(T value) : text_(std::to_string(value)) {}
  ConfigDefault(double value);
  ConfigDefault(bool value) : text_(value ? "true" : "false") {}
  ConfigDefault(std::string value) : text_(std::move(value)) {}
  ConfigDefault(const char* value) : text_(value) {}

  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

enum class LastFetchStatus { NoFetchYet, Pending, Success, Failure };
enum class FetchFailureReason { None, Error, Throttled };
std::string_view toString(LastFetchStatus status);
std::string_view toString(FetchFailureReason reason);

struct FetchInfo {
  // NoFetchYet until the first fetch of this run; Pending while one runs.
  LastFetchStatus lastFetchStatus = LastFetchStatus::NoFetchYet;
  // Set when lastFetchStatus is Failure.
  FetchFailureReason failureReason = FetchFailureReason::None;
  std::string failureMessage;
  // Wall seconds (since 1970 UTC) of the latest successful fetch from the
  // server, also of an earlier run; 0 when there was none.
  double fetchTime = 0;
  // Wall seconds until which fetches are throttled; set with reason Throttled.
  double throttledEndTime = 0;
};

struct FetchResult {
  bool success = false;
  FetchFailureReason failureReason = FetchFailureReason::None;
  std::string message;        // why it failed
  bool fromCache = false;     // answered from a fetch within the cache expiry
  double fetchTime = 0;       // as in FetchInfo
  double throttledEndTime = 0;
};

struct RemoteConfigOptions {
  std::filesystem::path dataFolder;  // the persistent data folder
  // An http:// or https:// URL, or a file path; empty: no server.
  std::string source;
  // The main-thread queue, needed for an http(s) source.
  std::shared_ptr<engine::MainThreadQueue> mainQueue;
  // Network reachability; empty: always online.
  std::function<bool()> online;
  WallClock wallClock;  // empty: the system clock
  RemoteConfigSettings settings;
};

class RemoteConfigClient {
 public:
  using FetchCallback = std::function<void(const FetchResult&)>;

  explicit RemoteConfigClient(RemoteConfigOptions options);
  ~RemoteConfigClient();
  RemoteConfigClient(const RemoteConfigClient&) = delete;
  RemoteConfigClient& operator=(const RemoteConfigClient&) = delete;

  // Replaces the registered defaults.
  void setDefaults(const std::map<std::string, ConfigDefault>& defaults);

  void fetch(double cacheExpirySeconds, FetchCallback done);
  FetchInfo info() const;
  bool activate();

  ConfigValue getValue(std::string_view key) const;
  // Every key that has an active or a default value.
  std::vector<std::string> keys() const;

  // Blocks until the worker has run every completion that is due by now (a
  // delayed or hanging fetch is not waited for). Not from a callback.
  void waitUntilIdle();

  std::filesystem::path fetchedFile() const;
  std::filesystem::path activeFile() const;

 private:
  struct Stored {
    uint64_t number = 0;  // counts fetches on this device; tells a new fetch from an active one
    double fetchTime = 0;
    std::map<std::string, std::string, std::less<>> values;
  };
  struct Outcome {
    bool success = false;
    FetchFailureReason reason = FetchFailureReason::Error;
    std::string message;
    bool fromCache = false;
    std::map<std::string, std::string, std::less<>> values;
    double throttledEndTime = 0;
  };

  void complete(Outcome outcome);
  void postCompletion(Outcome outcome, double delaySeconds);
  Outcome readFileSource() const;
  static Outcome parseDocument(const std::string& text, const std::string& origin);
  static std::optional<Stored> load(const std::filesystem::path& file);
  static std::string save(const std::filesystem::path& file, const Stored& stored);

  const std::filesystem::path folder_;
  const std::string source_;
  const bool httpSource_;
  std::function<bool()> online_;
  WallClock wallClock_;
  const RemoteConfigSettings settings_;

  mutable std::mutex mutex_;
  std::map<std::string, std::string, std::less<>> defaults_;
  std::optional<Stored> fetched_;
  std::optional<Stored> active_;
  FetchInfo info_;
  bool pending_ = false;
  std::vector<FetchCallback> waiters_;
  std::deque<double> serverFetchTimes_;  // wall seconds, inside the throttle window

  std::unique_ptr<engine::HttpClient> http_;
  std::unique_ptr<Worker> worker_;
};

}  // namespace platform

#pragma once
// Install-attribution stand-in: configuration, a delayed start, events with
// callback and partner parameters, the advertising-id query, the push
// token, and the attribution of the install delivered to a handler once the
// service has "answered".
//
// Use, as the game does at start-up:
//
//   platform::AttributionConfig config(appToken, AttributionEnvironment::Production, true);
//   config.setLogLevel(AttributionLogLevel::Debug);
//   config.setEventBufferingEnabled(true);
//   config.setDelayStart(3.5);
//   config.setAttributionChangedHandler(onAttribution);   // registered as "Adjust"
//   config.setAppSecret(secretId, info1, info2, info3, info4);
//   client.start(config);
//
// Attribution. After the start delay (capped at 10 s, as the real service
// caps it) and the sandbox's answer delay, the client delivers the
// install's attribution to the handler: an organic install (tracker and
// network "Organic", the campaign fields absent) unless the sandbox gives a
// record. The delivered attribution is kept in "<data>/attribution/
// state.json", and a later start (a restart) delivers nothing while the
// service's answer equals the kept one: one attribution per install. It is
// delivered again when the answer differs from the kept one (the sandbox
// record changed between runs), when the sandbox says "reattribute", and
// when the sandbox has a "change" record, which follows the first answer
// in the same run as an attribution change. "never_attribute" keeps the
// service from answering at all. attribution() answers the kept one.
//
// Records, under "<data>/attribution/":
// - events.jsonl: one line per tracked event, in call order (also across
//   threads: the order the calls took the client's lock),
//     {"t": 4.25, "event_token": "abc123",
//      "revenue": {"amount": 0.99, "currency": "EUR"},          (only with revenue)
//      "callback_parameters": [{"name": "level", "value": "3"}, ...],
//      "partner_parameters": [{"name": "level", "value": "3"}, ...]}
//   "t" is real seconds since start() from the injected clock. Events are
//   recorded when tracked, also during the start delay (the real client
//   holds them and sends them when the delay ends).
// - attributions.jsonl: one line per delivered attribution,
//     {"t": 3.5, "kind": "install"|"change", "attribution": {eleven values}}
// - start.json: the configuration of the latest start (app token,
//   environment, log level, buffering, delay, the handler's name, whether
//   an app secret was given — never the secret itself).
// - state.json: what the client keeps on the device across runs: its
//   device id ("adid"), the kept attribution and the latest push token.
// The .jsonl files hold one run: a new client moves the previous run's file
// aside to "<name>.previous.jsonl". Event buffering is noted in start.json;
// either way each event is recorded when it is tracked.
//
// The app secret is handed to the client and nothing else: it is never
// written to the console or to a record (start.json says only whether one
// was set).
//
// Console lines ("Attribution: ...") follow the log level: info lines at
// Verbose, Debug and Info, warnings up to Warn, errors up to Error; Assert
// and Suppress show none (Suppress only when the configuration allows it,
// otherwise it counts as Assert). Before start() the level is Info.
//
// Threads. Every operation may be called from any thread (the event logger
// tracks events from its workers); one lock serialises them. The handler
// and the advertising-id callback run on the client's worker thread, never
// inside the call that asked, and without the lock, so they may call back
// into the client; a game queues them to its main thread. Destroying the
// client drops what has not been delivered yet; never destroy it from one
// of its callbacks. An injected clock must be thread-safe.

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/clock.h"
#include "platform/record_files.h"
#include "platform/sandbox.h"

namespace platform {

class Worker;

// One attribution as the service reports it. A value the service does not
// know is absent.
struct Attribution {
  std::optional<std::string> adid;  // the service's id of this device
  std::optional<std::string> network;
  std::optional<std::string> adgroup;
  std::optional<std::string> campaign;
  std::optional<std::string> creative;
  std::optional<std::string> clickLabel;
  std::optional<std::string> trackerName;
  std::optional<std::string> trackerToken;
  std::optional<std::string> costType;
  std::optional<double> costAmount;
  std::optional<std::string> costCurrency;

  // The field names, in the order of toJson().
  static constexpr std::array<std::string_view, 11> FIELDS = {
      "adid",        "network",      "adgroup",  "campaign",   "creative",     "clickLabel",
      "trackerName", "trackerToken", "costType", "costAmount", "costCurrency"};
  // Tracker token, tracker name and network of an organic install.
  static constexpr std::string_view ORGANIC_TRACKER_TOKEN = "organic";
  static constexpr std::string_view ORGANIC = "Organic";

  // An organic install of the device `adid`.
  static Attribution organic(std::string adid);

  // All eleven fields in FIELDS order; an absent value is null.
  nlohmann::ordered_json toJson() const;
  // Reads an object of those fields (any subset; null means absent).
  // Answers an error text, empty on success; `out` is left as it was on
  // error.
  static std::string fromJson(const nlohmann::json& json, Attribution& out);

  bool operator==(const Attribution&) const = default;
};

// The "attribution" section of the sandbox.
struct AttributionSettings {
  // What the service answers for this install; none: organic.
  std::optional<Attribution> record;
  // Real seconds between the (delayed) start and the answer.
  double answerDelaySeconds = 0;
  // The service never answers: no attribution is delivered.
  bool neverAttribute = false;
  // Deliver the answer at this start even though the kept attribution is
  // the same (as after a reinstall).
  bool reattribute = false;
  // A later attribution of this run: delivered `changeDelaySeconds` after
  // the first answer, as an attribution change.
  std::optional<Attribution> change;
  double changeDelaySeconds = 0;
  // The advertising-id query answers the empty text (no id available).
  bool advertisingIdFails = false;
  double advertisingIdDelaySeconds = 0;

  static constexpr std::array<std::string_view, 8> KEYS = {
      "record",     "answer_delay_seconds", "never_attribute",      "reattribute",
      "change",     "change_delay_seconds", "advertising_id_fails", "advertising_id_delay_seconds"};
  // Throws SandboxError on a value of the wrong type or out of range, and
  // on a record field that is not one of Attribution::FIELDS.
  static AttributionSettings fromSection(const SandboxSection& section);
};

enum class AttributionEnvironment { Sandbox, Production };
// "sandbox", "production"
std::string_view toString(AttributionEnvironment environment);

enum class AttributionLogLevel { Verbose, Debug, Info, Warn, Error, Assert, Suppress };
// "verbose", "debug", ..., "suppress"
std::string_view toString(AttributionLogLevel level);

class AttributionConfig {
 public:
  using AttributionHandler = std::function<void(const Attribution&)>;

  static constexpr double MAX_DELAY_START = 10;  // seconds
  static constexpr const char* DEFAULT_HANDLER_NAME = "Adjust";

  // `allowSuppressLogLevel`: whether setLogLevel(Suppress) may silence the
  // client entirely.
  AttributionConfig(std::string appToken, AttributionEnvironment environment, bool allowSuppressLogLevel = false);

  void setLogLevel(AttributionLogLevel level);
  void setEventBufferingEnabled(bool enabled);
  // Real seconds from start() until the client starts working (negative:
  // 0; more than MAX_DELAY_START: capped, with a warning at start()).
  void setDelayStart(double seconds);
  // `name` is the receiver the handler is registered under (log lines and
  // start.json name it).
  void setAttributionChangedHandler(AttributionHandler handler, std::string name = DEFAULT_HANDLER_NAME);
  // The app secret: the secret id, then the four info parts.
  void setAppSecret(int64_t secretId, int64_t info1, int64_t info2, int64_t info3, int64_t info4);

  const std::string& appToken() const { return appToken_; }
  AttributionEnvironment environment() const { return environment_; }
  bool allowSuppressLogLevel() const { return allowSuppress_; }
  // The level that applies: Suppress counts as Assert unless allowed.
  AttributionLogLevel logLevel() const;
  bool eventBufferingEnabled() const { return eventBuffering_; }
  double delayStart() const { return delayStart_; }
  bool hasAttributionChangedHandler() const { return static_cast<bool>(handler_); }
  const std::string& attributionChangedHandlerName() const { return handlerName_; }
  // Whether an app secret was set; the secret itself cannot be read back.
  bool hasAppSecret() const { return secret_.has_value(); }

 private:
  friend class AttributionClient;

  std::string appToken_;
  AttributionEnvironment environment_;
  bool allowSuppress_;
  AttributionLogLevel logLevel_ = AttributionLogLevel::Info;
  bool eventBuffering_ = false;
  double delayStart_ = 0;
  AttributionHandler handler_;
  std::string handlerName_ = DEFAULT_HANDLER_NAME;
  std::optional<std::array<int64_t, 5>> secret_;
};

// One event to track: its token, optional revenue, and callback and
// partner parameters (name, text) in the order they were added.
class AttributionEvent {
 public:
  using Parameters = std::vector<std::pair<std::string, std::string>>;

  explicit AttributionEvent(std::string eventToken) : token_(std::move(eventToken)) {}

  // `amount` in `currency` (an ISO 4217 code such as "EUR").
  void setRevenue(double amount, std::string currency);
  // Adding a name again replaces its value in place (tracking warns).
  void addCallbackParameter(std::string name, std::string value);
  void addPartnerParameter(std::string name, std::string value);

  const std::string& eventToken() const { return token_; }
  const std::optional<std::pair<double, std::string>>& revenue() const { return revenue_; }
  const Parameters& callbackParameters() const { return callback_; }
  const Parameters& partnerParameters() const { return partner_; }
  // Names added more than once, for the warning.
  const std::vector<std::string>& replacedNames() const { return replaced_; }

 private:
  void add(Parameters& to, std::string name, std::string value);

  std::string token_;
  std::optional<std::pair<double, std::string>> revenue_;
  Parameters callback_;
  Parameters partner_;
  std::vector<std::string> replaced_;
};

struct AttributionOptions {
  std::filesystem::path dataFolder;  // the persistent data folder
  // The device's advertising id (engine::Device::advertisingId()).
  std::string advertisingId;
  AttributionSettings settings;
  RealClock clock;  // empty: real seconds since the client was made
};

class AttributionClient {
 public:
  using AdvertisingIdCallback = std::function<void(const std::string&)>;

  explicit AttributionClient(AttributionOptions options);
  ~AttributionClient();
  AttributionClient(const AttributionClient&) = delete;
  AttributionClient& operator=(const AttributionClient&) = delete;

  // Starts the client with `config` (copied). Answers false, with a
  // console line, when it was started already or the app token is empty.
  bool start(const AttributionConfig& config);
  bool started() const;

  // Records the event. Answers false, with a warning, before start(), for
  // an empty token, or for revenue that is negative, not finite or
  // without a currency. Parameters with an empty name or value are dropped
  // with a warning; the event goes with the rest.
  bool trackEvent(const AttributionEvent& event);

  // Asks for the device's advertising id; `done` runs on the worker with
  // it, or with the empty text when the sandbox makes the query fail.
  // Works before start() too.
  void getAdvertisingId(AdvertisingIdCallback done);

  // The device's push token, kept in state.json (an empty token is
  // ignored with a warning). Works before start() too.
  void setPushToken(std::string_view token);

  // The attribution kept on the device (also from an earlier run); none
  // until one was delivered.
  std::optional<Attribution> attribution() const;
  // The service's id of this device: made once and kept in state.json.
  std::string adid() const;
  std::optional<std::string> pushToken() const;

  // Blocks until the worker has run everything due by now (a delayed
  // attribution is not waited for). Not from a callback.
  void waitUntilIdle();

  std::filesystem::path eventsFile() const;
  std::filesystem::path attributionsFile() const;
  std::filesystem::path startFile() const;
  std::filesystem::path stateFile() const;

 private:
  enum class Kind { Install, Change };

  void logInfo(std::string_view text) const;
  void logWarning(std::string_view text) const;
  void logError(std::string_view text) const;
  void deliver(const Attribution& attribution, Kind kind);
  void loadState();
  void saveState();
  double secondsSinceStart() const;

  const std::filesystem::path folder_;
  const std::string advertisingId_;
  const AttributionSettings settings_;
  RealClock clock_;

  // Read by the log lines on any thread, with or without the lock.
  std::atomic<AttributionLogLevel> level_{AttributionLogLevel::Info};

  mutable std::mutex mutex_;
  JsonLinesFile events_;
  JsonLinesFile attributions_;
  bool started_ = false;
  double startedAt_ = 0;
  AttributionConfig::AttributionHandler handler_;
  std::string handlerName_;
  std::string adid_;
  std::optional<Attribution> kept_;
  std::optional<std::string> pushToken_;
  bool warnedSave_ = false;

  std::unique_ptr<Worker> worker_;
};

}  // namespace platform

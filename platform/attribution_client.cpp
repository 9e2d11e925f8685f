/*
 * Simulates an attribution service on the local device: settings decide what the service answers
 * and when, and the results go to JSON files in the "attribution" folder. start() compares the
 * configured answer with the attribution kept from earlier runs and plans deliveries, which the
 * worker later carries out through deliver(). Tracked events are checked and appended to a log,
 * but only after a successful start. The kept attribution, device id and push token are shared
 * between callers and the worker under mutex_, while console output is filtered by a separately
 * loaded level.
 */
#include "platform/attribution_client.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>

#include "engine/base/console.h"
#include "engine/base/json_document.h"
#include "engine/base/stored_file.h"
#include "platform/worker.h"

namespace platform {

namespace {

std::string fieldList() {
  std::string list;
  for (std::string_view f : Attribution::FIELDS) list += (list.empty() ? "" : ", ") + std::string(f);
  return list;
}

std::string formatNumber(double seconds) {
  std::ostringstream o;
  o << seconds;
  return o.str();
}

std::string quoted(const std::optional<std::string>& text) { return text ? "\"" + *text + "\"" : "none"; }

// 32 lower-case hex digits, as the real service's device ids look.
std::string newDeviceId() {
  // Four draws of 8 digits each make up the 32. Padding keeps the length fixed: a draw of 0x1f
  // becomes "0000001f". The ninth char of the buffer is for the terminating zero.
  std::random_device random;
  std::string id;
  for (int i = 0; i < 4; ++i) {
    char part[9];
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
    id += part;
  }
  return id;
}

// Zero is accepted; negative values, NaN and infinities are refused, since the result is used as a
// delay or added to one.
double secondsSetting(const SandboxSection& section, std::string_view key, double fallback) {
  const double value = section.getDouble(key, fallback);
  if (!(value >= 0) || !std::isfinite(value)) section.fail(key, "must be 0 or more seconds");
  return value;
}

// A missing key and an explicit null both mean that no record is configured. An empty object is
// different: it gives a record with all fields unset.
std::optional<Attribution> recordSetting(const SandboxSection& section, std::string_view key) {
  if (!section.has(key)) return std::nullopt;
  const nlohmann::json& value = section.json().at(std::string(key));
  if (value.is_null()) return std::nullopt;
  if (!value.is_object()) section.fail(key, "must be an object of attribution fields (" + fieldList() + ")");
  Attribution attribution;
  if (std::string error = Attribution::fromJson(value, attribution); !error.empty()) section.fail(key, error);
  return attribution;
}

nlohmann::ordered_json parameterList(const AttributionEvent::Parameters& parameters) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& [name, value] : parameters) {
    // Skips what trackEvent() has already warned about, so an incomplete parameter is left out
    // while the event itself is still logged.
    if (name.empty() || value.empty()) continue;
    nlohmann::ordered_json entry;
    entry["name"] = name;
    entry["value"] = value;
    list.push_back(std::move(entry));
  }
  return list;
}

}  // namespace

// ------------------------------------------------------------ attribution

Attribution Attribution::organic(std::string adid) {
  // The remaining fields stay unset and appear as null in the JSON.
  Attribution a;
  a.adid = std::move(adid);
  a.network = std::string(ORGANIC);
  a.trackerName = std::string(ORGANIC);
  a.trackerToken = std::string(ORGANIC_TRACKER_TOKEN);
  return a;
}

// Writes unset fields as null instead of leaving them out. fromJson() reads null as unset, so the
// state file can be read back with the same fields missing.
nlohmann::ordered_json Attribution::toJson() const {
  const auto text = [](const std::optional<std::string>& v) {
    return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
  };
  nlohmann::ordered_json j;
  j["adid"] = text(adid);
  j["network"] = text(network);
  j["adgroup"] = text(adgroup);
  j["campaign"] = text(campaign);
  j["creative"] = text(creative);
  j["clickLabel"] = text(clickLabel);
  j["trackerName"] = text(trackerName);
  j["trackerToken"] = text(trackerToken);
  j["costType"] = text(costType);
  j["costAmount"] = costAmount ? nlohmann::ordered_json(*costAmount) : nlohmann::ordered_json(nullptr);
  j["costCurrency"] = text(costCurrency);
  return j;
}

// Returns an empty text on success, otherwise a clause that callers put after their own words, as
// in "holds an attribution that has the field ...". Fields are collected in a local first, so out
// is untouched on an error.
std::string Attribution::fromJson(const nlohmann::json& json, Attribution& out) {
  if (!json.is_object()) return "must be an object of attribution fields (" + fieldList() + ")";
  Attribution a;
  for (const auto& [key, value] : json.items()) {
    std::optional<std::string>* text = nullptr;
    if (key == "adid") text = &a.adid;
    else if (key == "network") text = &a.network;
    else if (key == "adgroup") text = &a.adgroup;
    else if (key == "campaign") text = &a.campaign;
    else if (key == "creative") text = &a.creative;
    else if (key == "clickLabel") text = &a.clickLabel;
    else if (key == "trackerName") text = &a.trackerName;
    else if (key == "trackerToken") text = &a.trackerToken;
    else if (key == "costType") text = &a.costType;
    else if (key == "costCurrency") text = &a.costCurrency;
    else if (key == "costAmount") {
      // The one numeric field is finished within this branch; the continue keeps it away from the
      // text handling below, where the pointer would be null.
      if (value.is_null()) continue;
      if (!value.is_number() || !std::isfinite(value.get<double>())) {
        return "field costAmount must be a number or null, not " + shownValue(value);
      }
      a.costAmount = value.get<double>();
      continue;
    } else {
      return "has the field \"" + key + "\", which an attribution does not have (fields: " + fieldList() + ")";
    }
    // From here on the pointer is set: the costAmount branch has moved on to the next field and an
    // unknown key has returned.
    if (value.is_null()) continue;
    if (!value.is_string()) return "field " + key + " must be a text or null, not " + shownValue(value);
    *text = value.get<std::string>();
  }
  out = std::move(a);
  return {};
}

// Each default-constructed member serves as its own fallback, so a missing key keeps the default.
// The two records are optional and have none.
AttributionSettings AttributionSettings::fromSection(const SandboxSection& section) {
  AttributionSettings s;
  s.record = recordSetting(section, "record");
  s.answerDelaySeconds = secondsSetting(section, "answer_delay_seconds", s.answerDelaySeconds);
  s.neverAttribute = section.getBool("never_attribute", s.neverAttribute);
  s.reattribute = section.getBool("reattribute", s.reattribute);
  s.change = recordSetting(section, "change");
  s.changeDelaySeconds = secondsSetting(section, "change_delay_seconds", s.changeDelaySeconds);
  s.advertisingIdFails = section.getBool("advertising_id_fails", s.advertisingIdFails);
  s.advertisingIdDelaySeconds =
      secondsSetting(section, "advertising_id_delay_seconds", s.advertisingIdDelaySeconds);
  return s;
}

std::string_view toString(AttributionEnvironment environment) {
  return environment == AttributionEnvironment::Production ? "production" : "sandbox";
}

std::string_view toString(AttributionLogLevel level) {
  switch (level) {
    case AttributionLogLevel::Verbose: return "verbose";
    case AttributionLogLevel::Debug: return "debug";
    case AttributionLogLevel::Info: return "info";
    case AttributionLogLevel::Warn: return "warn";
    case AttributionLogLevel::Error: return "error";
    case AttributionLogLevel::Assert: return "assert";
    case AttributionLogLevel::Suppress: return "suppress";
  }
  return "info";
}

// ----------------------------------------------------------------- config

AttributionConfig::AttributionConfig(std::string appToken, AttributionEnvironment environment,
                                     bool allowSuppressLogLevel)
    : appToken_(std::move(appToken)), environment_(environment), allowSuppress_(allowSuppressLogLevel) {}

void AttributionConfig::setLogLevel(AttributionLogLevel level) { logLevel_ = level; }

// The limit is applied on reading, not in the setter: with suppression not allowed, a stored
// Suppress comes back as Assert, and other levels come back as set.
AttributionLogLevel AttributionConfig::logLevel() const {
  if (logLevel_ == AttributionLogLevel::Suppress && !allowSuppress_) return AttributionLogLevel::Assert;
  return logLevel_;
}

void AttributionConfig::setEventBufferingEnabled(bool enabled) { eventBuffering_ = enabled; }

// Zero, negative values and NaN all become 0. An infinite delay passes here and is capped in
// start().
void AttributionConfig::setDelayStart(double seconds) {
  delayStart_ = seconds > 0 && !std::isnan(seconds) ? seconds : 0;
}

void AttributionConfig::setAttributionChangedHandler(AttributionHandler handler, std::string name) {
  handler_ = std::move(handler);
  handlerName_ = std::move(name);
}

// Keeps the five numbers together in call order. start() writes to its file only whether a secret
// is set, not the numbers.
void AttributionConfig::setAppSecret(int64_t secretId, int64_t info1, int64_t info2, int64_t info3, int64_t info4) {
  secret_ = std::array<int64_t, 5>{secretId, info1, info2, info3, info4};
}

// ------------------------------------------------------------------ event

void AttributionEvent::setRevenue(double amount, std::string currency) {
  revenue_ = std::make_pair(amount, std::move(currency));
}

// Names are unique within one list. Adding a=1, b=2 and then a=3 leaves a=3, b=2 in that order and
// puts "a" in replaced_, from which trackEvent() warns. The same name in the callback and the
// partner list does not count as a repeat, though both lists share replaced_.
void AttributionEvent::add(Parameters& to, std::string name, std::string value) {
  for (auto& [n, v] : to) {
    if (n == name) {
      v = std::move(value);
      replaced_.push_back(std::move(name));
      return;
    }
  }
  to.emplace_back(std::move(name), std::move(value));
}

void AttributionEvent::addCallbackParameter(std::string name, std::string value) {
  add(callback_, std::move(name), std::move(value));
}

void AttributionEvent::addPartnerParameter(std::string name, std::string value) {
  add(partner_, std::move(name), std::move(value));
}

// ----------------------------------------------------------------- client

AttributionClient::AttributionClient(AttributionOptions options)
    : folder_(std::move(options.dataFolder) / "attribution"),
      advertisingId_(std::move(options.advertisingId)),
      settings_(std::move(options.settings)),
      clock_(options.clock ? std::move(options.clock) : steadyClockFromNow()) {
  // A log that cannot be opened costs only a warning; construction goes on.
  for (JsonLinesFile* file : {&events_, &attributions_}) {
    const std::string error = file->open(file == &events_ ? eventsFile() : attributionsFile());
    if (!error.empty()) logWarning("Attribution: " + error);
  }
  loadState();
  // A new id is made only when none could be read, and is saved at once so that the next run finds
  // the same one.
  if (adid_.empty()) {
    adid_ = newDeviceId();
    saveState();
  }
  worker_ = std::make_unique<Worker>();
}

AttributionClient::~AttributionClient() {
  // Joins the worker first: nothing it runs may meet a member that is gone.
  worker_.reset();
}

std::filesystem::path AttributionClient::eventsFile() const { return folder_ / "events.jsonl"; }
std::filesystem::path AttributionClient::attributionsFile() const { return folder_ / "attributions.jsonl"; }
std::filesystem::path AttributionClient::startFile() const { return folder_ / "start.json"; }
std::filesystem::path AttributionClient::stateFile() const { return folder_ / "state.json"; }

// The three log helpers compare enum values, so they rely on AttributionLogLevel being declared
// from most to least talkative. The level is loaded without mutex_, which lets them be called both
// with and without the lock held.
void AttributionClient::logInfo(std::string_view text) const {
  if (level_.load() <= AttributionLogLevel::Info) engine::console::info(text);
}

void AttributionClient::logWarning(std::string_view text) const {
  if (level_.load() <= AttributionLogLevel::Warn) engine::console::warning(text);
}

void AttributionClient::logError(std::string_view text) const {
  if (level_.load() <= AttributionLogLevel::Error) engine::console::error(text);
}

// Meaningful only once start() has set startedAt_. The callers, trackEvent() and deliver(), run
// after that and hold mutex_.
double AttributionClient::secondsSinceStart() const { return clock_() - startedAt_; }

void AttributionClient::loadState() {
  // A file that does not read, or holds a field of the wrong shape, is set
  // aside (so the evidence survives the next save); what still reads counts.
  auto stored = engine::readStoredJson(stateFile(), "Attribution");
  if (!stored) return;
  if (!stored->is_object()) {
    engine::setAsideStoredFile(stateFile(), "Attribution", "is not a JSON object");
    return;
  }
  std::string problem;
  // Keeps the first problem only: if both "adid" and "push_token" are numbers, the report names
  // just "adid". Reading goes on either way, so a bad field does not cost the good ones.
  auto note = [&problem](std::string what) {
    if (problem.empty()) problem = std::move(what);
  };
  if (auto adid = stored->find("adid"); adid != stored->end() && !adid->is_null()) {
    if (adid->is_string()) adid_ = adid->get<std::string>();
    else note("has " + engine::describeJson(*adid) + " for \"adid\"");
  }
  // Null counts as absent, not as damage, because saveState() writes null when there is no
  // attribution or push token.
  if (auto kept = stored->find("attribution"); kept != stored->end() && !kept->is_null()) {
    Attribution attribution;
    if (std::string why = Attribution::fromJson(*kept, attribution); why.empty()) {
      kept_ = std::move(attribution);
    } else {
      note("holds an attribution that " + why);
    }
  }
  if (auto token = stored->find("push_token"); token != stored->end() && !token->is_null()) {
    if (token->is_string()) pushToken_ = token->get<std::string>();
    else note("has " + engine::describeJson(*token) + " for \"push_token\"");
  }
  if (!problem.empty()) engine::setAsideStoredFile(stateFile(), "Attribution", problem + " (the rest is kept)");
}

// Rewrites the whole file from the members, so a caller must hold mutex_ unless it is the
// constructor, and must have changed the members first.
void AttributionClient::saveState() {
  nlohmann::ordered_json doc;
  doc["adid"] = adid_;
  doc["attribution"] = kept_ ? kept_->toJson() : nlohmann::ordered_json(nullptr);
  doc["push_token"] = pushToken_ ? nlohmann::ordered_json(*pushToken_) : nlohmann::ordered_json(nullptr);
  const std::string error = writeFileAtomically(stateFile(), doc.dump(2) + "\n");
  // Only the first failure is reported; without the flag each delivery or new push token would
  // repeat the warning while the file cannot be written.
  if (!error.empty() && !warnedSave_) {
    warnedSave_ = true;
    logWarning("Attribution: cannot keep the client's state: " + error);
  }
}

// Checks the configuration, records it and plans the deliveries under the lock, then logs and
// posts after releasing it. Returns false, with nothing planned, on a second start or a missing
// app token; after a missing token a corrected start can still succeed.
bool AttributionClient::start(const AttributionConfig& config) {
  // One planned delivery; its delay is in seconds from the moment of posting, not from the
  // delivery before it.
  struct Delivery {
    Attribution attribution;
    Kind kind;
    double delay;
  };
  std::vector<Delivery> plan;
  double delay = config.delayStart();
  {
    std::lock_guard lock(mutex_);
    if (started_) {
      logWarning("Attribution: the client has been started already; this start is ignored");
      return false;
    }
    // Set before the token check, so that the error about a missing token already follows the
    // configured level.
    level_.store(config.logLevel());
    if (config.appToken().empty()) {
      logError("Attribution: the app token is missing; the client does not start");
      return false;
    }
    started_ = true;
    // Times in both logs count from here, so they include the start delay.
    startedAt_ = clock_();
    handler_ = config.handler_;
    handlerName_ = config.handlerName_;
    if (delay > AttributionConfig::MAX_DELAY_START) {
      logWarning("Attribution: a start delay of " + formatNumber(delay) + " s is more than " +
                 formatNumber(AttributionConfig::MAX_DELAY_START) + " s; it is capped");
      delay = AttributionConfig::MAX_DELAY_START;
    }

    nlohmann::ordered_json doc;
    doc["app_token"] = config.appToken();
    doc["environment"] = toString(config.environment());
    doc["log_level"] = toString(config.logLevel());
    doc["allow_suppress_log_level"] = config.allowSuppressLogLevel();
    doc["event_buffering"] = config.eventBufferingEnabled();
    doc["delay_start_seconds"] = delay;
    doc["attribution_changed_handler"] =
        config.hasAttributionChangedHandler() ? nlohmann::ordered_json(handlerName_) : nlohmann::ordered_json(nullptr);
    doc["app_secret_set"] = config.hasAppSecret();
    if (std::string error = writeFileAtomically(startFile(), doc.dump(2) + "\n"); !error.empty()) {
      logWarning("Attribution: " + error);
    }

    // What the service answers, and what the device has kept from before.
    const auto onThisDevice = [this](Attribution a) {
      if (!a.adid) a.adid = adid_;
      return a;
    };
    // The configured record gets this device's id only if it names none itself. Without a record
    // the answer is an organic install.
    const Attribution answer = settings_.record ? onThisDevice(*settings_.record) : Attribution::organic(adid_);
    std::optional<Attribution> change;
    // Compared after the id is filled in, so a "change" that matches the answer in every field is
    // treated as no change at all.
    if (settings_.change && onThisDevice(*settings_.change) != answer) change = onThisDevice(*settings_.change);
    const Attribution& latest = change ? *change : answer;
    // Delays add up: a start delay of 2, an answer delay of 1 and a change delay of 5 put the
    // answer at 3 s and the change at 8 s.
    const double answerAt = delay + settings_.answerDelaySeconds;
    const double changeAt = answerAt + settings_.changeDelaySeconds;
    // Take answer A and change B. With nothing kept, or with reattribute set, A is delivered as an
    // install and B as a change. With A kept only B follows, with B kept nothing does, and with
    // some other attribution kept both A and B arrive as changes.
    if (settings_.neverAttribute) {
      // no answer
    } else if (settings_.reattribute || !kept_) {
      plan.push_back({answer, Kind::Install, answerAt});
      if (change) plan.push_back({*change, Kind::Change, changeAt});
    } else if (*kept_ == latest) {
      // attributed before, and nothing changed since
    } else if (*kept_ == answer) {
      // The change must be set here: the kept attribution equals the answer but not the latest
      // one, so the latest one is the change.
      plan.push_back({*change, Kind::Change, changeAt});
    } else {
      plan.push_back({answer, Kind::Change, answerAt});
      if (change) plan.push_back({*change, Kind::Change, changeAt});
    }
  }
  logInfo("Attribution: started in " + std::string(toString(config.environment())) + " mode" +
          (delay > 0 ? ", working after a delay of " + formatNumber(delay) + " s" : ""));
  if (config.environment() == AttributionEnvironment::Sandbox) {
    logInfo("Attribution: sandbox mode is for testing; use production for a published build");
  }
  // Posted after the lock is released; deliver() takes mutex_ itself on the worker. Capturing this
  // relies on the destructor joining the worker before other members go.
  for (Delivery& d : plan) {
    worker_->post([this, a = std::move(d.attribution), kind = d.kind] { deliver(a, kind); }, d.delay);
  }
  return true;
}

bool AttributionClient::started() const {
  std::lock_guard lock(mutex_);
  return started_;
}

// Runs on the worker. The new attribution is kept, saved and logged before the handler hears of
// it, so a handler that asks attribution() sees the same value.
void AttributionClient::deliver(const Attribution& attribution, Kind kind) {
  AttributionConfig::AttributionHandler handler;
  std::string name;
  {
    std::lock_guard lock(mutex_);
    kept_ = attribution;
    saveState();
    nlohmann::ordered_json line;
    line["t"] = secondsSinceStart();
    line["kind"] = kind == Kind::Install ? "install" : "change";
    line["attribution"] = attribution.toJson();
    attributions_.append(line);
    // Copied under the lock and called after it is released, because the handler may call methods
    // such as trackEvent() that lock mutex_ themselves.
    handler = handler_;
    name = handlerName_;
  }
  logInfo(std::string("Attribution: ") + (kind == Kind::Install ? "install attributed" : "attribution changed") +
          ": tracker " + quoted(attribution.trackerName) + ", network " + quoted(attribution.network) +
          ", campaign " + quoted(attribution.campaign) +
          (handler ? "; delivered to " + name : "; no attribution-changed handler is set"));
  if (handler) handler(attribution);
}

// Returns false and logs no event line if the client is not started, the token is empty or the
// revenue is unusable. Incomplete or repeated parameters only cause warnings. The lock is held
// throughout, so events from several threads are written one at a time.
bool AttributionClient::trackEvent(const AttributionEvent& event) {
  std::lock_guard lock(mutex_);
  const std::string& token = event.eventToken();
  if (!started_) {
    logWarning("Attribution: event \"" + token + "\" is ignored: the client has not been started");
    return false;
  }
  if (token.empty()) {
    logWarning("Attribution: an event without an event token is ignored");
    return false;
  }
  if (const auto& revenue = event.revenue()) {
    // An amount of 0 with a currency passes; -1, NaN or infinity refuses the whole event rather
    // than just dropping the revenue.
    if (!(revenue->first >= 0) || !std::isfinite(revenue->first)) {
      logWarning("Attribution: event \"" + token + "\" is ignored: the revenue " + formatNumber(revenue->first) +
                 " is not an amount of 0 or more");
      return false;
    }
    if (revenue->second.empty()) {
      logWarning("Attribution: event \"" + token + "\" is ignored: its revenue has no currency");
      return false;
    }
  }
  for (const auto* list : {&event.callbackParameters(), &event.partnerParameters()}) {
    // Both lists have the same type, so the address tells which one is being checked.
    const char* kind = list == &event.callbackParameters() ? "callback" : "partner";
    for (const auto& [name, value] : *list) {
      if (name.empty() || value.empty()) {
        logWarning("Attribution: event \"" + token + "\": a " + kind + " parameter with an empty " +
                   (name.empty() ? "name" : "value") + " is dropped" +
                   (name.empty() ? std::string() : " (\"" + name + "\")"));
      }
    }
  }
  for (const std::string& name : event.replacedNames()) {
    logWarning("Attribution: event \"" + token + "\": the parameter \"" + name +
               "\" was added twice; the later value is kept");
  }

  nlohmann::ordered_json line;
  line["t"] = secondsSinceStart();
  line["event_token"] = token;
  // The key is left out when there is no revenue, unlike the attribution fields, which are written
  // as null.
  if (const auto& revenue = event.revenue()) {
    line["revenue"] = {{"amount", revenue->first}, {"currency", revenue->second}};
  }
  line["callback_parameters"] = parameterList(event.callbackParameters());
  line["partner_parameters"] = parameterList(event.partnerParameters());
  events_.append(line);
  logInfo("Attribution: event \"" + token + "\" tracked");
  return true;
}

// Answers later on the worker, also before start(). An empty string tells the callback that the id
// is not available; an empty callback is ignored and posts nothing.
void AttributionClient::getAdvertisingId(AdvertisingIdCallback done) {
  if (!done) return;
  worker_->post(
      [this, done = std::move(done)] {
        if (settings_.advertisingIdFails) {
          logWarning("Attribution: the advertising id is not available");
          done(std::string());
        } else {
          done(advertisingId_);
        }
      },
      settings_.advertisingIdDelaySeconds);
}

void AttributionClient::setPushToken(std::string_view token) {
  if (token.empty()) {
    logWarning("Attribution: an empty push token is ignored");
    return;
  }
  {
    std::lock_guard lock(mutex_);
    // Setting the same token again neither rewrites the state file nor logs anything.
    if (pushToken_ == token) return;
    pushToken_ = std::string(token);
    saveState();
  }
  logInfo("Attribution: push token set");
}

// Returns a copy taken under the lock, since the worker can replace the value at any time. It may
// hold an attribution from an earlier run even before start().
std::optional<Attribution> AttributionClient::attribution() const {
  std::lock_guard lock(mutex_);
  return kept_;
}

std::string AttributionClient::adid() const {
  std::lock_guard lock(mutex_);
  return adid_;
}

std::optional<std::string> AttributionClient::pushToken() const {
  std::lock_guard lock(mutex_);
  return pushToken_;
}

void AttributionClient::waitUntilIdle() { worker_->waitUntilIdle(); }

}  // namespace platform

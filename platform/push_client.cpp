/*
 * Plays a push service on a worker thread: it registers the device, can change its subscription
 * and can deliver a notification, as the sandbox settings ask. startInit gives a Builder whose
 * endInit leads to finishStart, which queues these jobs with their delays. The jobs work on the
 * shared state under mutex_ and call observers and handlers with the lock released. reportPending
 * compares current_ with observed_, the state last told to observers; both are kept on disk, so a
 * change nobody has heard of waits for an observer, even across restarts.
 */
#include "platform/push_client.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <span>
#include <system_error>

#include "engine/base/console.h"
#include "engine/base/json_document.h"
#include "platform/worker.h"

namespace platform {

namespace {

// Joins the names for error texts: user_id and push_token give "user_id, push_token".
std::string pushFieldList(std::span<const std::string_view> fields) {
  std::string list;
  for (std::string_view f : fields) list += (list.empty() ? "" : ", ") + std::string(f);
  return list;
}

double pushSeconds(const SandboxSection& section, std::string_view key, double fallback) {
  const double value = section.getDouble(key, fallback);
  // Written as !(value >= 0) so that NaN is refused as well, which value < 0 would let through;
  // isfinite refuses infinity.
  if (!(value >= 0) || !std::isfinite(value)) section.fail(key, "must be 0 or more seconds");
  return value;
}

// The object under `key`, checked against `fields`; null when absent.
const nlohmann::json* pushObjectSetting(const SandboxSection& section, std::string_view key,
                                        std::span<const std::string_view> fields) {
  if (!section.has(key)) return nullptr;
  const nlohmann::json& value = section.json().at(std::string(key));
  if (value.is_null()) return nullptr;
  if (!value.is_object()) section.fail(key, "must be an object with any of the fields " + pushFieldList(fields));
  for (const auto& [name, field] : value.items()) {
    bool known = false;
    for (std::string_view f : fields) known = known || f == name;
    // A name outside the list is reported instead of skipped, so a misspelt field does not
    // silently leave its default in force.
    if (!known) {
      section.fail(key, "has the field \"" + name + "\", which it does not take (fields: " + pushFieldList(fields) +
                            ")");
    }
  }
  // Points into the section's own JSON, so use it only while the section lives.
  return &value;
}

// A missing field gives the fallback, but a field set to null is reported, since null is not a
// string. The section and key serve the error text; the value is read from object.
std::string pushText(const SandboxSection& section, std::string_view key, const nlohmann::json& object,
                     const char* field, std::string fallback) {
  auto it = object.find(field);
  if (it == object.end()) return fallback;
  if (!it->is_string()) section.fail(key, std::string("field ") + field + " must be a text, not " + it->dump());
  return it->get<std::string>();
}

// Follows the rule of pushText without converting anything: 1 or "true" is refused, only a JSON
// true or false will do.
bool pushFlag(const SandboxSection& section, std::string_view key, const nlohmann::json& object, const char* field,
              bool fallback) {
  auto it = object.find(field);
  if (it == object.end()) return fallback;
  if (!it->is_boolean()) {
    section.fail(key, std::string("field ") + field + " must be true or false, not " + it->dump());
  }
  return it->get<bool>();
}

// Random text of `n` characters from `alphabet`.
std::string pushRandomText(std::mt19937_64& random, size_t n, std::string_view alphabet) {
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::string text;
  text.reserve(n);
  for (size_t i = 0; i < n; ++i) text += alphabet[pick(random)];
  return text;
}

// Makes a separate generator for each call, seeded with four values from the system, so ids differ
// between runs and no generator is shared between threads.
std::mt19937_64 pushSeededRandom() {
  std::random_device device;
  std::seed_seq seed{device(), device(), device(), device()};
  return std::mt19937_64(seed);
}

// A version-4 UUID, the form of the service's user ids.
std::string pushNewUuid() {
  static constexpr std::string_view hex = "0123456789abcdef";
  std::mt19937_64 random = pushSeededRandom();
  // Digits without dashes; the positions 12 and 16 below count in this text.
  std::string id = pushRandomText(random, 32, hex);
  id[12] = '4';
  // The variant digit of a UUID: two random bits give 0 to 3, so the digit is 8, 9, a or b. A draw
  // of 2, for example, gives hex[10], which is a.
  id[16] = hex[8 + (static_cast<size_t>(random()) & 3u)];
  // Cut into groups of 8, 4, 4, 4 and 12 digits, which puts the version and variant digits at the
  // start of the third and fourth groups.
  return id.substr(0, 8) + "-" + id.substr(8, 4) + "-" + id.substr(12, 4) + "-" + id.substr(16, 4) + "-" +
         id.substr(20);
}

// A token of the platform push service's form: an instance part, ':' and a
// long URL-safe text.
std::string pushNewToken() {
  static constexpr std::string_view urlSafe = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::mt19937_64 random = pushSeededRandom();
  // 22, 7 and 134 characters, 163 in all.
  return pushRandomText(random, 22, urlSafe) + ":APA91b" + pushRandomText(random, 134, urlSafe);
}

// Moves a damaged file aside without replacing an earlier one: answers the
// new path, or the error text in `error`.
std::filesystem::path pushSetAside(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  for (int n = 1; n < 1000; ++n) {
    // The mark goes between stem and extension: state.json becomes state.damaged.json, and if that
    // is taken, state.damaged.2.json, up to 999.
    std::filesystem::path aside = file.parent_path() / file.stem();
    aside += n == 1 ? ".damaged" : ".damaged." + std::to_string(n);
    aside += file.extension();
    // A name that is taken or cannot be checked is passed over, because a rename may replace an
    // existing file.
    if (std::filesystem::exists(aside, ec) || ec) continue;
    std::filesystem::rename(file, aside, ec);
    if (ec) {
      error = "cannot move it aside: " + ec.message();
      return {};
    }
    return aside;
  }
  error = "cannot move it aside: too many files set aside already";
  return {};
}

// A kept subscription state; `problem` tells what was wrong.
PushSubscriptionState pushStateFrom(const nlohmann::json& object, std::string& problem) {
  // Reads one state object; loadState uses it for the document's top level and for its "observed"
  // part. The reads share problem, so the caller checks once at the end.
  PushSubscriptionState s;
  s.userId = engine::jsonString(object, "user_id", "", &problem);
  s.pushToken = engine::jsonString(object, "push_token", "", &problem);
  s.subscribed = engine::jsonBool(object, "subscribed", false, &problem);
  return s;
}

}  // namespace

// ------------------------------------------------------------------ values

nlohmann::ordered_json PushSubscriptionState::toJson() const {
  // The keys have to match those in pushStateFrom, which reads this form back from the state file.
  nlohmann::ordered_json j;
  j["user_id"] = userId;
  j["push_token"] = pushToken;
  j["subscribed"] = subscribed;
  return j;
}

std::string PushSubscriptionStateChanges::toString() const {
  nlohmann::ordered_json j;
  j["from"] = from.toJson();
  j["to"] = to.toJson();
  return dumpLine(j);
}

std::string_view toString(PushDisplayOption option) {
  switch (option) {
    case PushDisplayOption::None: return "none";
    case PushDisplayOption::InAppAlert: return "in_app_alert";
    case PushDisplayOption::Notification: return "notification";
  }
  return "notification";
}

PushSettings PushSettings::fromSection(const SandboxSection& section) {
  // The defaults of PushSettings serve as fallbacks below, so an empty section gives the standard
  // behaviour.
  PushSettings s;
  s.registrationDelaySeconds = pushSeconds(section, "registration_delay_seconds", s.registrationDelaySeconds);
  s.neverRegister = section.getBool("never_register", s.neverRegister);
  s.noPushToken = section.getBool("no_push_token", s.noPushToken);
  s.newPushToken = section.getBool("new_push_token", s.newPushToken);
  if (const nlohmann::json* c = pushObjectSetting(section, "change", PushSandboxChange::FIELDS)) {
    PushSandboxChange change;
    // Presence matters, not just the value: an absent field leaves that part of the subscription
    // as it is, while "push_token": "" empties the token.
    if (c->contains("user_id")) change.userId = pushText(section, "change", *c, "user_id", "");
    if (c->contains("push_token")) change.pushToken = pushText(section, "change", *c, "push_token", "");
    if (c->contains("subscribed")) change.subscribed = pushFlag(section, "change", *c, "subscribed", false);
    s.change = std::move(change);
  }
  s.changeDelaySeconds = pushSeconds(section, "change_delay_seconds", s.changeDelaySeconds);
  if (const nlohmann::json* n = pushObjectSetting(section, "notification", PushSandboxNotification::FIELDS)) {
    PushSandboxNotification sent;
    sent.title = pushText(section, "notification", *n, "title", sent.title);
    sent.body = pushText(section, "notification", *n, "body", sent.body);
    if (auto data = n->find("data"); data != n->end()) {
      // Checked by hand because data may hold any fields, but has to be an object as a whole.
      if (!data->is_object()) section.fail("notification", "field data must be an object, not " + data->dump());
      sent.data = *data;
    }
    sent.inBackground = pushFlag(section, "notification", *n, "in_background", sent.inBackground);
    sent.opened = pushFlag(section, "notification", *n, "opened", sent.opened);
    sent.actionId = pushText(section, "notification", *n, "action_id", sent.actionId);
    s.notification = std::move(sent);
  }
  s.notificationDelaySeconds = pushSeconds(section, "notification_delay_seconds", s.notificationDelaySeconds);
  return s;
}

// ----------------------------------------------------------------- builder

PushClient::Builder& PushClient::Builder::handleNotificationReceived(NotificationReceivedHandler handler) {
  // Waits in the builder until endInit; setting it again replaces the earlier handler.
  received_ = std::move(handler);
  return *this;
}

PushClient::Builder& PushClient::Builder::handleNotificationOpened(NotificationOpenedHandler handler) {
  opened_ = std::move(handler);
  return *this;
}

// Until this call the client knows nothing of the app id or the handlers. False means the client
// was not started by this builder.
bool PushClient::Builder::endInit() { return client_->finishStart(*this); }

// ------------------------------------------------------------------ client

PushClient::PushClient(PushOptions options)
    : folder_(std::move(options.dataFolder) / "push"),
      settings_(std::move(options.settings)),
      clock_(options.clock ? std::move(options.clock) : steadyClockFromNow()) {
  // A log that cannot be opened costs a warning only; the client still works.
  for (JsonLinesFile* file : {&changes_, &notifications_}) {
    const std::string error = file->open(file == &changes_ ? subscriptionChangesFile() : notificationsFile());
    if (!error.empty()) engine::console::warning("Push: " + error);
  }
  // Comes before the worker is made: with no second thread yet, the state can be read and repaired
  // without taking mutex_.
  loadState();
  worker_ = std::make_unique<Worker>();
}

PushClient::~PushClient() {
  // Joins the worker first: nothing it runs may meet a member that is gone.
  worker_.reset();
}

std::filesystem::path PushClient::stateFile() const { return folder_ / "state.json"; }
std::filesystem::path PushClient::startFile() const { return folder_ / "start.json"; }
std::filesystem::path PushClient::subscriptionChangesFile() const { return folder_ / "subscription_changes.jsonl"; }
std::filesystem::path PushClient::notificationsFile() const { return folder_ / "notifications.jsonl"; }

// Reads startedAt_, which finishStart sets, so callers hold mutex_.
double PushClient::secondsSinceStart() const { return clock_() - startedAt_; }

// Restores the app id, the current state and the state last observed. It takes the file as a
// whole: one wrong field sets it aside and clears everything, so no half-read registration is
// used.
void PushClient::loadState() {
  std::error_code ec;
  if (!std::filesystem::exists(stateFile(), ec)) return;  // a fresh install
  engine::JsonReadResult read = engine::readJsonFile(stateFile());
  std::string problem = read.error;
  if (read && !read.value->is_object()) problem = stateFile().string() + ": is not a JSON object";
  if (problem.empty()) {
    const nlohmann::json& doc = *read.value;
    keptAppId_ = engine::jsonString(doc, "app_id", "", &problem);
    current_ = pushStateFrom(doc, problem);
    // "observed" may be absent or null, which leaves observed_ empty; a kept registration is then
    // reported as a change from nothing.
    if (auto observed = doc.find("observed"); problem.empty() && observed != doc.end() && !observed->is_null()) {
      if (observed->is_object()) {
        observed_ = pushStateFrom(*observed, problem);
      } else {
        problem = "\"observed\" should be an object, not " + engine::describeJson(*observed);
      }
    }
    if (!problem.empty()) problem = stateFile().string() + ": " + problem;
  }
  if (problem.empty()) return;

  // The reads above may have filled some members before the problem turned up, so all three are
  // cleared together.
  keptAppId_.clear();
  current_ = {};
  observed_ = {};
  std::string error;
  const std::filesystem::path aside = pushSetAside(stateFile(), error);
  engine::console::warning("Push: the kept state does not read (" + problem + "); " +
                           (aside.empty() ? error : "set it aside as " + aside.filename().string()) +
                           "; starting as a fresh install");
  // Writes the empty state at once, so the next run finds a readable file instead of meeting the
  // same damage.
  saveState();
}

// Writes the whole state; apart from the constructor's use, callers hold mutex_. The file is
// replaced atomically, so a crash in the middle does not leave half a document.
void PushClient::saveState() {
  nlohmann::ordered_json doc;
  doc["app_id"] = keptAppId_;
  const nlohmann::ordered_json state = current_.toJson();
  // Puts user_id, push_token and subscribed at the top level beside app_id, where loadState looks
  // for them.
  doc.update(state);
  doc["observed"] = observed_.toJson();
  const std::string error = writeFileAtomically(stateFile(), doc.dump(2) + "\n");
  // Said once per client, since each later change would fail and warn again.
  if (!error.empty() && !warnedSave_) {
    warnedSave_ = true;
    engine::console::warning("Push: cannot keep the client's state: " + error);
  }
}

void PushClient::writeStartFile() {
  // The display option and observers may be set before the start; finishStart writes them when it
  // calls this. Afterwards each such change rewrites the file. Callers hold mutex_.
  if (!started_) return;
  nlohmann::ordered_json doc;
  doc["app_id"] = appId_;
  doc["sender_number"] = senderNumber_.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(senderNumber_);
  doc["notification_received_handler"] = static_cast<bool>(received_);
  doc["notification_opened_handler"] = static_cast<bool>(opened_);
  doc["in_focus_displaying"] = toString(display_.value_or(PushDisplayOption::InAppAlert));
  doc["subscription_observers"] = observers_.size();
  if (std::string error = writeFileAtomically(startFile(), doc.dump(2) + "\n"); !error.empty()) {
    engine::console::warning("Push: " + error);
  }
}

// Starts nothing yet. The builder refers back to this client, so the client has to outlive it.
PushClient::Builder PushClient::startInit(std::string appId, std::string senderNumber) {
  return Builder(*this, std::move(appId), std::move(senderNumber));
}

// Takes over what the builder collected, then queues the sandbox's jobs. A refused start leaves
// the client as it was: a second start keeps the first one's handlers, and a start without an app
// id can be followed by a proper one.
bool PushClient::finishStart(Builder& builder) {
  {
    std::lock_guard lock(mutex_);
    if (started_) {
      engine::console::warning("Push: the client has been started already; this start is ignored");
      return false;
    }
    if (builder.appId_.empty()) {
      engine::console::error("Push: the app id is missing; the client does not start");
      return false;
    }
    started_ = true;
    startedAt_ = clock_();
    // Copied, not moved like the handlers, because the log line after the lock still reads it from
    // the builder.
    appId_ = builder.appId_;
    senderNumber_ = builder.senderNumber_;
    received_ = std::move(builder.received_);
    opened_ = std::move(builder.opened_);
    // A user id and token belong to one app, so another app's registration is dropped. observed_
    // is cleared too, so the new registration is reported as a change from the empty state.
    if (!keptAppId_.empty() && keptAppId_ != appId_) {
      engine::console::info("Push: the kept registration belongs to the app " + keptAppId_ +
                            "; this app registers anew");
      current_ = {};
      observed_ = {};
    }
    keptAppId_ = appId_;
    saveState();
    writeStartFile();
  }
  engine::console::info("Push: started for the app " + builder.appId_);
  // Still a successful start. The change and the notification are left out as well, since both are
  // timed from a registration that does not come.
  if (settings_.neverRegister) return true;
  const double at = settings_.registrationDelaySeconds;
  worker_->post([this] { registerDevice(); }, at);
  if (settings_.change) {
    // The delays add up: with a registration delay of 2 and a change delay of 3 seconds, the
    // change is due 5 seconds after the start. The settings are copied into the job.
    worker_->post([this, change = *settings_.change] { applyChange(change); }, at + settings_.changeDelaySeconds);
  }
  if (settings_.notification) {
    worker_->post([this, sent = *settings_.notification] { deliverNotification(sent); },
                  at + settings_.notificationDelaySeconds);
  }
  return true;
}

bool PushClient::started() const {
  std::lock_guard lock(mutex_);
  return started_;
}

void PushClient::setInFocusDisplaying(PushDisplayOption option) {
  std::lock_guard lock(mutex_);
  display_ = option;
  writeStartFile();
}

PushDisplayOption PushClient::inFocusDisplaying() const {
  std::lock_guard lock(mutex_);
  // display_ stays unset until the app chooses, and unset counts as an in-app alert.
  return display_.value_or(PushDisplayOption::InAppAlert);
}

void PushClient::addSubscriptionObserver(SubscriptionObserver observer) {
  if (!observer) return;
  {
    std::lock_guard lock(mutex_);
    observers_.push_back(std::move(observer));
    writeStartFile();
  }
  // A change that found no observer is reported now, on the worker.
  worker_->post([this] { reportPending(); });
}

PushSubscriptionState PushClient::subscriptionState() const {
  std::lock_guard lock(mutex_);
  return current_;
}

// Holds no lock while waiting: the jobs take mutex_ themselves and could not finish if this thread
// held it.
void PushClient::waitUntilIdle() { worker_->waitUntilIdle(); }

void PushClient::runScheduledNow() { worker_->runQueuedNow(); }

// Registers as an app launch would: a kept user id and token are used again, so an unchanged
// device ends with current_ equal to observed_ and nothing is reported. new_push_token forces
// another token, and no_push_token wins over it.
void PushClient::registerDevice() {
  {
    std::lock_guard lock(mutex_);
    PushSubscriptionState s = current_;
    if (s.userId.empty()) s.userId = pushNewUuid();
    if (settings_.noPushToken) {
      s.pushToken.clear();
    } else if (s.pushToken.empty() || settings_.newPushToken) {
      s.pushToken = pushNewToken();
    }
    // Follows from the token alone, so a kept subscribed value of false turns true again when
    // there is a token.
    s.subscribed = !s.pushToken.empty();
    current_ = s;
    saveState();
    engine::console::info("Push: the device is registered with the user id " + s.userId +
                          (s.pushToken.empty() ? ", without a push token (not subscribed)" : ", subscribed"));
  }
  reportPending();
}

void PushClient::applyChange(const PushSandboxChange& change) {
  {
    std::lock_guard lock(mutex_);
    // Each field is set by itself, with no check that they agree: subscribed can be true with an
    // empty token, which is why deliverNotification tests both.
    if (change.userId) current_.userId = *change.userId;
    if (change.pushToken) current_.pushToken = *change.pushToken;
    if (change.subscribed) current_.subscribed = *change.subscribed;
    saveState();
    engine::console::info("Push: the subscription changed (sandbox)");
  }
  reportPending();
}

// Tells the observers how the state differs from what they last heard. Changes made in between
// merge into one: a device registered and then altered before anyone listens gives a single change
// from the empty state to the latest, and a change that was undone gives none.
void PushClient::reportPending() {
  PushSubscriptionStateChanges changes;
  std::vector<SubscriptionObserver> observers;
  {
    std::lock_guard lock(mutex_);
    // Without observers observed_ stays as it is, which keeps the change pending for
    // addSubscriptionObserver.
    if (observers_.empty() || current_ == observed_) return;
    changes.from = observed_;
    changes.to = current_;
    // Marked as observed and saved before the calls, so another report, or the next run, does not
    // repeat this change.
    observed_ = current_;
    saveState();
    nlohmann::ordered_json line;
    line["t"] = secondsSinceStart();
    line["from"] = changes.from.toJson();
    line["to"] = changes.to.toJson();
    changes_.append(line);
    // A copy, so the loop below runs without the lock: an observer may call the client again, even
    // to add another observer, without blocking on mutex_ or disturbing the loop.
    observers = observers_;
  }
  engine::console::info("Push: subscription change reported to " + std::to_string(observers.size()) +
                        (observers.size() == 1 ? " observer" : " observers"));
  for (const SubscriptionObserver& observer : observers) observer(changes);
}

// Delivers one notification as seen from the app: received first, then, if the settings say so,
// opened. Each step is logged before its handler runs, so the log keeps it even if the handler
// fails.
void PushClient::deliverNotification(const PushSandboxNotification& sent) {
  PushNotification notification;
  notification.notificationId = pushNewUuid();
  notification.title = sent.title;
  notification.body = sent.body;
  notification.additionalData = sent.data;
  notification.isAppInFocus = !sent.inBackground;
  NotificationReceivedHandler received;
  NotificationOpenedHandler opened;
  {
    std::lock_guard lock(mutex_);
    nlohmann::ordered_json line;
    line["t"] = secondsSinceStart();
    // Tested at delivery time, after any earlier registration or change, so a change that
    // unsubscribes the device first stops the notification.
    if (!current_.subscribed || current_.pushToken.empty()) {
      line["kind"] = "not_delivered";
      line["title"] = sent.title;
      line["reason"] = "the device is not subscribed";
      notifications_.append(line);
      engine::console::warning("Push: the notification \"" + sent.title +
                               "\" is not delivered: the device is not subscribed");
      return;
    }
    // In the background the system shows it whatever the app chose.
    notification.displayType = sent.inBackground ? PushDisplayOption::Notification
                                                 : display_.value_or(PushDisplayOption::InAppAlert);
    // Both handlers are copied under the lock and called after it is released, so they can use the
    // client's own methods.
    received = received_;
    opened = opened_;
    line["kind"] = "received";
    line["notification_id"] = notification.notificationId;
    line["title"] = notification.title;
    line["body"] = notification.body;
    line["data"] = notification.additionalData;
    line["in_focus"] = notification.isAppInFocus;
    line["display"] = toString(notification.displayType);
    line["handler"] = static_cast<bool>(received);
    notifications_.append(line);
  }
  engine::console::info("Push: notification \"" + sent.title + "\" received (display: " +
                        std::string(toString(notification.displayType)) + ")" +
                        (received ? "" : "; no received handler is set"));
  // Runs on the worker thread. The opened step below waits for it to return, so a handler never
  // sees the opening before the arrival.
  if (received) received(notification);
  if (!sent.opened) return;

  PushNotificationOpenResult result{notification, sent.actionId};
  {
    // Locked again, since the lock was given up for the received handler and the log and start
    // time are shared. The line repeats notification_id, which ties it to the "received" line.
    std::lock_guard lock(mutex_);
    nlohmann::ordered_json line;
    line["t"] = secondsSinceStart();
    line["kind"] = "opened";
    line["notification_id"] = notification.notificationId;
    line["title"] = notification.title;
    line["action_id"] = sent.actionId;
    line["handler"] = static_cast<bool>(opened);
    notifications_.append(line);
  }
  engine::console::info("Push: notification \"" + sent.title + "\" opened" +
                        (opened ? "" : "; no opened handler is set"));
  if (opened) opened(result);
}

}  // namespace platform

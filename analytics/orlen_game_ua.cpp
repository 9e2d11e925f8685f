/*
 * Turns an attribution into a stored install record and triggers its sending. RecordUA first
 * obtains the advertising id, at once from the preferences or later from the attribution client,
 * then RecordInstall builds the record and StoreRecord saves it. CheckSendUser hands over to
 * UANetwork whenever a record is stored, and PostRecord does the HTTP request. The game id and
 * token are static and go into the request address, and the game id also goes into the record, so
 * InitSDK has to run before the first RecordUA.
 */
#include "analytics/orlen_game_ua.h"

#include <charconv>
#include <memory>
#include <utility>

#include "analytics/orlen_utils.h"
#include "analytics/ua_constants.h"
#include "analytics/ua_game_user.h"
#include "analytics/ua_network.h"
#include "engine/base/console.h"
#include "engine/base/main_thread_queue.h"
#include "engine/net/http_client.h"
#include "engine/prefs/pref_store.h"

namespace ink {

namespace {

// Gives the shortest text that reads back as the same double, whatever the locale: 0.5 becomes
// "0.5". to_chars writes no terminating zero, so the length comes from result.ptr.
std::string NumberText(double value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// A missing key and a null value both give no text, so callers can apply one default. Strings are
// returned bare, since dump() would put quotes around them; other values use their JSON form, so
// the number 42 gives "42".
std::optional<std::string> TextOf(const nlohmann::ordered_json& map, const char* key) {
  auto it = map.find(key);
  if (it == map.end() || it->is_null()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

// Replaces every occurrence of the token so a transport error can never
// carry it to the console.
std::string WithoutToken(std::string text) {
  const std::string& token = OrlenGameUA::ua_token;
  // An empty token would match at every position, so the text is returned unchanged.
  if (token.empty()) return text;
  // The search resumes after the three asterisks just written. With token "abc", "k=abc&" matches
  // at 2, becomes "k=***&" and continues at 5. Resuming at the match itself would never end for a
  // token made of asterisks.
  for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + 3)) text.replace(at, token.size(), "***");
  return text;
}

}  // namespace

void OrlenGameUA::InitSDK(const std::string& game_id, const std::string& token) {
  ua_game_id = game_id;
  ua_token = token;
  // Picks up a record left in the preferences by an earlier run; the id and token must be set
  // first because the request is built from them.
  CheckSendUser();
}

std::string OrlenGameUA::RawData(const platform::Attribution& a) {
  nlohmann::ordered_json raw = nlohmann::ordered_json::object();
  auto put = [&raw](const char* key, const std::optional<std::string>& value) {
    raw[key] = value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
  };
  put("adid", a.adid);
  put("network", a.network);
  put("adgroup", a.adgroup);
  put("campaign", a.campaign);
  put("creative", a.creative);
  put("clickLabel", a.clickLabel);
  put("trackerName", a.trackerName);
  put("trackerToken", a.trackerToken);
  put("costType", a.costType);
  // Unlike the other fields, an absent amount becomes empty text rather than null.
  raw["costAmount"] = a.costAmount ? NumberText(*a.costAmount) : std::string();
  put("costCurrency", a.costCurrency);
  // Compact output with the keys in the order they were put. The replace handler substitutes
  // invalid UTF-8, where the default handler would throw.
  return raw.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The callback may run before this method returns, when an id is stored, or later from the
// main-thread queue. It does not run at all without an attribution client, so no install is
// recorded then.
void OrlenGameUA::CheckAdvertisingId(std::function<void(const std::string&)> callback) {
  auto* prefs = world().service<engine::PrefStore>();
  std::string stored = prefs ? prefs->getString(UAConstants::UA_ADVERTISING_ID) : std::string();
  // An empty stored id counts as none, so the client is asked again.
  if (!stored.empty()) {
    callback(stored);
    return;
  }
  auto* client = world().service<platform::AttributionClient>();
  if (!client) {
    engine::console::warning("Record UA: no attribution client for the advertising id");
    return;
  }
  std::weak_ptr<engine::MainThreadQueue> queue = world().mainThreadQueue();
  engine::Handle<OrlenGameUA> self(this);
  client->getAdvertisingId([queue, self, callback = std::move(callback)](const std::string& id) {
    auto q = queue.lock();
    if (!q) return;
    q->post([self, callback, id] {
      OrlenGameUA* ua = self.get();
      if (!ua) return;
      // The id is stored before the callback runs, so a later call can answer from the
      // preferences.
      if (auto* p = ua->world().service<engine::PrefStore>()) {
        p->setString(UAConstants::UA_ADVERTISING_ID, id);
        p->save();
      }
      callback(id);
    });
  });
}

void OrlenGameUA::RecordUA(const platform::Attribution& attribution) {
  engine::console::info("Record UA");
  // The answer may come after this object is gone, so the callback holds a handle instead of
  // `this`.
  engine::Handle<OrlenGameUA> self(this);
  CheckAdvertisingId([self, attribution](const std::string& id) {
    if (OrlenGameUA* ua = self.get()) ua->RecordInstall(id, attribution);
  });
}

void OrlenGameUA::RecordUA(const nlohmann::ordered_json& kochavaAttribution) {
  engine::console::info("Record UA");
  engine::Handle<OrlenGameUA> self(this);
  CheckAdvertisingId([self, kochavaAttribution](const std::string& id) {
    if (OrlenGameUA* ua = self.get()) ua->RecordInstall(id, kochavaAttribution);
  });
}

void OrlenGameUA::RecordInstall(const std::string& advertisingId, const platform::Attribution& attribution) {
  UAGameUser user;
  user.gameId = ua_game_id;
  user.userId = advertisingId;
  user.network = attribution.network;
  user.campaign = attribution.campaign;
  user.adgroup = attribution.adgroup;
  user.creative = attribution.creative;
  user.platform = OrlenUtils::GetCurrentRuntimePlatform();
  user.source = "Adjust";
  user.rawData = RawData(attribution);
  StoreRecord(user.ToJson());
}

void OrlenGameUA::RecordInstall(const std::string& advertisingId, const nlohmann::ordered_json& map) {
  UAGameUser user;
  user.gameId = ua_game_id;
  user.userId = advertisingId;
  // Only the network has a named default; a missing campaign or creative becomes empty text. A map
  // that is not a JSON object finds no keys, so it gets these defaults and "{}" as raw data.
  user.network = TextOf(map, "network_id").value_or("Kochava");
  user.campaign = TextOf(map, "campaign_id").value_or("");
  user.adgroup = "";
  user.creative = TextOf(map, "creative_id").value_or("");
  user.platform = OrlenUtils::GetCurrentRuntimePlatform();
  user.source = "Kochava";
  user.rawData = (map.is_object() ? map : nlohmann::ordered_json::object())
                     .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  StoreRecord(user.ToJson());
}

// There is one slot for the record, so a new install overwrites the previous one. A failed save
// only warns, and the send check still follows.
void OrlenGameUA::StoreRecord(const std::string& json) {
  if (auto* prefs = world().service<engine::PrefStore>()) {
    prefs->setString(UAConstants::UA_SAVED_GAME_USER, json);
    if (!prefs->save()) engine::console::warning("Record UA: the record could not be saved");
  }
  engine::console::info("Record UA:" + json);
  CheckSendUser();
}

void OrlenGameUA::CheckSendUser() {
  engine::console::info("Check send UA");
  auto* prefs = world().service<engine::PrefStore>();
  // Only the presence of a record is tested here; the sent flag is not consulted.
  if (prefs && !prefs->getString(UAConstants::UA_SAVED_GAME_USER).empty()) UANetwork::SendGameUser();
}

void OrlenGameUA::PostRecord(const std::string& json, std::function<void(bool, const std::string&)> done) {
  // Holds `done` by reference, so it may only be used before `done` is moved into the response
  // callback below. On these early failures `done` runs before PostRecord returns.
  auto fail = [&done](const std::string& error) {
    engine::console::info("UASDK Error While Sending: " + WithoutToken(error));
    done(false, std::string());
  };
  std::optional<UAServerConfig> config = UAServerConfig::Load(world());
  if (!config) return fail("no user-acquisition server configured");
  auto* http = world().service<engine::HttpClient>();
  if (!http) return fail("no HTTP client");
  engine::HttpRequest request;
  request.method = "POST";
  // The address carries the token, which is why error and reply texts are masked before logging.
  request.url = config->baseUrl + UANetwork::PATH + UANetwork::FormText(ua_game_id, ua_token);
  request.headers = {{"Content-Type", "application/json"}};
  request.body = json;
  http->send(std::move(request), [done = std::move(done)](engine::HttpResponse response) {
    // Success needs both a completed transfer and a 2xx status: 204 passes, 304 fails. Without a
    // completed transfer the status is ignored and the transport error is logged.
    if (!response.ok() || response.status < 200 || response.status >= 300) {
      std::string error = response.ok() ? "HTTP " + std::to_string(response.status) + " " + response.body : response.error;
      engine::console::info("UASDK Error While Sending: " + WithoutToken(error));
      done(false, std::string());
      return;
    }
    engine::console::info("UASDK Received: " + WithoutToken(response.body));
    done(true, response.body);
  });
}

}  // namespace ink

/*
 * Loads and checks the server settings, and hands install records to OrlenGameUA for posting. Load
 * lets the development override replace the configured address first, then trims and checks
 * whichever address won. The SendGameUser without arguments wraps the one with a callback: it
 * tests the sent mark before the request and sets it only when success is reported. The stored
 * record is already finished JSON text, so it must be in the preferences before a send can work.
 */
#include "analytics/ua_network.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "analytics/orlen_game_ua.h"
#include "analytics/ua_constants.h"
#include "analytics/ua_game_user.h"
#include "engine/base/console.h"
#include "engine/base/json_document.h"
#include "engine/core/resources.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "utils/dev_overrides.h"
#include "utils/service_url.h"
#include "utils/simple_log.h"

namespace ink {

bool UAServerConfig::IsAllowedBaseUrl(const std::string& url) { return IsAllowedServiceUrl(url); }

namespace {

// {"success": 1}, read with the bounded reader.
bool ReplySaysSuccess(const std::string& body) {
  const engine::JsonReadResult reply = engine::parseJson(body, "reply");
  // A missing key falls back to 0, so {} is a failure just like {"success": 0}; the reply is
  // tested first because its value is dereferenced.
  return reply && engine::jsonInt(*reply.value, "success", 0) == 1;  // any other type reads as a failure
}

}  // namespace

std::optional<UAServerConfig> UAServerConfig::Load(engine::World& world) {
  std::optional<nlohmann::json> doc = world.resources().loadJson(RESOURCE_PATH);
  // The order of the tests matters: is_object() comes before the key lookups, and contains() comes
  // before [], which would insert a null for a missing key in this non-const document.
  if (!doc || !doc->is_object() || !doc->contains("BaseUrl") || !(*doc)["BaseUrl"].is_string() ||
      !doc->contains("Token") || !(*doc)["Token"].is_string()) {
    // Appended, not chained with +: GCC 12 takes the chain for an overflow (-Warray-bounds).
    std::string message = "UASDK: the setting '";
    message += RESOURCE_PATH;
    message += "' is missing or malformed";
    engine::console::warning(message);
    return std::nullopt;
  }
  UAServerConfig config;
  config.baseUrl = (*doc)["BaseUrl"].get<std::string>();
  config.token = (*doc)["Token"].get<std::string>();
  // The override is applied before the trimming and the check, so it has to meet the same rules as
  // the configured address. An address ending in "//" loses both slashes.
  if (std::optional<std::string> url = DevOverrides::Get(BASE_URL_ENV)) config.baseUrl = *url;
  while (!config.baseUrl.empty() && config.baseUrl.back() == '/') config.baseUrl.pop_back();
  if (!IsAllowedBaseUrl(config.baseUrl)) {
    engine::console::warning("UASDK: the base address must be https:// (plain http only on the loopback host): " +
                             config.baseUrl);
    return std::nullopt;
  }
  return config;
}

std::string UANetwork::FormText(const std::string& gameId, const std::string& token) {
  return "game_id=" + FormUrlEncode(gameId) + "&token=" + FormUrlEncode(token);
}

void UANetwork::SendGameUser() {
  engine::World* world = engine::World::current();
  if (!world) return;
  auto* prefs = world->service<engine::PrefStore>();
  if (!prefs || prefs->getInt(UAConstants::UA_SENT_TO_SERVER) > 0) return;
  SendGameUser([](bool success) {
    if (!success) return;
    // The World is looked up again because the reply comes in a later frame, when the one seen at
    // the send may be gone.
    engine::World* w = engine::World::current();
    if (!w) return;
    if (auto* p = w->service<engine::PrefStore>()) {
      p->setInt(UAConstants::UA_SENT_TO_SERVER, 1);
      if (!p->save()) engine::console::warning("UASDK: could not save the sent mark");
    }
  });
}

void UANetwork::SendGameUser(std::function<void(bool)> callback) {
  engine::World* world = engine::World::current();
  auto* prefs = world ? world->service<engine::PrefStore>() : nullptr;
  std::string json = prefs ? prefs->getString(UAConstants::UA_SAVED_GAME_USER) : std::string();
  // A missing World, preference store, stored record or reporter all end as a null pointer here,
  // so one test covers them and the callback runs before this call returns.
  OrlenGameUA* ua = json.empty() ? nullptr : OrlenGameUA::getInstance();
  if (!ua) {
    if (callback) callback(false);
    return;
  }
  ua->PostRecord(json, [callback = std::move(callback)](bool success, const std::string&) {
    if (callback) callback(success);
  });
}

void UANetwork::TestSend() {
  OrlenGameUA* ua = OrlenGameUA::getInstance();
  if (!ua) return;
  UAGameUser user;
  user.gameId = "quill_maze";
  user.userId = "00000000-0000-0000-0000-000000000000";
  user.network = "Organic";
  user.campaign = "";
  user.adgroup = "";
  user.creative = "";
  user.platform = "android";
  user.source = "Adjust";
  user.rawData = "{}";
  // The sample goes straight to PostRecord, so this function neither reads the stored record nor
  // touches the sent mark.
  ua->PostRecord(user.ToJson(), [](bool success, const std::string& body) {
    if (!success) {
      SimpleLog::Log("Test send failed");
      return;
    }
    if (ReplySaysSuccess(body)) SimpleLog::Log("Test send ok");
  });
}

}  // namespace ink

/*
 * Brings versioned config data from the API service into the database and the memory cache, and
 * looks up the player's country. An update sends the locally known versions to the service, and a
 * good reply goes through ApplyUpdate, which writes cache and database together in one
 * transaction. Results reach the caller through callbacks, which may be empty. Where the API
 * service is missing, requests for versions and updates report failure at once, before the call
 * returns.
 */
#include "data/api_helper.h"

#include <algorithm>

#include "data/api_service.h"
#include "data/data_service_config.h"
#include "data/db_helper.h"
#include "data/db_service.h"
#include "engine/base/json_document.h"
#include "engine/base/main_thread_queue.h"
#include "engine/core/world.h"
#include "engine/net/http_client.h"
#include "utils/simple_log.h"

namespace ink {

namespace {

// Returns a pointer into the list, valid only while the list lives unchanged. With duplicate names
// the first one wins.
const DBConfigVersion* FindSet(const std::vector<DBConfigVersion>& list, const std::string& name) {
  auto it = std::find_if(list.begin(), list.end(), [&](const DBConfigVersion& v) { return v.name == name; });
  return it == list.end() ? nullptr : &*it;
}

// Empties the two tables that an update writes, as a whole and not just the changed rows. A table
// that has not been created yet is skipped.
void DropCached() {
  auto& tables = DBHelper::memoryCache().cacheTableDict;
  for (const char* type : {DBGameLanguage::FULL_NAME, DBConfigVersion::FULL_NAME}) {
    if (auto it = tables.find(type); it != tables.end()) it->second->ClearItems();
  }
}

}  // namespace

// A name added here is asked for and has its version stored, but ApplyUpdate saves only language
// rows. A new set needs its own save there too, or its version would advance without its data.
const std::vector<std::string>& APIHelper::HandledSets() {
  static const std::vector<std::string> sets{"language"};
  return sets;
}

void APIHelper::RequestVersion(std::function<void(bool, int, std::optional<RequestVersionResponse>)> callback) {
  APIService* service = APIService::getInstance();
  if (!service) {
    if (callback) callback(false, -1, std::nullopt);
    return;
  }
  service->RequestVersion(CONFIG_SET_NAME, [callback = std::move(callback)](
                                               bool ok, int error_code, std::optional<RequestVersionResponse> result) {
    SimpleLog::Log("request version ", ok, result);
    if (callback) callback(ok, error_code, std::move(result));
  });
}

// Only tells whether any version is stored; it compares nothing with the server. A missing
// database or a failed read counts as needing an update.
bool APIHelper::IsNeedUpdateVersion() {
  DBService* db = DBService::getInstance();
  try {
    return !db || db->GetConfigVersions().empty();
  } catch (const std::exception& e) {
    SimpleLog::Log("Version error:", e.what());
    return true;
  }
}

void APIHelper::UpdateGameVersion(std::function<void(bool)> onFinish) {
  APIService* service = APIService::getInstance();
  if (!service) {
    if (onFinish) onFinish(false);
    return;
  }
  // If the database is missing or the read throws, this stays empty and the loop below asks for
  // every handled set from version 0.
  std::vector<DBConfigVersion> local;
  if (DBService* db = DBService::getInstance()) {
    try {
      local = db->GetConfigVersions();
    } catch (const std::exception& e) {
      SimpleLog::Log("Version error:", e.what());
    }
  }
  for (const std::string& set : HandledSets()) {
    if (!FindSet(local, set)) local.emplace_back(set, 0);  // asked for from scratch; not stored
  }
  service->UpdateVersion(local, CONFIG_SET_NAME, [onFinish = std::move(onFinish)](
                                                     bool ok, int error_code, std::optional<UpdateVersionResponse> reply) {
    SimpleLog::Log("Update Version ", ok, " error_code: ", error_code);
    // The order of the tests matters: a failed or empty reply never reaches ApplyUpdate.
    bool stored = ok && reply && ApplyUpdate(*reply);
    if (onFinish) onFinish(stored);
  });
}

bool APIHelper::ApplyUpdate(const UpdateVersionResponse& reply) {
  DBService* db = DBService::getInstance();
  if (!db) return false;
  MemoryCache& cache = DBHelper::memoryCache();
  try {
    db->RunInTransaction([&] {
      cache.SaveConfigs<DBGameLanguage>(reply.data.languages);
      db->SaveConfigs<DBGameLanguage>(reply.data.languages);
      for (const std::string& set : HandledSets()) {
        const DBConfigVersion* incoming = FindSet(reply.data.versions, set);
        // A set the reply leaves out keeps its stored version.
        if (!incoming) continue;
        std::optional<DBConfigVersion> stored = db->GetConfigVersion(set);
        DBConfigVersion row = *incoming;
        if (stored) {
          SimpleLog::Log("Update version ", set, stored->version, incoming->version);
          // Starts from the stored row so that its other fields survive, and takes over only
          // version and set name. With 3 stored and 5 incoming, the old row is saved with version
          // 5.
          row = *stored;
          row.version = incoming->version;
          row.config_set_name = incoming->config_set_name;
        }
        cache.SaveItem<DBConfigVersion>(row);
        db->AddNewItem<DBConfigVersion>(row);
      }
    });
    return true;
  } catch (const std::exception& e) {
    // Nothing of the update was kept: the cache must not keep it either.
    SimpleLog::LogError("Update error:", e.what());
    DropCached();
    return false;
  }
}

void APIHelper::RequestCountry(std::function<void(const std::string&)> callback) {
  APIService::getInstance();  // loads the addresses
  engine::World* world = engine::World::current();
  auto* http = world ? world->service<engine::HttpClient>() : nullptr;
  if (!http || !DataServiceConfig::IsAllowedUrl(API_GET_COUNTRY)) {
    if (world) {
      // Posted to the queue so that the callback does not run inside this call. Without a world
      // there is no queue, and it has to run directly.
      world->mainThreadQueue()->post([callback] {
        if (callback) callback("");
      });
    } else if (callback) {
      callback("");
    }
    return;
  }
  engine::HttpRequest request;
  request.url = API_GET_COUNTRY;
  request.timeoutSeconds = APIService::REQUEST_TIME_OUT;
  http->send(std::move(request), [callback = std::move(callback)](engine::HttpResponse response) {
    std::string code;
    // A transport error, another status, unreadable JSON or a missing field all end in an empty
    // code, so the callback still runs once.
    if (response.ok() && (response.status == 200 || response.status == 304)) {
      engine::JsonReadResult parsed = engine::parseJson(response.body, "country reply");
      if (parsed) code = engine::jsonString(*parsed.value, "countryCode", "");
    }
    if (callback) callback(code);
  });
}

// The routine is started on the service, not on the caller. Without a service it is dropped
// unstarted and a default id comes back.
engine::RoutineId APIHelper::StartRoutine(engine::Routine routine) {
  APIService* service = APIService::getInstance();
  if (!service) return {};
  return service->startRoutine(std::move(routine));
}

}  // namespace ink

#pragma once
// The records of the local database, one table each (see db_service.h):
//
//   DBConfigVersion  which version of each server-side content set is held
//   DBGameLanguage   one localised text: its id (name_code) and a table from
//                    language code to text
//   DBUpdateTask     a queue of pending server updates (nothing in this game
//                    adds any)
//
// plus the task constants and the data-service session keys.
//
// The JSON forms are the ones the data service exchanges: a DBGameLanguage
// carries "languages" (an object from code to text), never its stored form
// db_data. FromJson checks what it reads (types, a non-empty key) and
// answers none with the reason in `problem`, so a reply with a malformed
// record is refused whole rather than half stored.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/cachable_object.h"

namespace ink {

// Language code -> text.
using LanguageTable = std::map<std::string, std::string>;

class DBConfigVersion : public CachableObject {
 public:
  static constexpr const char* FULL_NAME = "ink::DBConfigVersion";

  int id = 0;  // primary key, given by the server (not auto-incremented)
  std::string name;             // the content set, e.g. "language"
  int version = 0;              // the version held locally
  std::string config_set_name;  // the config set the version belongs to

  DBConfigVersion() = default;
  DBConfigVersion(std::string setName, int setVersion) : name(std::move(setName)), version(setVersion) {}

  std::string getId() const override { return std::to_string(id); }

  nlohmann::json ToJson() const;
  static std::optional<DBConfigVersion> FromJson(const nlohmann::json& json, std::string* problem = nullptr);
  bool operator==(const DBConfigVersion& other) const = default;
};

class DBGameLanguage : public CachableObject {
 public:
  static constexpr const char* FULL_NAME = "ink::DBGameLanguage";

  int id = 0;
  int version = 0;
  std::string name_code;  // the text id, e.g. "lv_3_hint"
  // The translations; none when the row carries none.
  std::optional<LanguageTable> languages;

  std::string getId() const override { return name_code; }

  // The stored form: `languages` as a JSON object, none when there is none.
  std::optional<std::string> db_data() const;
  // Parses the stored form into `languages`; none leaves them unchanged.
  // Text that is not a JSON object of texts leaves the row without
  // translations (languages none) and answers false.
  bool set_db_data(const std::optional<std::string>& text);

  nlohmann::json ToJson() const;
  static std::optional<DBGameLanguage> FromJson(const nlohmann::json& json, std::string* problem = nullptr);
  bool operator==(const DBGameLanguage& other) const = default;
};

struct TaskConstant {
  static constexpr const char* TYPE_INCREMENT = "increment";
  static constexpr const char* TYPE_OVERRIDE = "override";

  static constexpr int TASK_STATUS_PENDING = 0;
  static constexpr int TASK_STATUS_COMPLETE = 1;
  static constexpr int TASK_STATUS_FAILED = 2;

  static constexpr const char* TASK_CREATE_PLAYER = "task_create_player";
  static constexpr const char* TASK_UPDATE_PLAYER_DATA = "task_update_player_data";
  static constexpr const char* TASK_UPDATE_GAME_DATA = "task_update_game_data";
  static constexpr const char* TASK_UPDATE_CHEST = "task_update_chest";
  static constexpr const char* TASK_UPDATE_HERO_ID = "task_update_hero_id";
  static constexpr const char* TASK_ADD_SHOP_ITEM = "task_add_shop_item";
  static constexpr const char* TASK_ADD_OFFER_ITEM = "task_add_offer_item";
  static constexpr const char* TASK_UPDATE_PLAYER_EQUIPMENT = "task_update_player_equipment";
  static constexpr const char* TASK_ADD_PLAYER_EQUIPMENT_ITEM = "task_add_player_equipment_item";
  static constexpr const char* TASK_DELETE_PLAYER_EQUIPMENT_ITEM = "task_delete_player_equipment_item";
  static constexpr const char* TASK_UPDATE_PLAYER_UPGRADE = "task_update_player_upgrade";
  static constexpr const char* TASK_UPDATE_PLAYER_GIFT_CODE = "task_update_player_gift_code";
  static constexpr const char* TASK_UPDATE_STAMINA = "task_update_stamina";
  static constexpr const char* TASK_UPDATE_ENDLESS_SCORE = "task_update_endless_score";
};

class DBUpdateTask : public CachableObject {
 public:
  static constexpr const char* FULL_NAME = "ink::DBUpdateTask";

  std::optional<int64_t> id;  // given by the database on insert
  std::string name_code;      // one of the TaskConstant task names
  std::string type;           // TaskConstant::TYPE_INCREMENT or TYPE_OVERRIDE
  std::string data;           // the payload
  int status = TaskConstant::TASK_STATUS_PENDING;
  int retry_count = 0;

  std::string getId() const override { return id ? std::to_string(*id) : std::string(); }
  bool operator==(const DBUpdateTask& other) const = default;
};

// Preference keys of a data-service player session (no code of this game
// reads or writes them).
struct DataUtils {
  static constexpr const char* PREF_PLAYER_ID = "dataservice_player_id";
  static constexpr const char* PREF_DEVICE_ID = "dataservice_device_id";
  static constexpr const char* PREF_TOKEN = "dataservice_token";

  static std::vector<std::string> GetKeys(const std::map<std::string, float>& map);
};

// Log text of records (SimpleLog writes records as compact JSON).
void to_json(nlohmann::json& json, const DBConfigVersion& record);
void to_json(nlohmann::json& json, const DBGameLanguage& record);

}  // namespace ink

#pragma once
// DBHelper: the memory cache in front of the local database. Reads are
// served from memory once a record type has been loaded; writes go to the
// cache and then to the database.
//
//   std::optional<DBGameLanguage> row = DBHelper::GetLanguageByNameCode("LEVEL_TITLE");  // case ignored
//   int held = DBHelper::GetVersionInt("language", 0);
//   DBHelper::SaveConfigs<DBGameLanguage>(rows);     // replaces every row
//
// Failures are contained here: a read that fails logs "List error: ..."
// (SimpleLog) and answers an empty list; a write that fails logs
// "<operation> error: ..." and answers false, after dropping the type's
// cached rows so the next read comes from the database again (the cache
// never holds rows the database refused).
//
// The one cache (memoryCache) is made on first use and mirrors the open
// database: opening one (a World's first look-up does) clears it. Main
// thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/db_records.h"
#include "data/memory_cache.h"

namespace ink {

class DBHelper {
 public:
  static MemoryCache& memoryCache();

  // Saved in the cache, then inserted or replaced in the database.
  template <class T>
  static bool AddNewItem(const T& item);
  // Logs "Add new items <type's full name>"; cache, then database.
  template <class T>
  static bool AddNewItems(const std::optional<std::vector<T>>& items);
  // The cached rows; when the cache holds none, every row of the database
  // (then cached). Empty on failure.
  template <class T>
  static std::vector<T> GetList();
  // The cached row with that key, after a reload when the type needs one.
  template <class T>
  static std::optional<T> GetItemById(const std::string& itemId);
  template <class T>
  static bool ReplaceItems(const std::optional<std::vector<T>>& items);
  template <class T>
  static bool SaveConfigs(const std::optional<std::vector<T>>& items);

  // None for an empty key; else the first row whose name_code equals the
  // key when both are lower-cased.
  static std::optional<DBGameLanguage> GetLanguageByNameCode(const std::string& name_code);
  // The version held for the content set, or defaultValue.
  static int GetVersionInt(const std::string& name, int defaultValue);

  static void ClearCache();
  // Empties the cache, replaces it by a new one and makes sure the database
  // service exists.
  static void ClearAllPlayerData();

 private:
  static std::unique_ptr<MemoryCache>& cacheSlot();
};

}  // namespace ink

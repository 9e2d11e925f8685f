/*
 * Puts a memory cache in front of DBService. A write changes the cache first and then the
 * database, and a database failure drops that type's cached rows, so memory does not stay ahead of
 * storage. GetList makes sure of the service before it looks at the cache, because opening a
 * database empties the cache. Exceptions from the database are caught here and become false, an
 * empty list or a default value.
 */
#include "data/db_helper.h"

#include <algorithm>
#include <cctype>

#include "data/db_service.h"
#include "utils/simple_log.h"

namespace ink {

namespace {

// Turns a missing World into an exception, so callers handle it in the same catch block as a
// database error.
DBService& Service() {
  DBService* service = DBService::getInstance();
  if (!service) throw DBError("no running World", 0);
  return *service;
}

std::string Lower(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // the bytes of UTF-8 text give where char is signed.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

template <class T, class Work>
bool Write(const char* operation, Work&& work) {
  try {
    // Service() runs inside the try, so having no World also counts as a failed write.
    work(Service());
    return true;
  } catch (const std::exception& e) {
    SimpleLog::LogError(std::string(operation) + " error:", e.what());
    // The cache must not keep what the database did not take.
    auto& tables = DBHelper::memoryCache().cacheTableDict;
    if (auto it = tables.find(T::FULL_NAME); it != tables.end()) it->second->ClearItems();
    return false;
  }
}

}  // namespace

std::unique_ptr<MemoryCache>& DBHelper::cacheSlot() {
  static std::unique_ptr<MemoryCache> cache;
  return cache;
}

MemoryCache& DBHelper::memoryCache() {
  std::unique_ptr<MemoryCache>& slot = cacheSlot();
  if (!slot) slot = std::make_unique<MemoryCache>();
  return *slot;
}

template <class T>
bool DBHelper::AddNewItem(const T& item) {
  memoryCache().SaveItem<T>(item);
  return Write<T>("Add new item", [&](DBService& db) { db.AddNewItem<T>(item); });
}

template <class T>
bool DBHelper::AddNewItems(const std::optional<std::vector<T>>& items) {
  SimpleLog::Log("Add new items", T::FULL_NAME);
  memoryCache().AddItems<T>(items);
  return Write<T>("Add new items", [&](DBService& db) { db.AddNewItems<T>(items); });
}

template <class T>
std::vector<T> DBHelper::GetList() {
  try {
    // First: a World's first look-up opens its database (which empties the
    // cache of any earlier one).
    DBService& db = Service();
    if (std::optional<std::vector<T>> cached = memoryCache().GetListItems<T>()) return *cached;
    std::vector<T> rows = db.GetList<T>();
    memoryCache().AddItems<T>(rows);
    return rows;
  } catch (const std::exception& e) {
    SimpleLog::Log("List error:", e.what());
    return {};
  }
}

template <class T>
std::optional<T> DBHelper::GetItemById(const std::string& itemId) {
  // GetList is called for its side effect of filling the cache; the list it returns is dropped.
  if (!DBService::instance.get() || memoryCache().NeedReloadCache<T>()) GetList<T>();
  return memoryCache().GetItem<T>(itemId);
}

template <class T>
bool DBHelper::ReplaceItems(const std::optional<std::vector<T>>& items) {
  // Without a list the two replacing calls differ in the database: ReplaceItems empties the table,
  // SaveConfigs leaves it as it is.
  memoryCache().ReplaceItems<T>(items);
  return Write<T>("Replace items", [&](DBService& db) { db.ReplaceItems<T>(items); });
}

template <class T>
bool DBHelper::SaveConfigs(const std::optional<std::vector<T>>& items) {
  memoryCache().SaveConfigs<T>(items);
  return Write<T>("Save configs", [&](DBService& db) { db.SaveConfigs<T>(items); });
}

// The template bodies are in this file, so each record type needs its instantiations here, below
// the definitions, or other files fail to link.
#define INK_DB_HELPER_OPERATIONS(T)                                                  \
  template bool DBHelper::AddNewItem<T>(const T&);                                   \
  template bool DBHelper::AddNewItems<T>(const std::optional<std::vector<T>>&);      \
  template std::vector<T> DBHelper::GetList<T>();                                    \
  template std::optional<T> DBHelper::GetItemById<T>(const std::string&);            \
  template bool DBHelper::ReplaceItems<T>(const std::optional<std::vector<T>>&);     \
  template bool DBHelper::SaveConfigs<T>(const std::optional<std::vector<T>>&);
INK_DB_HELPER_OPERATIONS(DBConfigVersion)
INK_DB_HELPER_OPERATIONS(DBGameLanguage)
INK_DB_HELPER_OPERATIONS(DBUpdateTask)
#undef INK_DB_HELPER_OPERATIONS

std::optional<DBGameLanguage> DBHelper::GetLanguageByNameCode(const std::string& name_code) {
  if (name_code.empty()) return std::nullopt;
  if (!DBService::instance.get() || memoryCache().NeedReloadCache<DBGameLanguage>()) GetList<DBGameLanguage>();
  // Straight from the cache (no copy of the whole list per look-up); the
  // key as written first, then without regard to case.
  const auto& rows = memoryCache().GetCacheTable<DBGameLanguage>().data;
  if (auto it = rows.find(name_code); it != rows.end()) return it->second;
  const std::string key = Lower(name_code);
  for (const auto& entry : rows) {
    if (Lower(entry.second.name_code) == key) return entry.second;
  }
  return std::nullopt;
}

int DBHelper::GetVersionInt(const std::string& name, int defaultValue) {
  try {
    // Asks the database directly, not the cache.
    if (std::optional<DBConfigVersion> row = Service().GetConfigVersion(name)) return row->version;
  } catch (const std::exception& e) {
    SimpleLog::Log("Version error:", e.what());
  }
  return defaultValue;
}

void DBHelper::ClearCache() {
  // The slot is tested first so that clearing does not create a cache.
  if (cacheSlot()) cacheSlot()->ClearCache();
}

void DBHelper::ClearAllPlayerData() {
  ClearCache();
  // The old cache is destroyed here, so a reference obtained earlier from memoryCache() must not
  // be used after this call.
  cacheSlot() = std::make_unique<MemoryCache>();
  DBService::getInstance();
}

}  // namespace ink

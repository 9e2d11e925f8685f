#pragma once
// MemoryCache: the rows of the local database in memory, one CacheTable per
// record type, each keyed by the rows' own keys (CachableObject::getId).
//
//   MemoryCache cache;
//   cache.AddItems<DBGameLanguage>(rows);
//   std::optional<DBGameLanguage> row = cache.GetItem<DBGameLanguage>("level_title");
//   if (cache.NeedReloadCache<DBGameLanguage>()) ...;   // no table, or an empty one
//
// "None" is std::nullopt: SaveConfigs(none) changes nothing, SaveConfigs of
// an empty list empties the table. A record whose key is empty is never
// cached. Records are held by value (a lookup answers a copy). There is no
// expiry and no size limit. Main thread only; no locking.

#include <concepts>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/cachable_object.h"

namespace ink {

class CacheTableBase {
 public:
  virtual ~CacheTableBase() = default;
  virtual bool NeedReload() const = 0;
  virtual void ClearItems() = 0;
};

template <class T>
concept CacheRecord = std::derived_from<T, CachableObject> && std::copy_constructible<T> && requires {
  { T::FULL_NAME } -> std::convertible_to<const char*>;
};

template <CacheRecord T>
class CacheTable final : public CacheTableBase {
 public:
  using List = std::vector<T>;

  // Key -> record.
  std::map<std::string, T> data;

  std::optional<T> GetItem(const std::string& id) const {
    auto it = data.find(id);
    if (it == data.end()) return std::nullopt;
    return it->second;
  }

  // Ignores none and records whose key is empty; replaces an earlier
  // record with the same key.
  void SaveItem(const std::optional<T>& item) {
    if (!item) return;
    std::string key = item->getId();
    if (key.empty()) return;
    data.insert_or_assign(std::move(key), *item);
  }

  // SaveItem of each record in order (a later duplicate key wins).
  void AddItems(const std::optional<List>& listItems) {
    if (!listItems || listItems->empty()) return;
    for (const T& item : *listItems) SaveItem(item);
  }

  // Empties the table, then adds the list.
  void ReplaceItems(const std::optional<List>& listItems) {
    ClearItems();
    AddItems(listItems);
  }

  // A list (even an empty one) replaces the table; none changes nothing.
  void SaveConfigs(const std::optional<List>& listItems) {
    if (!listItems) return;
    ReplaceItems(listItems);
  }

  // Every record (in key order), or none when the table is empty.
  std::optional<List> GetListItems() const {
    if (data.empty()) return std::nullopt;
    List list;
    list.reserve(data.size());
    for (const auto& entry : data) list.push_back(entry.second);
    return list;
  }

  void DeleteIds(const std::optional<std::vector<std::string>>& ids) {
    if (!ids || ids->empty()) return;
    for (const std::string& id : *ids) data.erase(id);
  }
  void DeleteId(const std::string& itemId) { data.erase(itemId); }

  void ClearItems() override { data.clear(); }
  bool NeedReload() const override { return data.empty(); }
};

class MemoryCache {
 public:
  // The type's full name -> its table.
  std::unordered_map<std::string, std::unique_ptr<CacheTableBase>> cacheTableDict;

  template <CacheRecord T>
  void AddItems(const std::optional<std::vector<T>>& listItems) {
    GetCacheTable<T>().AddItems(listItems);
  }
  template <CacheRecord T>
  void SaveItem(const std::optional<T>& item) {
    GetCacheTable<T>().SaveItem(item);
  }
  template <CacheRecord T>
  void ReplaceItems(const std::optional<std::vector<T>>& items) {
    GetCacheTable<T>().ReplaceItems(items);
  }
  template <CacheRecord T>
  void SaveConfigs(const std::optional<std::vector<T>>& items) {
    GetCacheTable<T>().SaveConfigs(items);
  }
  template <CacheRecord T>
  std::optional<std::vector<T>> GetListItems() {
    return GetCacheTable<T>().GetListItems();
  }
  template <CacheRecord T>
  std::optional<T> GetItem(const std::string& id) {
    return GetCacheTable<T>().GetItem(id);
  }
  template <CacheRecord T>
  void DeleteIds(const std::optional<std::vector<std::string>>& ids) {
    GetCacheTable<T>().DeleteIds(ids);
  }
  template <CacheRecord T>
  void DeleteId(const std::string& id) {
    GetCacheTable<T>().DeleteId(id);
  }

  // True when the type has no table, or an empty one; makes no table.
  template <CacheRecord T>
  bool NeedReloadCache() const {
    auto it = cacheTableDict.find(T::FULL_NAME);
    return it == cacheTableDict.end() || it->second->NeedReload();
  }

  // Drops every table.
  void ClearCache() { cacheTableDict.clear(); }

  // The type's table, made empty and registered when missing.
  template <CacheRecord T>
  CacheTable<T>& GetCacheTable() {
    std::unique_ptr<CacheTableBase>& slot = cacheTableDict[T::FULL_NAME];
    if (!slot) slot = std::make_unique<CacheTable<T>>();
    return static_cast<CacheTable<T>&>(*slot);
  }
};

}  // namespace ink

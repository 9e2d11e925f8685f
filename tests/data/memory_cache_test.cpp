// The memory cache: keys, none against empty lists, and the reload rule.
#include <gtest/gtest.h>

#include "data/db_records.h"
#include "data/memory_cache.h"

namespace ink {
namespace {

// An id of none stands for a task that has not been stored yet.
DBUpdateTask Task(std::optional<int64_t> id, std::string data) {
  DBUpdateTask task;
  task.id = id;
  task.name_code = TaskConstant::TASK_UPDATE_GAME_DATA;
  task.data = std::move(data);
  return task;
}

// Leaves the translations out, because the cache finds a language row by its name code.
DBGameLanguage Text(int id, std::string code) {
  DBGameLanguage row;
  row.id = id;
  row.name_code = std::move(code);
  return row;
}

TEST(MemoryCache, KeysAreTheRecordsOwnAndAnEmptyKeyIsNeverCached) {
  DBConfigVersion version("language", 3);
  version.id = 7;
  // Each record type picks its own key: a version uses its numeric id as text, a language row its
  // name code, and a task without an id gives an empty string.
  EXPECT_EQ(version.getId(), "7");
  EXPECT_EQ(Text(1, "lv_3_hint").getId(), "lv_3_hint");
  EXPECT_EQ(Task(std::nullopt, "").getId(), "");

  MemoryCache cache;
  // The first task has an empty key and is dropped without a failure, while the rest of the list
  // goes in. Otherwise tasks not yet stored would share one slot and overwrite each other.
  cache.AddItems<DBUpdateTask>(std::vector{Task(std::nullopt, "not yet stored"), Task(4, "stored")});
  std::optional<std::vector<DBUpdateTask>> all = cache.GetListItems<DBUpdateTask>();
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), 1u);
  EXPECT_EQ(all->front().data, "stored");
  // Saving one record follows the same rule as adding a list, so the count stays at 1.
  cache.SaveItem<DBUpdateTask>(Task(std::nullopt, "again"));
  EXPECT_EQ(cache.GetListItems<DBUpdateTask>()->size(), 1u);
}

TEST(MemoryCache, TheLaterOfTwoRecordsWithOneKeyWins) {
  MemoryCache cache;
  // Three records but two keys. The second use of key 1 overwrites the first and adds no entry.
  cache.AddItems<DBUpdateTask>(std::vector{Task(1, "first"), Task(2, "other"), Task(1, "second")});
  EXPECT_EQ(cache.GetListItems<DBUpdateTask>()->size(), 2u);
  EXPECT_EQ(cache.GetItem<DBUpdateTask>("1")->data, "second");
  EXPECT_FALSE(cache.GetItem<DBUpdateTask>("3"));
}

TEST(MemoryCache, NoneChangesNothingWhereAnEmptyListEmpties) {
  // One call on a cache that holds rows "a" and "b", with the number of rows it should leave. The
  // lambdas capture nothing, so they convert to a plain function pointer.
  struct Case {
    const char* what;
    void (*apply)(MemoryCache&);
    size_t left;
  };
  // With none, the save, add and delete calls leave both rows, but ReplaceItems(none) clears them.
  // With an empty list SaveConfigs clears, while AddItems has nothing to add.
  const Case cases[] = {
      {"SaveConfigs(none)", [](MemoryCache& c) { c.SaveConfigs<DBGameLanguage>(std::nullopt); }, 2},
      {"SaveConfigs([])", [](MemoryCache& c) { c.SaveConfigs<DBGameLanguage>(std::vector<DBGameLanguage>{}); }, 0},
      {"SaveConfigs([x])", [](MemoryCache& c) { c.SaveConfigs<DBGameLanguage>(std::vector{Text(9, "x")}); }, 1},
      {"ReplaceItems(none)", [](MemoryCache& c) { c.ReplaceItems<DBGameLanguage>(std::nullopt); }, 0},
      {"AddItems(none)", [](MemoryCache& c) { c.AddItems<DBGameLanguage>(std::nullopt); }, 2},
      {"AddItems([])", [](MemoryCache& c) { c.AddItems<DBGameLanguage>(std::vector<DBGameLanguage>{}); }, 2},
      {"DeleteIds(none)", [](MemoryCache& c) { c.DeleteIds<DBGameLanguage>(std::nullopt); }, 2},
      {"DeleteIds([a])", [](MemoryCache& c) { c.DeleteIds<DBGameLanguage>(std::vector<std::string>{"a"}); }, 1},
      {"DeleteId(b)", [](MemoryCache& c) { c.DeleteId<DBGameLanguage>("b"); }, 1},
  };
  for (const Case& c : cases) {
    // A new cache for each case, so no case sees what an earlier one left.
    MemoryCache cache;
    cache.AddItems<DBGameLanguage>(std::vector{Text(1, "a"), Text(2, "b")});
    c.apply(cache);
    std::optional<std::vector<DBGameLanguage>> rows = cache.GetListItems<DBGameLanguage>();
    // None is counted as 0 here, so the check that follows is needed to tell none from an empty
    // list.
    EXPECT_EQ(rows ? rows->size() : 0u, c.left) << c.what;
    // An emptied table answers none, not an empty list.
    if (c.left == 0) {
      EXPECT_FALSE(rows) << c.what;
    }
  }
}

TEST(MemoryCache, ATypeNeedsAReloadWithoutATableOrWithAnEmptyOne) {
  MemoryCache cache;
  EXPECT_TRUE(cache.NeedReloadCache<DBConfigVersion>());
  // Asking must not change anything: the question is put before a reload, and a table made by it
  // would be a side effect of a read.
  EXPECT_TRUE(cache.cacheTableDict.empty()) << "asking makes no table";
  // Asking for the table itself does create it, still without rows.
  cache.GetCacheTable<DBConfigVersion>();
  EXPECT_TRUE(cache.NeedReloadCache<DBConfigVersion>()) << "an empty table counts as needing a reload";
  cache.SaveItem<DBConfigVersion>(DBConfigVersion("language", 1));
  EXPECT_FALSE(cache.NeedReloadCache<DBConfigVersion>());
  // A filled version table says nothing about language rows, so each type is loaded separately.
  EXPECT_TRUE(cache.NeedReloadCache<DBGameLanguage>()) << "one table per type";
  cache.ClearCache();
  EXPECT_TRUE(cache.NeedReloadCache<DBConfigVersion>());
}

TEST(DBGameLanguage, StoredFormRoundTripsAndAMissingOneMeansNoTranslations) {
  DBGameLanguage row = Text(1, "btn_ok");
  EXPECT_FALSE(row.db_data()) << "no map, no stored form";
  // The second text is Cyrillic, so the round trip also covers characters outside ASCII.
  row.languages = LanguageTable{{"en", "OK"}, {"ru", "ОК"}};
  const std::optional<std::string> stored = row.db_data();
  ASSERT_TRUE(stored);

  DBGameLanguage read = Text(1, "btn_ok");
  EXPECT_TRUE(read.set_db_data(stored));
  EXPECT_EQ(read.languages, row.languages);
  EXPECT_TRUE(read.set_db_data(std::nullopt)) << "none leaves the map as it was";
  EXPECT_EQ(read.languages, row.languages);
  // Valid JSON, but the value is a number and not a text. The row refuses it and drops the map it
  // had, unlike none, which keeps the map.
  EXPECT_FALSE(read.set_db_data(std::string("{\"en\": 5}")));
  EXPECT_FALSE(read.languages) << "text that is no table of texts gives no translations";
  EXPECT_FALSE(read.set_db_data(std::string("not json")));
  EXPECT_FALSE(read.languages);
}

TEST(DataUtils, KeysOfAMap) {
  // The keys come back in sorted order, whatever order they were written in.
  EXPECT_EQ(DataUtils::GetKeys({{"b", 1.0f}, {"a", 2.0f}}), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(DataUtils::GetKeys({}).empty());
}

}  // namespace
}  // namespace ink

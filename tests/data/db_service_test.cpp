// The local database on a real SQLite file in a temporary data folder.
#include <gtest/gtest.h>

#include <fstream>

#include "data/db_helper.h"
#include "data/db_service.h"
#include "data/durable_file.h"
#include "tests/data/data_test_support.h"
#include "tests/support/world_fixture.h"
#include "utils/constants.h"

namespace ink {
namespace {

// Each test starts with a two-row packaged database and no file in the data folder. Nothing is
// opened until a test first asks for the service, which leaves room to prepare or damage files
// beforehand.
class LocalDatabase : public test::WorldFixture {
 protected:
  LocalDatabase() {
    test::WriteDatabase(test::PackagedDatabase(resourcesDir()),
                        {test::TextRow(1, "lv_3_hint", {{"en", "Three sides"}, {"fr", "Trois côtés"}}),
                         test::TextRow(2, "btn_ok", {{"en", "OK"}})});
  }

  std::filesystem::path dbPath() const { return dataDir() / DBService::DB_FILE_NAME; }
  DBService& db() {
    DBService* service = DBService::getInstance();
    EXPECT_NE(service, nullptr);
    return *service;
  }
  // Reads through the service and not the helper, so the answer comes from the database and not
  // from the helper's cache.
  std::vector<std::string> codes() {
    std::vector<std::string> out;
    for (const DBGameLanguage& row : db().GetList<DBGameLanguage>()) out.push_back(row.name_code);
    return out;
  }
  // A database file that is not one: the bytes `text` at the database path.
  void breakDatabase(const std::string& text) {
    // The service must already exist here, so a test calls db() first. Closing comes before the
    // overwrite so that no open connection holds the file; after restart() the next access opens
    // the new bytes.
    DBService::instance.get()->Close();
    std::ofstream(dbPath(), std::ios::binary | std::ios::trunc) << text;
    restart();
  }
};

TEST_F(LocalDatabase, FirstLaunchCopiesThePackagedFileAndSaysWhereItIs) {
  // The copy is made by the first db() call, so this has to be checked before it.
  ASSERT_FALSE(std::filesystem::exists(dbPath()));
  db();
  EXPECT_TRUE(console().contains("Database not in Persistent path"));
  EXPECT_TRUE(console().contains("Database written"));
  EXPECT_TRUE(console().contains("Final PATH: " + dbPath().string()));
  EXPECT_TRUE(std::filesystem::exists(dbPath()));
  // The bytes go to a partial name first and get the final name by a rename, so a file under the
  // final name is a whole copy.
  EXPECT_FALSE(std::filesystem::exists(PartialCopyName(dbPath()))) << "the temporary copy was renamed";
  EXPECT_EQ(codes(), (std::vector<std::string>{"lv_3_hint", "btn_ok"}));

  // The copy is used and changed in place from then on.
  db().AddNewItem(test::TextRow(3, "btn_next", {{"en", "Next"}}));
  restart();
  // The first launch logged the same message. Without clearing it, the check below would find the
  // old one.
  console().clear();
  // Two packaged rows and the added one. A second copy of the packaged file would give 2.
  EXPECT_EQ(codes().size(), 3u);
  EXPECT_FALSE(console().contains("Database not in Persistent path"));
}

TEST_F(LocalDatabase, AKilledCopyLeavesNoHalfDatabaseAndTheNextStartCopiesAfresh) {
  const std::filesystem::path packaged = test::PackagedDatabase(resourcesDir());
  std::string error;
  // The process "dies" after the first kilobyte.
  EXPECT_FALSE(DurableCopy(packaged, dbPath(), &error, [](size_t written) { return written < 1024; }, 1024));
  EXPECT_FALSE(std::filesystem::exists(dbPath())) << "nothing under the final name";
  ASSERT_TRUE(std::filesystem::exists(PartialCopyName(dbPath())));
  // The copy goes in steps of 1024 bytes and asks the callback whether to go on. After the first
  // step 1024 < 1024 is false, so it stops with that one step on disk.
  EXPECT_EQ(std::filesystem::file_size(PartialCopyName(dbPath())), 1024u);

  // This read opens the database, and that is what starts the fresh copy.
  EXPECT_EQ(codes().size(), 2u);
  EXPECT_TRUE(console().contains("Database written"));
  EXPECT_FALSE(std::filesystem::exists(PartialCopyName(dbPath())));
  // Equal sizes show that the new copy began from nothing and was not appended to the 1024 bytes
  // left over.
  EXPECT_EQ(std::filesystem::file_size(dbPath()), std::filesystem::file_size(packaged));
}

TEST_F(LocalDatabase, AFileThatIsNoDatabaseIsSetAsideAndReplacedByAFreshCopy) {
  // Creates the service, which breakDatabase() needs in order to close it.
  db();
  std::ifstream packaged(test::PackagedDatabase(resourcesDir()), std::ios::binary);
  // The bytes of the good file, from which the half copy and the damaged page are cut.
  const std::string whole((std::istreambuf_iterator<char>(packaged)), std::istreambuf_iterator<char>());
  struct Case {
    const char* what;
    std::string bytes;
    bool headerGood;  // SQLite itself looks at the file (and may settle its journal first)
  };
  // The first two have no valid header. The last two keep the first 100 bytes, which is the length
  // of the SQLite file header, so the damage shows only when SQLite reads further.
  const Case cases[] = {
      {"text", "these are not the bytes of a database\n", false},
      {"an empty file", "", false},
      {"a half copy straight to the final name", whole.substr(0, whole.size() / 2), true},
      {"a damaged page", whole.substr(0, 100) + std::string(whole.size() - 100, '\x5a'), true},
  };
  // Files set aside in earlier rounds stay in the folder, so the expected name moves on:
  // ".corrupt", then ".corrupt-2", ".corrupt-3" and ".corrupt-4".
  int setAside = 0;
  for (const Case& c : cases) {
    console().clear();
    // SQLite looks for a rollback journal under this name beside the database. The temporary
    // stream closes at the end of the statement, so the text is on disk before the file is opened.
    std::ofstream(dbPath().string() + "-journal") << "a journal of the damaged file";
    breakDatabase(c.bytes);
    EXPECT_EQ(codes().size(), 2u) << c.what << ": the packaged rows are back";
    EXPECT_TRUE(console().contains(engine::LogLevel::Error, "is not usable")) << c.what;
    ++setAside;
    const std::filesystem::path aside =
        setAside == 1 ? dbPath().string() + ".corrupt" : dbPath().string() + ".corrupt-" + std::to_string(setAside);
    ASSERT_TRUE(std::filesystem::exists(aside)) << c.what << ": never over an earlier one";
    EXPECT_EQ(test::readFile(aside), c.bytes) << c.what << ": kept as it was";
    if (!c.headerGood) {
      EXPECT_TRUE(std::filesystem::exists(aside.string() + "-journal")) << c.what << ": its journal went with it";
    }
    // A journal left here could be taken by SQLite as belonging to the fresh copy and be played
    // back into it.
    EXPECT_FALSE(std::filesystem::exists(dbPath().string() + "-journal")) << c.what << ": none beside the fresh copy";
  }
}

TEST_F(LocalDatabase, WithoutAnyUsableDatabaseReadsComeBackEmptyInsteadOfFailing) {
  // With the packaged file gone there is nothing to recover from once the garbage is refused.
  std::filesystem::remove(test::PackagedDatabase(resourcesDir()));
  test::writeFile(dbPath(), "garbage");
  EXPECT_TRUE(DBHelper::GetList<DBGameLanguage>().empty());
  EXPECT_FALSE(DBHelper::GetLanguageByNameCode("btn_ok"));
  EXPECT_TRUE(console().contains(engine::LogLevel::Error, "No packaged database"));

  // Closing the service and clearing the cache makes the reads below go through a new attempt to
  // open the database.
  DBService::instance.get()->Close();
  DBHelper::ClearCache();
  EXPECT_TRUE(DBHelper::GetList<DBGameLanguage>().empty());
  // The second argument is the answer when no version can be read; 42 could not come from a row
  // here.
  EXPECT_EQ(DBHelper::GetVersionInt("language", 42), 42);
  EXPECT_FALSE(DBHelper::SaveConfigs<DBGameLanguage>(std::vector{test::TextRow(1, "a", {})}));
  // The helper turns the failure into empty lists, defaults and false, while the service throws.
  // Callers of the service must handle DBError themselves.
  EXPECT_THROW(db().GetList<DBGameLanguage>(), DBError) << "the service itself reports it";
}

TEST_F(LocalDatabase, LookUpIgnoresCaseAndAnEmptyKeyTouchesNothing) {
  EXPECT_FALSE(DBHelper::GetLanguageByNameCode(""));
  // Must stay ahead of the other lookups, since those create the service.
  EXPECT_FALSE(DBService::instance.get()) << "an empty key does not open the database";
  std::optional<DBGameLanguage> row = DBHelper::GetLanguageByNameCode("LV_3_HINT");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->name_code, "lv_3_hint");
  EXPECT_EQ(row->languages->at("fr"), "Trois côtés");
  EXPECT_FALSE(DBHelper::GetLanguageByNameCode("lv_4_hint"));
  // The id of a language row is its name code as text, not the numeric id column.
  EXPECT_EQ(DBHelper::GetItemById<DBGameLanguage>("btn_ok")->languages->at("en"), "OK");
}

TEST_F(LocalDatabase, SaveConfigsOfNoneKeepsTheRowsWhereReplaceItemsOfNoneEmptiesTheTable) {
  // None means "nothing to save" for SaveConfigs and ReplaceAllowEmpty, so both leave the two
  // rows. ReplaceItems below takes the same none as an empty list and clears the table.
  db().SaveConfigs<DBGameLanguage>(std::nullopt);
  EXPECT_EQ(codes().size(), 2u);
  db().ReplaceAllowEmpty<DBGameLanguage>(std::nullopt);
  EXPECT_EQ(codes().size(), 2u);
  db().SaveConfigs<DBGameLanguage>(std::vector{test::TextRow(5, "only", {{"en", "Only"}})});
  // A real list replaces the whole table: the two packaged rows go and one remains.
  EXPECT_EQ(codes(), std::vector<std::string>{"only"});
  db().ReplaceItems<DBGameLanguage>(std::nullopt);
  EXPECT_TRUE(codes().empty());

  db().SaveConfigVersions({});
  EXPECT_TRUE(db().GetConfigVersions().empty()) << "an empty list changes nothing";
  db().SaveConfigVersions({DBConfigVersion("language", 2)});
  EXPECT_EQ(db().GetConfigVersion("language")->version, 2);
}

TEST_F(LocalDatabase, ReplacingIsOneUnitSoAFailureHalfWayLeavesTheTableAsItWas) {
  // The second row repeats a key: its insert fails after the delete ran.
  const std::vector<DBGameLanguage> bad{test::TextRow(9, "new", {{"en", "New"}}), test::TextRow(9, "clash", {})};
  // Delete and inserts share one transaction. The delete has removed both rows and "new" is in
  // when "clash" fails on key 9; the rollback brings back the two old rows.
  EXPECT_THROW(db().SaveConfigs<DBGameLanguage>(bad), DBError);
  EXPECT_EQ(codes().size(), 2u);
  EXPECT_THROW(db().ReplaceItems<DBGameLanguage>(bad), DBError);
  EXPECT_EQ(codes().size(), 2u);

  // Through the helper: false, and the cache does not keep the refused rows.
  DBHelper::GetList<DBGameLanguage>();
  // The read just before has filled the cache, so rows put there ahead of a failed write would
  // show up in the lookups below.
  EXPECT_FALSE(DBHelper::SaveConfigs<DBGameLanguage>(bad));
  EXPECT_FALSE(DBHelper::GetLanguageByNameCode("new"));
  EXPECT_TRUE(DBHelper::GetLanguageByNameCode("btn_ok"));

  // A larger unit: everything inside is undone together.
  EXPECT_THROW(db().RunInTransaction([&] {
    // This save succeeds by itself. It has to vanish with the failing one after it, because both
    // run inside the same outer transaction.
    db().SaveConfigVersions({DBConfigVersion("language", 5)});
    db().SaveConfigs<DBGameLanguage>(bad);
  }),
               DBError);
  EXPECT_TRUE(db().GetConfigVersions().empty());
  EXPECT_EQ(codes().size(), 2u);
}

TEST_F(LocalDatabase, ValuesAreBoundNeverPastedIntoTheQuery) {
  // Pasted between quotes, this text would end the string early and drop the table. Bound as a
  // value it is just an odd name.
  const std::string hostile = "x'); DROP TABLE DBConfigVersion; --";
  DBConfigVersion version(hostile, 1);
  version.id = 3;
  db().AddNewItem(version);
  ASSERT_TRUE(db().GetConfigVersion(hostile));
  EXPECT_EQ(db().GetConfigVersion(hostile)->name, hostile);
  EXPECT_EQ(db().GetConfigVersions().size(), 1u);
  // "x" is the part before the quote. Finding nothing under it shows that the name was not cut
  // there.
  EXPECT_FALSE(db().GetConfigVersion("x"));
}

TEST_F(LocalDatabase, PendingTasksByRetryCountNameTypeAndData) {
  // Leaves the id unset so that the database assigns it on insert.
  auto task = [](const char* name, const char* type, const char* data, int status, int retries) {
    DBUpdateTask t;
    t.name_code = name;
    t.type = type;
    t.data = data;
    t.status = status;
    t.retry_count = retries;
    return t;
  };
  DBUpdateTask first = db().AddOfflineItem(task(TaskConstant::TASK_UPDATE_STAMINA, TaskConstant::TYPE_INCREMENT, "1",
                                                TaskConstant::TASK_STATUS_PENDING, 0));
  ASSERT_TRUE(first.id) << "the database gives the key";
  db().AddOfflineItems(std::vector{task(TaskConstant::TASK_UPDATE_STAMINA, TaskConstant::TYPE_OVERRIDE, "2",
                             TaskConstant::TASK_STATUS_PENDING, 2),
                        task(TaskConstant::TASK_UPDATE_CHEST, TaskConstant::TYPE_INCREMENT, "3",
                             TaskConstant::TASK_STATUS_PENDING, 3),
                        task(TaskConstant::TASK_UPDATE_STAMINA, TaskConstant::TYPE_INCREMENT, "4",
                             TaskConstant::TASK_STATUS_COMPLETE, 0)});
  struct Case {
    int retryCount;
    size_t pending;
  };
  // A positive limit keeps pending tasks with at most that many retries; 0 or less means no limit.
  // The pending ones have 0, 2 and 3 retries, so limit 2 gives two, 3 gives three and 1 gives one.
  // The completed task is not counted.
  for (const Case c : {Case{0, 3}, Case{-1, 3}, Case{2, 2}, Case{3, 3}, Case{1, 1}}) {
    EXPECT_EQ(db().GetPendingUpdateTask(c.retryCount).size(), c.pending) << "retry count " << c.retryCount;
  }
  // Two stored tasks have this name and type, but the one with data "4" is complete.
  EXPECT_EQ(db().GetPendingTaskByNameCode(TaskConstant::TASK_UPDATE_STAMINA, TaskConstant::TYPE_INCREMENT, 0).size(), 1u);
  // The matching task has 2 retries, which is over the limit of 1.
  EXPECT_EQ(db().GetPendingTaskByNameCode(TaskConstant::TASK_UPDATE_STAMINA, TaskConstant::TYPE_OVERRIDE, 1).size(), 0u);
  EXPECT_EQ(db().GetPendingTaskByNameCode(TaskConstant::TASK_UPDATE_STAMINA, TaskConstant::TYPE_OVERRIDE, "2", 0).size(), 1u);
  EXPECT_EQ(db().GetPendingTaskByNameCode(TaskConstant::TASK_UPDATE_STAMINA, TaskConstant::TYPE_OVERRIDE, "x", 0).size(), 0u);

  // The update finds its row by the id that came back from AddOfflineItem, which is why that
  // returned copy is changed.
  first.status = TaskConstant::TASK_STATUS_FAILED;
  first.retry_count = 1;
  db().UpdateItem(first);
  // The failed task drops out of the three pending ones even though there is no retry limit.
  EXPECT_EQ(db().GetPendingUpdateTask(0).size(), 2u);
}

TEST_F(LocalDatabase, AnOlderFileGetsTheTablesAndColumnsItLacks) {
  {
    // The inner block closes this connection before the service opens the same file.
    SqliteConnection old(dbPath());
    // An older layout: no db_data column, and none of the other tables.
    old.exec("CREATE TABLE DBGameLanguage (id INTEGER PRIMARY KEY NOT NULL, name_code TEXT)");
    old.exec("INSERT INTO DBGameLanguage (id, name_code) VALUES (1, 'btn_ok')");
  }
  std::optional<DBGameLanguage> row = DBHelper::GetLanguageByNameCode("btn_ok");
  ASSERT_TRUE(row) << "the existing file is used, not the packaged one";
  EXPECT_FALSE(row->languages) << "a row without db_data has no translations";
  EXPECT_TRUE(db().GetConfigVersions().empty()) << "the missing table was made";
  EXPECT_TRUE(db().GetPendingUpdateTask(0).empty());
}

TEST_F(LocalDatabase, TheCacheServesReadsOnceATypeHasRowsAndRereadsAnEmptyOne) {
  // Reading first leaves an empty cached list for this type, the state that the next step depends
  // on.
  EXPECT_TRUE(DBHelper::GetList<DBConfigVersion>().empty());
  // Written behind the helper's back: an empty cached type is read again.
  db().AddNewItem(DBConfigVersion("language", 1));
  EXPECT_EQ(DBHelper::GetList<DBConfigVersion>().size(), 1u);
  DBConfigVersion other("other", 1);
  // Needs a key of its own, or the insert would clash with the row added above.
  other.id = 1;
  db().AddNewItem(other);
  EXPECT_EQ(DBHelper::GetList<DBConfigVersion>().front().name, "language") << "served from memory";

  ScopedTestMode testMode(true);
  EXPECT_TRUE(DBHelper::AddNewItems<DBConfigVersion>(std::vector{DBConfigVersion("b", 2)}));
  EXPECT_TRUE(console().contains("Add new items ink::DBConfigVersion"));
  DBHelper::ClearAllPlayerData();
  EXPECT_EQ(DBHelper::GetList<DBConfigVersion>().front().name, "b");
  EXPECT_EQ(DBHelper::GetVersionInt("b", 0), 2);
}

}  // namespace
}  // namespace ink

#pragma once
// DBService: the game's local SQLite database "vek_database.db".
//
//   DBService* db = DBService::getInstance();        // opens it on first use
//   std::vector<DBGameLanguage> rows = db->GetList<DBGameLanguage>();
//   db->SaveConfigs<DBGameLanguage>(rows);           // one transaction
//
// The file. It lives at <persistent data folder>/vek_database.db. The first
// start copies the one packaged with the game (<resources>/Data/vek_database.db)
// there: into a temporary file in the same folder, flushed to disk, then
// renamed, so a start killed mid-copy never leaves a half database behind.
// The console shows "Database not in Persistent path", "Database written"
// and, once open, "Final PATH: <path>".
//
// A file that is not a database or is damaged (its header, or SQLite's
// quick check, says so) is reported on the engine console, set aside beside
// itself as vek_database.db.corrupt (then .corrupt-2, ...; never over an
// earlier one, its -journal/-wal companions with it) and replaced by a fresh
// copy of the packaged one. When no usable database can be had at all the
// service stays without a connection: every operation then throws DBError,
// which DBHelper turns into empty results, so texts fall back to their
// defaults and the game goes on.
//
// Tables (named after the records, a column per field): DBConfigVersion,
// DBGameLanguage (db_data holds the translations as a JSON object) and
// DBUpdateTask. Opening makes missing tables and adds columns a table lacks.
//
// Every value in a query is a bound parameter. "Delete all rows, then
// insert" (SaveConfigs, ReplaceAllowEmpty, ReplaceItems, SaveConfigVersions)
// is one transaction: a failure or a kill in between leaves the table as it
// was. RunInTransaction makes a larger unit of several operations.
//
// Errors throw DBError (data/sqlite.h). Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/db_records.h"
#include "data/sqlite.h"
#include "engine/core/component.h"

namespace engine {
class ComponentRegistry;
class World;
}  // namespace engine

namespace ink {

template <class T>
concept DBRecord = std::same_as<T, DBConfigVersion> || std::same_as<T, DBGameLanguage> || std::same_as<T, DBUpdateTask>;

class DBService : public engine::Component {
 public:
  static constexpr const char* DB_FILE_NAME = "vek_database.db";
  // Where the packaged copy sits, relative to the resources folder.
  static constexpr const char* PACKAGED_FOLDER = "Data";

  std::string_view typeName() const override { return "DBService"; }

  static inline engine::Handle<DBService> instance;

  // The registered instance; else one found in the loaded scenes; else a new
  // scene object "DBServices" with one. Opens the database when the instance
  // has no connection yet (a failure is a console error, not an exception).
  // Null without a running World.
  static DBService* getInstance();

  // Opens the database (InitDB), then calls `callback`.
  void Init(const std::function<void()>& callback);
  // Opens <persistent data folder>/<name> as described above; throws
  // DBError when no usable database can be had.
  void InitDB(const std::string& name = DB_FILE_NAME);

  // Null when not open.
  SqliteConnection* GetConnection() { return _connection.get(); }
  void Close() { _connection.reset(); }
  // Nothing to clear: the data-service player session is not kept here.
  void ClearAllPlayerData() {}

  // ---- generic row operations (T: one of the three records) ----
  template <DBRecord T>
  std::vector<T> GetList();
  // Insert or replace by primary key.
  template <DBRecord T>
  void AddNewItem(const T& item);
  template <DBRecord T>
  void AddNewItems(const std::optional<std::vector<T>>& list);
  // Plain insert (a key already present fails).
  template <DBRecord T>
  void InsertNew(const T& item);
  // Plain insert; answers the item with the key the database gave it.
  template <DBRecord T>
  T AddOfflineItem(T item);
  template <DBRecord T>
  void AddOfflineItems(const std::vector<T>& list);
  // Updates the row with the item's key (nothing for an item without one).
  template <DBRecord T>
  void UpdateItem(const T& item);
  // A list (even an empty one) replaces all rows; none changes nothing.
  template <DBRecord T>
  void SaveConfigs(const std::optional<std::vector<T>>& list);
  template <DBRecord T>
  void ReplaceAllowEmpty(const std::optional<std::vector<T>>& list) {
    SaveConfigs<T>(list);
  }
  // Deletes all rows, then inserts the list when one with items is given.
  template <DBRecord T>
  void ReplaceItems(const std::optional<std::vector<T>>& list);

  // ---- versions ----
  // A non-empty list replaces all version rows; an empty one changes nothing.
  void SaveConfigVersions(const std::vector<DBConfigVersion>& list);
  std::vector<DBConfigVersion> GetConfigVersions();
  std::optional<DBConfigVersion> GetConfigVersion(const std::string& name);

  // ---- update tasks ----
  // Pending tasks (status 0); with retryCount above 0 only those with
  // retry_count <= retryCount.
  std::vector<DBUpdateTask> GetPendingUpdateTask(int retryCount);
  std::vector<DBUpdateTask> GetPendingTaskByNameCode(const std::string& name_code, const std::string& type,
                                                     int retryCount);
  std::vector<DBUpdateTask> GetPendingTaskByNameCode(const std::string& name_code, const std::string& type,
                                                     const std::string& data, int retryCount);

  // Runs `work` as one unit: when it throws, everything it wrote is undone
  // and the exception goes on to the caller.
  void RunInTransaction(const std::function<void()>& work);

  // Makes the three tables when missing and adds the columns they lack.
  // With ReadAll and InsertAll, also what the tool that builds the packaged
  // database uses, so it writes exactly what the game reads.
  static void CreateTables(SqliteConnection& connection);
  // Every row of T's table, by key.
  template <DBRecord T>
  static std::vector<T> ReadAll(SqliteConnection& connection);
  // Plain inserts of every item, as one unit.
  template <DBRecord T>
  static void InsertAll(SqliteConnection& connection, const std::vector<T>& items);

  // The set-aside name for a damaged database file: <path>.corrupt, then
  // <path>.corrupt-2, ... (the first that does not exist).
  static std::filesystem::path SetAsideName(const std::filesystem::path& path);

 protected:
  void awake() override;

 private:
  void Register();
  SqliteConnection& Connection();
  // Copies the packaged database to `path`; false (console error) when there
  // is none or the copy failed.
  bool CopyPackaged(const std::filesystem::path& path);
  // Moves a damaged file (and its journal) aside; false when it cannot.
  bool SetAside(const std::filesystem::path& path, const std::string& why);
  // Opens and checks `path`; throws DBError (corruption marked) when the
  // file is not a usable database.
  std::unique_ptr<SqliteConnection> OpenChecked(const std::filesystem::path& path);
  std::vector<DBUpdateTask> QueryTasks(const std::string& where, const std::vector<std::string>& texts,
                                       int retryCount);

  std::unique_ptr<SqliteConnection> _connection;
};

void RegisterDBService(engine::ComponentRegistry& registry);

}  // namespace ink

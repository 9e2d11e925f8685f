/*
 * Keeps the typed records in one SQLite file. getInstance finds or creates the service and, when
 * it does so, opens the database; InitDB puts the file in place, checks it, replaces a damaged one
 * once, completes the tables and only then publishes the connection. The row methods are
 * templates: a Table specialisation supplies names, column order, binding and reading, and generic
 * SQL builders do the rest. Methods without a connection parameter go through Connection(), which
 * throws while none is open. Changes of whole lists run in a SqliteTransaction and end with
 * commit.
 */
#include "data/db_service.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <set>
#include <system_error>

#include "data/db_helper.h"
#include "data/durable_file.h"
#include "engine/base/console.h"
#include "engine/core/resources.h"
#include "engine/core/serialization.h"
#include "engine/core/world.h"

namespace ink {

namespace {

// One column of a table. added is separate from declaration because SQLite's ADD COLUMN refuses
// PRIMARY KEY, and NOT NULL without a default.
struct Column {
  const char* name;
  const char* declaration;  // in CREATE TABLE
  const char* added;        // in ALTER TABLE ... ADD COLUMN (no key constraints)
};

// What the generic code needs to know of a record type. COLUMNS, BindValues and Read must agree on
// order, and the key must come first, since BindRow and UpdateItem count on it. A column added to
// COLUMNS needs its bind and its read at the same position.
template <class T>
struct Table;

template <>
struct Table<DBConfigVersion> {
  static constexpr const char* NAME = "DBConfigVersion";
  static constexpr std::array<Column, 4> COLUMNS{{{"id", "INTEGER PRIMARY KEY NOT NULL", "INTEGER"},
                                                  {"name", "TEXT", "TEXT"},
                                                  {"version", "INTEGER", "INTEGER"},
                                                  {"config_set_name", "TEXT", "TEXT"}}};
  static std::optional<int64_t> Key(const DBConfigVersion& r) { return r.id; }
  static void SetKey(DBConfigVersion& r, int64_t key) { r.id = static_cast<int>(key); }
  // Binds every column but the key from parameter `first` on.
  static void BindValues(SqliteStatement& s, const DBConfigVersion& r, int first) {
    // Consecutive parameters in COLUMNS order. An insert passes first = 2 and fills 2, 3 and 4
    // after the key; an update passes first = 1 and fills 1, 2 and 3, leaving 4 for the key.
    s.bind(first, std::string_view(r.name)).bind(first + 1, int64_t{r.version}).bind(first + 2, std::string_view(r.config_set_name));
  }
  static DBConfigVersion Read(const SqliteStatement& s) {
    DBConfigVersion r;
    r.id = static_cast<int>(s.columnInt(0));
    r.name = s.columnText(1);
    r.version = static_cast<int>(s.columnInt(2));
    r.config_set_name = s.columnText(3);
    return r;
  }
};

template <>
struct Table<DBGameLanguage> {
  static constexpr const char* NAME = "DBGameLanguage";
  static constexpr std::array<Column, 4> COLUMNS{{{"id", "INTEGER PRIMARY KEY NOT NULL", "INTEGER"},
                                                  {"version", "INTEGER", "INTEGER"},
                                                  {"name_code", "TEXT", "TEXT"},
                                                  {"db_data", "TEXT", "TEXT"}}};
  static std::optional<int64_t> Key(const DBGameLanguage& r) { return r.id; }
  static void SetKey(DBGameLanguage& r, int64_t key) { r.id = static_cast<int>(key); }
  static void BindValues(SqliteStatement& s, const DBGameLanguage& r, int first) {
    s.bind(first, int64_t{r.version}).bind(first + 1, std::string_view(r.name_code)).bind(first + 2, r.db_data());
  }
  static DBGameLanguage Read(const SqliteStatement& s) {
    DBGameLanguage r;
    r.id = static_cast<int>(s.columnInt(0));
    r.version = static_cast<int>(s.columnInt(1));
    r.name_code = s.columnText(2);
    // Comes after name_code, which set_db_data puts in its parse label. The result is not used: a
    // row with malformed text still loads, without translations.
    r.set_db_data(s.columnOptionalText(3));
    return r;
  }
};

template <>
struct Table<DBUpdateTask> {
  static constexpr const char* NAME = "DBUpdateTask";
  // No NOT NULL here, unlike the other tables: a task may have no id before its insert.
  // AUTOINCREMENT also keeps SQLite from reusing the ids of deleted tasks.
  static constexpr std::array<Column, 6> COLUMNS{{{"id", "INTEGER PRIMARY KEY AUTOINCREMENT", "INTEGER"},
                                                  {"name_code", "TEXT", "TEXT"},
                                                  {"type", "TEXT", "TEXT"},
                                                  {"data", "TEXT", "TEXT"},
                                                  {"status", "INTEGER", "INTEGER"},
                                                  {"retry_count", "INTEGER", "INTEGER"}}};
  static std::optional<int64_t> Key(const DBUpdateTask& r) { return r.id; }
  static void SetKey(DBUpdateTask& r, int64_t key) { r.id = key; }
  static void BindValues(SqliteStatement& s, const DBUpdateTask& r, int first) {
    s.bind(first, std::string_view(r.name_code))
        .bind(first + 1, std::string_view(r.type))
        .bind(first + 2, std::string_view(r.data))
        .bind(first + 3, int64_t{r.status})
        .bind(first + 4, int64_t{r.retry_count});
  }
  static DBUpdateTask Read(const SqliteStatement& s) {
    DBUpdateTask r;
    if (!s.columnIsNull(0)) r.id = s.columnInt(0);
    r.name_code = s.columnText(1);
    r.type = s.columnText(2);
    r.data = s.columnText(3);
    r.status = static_cast<int>(s.columnInt(4));
    r.retry_count = static_cast<int>(s.columnInt(5));
    return r;
  }
};

// Read goes by position, so the columns are named in COLUMNS order rather than taken as *; ALTER
// TABLE puts new ones at the end of an older table. For DBConfigVersion the list is: id, name,
// version, config_set_name.
template <class T>
std::string ColumnList() {
  std::string list;
  for (const Column& c : Table<T>::COLUMNS) {
    if (!list.empty()) list += ", ";
    list += c.name;
  }
  return list;
}

template <class T>
std::string InsertSql(const char* verb) {
  std::string marks;
  for (size_t i = 0; i < Table<T>::COLUMNS.size(); ++i) marks += i == 0 ? "?" : ", ?";
  return std::string(verb) + " INTO " + Table<T>::NAME + " (" + ColumnList<T>() + ") VALUES (" + marks + ")";
}

template <class T>
std::string SelectSql() {
  return "SELECT " + ColumnList<T>() + " FROM " + Table<T>::NAME;
}

// Matches InsertSql: the key is parameter 1 and the other columns start at 2.
template <class T>
void BindRow(SqliteStatement& s, const T& item) {
  s.bind(1, Table<T>::Key(item));
  Table<T>::BindValues(s, item, 2);
}

// Prepares the statement once and reuses it for every item. It opens no transaction, so a caller
// with several rows must hold one, or a failure halfway leaves the earlier rows stored.
template <class T>
void InsertRows(SqliteConnection& db, const std::vector<T>& items, const char* verb) {
  SqliteStatement insert = db.prepare(InsertSql<T>(verb));
  for (const T& item : items) {
    BindRow(insert, item);
    insert.run();
    // SQLite refuses new bindings on a statement that has run until it is reset.
    insert.reset();
  }
}

template <class T>
void DeleteAll(SqliteConnection& db) {
  db.exec(std::string("DELETE FROM ") + Table<T>::NAME);
}

template <class T>
void CreateTable(SqliteConnection& db) {
  std::string columns;
  for (const Column& c : Table<T>::COLUMNS) {
    if (!columns.empty()) columns += ", ";
    columns += std::string(c.name) + " " + c.declaration;
  }
  // This has no effect on a table that already exists, so columns missing from an older file are
  // found and added below; its existing rows then hold NULL there.
  db.exec(std::string("CREATE TABLE IF NOT EXISTS ") + Table<T>::NAME + " (" + columns + ")");
  std::set<std::string> present;
  SqliteStatement info = db.prepare(std::string("PRAGMA table_info(") + Table<T>::NAME + ")");
  while (info.step()) present.insert(info.columnText(1));
  for (const Column& c : Table<T>::COLUMNS) {
    if (!present.count(c.name)) {
      db.exec(std::string("ALTER TABLE ") + Table<T>::NAME + " ADD COLUMN " + c.name + " " + c.added);
    }
  }
}

constexpr char SQLITE_HEADER[] = "SQLite format 3";  // followed by a NUL: 16 bytes

// False when the file is empty or does not start like an SQLite database.
bool HasDatabaseHeader(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  char header[16] = {};
  in.read(header, sizeof header);
  // A shorter file gives a smaller gcount, and one that cannot be opened gives 0; both answer
  // false. The explicit length of 16 brings the closing NUL into the comparison.
  return in.gcount() == sizeof header && std::string_view(header, 16) == std::string_view(SQLITE_HEADER, 16);
}

}  // namespace

// ------------------------------------------------------------- instance

DBService* DBService::getInstance() {
  // A registered service is returned at once, whether its database is open or not, so a failed
  // open is not tried again on each look-up.
  if (DBService* live = instance.get()) return live;
  engine::World* world = engine::World::current();
  if (!world) return nullptr;
  DBService* service = nullptr;
  for (DBService* found : world->findObjectsOfType<DBService>(true)) {
    if (found->gameObject().destroyPending()) continue;
    found->Register();
    service = found;
    break;
  }
  if (!service) {
    DBService& created = world->createObject("DBServices").addComponent<DBService>();
    // Needed only if awake has not already registered the component while it was being added.
    if (!instance.get()) created.Register();
    service = &created;
  }
  if (!service->_connection) {
    try {
      // A failed open is logged and the service still returned; later calls get DBError from
      // Connection(), which DBHelper turns into empty results.
      service->InitDB();
    } catch (const DBError& e) {
      engine::console::error(std::string("Database unavailable, texts fall back to their defaults: ") + e.what());
    } catch (const std::filesystem::filesystem_error& e) {
      engine::console::error(std::string("Database unavailable, texts fall back to their defaults: ") + e.what());
    }
  }
  return service;
}

void DBService::awake() {
  DBService* live = instance.get();
  // getInstance may have registered this component before its awake. A second service destroys its
  // own object and leaves the live one in charge.
  if (live == this) return;
  if (live) {
    world().destroy(gameObject());
    return;
  }
  Register();
}

void DBService::Register() {
  instance = this;
  world().dontDestroyOnLoad(gameObject());
}

// Unlike getInstance, this lets errors from InitDB through, and the callback is then not called.
void DBService::Init(const std::function<void()>& callback) {
  InitDB();
  if (callback) callback();
}

// -------------------------------------------------------------- opening

std::filesystem::path DBService::SetAsideName(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path candidate = path.string() + ".corrupt";
  // Takes the first free name, so earlier damaged files are kept: game.db.corrupt, then
  // game.db.corrupt-2, then game.db.corrupt-3.
  for (int n = 2; std::filesystem::exists(candidate, ec) || ec; ++n) {
    candidate = path.string() + ".corrupt-" + std::to_string(n);
  }
  return candidate;
}

bool DBService::SetAside(const std::filesystem::path& path, const std::string& why) {
  const std::filesystem::path aside = SetAsideName(path);
  std::error_code ec;
  std::filesystem::rename(path, aside, ec);
  // The damaged file is still in place, so the answer is false and InitDB rethrows the original
  // error instead of copying over it.
  if (ec) {
    engine::console::error("Cannot set the damaged database aside (" + ec.message() + "): " + path.string());
    return false;
  }
  engine::console::error("Database " + path.string() + " is not usable (" + why + "); set aside as " +
                         aside.filename().string());
  // A journal left beside it belongs to the old file: applied to a fresh copy
  // it would damage that one too.
  for (const char* companion : {"-journal", "-wal", "-shm"}) {
    // SQLite finds these files by the database's name plus a suffix, so they follow the new name:
    // game.db-wal becomes game.db.corrupt-wal.
    const std::filesystem::path file = path.string() + companion;
    if (std::filesystem::exists(file, ec)) std::filesystem::rename(file, aside.string() + companion, ec);
  }
  return true;
}

bool DBService::CopyPackaged(const std::filesystem::path& path) {
  const std::filesystem::path packaged = world().resources().root() / PACKAGED_FOLDER / DB_FILE_NAME;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(packaged, ec)) {
    engine::console::error("No packaged database at " + packaged.string());
    return false;
  }
  std::string error;
  if (!DurableCopy(packaged, path, &error)) {
    engine::console::error("Copying the packaged database failed: " + error);
    return false;
  }
  engine::console::info("Database written");
  return true;
}

std::unique_ptr<SqliteConnection> DBService::OpenChecked(const std::filesystem::path& path) {
  std::error_code ec;
  // A missing file passes this test. An empty one does not, although SQLite would open it as a new
  // database without tables, and the packaged rows would then not be copied in.
  if (std::filesystem::exists(path, ec) && !HasDatabaseHeader(path)) {
    throw DBError("the file is not a database", SQLITE_NOTADB);
  }
  auto connection = std::make_unique<SqliteConnection>(path);
  // quick_check answers the single row ok or describes a problem; the 1 stops it at the first. It
  // does less work than integrity_check, which also compares indexes with their tables.
  SqliteStatement check = connection->prepare("PRAGMA quick_check(1)");
  const std::string verdict = check.step() ? check.columnText(0) : std::string("no answer");
  // The throw releases the statement and then the connection, so the file is closed before
  // SetAside renames it.
  if (verdict != "ok") throw DBError("damaged: " + verdict, SQLITE_CORRUPT);
  return connection;
}

void DBService::InitDB(const std::string& name) {
  // Closed before anything can fail: after an exception the service has no connection rather than
  // a stale one.
  _connection.reset();
  const std::filesystem::path folder = world().device().persistentDataPath();
  std::filesystem::create_directories(folder);
  const std::filesystem::path path = folder / name;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    engine::console::info("Database not in Persistent path");
    CopyPackaged(path);
  }
  std::unique_ptr<SqliteConnection> connection;
  try {
    connection = OpenChecked(path);
  } catch (const DBError& e) {
    // Only corruption followed by a successful rename leads to a second try. That try runs in the
    // handler, so a bad packaged copy raises its error to the caller instead of looping.
    if (!e.isCorruption() || !SetAside(path, e.what())) throw;
    CopyPackaged(path);
    connection = OpenChecked(path);
  }
  engine::console::info("Final PATH: " + path.string());
  // Runs on the local connection, so _connection is set only once every table is ready.
  CreateTables(*connection);
  _connection = std::move(connection);
  // The cache mirrors the open database.
  DBHelper::ClearCache();
}

void DBService::CreateTables(SqliteConnection& connection) {
  CreateTable<DBConfigVersion>(connection);
  CreateTable<DBGameLanguage>(connection);
  CreateTable<DBUpdateTask>(connection);
}

SqliteConnection& DBService::Connection() {
  if (!_connection) throw DBError("the database is not open", 0);
  return *_connection;
}

void DBService::RunInTransaction(const std::function<void()>& work) {
  SqliteTransaction unit(Connection());
  work();
  unit.commit();
}

// ------------------------------------------------------- row operations

template <DBRecord T>
std::vector<T> DBService::ReadAll(SqliteConnection& connection) {
  SqliteStatement select = connection.prepare(SelectSql<T>() + " ORDER BY id");
  std::vector<T> rows;
  while (select.step()) rows.push_back(Table<T>::Read(select));
  return rows;
}

// Takes the connection as an argument, so it does not depend on the service's own being open. An
// id already present makes the plain INSERT fail, and commit is not reached.
template <DBRecord T>
void DBService::InsertAll(SqliteConnection& connection, const std::vector<T>& items) {
  SqliteTransaction unit(connection);
  InsertRows<T>(connection, items, "INSERT");
  unit.commit();
}

template <DBRecord T>
std::vector<T> DBService::GetList() {
  return ReadAll<T>(Connection());
}

template <DBRecord T>
void DBService::AddNewItem(const T& item) {
  // One statement is atomic in SQLite by itself, so a single row needs no explicit transaction.
  InsertRows<T>(Connection(), {item}, "INSERT OR REPLACE");
}

template <DBRecord T>
void DBService::AddNewItems(const std::optional<std::vector<T>>& list) {
  if (!list || list->empty()) return;
  SqliteTransaction unit(Connection());
  InsertRows<T>(Connection(), *list, "INSERT OR REPLACE");
  unit.commit();
}

template <DBRecord T>
void DBService::InsertNew(const T& item) {
  InsertRows<T>(Connection(), {item}, "INSERT");
}

template <DBRecord T>
T DBService::AddOfflineItem(T item) {
  InsertRows<T>(Connection(), {item}, "INSERT");
  // Read straight after the insert, since a later insert on this connection changes it. For an
  // item with its own id the value is that id, because an INTEGER PRIMARY KEY is the rowid.
  Table<T>::SetKey(item, Connection().lastInsertRowId());
  return item;
}

template <DBRecord T>
void DBService::AddOfflineItems(const std::vector<T>& list) {
  if (list.empty()) return;
  SqliteTransaction unit(Connection());
  InsertRows<T>(Connection(), list, "INSERT");
  unit.commit();
}

template <DBRecord T>
void DBService::UpdateItem(const T& item) {
  const std::optional<int64_t> key = Table<T>::Key(item);
  // Without an id no row can be named, so nothing is done; an id that matches no row also changes
  // nothing and raises no error.
  if (!key) return;
  std::string sets;
  const auto& columns = Table<T>::COLUMNS;
  // Starts at 1 to leave out the key. DBUpdateTask gives five assignments, from name_code = ? to
  // retry_count = ?, so the values take parameters 1 to 5 and the key takes 6, which is
  // columns.size().
  for (size_t i = 1; i < columns.size(); ++i) sets += std::string(i == 1 ? "" : ", ") + columns[i].name + " = ?";
  SqliteStatement update = Connection().prepare(std::string("UPDATE ") + Table<T>::NAME + " SET " + sets + " WHERE id = ?");
  Table<T>::BindValues(update, item, 1);
  update.bind(static_cast<int>(columns.size()), *key);
  update.run();
}

template <DBRecord T>
void DBService::SaveConfigs(const std::optional<std::vector<T>>& list) {
  // None keeps the table; an empty list goes on and empties it.
  if (!list) return;
  SqliteConnection& db = Connection();
  // Delete and insert share one transaction, so a failed insert, such as a duplicate id in the
  // list, does not cost the old rows.
  SqliteTransaction unit(db);
  DeleteAll<T>(db);
  InsertRows<T>(db, *list, "INSERT");
  unit.commit();
}

template <DBRecord T>
void DBService::ReplaceItems(const std::optional<std::vector<T>>& list) {
  SqliteConnection& db = Connection();
  SqliteTransaction unit(db);
  DeleteAll<T>(db);
  // No list leaves the table empty here, where SaveConfigs would have kept its rows.
  if (list) InsertRows<T>(db, *list, "INSERT");
  unit.commit();
}

// A new record type needs a Table specialisation, a line below, and a CreateTable call in
// CreateTables.
#define INK_DB_RECORD_OPERATIONS(T)                                                  \
  template std::vector<T> DBService::ReadAll<T>(SqliteConnection&);                  \
  template void DBService::InsertAll<T>(SqliteConnection&, const std::vector<T>&);   \
  template std::vector<T> DBService::GetList<T>();                                   \
  template void DBService::AddNewItem<T>(const T&);                                  \
  template void DBService::AddNewItems<T>(const std::optional<std::vector<T>>&);     \
  template void DBService::InsertNew<T>(const T&);                                   \
  template T DBService::AddOfflineItem<T>(T);                                        \
  template void DBService::AddOfflineItems<T>(const std::vector<T>&);                \
  template void DBService::UpdateItem<T>(const T&);                                  \
  template void DBService::SaveConfigs<T>(const std::optional<std::vector<T>>&);     \
  template void DBService::ReplaceItems<T>(const std::optional<std::vector<T>>&);
INK_DB_RECORD_OPERATIONS(DBConfigVersion)
INK_DB_RECORD_OPERATIONS(DBGameLanguage)
INK_DB_RECORD_OPERATIONS(DBUpdateTask)
#undef INK_DB_RECORD_OPERATIONS

// ------------------------------------------------------------- versions

void DBService::SaveConfigVersions(const std::vector<DBConfigVersion>& list) {
  // Protects the held versions: SaveConfigs would take an empty list as an order to empty the
  // table.
  if (list.empty()) return;
  SaveConfigs<DBConfigVersion>(list);
}

std::vector<DBConfigVersion> DBService::GetConfigVersions() { return GetList<DBConfigVersion>(); }

std::optional<DBConfigVersion> DBService::GetConfigVersion(const std::string& name) {
  // The table does not force name to be unique; if two rows share one, the lower id is taken.
  SqliteStatement select = Connection().prepare(SelectSql<DBConfigVersion>() + " WHERE name = ? ORDER BY id LIMIT 1");
  select.bind(1, std::string_view(name));
  if (!select.step()) return std::nullopt;
  return Table<DBConfigVersion>::Read(select);
}

// ---------------------------------------------------------------- tasks

std::vector<DBUpdateTask> DBService::QueryTasks(const std::string& where, const std::vector<std::string>& texts,
                                                int retryCount) {
  // where is joined into the SQL, so it must be fixed text with one mark for each entry of texts,
  // in the same order; the values themselves are bound.
  std::string sql = SelectSql<DBUpdateTask>() + " WHERE status = ?" + where;
  // A retryCount of 0 or less means no limit; with 3, tasks whose retry_count is 3 or less pass.
  if (retryCount > 0) sql += " AND retry_count <= ?";
  sql += " ORDER BY id";
  SqliteStatement select = Connection().prepare(sql);
  int index = 1;
  // Marks are numbered from left to right: for a name and type query with a limit, status is 1,
  // name_code 2, type 3 and retry_count 4.
  select.bind(index++, int64_t{TaskConstant::TASK_STATUS_PENDING});
  for (const std::string& text : texts) select.bind(index++, std::string_view(text));
  if (retryCount > 0) select.bind(index, int64_t{retryCount});
  std::vector<DBUpdateTask> tasks;
  while (select.step()) tasks.push_back(Table<DBUpdateTask>::Read(select));
  return tasks;
}

std::vector<DBUpdateTask> DBService::GetPendingUpdateTask(int retryCount) { return QueryTasks("", {}, retryCount); }

std::vector<DBUpdateTask> DBService::GetPendingTaskByNameCode(const std::string& name_code, const std::string& type,
                                                              int retryCount) {
  return QueryTasks(" AND name_code = ? AND type = ?", {name_code, type}, retryCount);
}

std::vector<DBUpdateTask> DBService::GetPendingTaskByNameCode(const std::string& name_code, const std::string& type,
                                                              const std::string& data, int retryCount) {
  return QueryTasks(" AND name_code = ? AND type = ? AND data = ?", {name_code, type, data}, retryCount);
}

void RegisterDBService(engine::ComponentRegistry& registry) { registry.add<DBService>("DBService"); }

}  // namespace ink

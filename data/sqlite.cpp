/*
 * Wraps SQLite's C interface in owning objects and turns its error codes into DBError. A
 * connection prepares statements; values are bound to them, step walks the rows, and the column
 * readers take fields from the current row. A transaction object opens a savepoint on the
 * connection and undoes its work when destroyed without a commit. Statements and transactions use
 * the connection's handle, so errors are read from it at once, before another call replaces them.
 */
#include "data/sqlite.h"

#include <atomic>
#include <utility>

namespace ink {

namespace {

std::string Message(sqlite3* db, int code, std::string_view what) {
  std::string text(what);
  text += ": ";
  text += db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  return text;
}

}  // namespace

// ------------------------------------------------------------ statement

SqliteStatement::~SqliteStatement() {
  if (statement_) sqlite3_finalize(statement_);
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), statement_(std::exchange(other.statement_, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
  if (this != &other) {
    if (statement_) sqlite3_finalize(statement_);
    db_ = std::exchange(other.db_, nullptr);
    statement_ = std::exchange(other.statement_, nullptr);
  }
  return *this;
}

// Throws in each case, which is why step needs no return after calling it. A statement without a
// handle reports the bare code and the word "statement".
void SqliteStatement::fail(int code) const {
  const char* sql = statement_ ? sqlite3_sql(statement_) : nullptr;
  throw DBError(Message(db_, code, sql ? sql : "statement"), db_ ? sqlite3_extended_errcode(db_) : code);
}

SqliteStatement& SqliteStatement::bind(int index, int64_t value) {
  if (int rc = sqlite3_bind_int64(statement_, index, value); rc != SQLITE_OK) fail(rc);
  return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may be gone before step
  // runs. Parameters count from 1, columns from 0.
  int rc = sqlite3_bind_text64(statement_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK) fail(rc);
  return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const std::optional<std::string>& value) {
  return value ? bind(index, std::string_view(*value)) : bindNull(index);
}

SqliteStatement& SqliteStatement::bind(int index, const std::optional<int64_t>& value) {
  return value ? bind(index, *value) : bindNull(index);
}

SqliteStatement& SqliteStatement::bindNull(int index) {
  if (int rc = sqlite3_bind_null(statement_, index); rc != SQLITE_OK) fail(rc);
  return *this;
}

bool SqliteStatement::step() {
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(rc);
}

void SqliteStatement::run() {
  while (step()) {
  }
}

void SqliteStatement::reset() {
  sqlite3_reset(statement_);
  // sqlite3_reset keeps the bound values; without this a parameter left unbound in the next run
  // would reuse the old one.
  sqlite3_clear_bindings(statement_);
}

bool SqliteStatement::columnIsNull(int index) const { return sqlite3_column_type(statement_, index) == SQLITE_NULL; }

int64_t SqliteStatement::columnInt(int index) const { return sqlite3_column_int64(statement_, index); }

std::string SqliteStatement::columnText(int index) const {
  // The text is fetched before its length, because fetching may convert the value and the byte
  // count must be that of the converted text. NULL reads as an empty string here;
  // columnOptionalText tells the two apart.
  const auto* text = sqlite3_column_text(statement_, index);
  if (!text) return {};
  return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(statement_, index)));
}

std::optional<std::string> SqliteStatement::columnOptionalText(int index) const {
  if (columnIsNull(index)) return std::nullopt;
  return columnText(index);
}

// ----------------------------------------------------------- connection

SqliteConnection::SqliteConnection(const std::filesystem::path& path) : path_(path) {
  const int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = Message(db_, rc, "cannot open " + path.string());
    const int code = db_ ? sqlite3_extended_errcode(db_) : rc;
    // A failed open can still leave a handle, and the destructor does not run when a constructor
    // throws. The message and code are taken first because they come from that handle.
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw DBError(message, code);
  }
  sqlite3_extended_result_codes(db_, 1);
  // Another process holding a lock (a tool reading the file) is waited for briefly.
  sqlite3_busy_timeout(db_, 2000);
}

SqliteConnection::~SqliteConnection() {
  if (db_) sqlite3_close_v2(db_);
}

SqliteStatement SqliteConnection::prepare(std::string_view sql) {
  sqlite3_stmt* statement = nullptr;
  const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(statement);
    throw DBError(Message(db_, rc, std::string(sql)), sqlite3_extended_errcode(db_));
  }
  return SqliteStatement(db_, statement);
}

void SqliteConnection::exec(std::string_view sql) {
  // sqlite3_exec needs a terminating zero, which a string_view does not promise.
  const std::string text(sql);
  char* error = nullptr;
  const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    std::string message = text + ": " + (error ? error : sqlite3_errstr(rc));
    // SQLite allocated this text, so its own free must release it, after the message has copied
    // it.
    sqlite3_free(error);
    throw DBError(message, sqlite3_extended_errcode(db_));
  }
}

int64_t SqliteConnection::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

int SqliteConnection::changes() const { return sqlite3_changes(db_); }

// ---------------------------------------------------------- transaction

SqliteTransaction::SqliteTransaction(SqliteConnection& connection) : connection_(connection) {
  // Savepoints can nest where BEGIN cannot. The serial gives each unit its own name (ink_unit_1,
  // ink_unit_2), so a rollback cannot match another unit's savepoint. An inner unit's commit lasts
  // only if the outer one commits too.
  static std::atomic<uint64_t> serial{0};
  name_ = "ink_unit_" + std::to_string(++serial);
  connection_.exec("SAVEPOINT " + name_);
}

SqliteTransaction::~SqliteTransaction() {
  if (done_) return;
  try {
    connection_.exec("ROLLBACK TO " + name_);
    // ROLLBACK TO undoes the changes but keeps the savepoint open; RELEASE then removes it, and
    // ends the transaction if it was the outermost.
    connection_.exec("RELEASE " + name_);
  } catch (const DBError&) {
    // The connection is already unusable; nothing more can be undone here.
  }
}

void SqliteTransaction::commit() {
  connection_.exec("RELEASE " + name_);
  // Set only after RELEASE succeeded: when it throws, the destructor still rolls back.
  done_ = true;
}

}  // namespace ink

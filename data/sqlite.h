#pragma once
// A thin RAII layer over the SQLite C library (Debian's libsqlite3).
//
//   SqliteConnection db(path);                       // throws DBError
//   SqliteStatement st = db.prepare("SELECT name FROM DBConfigVersion WHERE version > ?");
//   st.bind(1, int64_t{3});
//   while (st.step()) names.push_back(st.columnText(0));
//
// Every value goes in as a bound parameter; SQL text is only ever built from
// this code's own table and column names. Failures throw DBError with
// SQLite's message and its (extended) result code. A connection is used on
// one thread (the game's main thread).

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ink {

class DBError : public std::runtime_error {
 public:
  DBError(const std::string& message, int code) : std::runtime_error(message), code_(code) {}
  // The SQLite result code (extended), or 0 when the failure is this code's own.
  int code() const { return code_; }
  // The file is not a database or its pages are damaged.
  bool isCorruption() const {
    const int primary = code_ & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
  }

 private:
  int code_;
};

class SqliteConnection;

class SqliteStatement {
 public:
  SqliteStatement() = default;
  ~SqliteStatement();
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // Parameters count from 1.
  SqliteStatement& bind(int index, int64_t value);
  SqliteStatement& bind(int index, std::string_view value);
  SqliteStatement& bind(int index, const std::optional<std::string>& value);  // none binds NULL
  SqliteStatement& bind(int index, const std::optional<int64_t>& value);      // none binds NULL
  SqliteStatement& bindNull(int index);

  // Runs one step: true while a row is ready, false when done.
  bool step();
  // Runs to the end (statements without rows).
  void run();
  // Back to before the first step, bindings kept.
  void reset();

  bool columnIsNull(int index) const;
  int64_t columnInt(int index) const;
  std::string columnText(int index) const;  // empty for NULL
  std::optional<std::string> columnOptionalText(int index) const;

 private:
  friend class SqliteConnection;
  SqliteStatement(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
  [[noreturn]] void fail(int code) const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* statement_ = nullptr;
};

class SqliteConnection {
 public:
  // Opens (creating when missing) the database file for reading and writing.
  explicit SqliteConnection(const std::filesystem::path& path);
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  const std::filesystem::path& path() const { return path_; }

  SqliteStatement prepare(std::string_view sql);
  // Runs statements without parameters (schema, pragmas, savepoints).
  void exec(std::string_view sql);
  int64_t lastInsertRowId() const;
  // Rows changed by the last INSERT, UPDATE or DELETE.
  int changes() const;

 private:
  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
};

// A savepoint: everything between construction and commit() is one unit.
// Destroyed without commit() (an exception on the way), it rolls back.
// Savepoints nest, so a unit may contain smaller ones.
class SqliteTransaction {
 public:
  explicit SqliteTransaction(SqliteConnection& connection);
  ~SqliteTransaction();
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;
  void commit();

 private:
  SqliteConnection& connection_;
  std::string name_;
  bool done_ = false;
};

}  // namespace ink

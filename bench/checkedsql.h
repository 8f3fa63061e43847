// The SQLite calls of the benches' reference side (the plain SQLite programs), each checked: a
// call that fails ends the bench with SQLite's message and exit status 1, so that a failure can
// never make the reference look fast.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace vlm::bench::sql {

[[noreturn]] inline void fail(sqlite3* db, std::string_view what) {
  std::fprintf(stderr, "plain SQLite: %.*s: %s\n", int(what.size()), what.data(),
               db ? sqlite3_errmsg(db) : "out of memory");
  std::exit(1);
}

inline void check(sqlite3* db, int rc, std::string_view what) {
  if (rc != SQLITE_OK) fail(db, what);
}

// Read-write (created when missing), as sqlite3_open opens; or as `flags` say.
inline sqlite3* open(const std::string& path, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) fail(db, "open " + path);
  return db;
}

inline void exec(sqlite3* db, const std::string& statements) {
  check(db, sqlite3_exec(db, statements.c_str(), nullptr, nullptr, nullptr), statements);
}

inline sqlite3_stmt* prepare(sqlite3* db, const std::string& statement) {
  sqlite3_stmt* s = nullptr;
  check(db, sqlite3_prepare_v2(db, statement.c_str(), -1, &s, nullptr), statement);
  return s;
}

inline void bind(sqlite3_stmt* s, int column, std::string_view bytes, sqlite3_destructor_type keep = SQLITE_STATIC) {
  check(sqlite3_db_handle(s), sqlite3_bind_blob(s, column, bytes.data(), int(bytes.size()), keep), "bind");
}

inline void bind(sqlite3_stmt* s, int column, int64_t value) {
  check(sqlite3_db_handle(s), sqlite3_bind_int64(s, column, value), "bind");
}

// One step: true for a row, false at the end.
inline bool step(sqlite3_stmt* s) {
  const int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) fail(sqlite3_db_handle(s), sqlite3_sql(s));
  return false;
}

// A step that gives no row (an insert).
inline void done(sqlite3_stmt* s) {
  if (step(s)) fail(sqlite3_db_handle(s), std::string("a row from ") + sqlite3_sql(s));
}

inline void reset(sqlite3_stmt* s) { check(sqlite3_db_handle(s), sqlite3_reset(s), "reset"); }

}  // namespace vlm::bench::sql

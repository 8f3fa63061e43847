// The reference of the record layer's write figures: a plain SQLite program's file of one table
// with one alternate key, in the journal mode and with the disk flushes of a data file, written in
// one transaction. Every call is checked (bench/checkedsql.h).
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "bench/checkedsql.h"

namespace vlm::bench {

class PlainFile {
 public:
  explicit PlainFile(const std::string& path) : m_db(sql::open(path)) {
    sql::exec(m_db,
              "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
              "CREATE TABLE records(pk BLOB PRIMARY KEY NOT NULL, ak1 BLOB NOT NULL, data BLOB NOT NULL);"
              "CREATE INDEX records_ak1 ON records(ak1);");
    m_insert = sql::prepare(m_db, "INSERT INTO records VALUES(?1, ?2, ?3)");
  }
  ~PlainFile() {
    sqlite3_finalize(m_insert);
    sqlite3_close(m_db);
  }
  PlainFile(const PlainFile&) = delete;
  PlainFile& operator=(const PlainFile&) = delete;

  void begin() { sql::exec(m_db, "BEGIN"); }
  void put(std::string_view pk, std::string_view ak, std::string_view data) {
    sql::bind(m_insert, 1, pk);
    sql::bind(m_insert, 2, ak);
    sql::bind(m_insert, 3, data);
    sql::done(m_insert);
    sql::reset(m_insert);
  }
  void commit() { sql::exec(m_db, "COMMIT"); }
  sqlite3* db() const { return m_db; }

 private:
  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_insert = nullptr;
};

}  // namespace vlm::bench

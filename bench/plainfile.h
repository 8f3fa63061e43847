// The reference of the record layer's write figures: a plain SQLite program's file of one table
// with one alternate key, in the journal mode and with the disk flushes of a data file, written in
// one transaction.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace vlm::bench {

class PlainFile {
 public:
  explicit PlainFile(const std::string& path) {
    sqlite3_open(path.c_str(), &m_db);
    sqlite3_exec(m_db,
                 "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
                 "CREATE TABLE records(pk BLOB PRIMARY KEY NOT NULL, ak1 BLOB NOT NULL, data BLOB NOT NULL);"
                 "CREATE INDEX records_ak1 ON records(ak1);",
                 nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(m_db, "INSERT INTO records VALUES(?1, ?2, ?3)", -1, &m_insert, nullptr);
  }
  ~PlainFile() {
    sqlite3_finalize(m_insert);
    sqlite3_close(m_db);
  }
  PlainFile(const PlainFile&) = delete;
  PlainFile& operator=(const PlainFile&) = delete;

  void begin() { sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr); }
  void put(std::string_view pk, std::string_view ak, std::string_view data) {
    sqlite3_bind_blob(m_insert, 1, pk.data(), int(pk.size()), SQLITE_STATIC);
    sqlite3_bind_blob(m_insert, 2, ak.data(), int(ak.size()), SQLITE_STATIC);
    sqlite3_bind_blob(m_insert, 3, data.data(), int(data.size()), SQLITE_STATIC);
    sqlite3_step(m_insert);
    sqlite3_reset(m_insert);
  }
  void commit() { sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr); }
  sqlite3* db() const { return m_db; }

 private:
  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_insert = nullptr;
};

}  // namespace vlm::bench

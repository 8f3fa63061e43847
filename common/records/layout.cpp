/*
 * Builds the SQL for an indexed file's tables and converts a file from the first layout to key
 * order. The layout text in `meta` ties it together: schemaSql writes it, and convert compares it
 * with the texts computed from the FileDef to decide whether to convert, accept or refuse. Table
 * and index statements are separate so that convert can fill a new table before indexing it.
 */
#include "common/records/layout.h"

namespace vlm::layout {
namespace {

int exec(sqlite3* db, const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }

// A missing table, row or value gives an empty text, which matches neither layout.
std::string storedText(sqlite3* db) {
  std::string v;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE name='layout'", -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(s, 0);
    if (t) v = reinterpret_cast<const char*>(t);
  }
  sqlite3_finalize(s);
  return v;
}

}  // namespace

// Compared character for character with stored texts, so a change of format would disown existing
// files. Record length 30, key 0+6, a duplicates key 6+4 and a unique key 10+3 give
// "len=30;pk=0+6;ak1=6+4d;ak2=10+3u".
std::string firstText(const FileDef& def) {
  std::string s = "len=" + std::to_string(def.recordLength) + ";pk=" + std::to_string(def.primary.offset) + "+" +
                  std::to_string(def.primary.length);
  for (size_t i = 0; i < def.alternates.size(); ++i) {
    const KeyDef& k = def.alternates[i];
    s += ";ak" + std::to_string(i + 1) + "=" + std::to_string(k.offset) + "+" + std::to_string(k.length) +
         (k.duplicates ? "d" : "u");
  }
  return s;
}

std::string keyOrderText(const FileDef& def) { return firstText(def) + ";rows=pk"; }

bool hasWriteOrder(const FileDef& def) {
  for (const KeyDef& k : def.alternates)
    if (k.duplicates) return true;
  return false;
}

// Alternates count from 1 here but from 0 in the FileDef: ak1 is alternates[0].
std::string column(int key) { return key == 0 ? "pk" : "ak" + std::to_string(key); }

// The key counts twice, as a row holds it in pk and again inside data: key 6 with record 894 makes
// 900 and is clustered, record 895 is not.
bool clustered(const FileDef& def) { return def.primary.length + def.recordLength <= 900; }

static std::string tableSql(const FileDef& def, const std::string& table) {
  std::string sql = "CREATE TABLE " + table + "(pk BLOB PRIMARY KEY NOT NULL, data BLOB NOT NULL";
  if (hasWriteOrder(def)) sql += ", rowid INTEGER NOT NULL";
  for (size_t i = 1; i <= def.alternates.size(); ++i) {
    const KeyDef& k = def.alternates[i - 1];
    // Offsets start at 0 but substr counts from 1: key 6+4 becomes substr(data, 7, 4).
    sql += ", " + column(int(i)) + " BLOB GENERATED ALWAYS AS (substr(data, " + std::to_string(k.offset + 1) + ", " +
           std::to_string(k.length) + ")) VIRTUAL";
  }
  return sql + ") WITHOUT ROWID;";
}

static std::string indexSql(const FileDef& def) {
  std::string sql;
  for (size_t i = 1; i <= def.alternates.size(); ++i) {
    std::string c = column(int(i));
    // Without rowid in the index, equal values would come in primary-key order, not in order of
    // writing.
    sql += def.alternates[i - 1].duplicates ? "CREATE INDEX records_" + c + " ON records(" + c + ", rowid);"
                                            : "CREATE UNIQUE INDEX records_" + c + " ON records(" + c + ");";
  }
  return sql;
}

std::string schemaSql(const FileDef& def) {
  const std::string meta = "CREATE TABLE meta(name TEXT PRIMARY KEY, value TEXT);INSERT INTO meta VALUES('layout', '";
  if (clustered(def))
    return tableSql(def, "records") + indexSql(def) + meta + keyOrderText(def) + "');" +
           (hasWriteOrder(def) ? "INSERT INTO meta VALUES('order', 1);" : "");
  std::string sql = "CREATE TABLE records(pk BLOB PRIMARY KEY NOT NULL";
  for (size_t i = 1; i <= def.alternates.size(); ++i) sql += ", " + column(int(i)) + " BLOB NOT NULL";
  sql += ", data BLOB NOT NULL);";
  for (size_t i = 1; i <= def.alternates.size(); ++i)
    sql += std::string("CREATE ") + (def.alternates[i - 1].duplicates ? "" : "UNIQUE ") + "INDEX records_" +
           column(int(i)) + " ON records(" + column(int(i)) + ");";
  return sql + meta + firstText(def) + "');";
}

int convert(sqlite3* db, const FileDef& def) {
  if (!clustered(def)) return SQLITE_SCHEMA;
  // Takes the write lock before the layout is read, so no other program can convert the file
  // between the check and the work.
  int rc = exec(db, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return rc;
  std::string stored = storedText(db);
  if (stored != firstText(def)) {
    exec(db, "ROLLBACK");
    return stored == keyOrderText(def) ? SQLITE_OK : SQLITE_SCHEMA;
  }
  std::string cols = hasWriteOrder(def) ? "pk, data, rowid" : "pk, data";
  // Numbering goes on after the highest old row id: rows up to 7 give 8, an empty file 1. It has
  // to run before the old table is dropped.
  std::string order = hasWriteOrder(def) ? "INSERT OR REPLACE INTO meta SELECT 'order', coalesce(max(rowid), 0) + 1 "
                                           "FROM records;"
                                         : "";
  rc = exec(db, tableSql(def, "records_new") + "INSERT INTO records_new(" + cols + ") SELECT " + cols +
                    " FROM records ORDER BY pk;" + order +
                    "DROP TABLE records;ALTER TABLE records_new RENAME TO records;" + indexSql(def) +
                    "UPDATE meta SET value = '" + keyOrderText(def) + "' WHERE name = 'layout';");
  if (rc == SQLITE_OK) rc = exec(db, "COMMIT");
  // SQLite may already have rolled back by itself, as it can on a full disk; autocommit is then on
  // again. The first error stays the answer.
  if (rc != SQLITE_OK && !sqlite3_get_autocommit(db)) exec(db, "ROLLBACK");
  return rc;
}

}  // namespace vlm::layout

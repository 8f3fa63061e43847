// Files of the first layout (rows in row-id order behind an index of the key): they open and read
// as they are, and an open for update puts them in key order in place, keeping every record and
// every key order; a conversion that fails or is killed leaves the old file whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>

#include "common/records/faultfile.h"
#include "common/records/records.h"

namespace vlm {
namespace {

namespace fs = std::filesystem;

// Key 0+6, an alternate key 6+4 with duplicates, a unique one 10+3.
FileDef def() { return FileDef{"LAYOUFN", 30, {0, 6}, {{6, 4, true}, {10, 3, false}}}; }
constexpr const char* kFirstText = "len=30;pk=0+6;ak1=6+4d;ak2=10+3u";

std::string rec(std::string_view key, std::string_view alt, std::string_view unique) {
  std::string r(30, ' ');
  r.replace(0, key.size(), key);
  r.replace(6, alt.size(), alt);
  r.replace(10, unique.size(), unique);
  return r;
}

struct Row {
  int rowid;  // the order of writing among equal alternate values
  const char *key, *alt, *unique;
};
// Written in this order; row ids as rewrites that moved records left them.
const Row kRows[] = {{1, "K40", "AAAA", "u01"}, {2, "K20", "BBBB", "u02"}, {5, "K10", "AAAA", "u03"},
                     {3, "K30", "BBBB", "u04"}, {7, "K60", "AAAA", "u05"}, {4, "K50", "CCCC", "u06"}};

using Keys = std::vector<std::string>;
struct Orders {
  Keys byKey, byAlternate, byAlternateBack, byUnique;
  bool operator==(const Orders&) const = default;
};
const Orders kBefore{{"K10", "K20", "K30", "K40", "K50", "K60"},
                     {"K40", "K10", "K60", "K20", "K30", "K50"},
                     {"K50", "K30", "K20", "K60", "K10", "K40"},
                     {"K40", "K20", "K10", "K30", "K60", "K50"}};
// After a write of K05 on AAAA and a rewrite moving K20 onto AAAA: both after the AAAA on file.
// Both keys sort before K60, the last of AAAA: only their order of writing puts them after it.
const Keys kAlternateAfter{"K40", "K10", "K60", "K05", "K20", "K30", "K50"};

class FirstLayout : public FaultDrive {
 protected:
  std::string file() const { return dataFolder() + "/LAYOUFN.VLM"; }

  // The file as the first layout's program left it, `extra` more records after kRows.
  void writeFirstLayout(int extra = 0) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &db), SQLITE_OK);
    std::string sql =
        "BEGIN;CREATE TABLE records(pk BLOB PRIMARY KEY NOT NULL, ak1 BLOB NOT NULL, ak2 BLOB NOT NULL, data BLOB NOT "
        "NULL);CREATE INDEX records_ak1 ON records(ak1);CREATE UNIQUE INDEX records_ak2 ON records(ak2);"
        "CREATE TABLE meta(name TEXT PRIMARY KEY, value TEXT);INSERT INTO meta VALUES('layout', '" +
        std::string(kFirstText) + "');";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO records(rowid, pk, ak1, ak2, data) VALUES(?1, ?2, ?3, ?4, ?5)", -1, &ins,
                       nullptr);
    auto put = [&](int rowid, const std::string& r) {
      sqlite3_bind_int(ins, 1, rowid);
      sqlite3_bind_blob(ins, 2, r.data(), 6, SQLITE_TRANSIENT);
      sqlite3_bind_blob(ins, 3, r.data() + 6, 4, SQLITE_TRANSIENT);
      sqlite3_bind_blob(ins, 4, r.data() + 10, 3, SQLITE_TRANSIENT);
      sqlite3_bind_blob(ins, 5, r.data(), 30, SQLITE_TRANSIENT);
      ASSERT_EQ(sqlite3_step(ins), SQLITE_DONE);
      sqlite3_reset(ins);
    };
    for (const Row& r : kRows) put(r.rowid, rec(r.key, r.alt, r.unique));
    for (int i = 0; i < extra; ++i) {
      // Unique values in digits and capitals, all before the "u.." of kRows.
      const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
      char key[16], unique[4] = {digits[i / 1296 % 36], digits[i / 36 % 36], digits[i % 36], 0};
      snprintf(key, sizeof key, "X%05d", i);
      put(100 + i, rec(key, i % 2 ? "DDDD" : "EEEE", unique));
    }
    sqlite3_finalize(ins);
    ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }

  // What plain SQLite sees: the layout text and the records' data in key order. It waits for a lock
  // of the file as the layer's opens do (this process's own open takes them too).
  std::string storedLayout() { return query("SELECT value FROM meta WHERE name='layout'").value_or("?"); }
  std::optional<std::string> query(const char* sql) {
    sqlite3* db = nullptr;
    std::optional<std::string> v;
    if (sqlite3_open_v2(file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_busy_timeout(db, 10000);
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        v = std::string(static_cast<const char*>(sqlite3_column_blob(s, 0)), size_t(sqlite3_column_bytes(s, 0)));
      sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return v;
  }
};

Keys scan(IndexedFile& f, int key, bool forward) {
  Keys keys;
  std::string area(30, forward ? '\0' : '\xff');
  if (!f.StartAt(area, forward ? Rel::NotLess : Rel::NotGreater, key).ok()) return keys;
  for (;;) {
    Status s = forward ? f.ReadNext(area) : f.ReadPrevious(area);
    if (!s.ok()) break;
    f.UnlockRecord();
    std::string k = area.substr(0, 6);
    while (!k.empty() && k.back() == ' ') k.pop_back();
    keys.push_back(k);
  }
  return keys;
}

Orders orders(IndexedFile& f) { return {scan(f, 0, true), scan(f, 1, true), scan(f, 1, false), scan(f, 2, true)}; }

// Writes one record onto a duplicated alternate value and moves another onto it.
void writeAndMove(IndexedFile& f) {
  EXPECT_EQ(f.WriteRecord(rec("K05", "AAAA", "u07")).str(), "02");
  std::string area = rec("K20", "", "");
  ASSERT_EQ(f.ReadByKey(area).str(), "00");
  EXPECT_EQ(f.RewriteRecord(rec("K20", "AAAA", "u02")).str(), "02");
  EXPECT_EQ(f.Commit().str(), "00");
}

TEST_F(FirstLayout, OpensReadsAndIsConvertedInPlaceWithEveryKeyOrder) {
  const std::string keyOrderText = std::string(kFirstText) + ";rows=pk";
  struct Case {
    const char* what;
    bool update;
    std::optional<faults::Fault> fault;  // writes refused while the open converts
    bool anotherOpenConverts;            // then another open for update converts the file
    std::string layoutAfterOpen;
  } cases[] = {
      {"opened for input: read as it is", false, {}, false, kFirstText},
      {"opened for update: converted", true, {}, false, keyOrderText},
      {"disk full during the conversion: used as it is", true, faults::Fault::DiskFull, false, kFirstText},
      {"I/O error during the conversion: used as it is", true, faults::Fault::IoError, false, kFirstText},
      {"another open converts while this one writes", true, faults::Fault::DiskFull, true, keyOrderText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(file());
    fs::remove(file() + ".lck");
    writeFirstLayout();
    IndexedFile f(def()), other(def());
    if (c.fault) faults::failWritesAfter(0, *c.fault);
    ASSERT_EQ((c.update ? f.OpenUpdate() : f.OpenInput()).str(), "00");
    faults::stopFailing();
    if (c.anotherOpenConverts) {
      ASSERT_EQ(other.OpenUpdate().str(), "00");
    }
    EXPECT_EQ(storedLayout(), c.layoutAfterOpen);
    EXPECT_TRUE(orders(f) == kBefore);
    EXPECT_EQ(query("SELECT data FROM records ORDER BY pk").value_or("?"), rec("K10", "AAAA", "u03"));
    if (c.update) writeAndMove(f);
    f.CloseFile();
    other.CloseFile();

    // Whatever this open did, the next open for update leaves the file in key order.
    ASSERT_EQ(f.OpenUpdate().str(), "00");
    EXPECT_EQ(storedLayout(), keyOrderText);
    Orders now = orders(f);
    EXPECT_EQ(now.byKey.size(), c.update ? 7u : 6u);
    EXPECT_EQ(now.byAlternate, c.update ? kAlternateAfter : kBefore.byAlternate);
    // A file in key order is not the first layout's: that program answers "39" rather than misread it.
    EXPECT_NE(storedLayout(), kFirstText);
    if (!c.update) {
      writeAndMove(f);
      EXPECT_EQ(scan(f, 1, true), kAlternateAfter);
    }
    f.CloseFile();
  }
}

// A process killed while it converts (its journal on disk, the database half written): the next
// open finds the old file whole, every record in every key order.
TEST_F(FirstLayout, AConversionKilledHalfwayLeavesTheFileWhole) {
  constexpr int kExtra = 30000;
  writeFirstLayout(kExtra);
  std::string journal = file() + "-journal";
  pid_t child = fork();
  if (child == 0) {
    // The journal is a few pages; the converted table is over a megabyte.
    faults::failWritesAfter(256 * 1024, faults::Fault::Kill);
    IndexedFile f(def());
    static_cast<void>(f.OpenUpdate());
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the conversion ended before the kill";
  ASSERT_TRUE(fs::exists(journal)) << "killed without its journal on disk";

  IndexedFile f(def());
  ASSERT_EQ(f.OpenInput().str(), "00");
  EXPECT_EQ(storedLayout(), kFirstText);
  Orders got = orders(f);
  EXPECT_EQ(got.byKey.size(), size_t(6 + kExtra));
  EXPECT_EQ(Keys(got.byAlternate.begin(), got.byAlternate.begin() + 6), kBefore.byAlternate);
  // The extra records' duplicates (DDDD, EEEE) in order of writing, which is their key order.
  Keys dddd(got.byAlternate.begin() + 6, got.byAlternate.begin() + 6 + kExtra / 2);
  EXPECT_TRUE(std::is_sorted(dddd.begin(), dddd.end()));
  EXPECT_EQ(dddd.front(), "X00001");
  EXPECT_EQ(Keys(got.byUnique.end() - 6, got.byUnique.end()), kBefore.byUnique);
}

}  // namespace
}  // namespace vlm

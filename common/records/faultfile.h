// The test fixtures of the record tests that fail writes: a drive of its own with the
// fault-injecting SQLite shim installed; with an empty PRODUTN, and what is on file read by plain
// SQLite.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <set>
#include <string>

#include "common/records/faultvfs.h"
#include "common/records/records.h"

namespace vlm {

class FaultDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    faults::installShim();
    char tmpl[] = "/tmp/vlm-faults-XXXXXX";
    root = mkdtemp(tmpl);
    setenv("VELMOR_DRIVE", root.c_str(), 1);
    std::filesystem::create_directories(dataFolder());
  }
  void TearDown() override {
    faults::stopFailing();
    std::filesystem::remove_all(root);
  }
  std::string dataFolder() const { return root + "/VelmorInformatica/Tarnel/Arquivos"; }
  std::string root;
};

class FaultFile : public FaultDrive {
 protected:
  void SetUp() override {
    FaultDrive::SetUp();
    ASSERT_NO_FATAL_FAILURE(emptyFile());
  }
  // PRODUTN made empty, for a test of many cases to start each alike.
  static void emptyFile() {
    IndexedFile f(def());
    ASSERT_EQ(f.OpenOutput().str(), "00");
    ASSERT_EQ(f.CloseFile().str(), "00");
  }
  static FileDef def() { return FileDef{"PRODUTN", 303, {0, 20}, {{20, 60, true}}}; }
  static std::string code(int i) { return "P" + std::to_string(100000 + i); }
  static std::string product(int i) {
    std::string r(303, ' ');
    r.replace(0, 7, code(i));
    r.replace(20, 9, "PRODUTO " + std::to_string(i % 7));
    return r;
  }
  std::string filePath() const { return dataFolder() + "/PRODUTN.VLM"; }
  // Records on file (-1 when the file cannot be read), read as the layer's opens read, waiting for
  // a lock of the file (this process's own opens take them too).
  int onFile() const {
    sqlite3* db = nullptr;
    int n = -1;
    if (sqlite3_open(filePath().c_str(), &db) == SQLITE_OK) {
      sqlite3_busy_timeout(db, 10000);
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT count(*) FROM records", -1, &s, nullptr) == SQLITE_OK &&
          sqlite3_step(s) == SQLITE_ROW)
        n = sqlite3_column_int(s, 0);
      sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return n;
  }
  std::set<std::string> codesOnFile() const {
    std::set<std::string> codes;
    sqlite3* db = nullptr;
    sqlite3_open(filePath().c_str(), &db);
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT substr(pk, 1, 7) FROM records", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) codes.insert(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return codes;
  }
};

}  // namespace vlm

// Record files on a disk that fills up: a failed commit must reach the program through an
// operation it looks at, never be dropped at a flush.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "common/records/faultvfs.h"
#include "common/records/records.h"

namespace vlm {
namespace {

namespace fs = std::filesystem;

class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    faults::installShim();
    char tmpl[] = "/tmp/vlm-faults-XXXXXX";
    root = mkdtemp(tmpl);
    setenv("VELMOR_DRIVE", root.c_str(), 1);
    fs::create_directories(root + "/VelmorInformatica/Tarnel/Arquivos");
    IndexedFile f(def());
    ASSERT_EQ(f.OpenOutput().str(), "00");
    ASSERT_EQ(f.CloseFile().str(), "00");
  }
  void TearDown() override {
    faults::stopFailing();
    fs::remove_all(root);
  }
  static FileDef def() { return FileDef{"PRODUTN", 303, {0, 20}, {{20, 60, true}}}; }
  static std::string product(int i) {
    std::string r(303, ' ');
    std::string code = "P" + std::to_string(100000 + i);
    r.replace(0, code.size(), code);
    r.replace(20, 9, "PRODUTO " + std::to_string(i % 7));
    return r;
  }
  // Records on file, counted by plain SQLite.
  int onFile() {
    sqlite3* db = nullptr;
    int n = -1;
    if (sqlite3_open((root + "/VelmorInformatica/Tarnel/Arquivos/PRODUTN.VLM").c_str(), &db) == SQLITE_OK) {
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT count(*) FROM records", -1, &s, nullptr) == SQLITE_OK &&
          sqlite3_step(s) == SQLITE_ROW)
        n = sqlite3_column_int(s, 0);
      sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return n;
  }
  std::string root;
};

// As an import does: every row written, then the message box, before which the form runtime
// flushes the record files. Whatever the flush lost must be answered to a later operation.
TEST_F(FullDisk, WritesLostAtAFlushAreReportedByTheNextWriteAndTheClose) {
  struct Case {
    const char* what;
    int rows;
    int64_t freeBytes;
    faults::Fault fault;
  } cases[] = {
      {"60 KB free, 500 rows", 500, 60 * 1024, faults::Fault::DiskFull},
      {"the disk fills in the middle of 10,000 rows", 10000, 1500 * 1024, faults::Fault::DiskFull},
      {"I/O errors after 32 KB", 500, 32 * 1024, faults::Fault::IoError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      IndexedFile reset(def());
      ASSERT_EQ(reset.OpenOutput().str(), "00");
      reset.CloseFile();
    }
    IndexedFile f(def());
    ASSERT_EQ(f.OpenUpdate().str(), "00");
    faults::failWritesAfter(c.freeBytes, c.fault);
    int answeredOk = 0;
    for (int i = 0; i < c.rows; ++i) {
      if (f.WriteRecord(product(i)).ok()) ++answeredOk;
      if (i % 1000 == 999) flushRecordFiles();  // a long import's runs end (after 1 s each)
    }
    flushRecordFiles();
    faults::stopFailing();  // room again (the user made some, or the error passed)
    Status next = f.WriteRecord(product(c.rows));
    Status close = f.CloseFile();
    int stored = onFile();
    std::cout << c.what << ": " << answeredOk << " writes answered 00, " << stored << " on file; next write "
              << next.str() << ", close " << close.str() << "\n";
    ASSERT_LT(stored, answeredOk) << "the case must lose writes";
    EXPECT_FALSE(next.ok()) << "the write after the lost flush";
    EXPECT_FALSE(close.ok()) << "the close after the lost flush";
  }
}

}  // namespace
}  // namespace vlm

// Record files on a disk that fills up: a failed commit must reach the program through an
// operation it looks at, never be dropped at a flush.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "common/records/faultfile.h"
#include "common/records/faultvfs.h"
#include "common/records/records.h"

namespace vlm {
namespace {

using FullDisk = FaultFile;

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
    ASSERT_NO_FATAL_FAILURE(emptyFile());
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

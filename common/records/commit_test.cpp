// Commit: what a program asks before it says that its changes are stored.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>
#include <vector>

#include "common/records/faultfile.h"
#include "common/records/faultvfs.h"
#include "common/records/records.h"

namespace vlm {
namespace {

using CommitTest = FaultFile;

TEST_F(CommitTest, CommitAnswersForEveryChangeAnsweredBefore) {
  IndexedFile f(def());
  ASSERT_EQ(f.OpenUpdate().str(), "00");
  EXPECT_EQ(f.Commit().str(), "00") << "nothing pending";
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(f.WriteRecord(product(i)).ok());
  ASSERT_TRUE(f.RewriteRecord(product(1)).ok());
  ASSERT_TRUE(f.DeleteRecord(product(2)).ok());
  EXPECT_EQ(f.WriteRecord(product(0)).str(), "22");
  EXPECT_EQ(f.pendingChanges(), 5) << "the refused write is no change";
  EXPECT_EQ(f.Commit().str(), "00");
  EXPECT_EQ(f.pendingChanges(), 0);
  EXPECT_EQ(f.lostChanges(), 0);
  EXPECT_EQ(codesOnFile(), (std::set<std::string>{code(0), code(1)}));

  // Disk full at the commit the program asks for.
  for (int i = 10; i < 510; ++i) ASSERT_TRUE(f.WriteRecord(product(i)).ok());
  faults::failWritesAfter(0);
  EXPECT_EQ(f.Commit().str(), "24");
  EXPECT_EQ(f.lostChanges(), 500);
  faults::stopFailing();
  EXPECT_EQ(f.WriteRecord(product(10)).str(), "00") << "reported once: the file takes changes again";
  EXPECT_EQ(f.Commit().str(), "00");
  EXPECT_EQ(f.lostChanges(), 0);
  EXPECT_EQ(f.CloseFile().str(), "00");
  EXPECT_EQ(codesOnFile().size(), 3u);
}

TEST_F(CommitTest, AFailureKeptFromAFlushRefusesChangesUntilCommitOrCloseReportsIt) {
  for (bool byClose : {false, true}) {
    SCOPED_TRACE(byClose ? "reported by the close" : "reported by Commit");
    IndexedFile f(def());
    ASSERT_EQ(f.OpenOutput().str(), "00");
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(f.WriteRecord(product(i)).ok());
    faults::failWritesAfter(0, faults::Fault::IoError);
    flushRecordFiles();
    faults::stopFailing();
    EXPECT_EQ(f.WriteRecord(product(900)).str(), "30");
    EXPECT_EQ(f.WriteRecord(product(901)).str(), "30") << "until reported, every change";
    EXPECT_EQ(f.pendingChanges(), 0);
    EXPECT_EQ(byClose ? f.CloseFile().str() : f.Commit().str(), "30");
    EXPECT_EQ(f.lostChanges(), 200);
    EXPECT_TRUE(codesOnFile().empty());
    if (byClose) continue;
    EXPECT_EQ(f.CloseFile().str(), "00") << "reported once";
  }
}

// An import whose disk fills up in the middle: the rows answered "00" less those the commit says
// were lost are the rows on file, and the lost ones are the last answered; whatever ends the run
// that fails (a flush, its own length or age, Commit; reads with lock join it) and wherever the
// failure comes (a change's own write, the commit).
TEST_F(CommitTest, TheCountLessTheLostChangesIsWhatIsOnFile) {
  enum class Ends { Flush, ReadWithLock, ByItself, Commit };
  struct Case {
    const char* what;
    faults::Fault fault;
    int64_t bytes;
    int rows;  // for runs that end by themselves: at most, until a change meets the failure
    Ends runsEnd;
  } cases[] = {
      {"the disk fills while 10,000 rows are written, runs ended by flushes", faults::Fault::DiskFull, 1500 * 1024,
       10000, Ends::Flush},
      {"I/O errors while 10,000 rows are written, runs ended by flushes", faults::Fault::IoError, 1500 * 1024, 10000,
       Ends::Flush},
      {"the commit of a flush fails", faults::Fault::AtCommit, 600 * 1024, 10000, Ends::Flush},
      {"reads with lock join the run whose commit fails", faults::Fault::AtCommit, 300 * 1024, 3000,
       Ends::ReadWithLock},
      {"the commit of a run that ended by itself fails", faults::Fault::AtCommit, 12 * 1024 * 1024, 300000,
       Ends::ByItself},
      {"the disk fills in runs that end by themselves", faults::Fault::DiskFull, 10 * 1024 * 1024, 300000,
       Ends::ByItself},
      {"the commit the program asks for fails", faults::Fault::AtCommit, 0, 500, Ends::Commit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(emptyFile());
    IndexedFile f(def());
    ASSERT_EQ(f.OpenUpdate().str(), "00");
    faults::failWritesAfter(c.bytes, c.fault);
    std::vector<std::string> answeredOk;
    int refused = 0;
    for (int i = 0; i < c.rows && !(c.runsEnd == Ends::ByItself && refused > 100); ++i) {
      Status s = f.WriteRecord(product(i));
      if (s.ok()) {
        answeredOk.push_back(code(i));
      } else {
        ++refused;
      }
      if (c.runsEnd == Ends::Flush && i % 1000 == 999) flushRecordFiles();  // a long import's runs end
      if (c.runsEnd == Ends::ReadWithLock && i % 100 == 99) {
        std::string area = product(i);
        static_cast<void>(f.ReadByKey(area));  // joins the run
        f.UnlockRecord();
      }
    }
    Status commit = f.Commit();
    int lost = f.lostChanges();
    faults::stopFailing();
    std::set<std::string> stored = codesOnFile();
    std::cout << c.what << ": " << answeredOk.size() << " answered 00, " << refused << " refused, commit "
              << commit.str() << " lost " << lost << ", " << stored.size() << " on file\n";
    // The failure is told, by the changes that met it or by Commit. Runs also end by their age and
    // idle time, so where they end, and with it which change meets a full disk, depends on the
    // machine's pace: the first change of a run answers the failure alone and loses nothing, and
    // Commit then has nothing to report. Commit fails exactly when answered changes were lost, and a
    // failed commit always loses its run.
    EXPECT_TRUE(refused > 0 || !commit.ok());
    EXPECT_EQ(commit.ok(), lost == 0);
    EXPECT_TRUE(c.fault != faults::Fault::AtCommit || !commit.ok());
    ASSERT_LE(lost, int(answeredOk.size()));
    EXPECT_EQ(stored, std::set<std::string>(answeredOk.begin(), answeredOk.end() - lost));
    EXPECT_EQ(f.CloseFile().str(), "00") << "reported once";
  }
}

}  // namespace
}  // namespace vlm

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

// An import of 10,000 rows whose disk fills up in the middle: the rows answered "00" less those
// the commit says were lost are the rows on file, and the lost ones are the last answered.
TEST_F(CommitTest, TheCountLessTheLostChangesIsWhatIsOnFile) {
  IndexedFile f(def());
  ASSERT_EQ(f.OpenUpdate().str(), "00");
  faults::failWritesAfter(1500 * 1024);
  std::vector<std::string> answeredOk;
  int refused = 0;
  for (int i = 0; i < 10000; ++i) {
    Status s = f.WriteRecord(product(i));
    if (s.ok())
      answeredOk.push_back(code(i));
    else
      ++refused;
    if (i % 1000 == 999) flushRecordFiles();  // a long import's runs end (after 1 s each)
  }
  Status commit = f.Commit();
  faults::stopFailing();
  ASSERT_FALSE(commit.ok());
  EXPECT_GT(refused, 0);
  ASSERT_LE(f.lostChanges(), int(answeredOk.size()));
  std::set<std::string> expected(answeredOk.begin(), answeredOk.end() - f.lostChanges());
  std::set<std::string> stored = codesOnFile();
  std::cout << answeredOk.size() << " answered 00, " << refused << " refused, commit " << commit.str() << " lost "
            << f.lostChanges() << ", " << stored.size() << " on file\n";
  EXPECT_EQ(stored, expected);
  EXPECT_EQ(f.CloseFile().str(), "00");
}

}  // namespace
}  // namespace vlm

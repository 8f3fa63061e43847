/*
 * Drives IndexedFile on real files under a temporary drive root and checks the two-character
 * statuses, key order, locks, recovery after a killed process and the stored form. The Drive
 * fixture points VELMOR_DRIVE at that root before a file is opened, and Filled adds five closed
 * records on top of it. Tests build 30-byte areas with rec, position with StartAt and collect keys
 * with scan, which reads on from wherever the last start left the file. Lock tests open the same
 * file several times, in one process or in a forked one, so the order of reads, unlocks and closes
 * decides which status is due.
 */
#include "common/records/records.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "common/records/paths.h"

namespace vlm {
namespace {

namespace fs = std::filesystem;

// A fresh drive root with the data folder, removed after the test.
class Drive : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X's in place, so the template has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/vlm-records-XXXXXX";
    root = mkdtemp(tmpl);
    // The last argument overwrites the value left by an earlier test, whose folder is already
    // removed.
    setenv("VELMOR_DRIVE", root.c_str(), 1);
    fs::create_directories(root + "/VelmorInformatica/Tarnel/Arquivos");
  }
  void TearDown() override { fs::remove_all(root); }
  std::string root;
};

// Records of 30 bytes: key 0+6, alternate key 6+4 with duplicates, then data.
FileDef testDef() { return FileDef{"TESTEFN", 30, {0, 6}, {{6, 4, true}}}; }

// Writes the fields over 30 blanks: rec("K1") is "K1", four blanks, "AAAA" and 20 blanks. The
// alternate value defaults to AAAA, so two records made without one share it and the second write
// answers "02". Data of more than 20 bytes would lengthen the record past its 30 bytes.
std::string rec(std::string_view key, std::string_view alt = "AAAA", std::string_view data = "") {
  std::string r(30, ' ');
  r.replace(0, key.size(), key);
  r.replace(6, alt.size(), alt);
  r.replace(10, data.size(), data);
  return r;
}

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Needs a successful StartAt first, and reads from there to the end in the given direction. A
// status that is neither "00" nor the end throws, so a lock ("99") or a damaged file cannot pass
// for a short list.
std::vector<std::string> scan(IndexedFile& f, bool forward = true) {
  std::vector<std::string> keys;
  std::string area(f.def().recordLength, ' ');
  for (;;) {
    Status s = forward ? f.ReadNext(area) : f.ReadPrevious(area);
    // Tested before the status, because the read that finds the end also answers something other
    // than "00".
    if (f.atEnd()) break;
    if (!(s == "00")) throw std::runtime_error("read status " + s.str());
    keys.push_back(std::string(rtrim(area.substr(0, 6))));
  }
  return keys;
}

TEST_F(Drive, StatusesOfTheOperations) {
  IndexedFile f(testDef());
  std::string area = rec("K1");
  EXPECT_EQ(f.OpenInput().str(), "35");
  EXPECT_EQ(f.OpenUpdate().str(), "35");
  // The two failed opens left the object closed, so there is nothing to close.
  EXPECT_EQ(f.CloseFile().str(), "42");
  ASSERT_EQ(f.OpenOutput().str(), "00");
  // While open for output a second open, a read and a rewrite are refused with a status of their
  // own; only the write goes through.
  EXPECT_EQ(f.OpenInput().str(), "41");
  EXPECT_EQ(f.ReadByKey(area).str(), "47");
  EXPECT_EQ(f.WriteRecord(rec("K1")).str(), "00");
  EXPECT_EQ(f.RewriteRecord(rec("K1")).str(), "49");
  ASSERT_EQ(f.CloseFile().str(), "00");

  ASSERT_EQ(f.OpenUpdate().str(), "00");
  // K1 exists, so the write is refused although its alternate value BBBB would be new. The read
  // that follows proves that neither BBBB nor the data was stored.
  EXPECT_EQ(f.WriteRecord(rec("K1", "BBBB", "other")).str(), "22");
  area = rec("K1");
  ASSERT_EQ(f.ReadByKey(area).str(), "00");
  EXPECT_EQ(area, rec("K1")) << "a write on an existing key changes nothing";
  EXPECT_EQ(f.WriteRecord(rec("K2")).str(), "02") << "alternate key AAAA now held twice";
  EXPECT_EQ(f.WriteRecord(rec("K3", "CCCC")).str(), "00");
  // Moves K3 from CCCC to AAAA, which K1 and K2 hold: a rewrite reports a duplicate alternate
  // value just as a write does.
  EXPECT_EQ(f.RewriteRecord(rec("K3", "AAAA")).str(), "02");
  EXPECT_EQ(f.RewriteRecord(rec("K9")).str(), "23");
  EXPECT_EQ(f.DeleteRecord(rec("K9")).str(), "23");
  // The delete takes its key from the record passed in; K2 was not read before it.
  EXPECT_EQ(f.DeleteRecord(rec("K2")).str(), "00");
  area = rec("K2");
  EXPECT_EQ(f.ReadByKey(area).str(), "23");
  EXPECT_EQ(area, rec("K2")) << "a failed read leaves the area alone";
  EXPECT_EQ(f.UnlockRecord().str(), "00");
  ASSERT_EQ(f.CloseFile().str(), "00");

  ASSERT_EQ(f.OpenInput().str(), "00");
  // On a file open for input a write gives "48", but a delete gives "49", like the rewrite in
  // output mode above.
  EXPECT_EQ(f.WriteRecord(rec("K5")).str(), "48");
  EXPECT_EQ(f.DeleteRecord(rec("K1")).str(), "49");
  // An area one byte short of the record length is a mistake in the calling program, so it throws
  // instead of giving a status.
  std::string wrong(29, ' ');
  EXPECT_THROW(static_cast<void>(f.ReadByKey(wrong)), std::logic_error);
}

TEST_F(Drive, OutputEmptiesAnExistingFile) {
  IndexedFile f(testDef());
  ASSERT_EQ(f.OpenOutput().str(), "00");
  EXPECT_TRUE(f.WriteRecord(rec("K1")).ok());
  f.CloseFile();
  // Opened for output again and closed without a write: K1 must be gone. The blank key sorts
  // before K1, so "23" from the start below means that no record is left.
  ASSERT_EQ(f.OpenOutput().str(), "00");
  f.CloseFile();
  ASSERT_EQ(f.OpenInput().str(), "00");
  std::string area = rec("");
  EXPECT_EQ(f.StartAt(area, Rel::NotLess).str(), "23");
}

// Five records whose writing order differs from their key order, with AAAA and BBBB held twice, so
// a test can tell order by key from order of writing.
class Filled : public Drive {
 protected:
  void SetUp() override {
    // Has to run first: it makes the folder and sets the drive that the open below depends on.
    Drive::SetUp();
    IndexedFile f(testDef());
    ASSERT_EQ(f.OpenOutput().str(), "00");
    // Alternate values: B, A, B, C, A in order of writing.
    for (auto [k, a] : {std::pair{"K20", "BBBB"}, {"K40", "AAAA"}, {"K10", "BBBB"}, {"K30", "CCCC"}, {"K50", "AAAA"}})
      ASSERT_TRUE(f.WriteRecord(rec(k, a)).ok());
    f.CloseFile();
  }
};

TEST_F(Filled, StartOnThePrimaryKey) {
  // One start and the keys a forward scan must give after it. A length of 0 compares the whole
  // key, otherwise that many leading bytes. Less and NotGreater stop on the last key that fits,
  // and reading forward goes on from there: Less than K30 gives K20, then K30, K40 and K50. With
  // length 2, Greater than "K3" passes over K30, while the whole blank-filled key would have
  // stopped on it, as '0' sorts after a blank.
  struct Case {
    const char* key;
    Rel rel;
    size_t length;
    const char* status;
    std::vector<std::string> forward;
  } cases[] = {
      {"K30", Rel::NotLess, 0, "00", {"K30", "K40", "K50"}},
      {"K30", Rel::Greater, 0, "00", {"K40", "K50"}},
      {"K30", Rel::Less, 0, "00", {"K20", "K30", "K40", "K50"}},
      {"K30", Rel::NotGreater, 0, "00", {"K30", "K40", "K50"}},
      {"K35", Rel::NotLess, 0, "00", {"K40", "K50"}},
      {"", Rel::NotLess, 0, "00", {"K10", "K20", "K30", "K40", "K50"}},
      {"K99", Rel::NotLess, 0, "23", {}},
      {"K50", Rel::Greater, 0, "23", {}},
      {"K10", Rel::Less, 0, "23", {}},
      {"A", Rel::NotGreater, 0, "23", {}},
      // Leading part of the key: "K3" covers K30 whatever follows.
      {"K3", Rel::NotLess, 2, "00", {"K30", "K40", "K50"}},
      {"K3", Rel::Greater, 2, "00", {"K40", "K50"}},
      {"K3", Rel::Less, 2, "00", {"K20", "K30", "K40", "K50"}},
      {"K3", Rel::NotGreater, 2, "00", {"K30", "K40", "K50"}},
  };
  // One open serves all the cases, so each start must replace the position left by the one before,
  // even when that one failed.
  IndexedFile f(testDef());
  ASSERT_EQ(f.OpenInput().str(), "00");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " relation " + std::to_string(int(c.rel)));
    EXPECT_EQ(f.StartAt(rec(c.key), c.rel, 0, c.length).str(), c.status);
    if (std::string(c.status) == "00") {
      EXPECT_EQ(scan(f), c.forward);
    }
  }
  // Read backward, the record the start stopped on comes first: K30 for NotGreater, K20 for Less.
  EXPECT_TRUE(f.StartAt(rec("K30"), Rel::NotGreater).ok());
  EXPECT_EQ(scan(f, false), (std::vector<std::string>{"K30", "K20", "K10"}));
  EXPECT_TRUE(f.StartAt(rec("K30"), Rel::Less).ok());
  EXPECT_EQ(scan(f, false), (std::vector<std::string>{"K20", "K10"}));
  std::string area = rec("");
  EXPECT_EQ(f.StartAt(rec("K99"), Rel::NotLess).str(), "23");
  // The status is of no interest here; what counts is that the read reports the end and does not
  // go on from the scan before.
  static_cast<void>(f.ReadNext(area));
  EXPECT_TRUE(f.atEnd()) << "a failed start leaves no next record";
}

TEST_F(Filled, StartOnTheAlternateKeyKeepsDuplicatesInOrderOfWriting) {
  IndexedFile f(testDef());
  ASSERT_EQ(f.OpenUpdate().str(), "00");
  // Key number 1 is the alternate key. Blanks sort before AAAA, so the scan covers the whole file:
  // K40 and K50 under AAAA, K20 before K10 under BBBB because it was written first, then K30.
  ASSERT_EQ(f.StartAt(rec("", ""), Rel::NotLess, 1).str(), "00");
  EXPECT_EQ(scan(f), (std::vector<std::string>{"K40", "K50", "K20", "K10", "K30"}));
  // Greater passes over both holders of BBBB, and Less below lands on the last holder of AAAA, so
  // a backward scan gives K50 before K40.
  ASSERT_EQ(f.StartAt(rec("", "BBBB"), Rel::Greater, 1).str(), "00");
  EXPECT_EQ(scan(f), (std::vector<std::string>{"K30"}));
  ASSERT_EQ(f.StartAt(rec("", "BBBB"), Rel::Less, 1).str(), "00");
  EXPECT_EQ(scan(f, false), (std::vector<std::string>{"K50", "K40"}));
  // Only the first byte is compared, so BBBB counts as equal to "B" and the start lands on its
  // last holder, K10.
  ASSERT_EQ(f.StartAt(rec("", "B"), Rel::NotGreater, 1, 1).str(), "00");
  EXPECT_EQ(scan(f, false), (std::vector<std::string>{"K10", "K20", "K50", "K40"}));
  f.UnlockRecord();
  // A rewrite that moves a record onto a value puts it after the records already there.
  ASSERT_TRUE(f.RewriteRecord(rec("K30", "AAAA")).ok());
  // K30 has just joined AAAA behind K40 and K50. K40 is rewritten with the value it already has
  // and must keep its first place, which gives K40, K50, K30.
  ASSERT_TRUE(f.RewriteRecord(rec("K40", "AAAA", "same value stays")).ok());
  EXPECT_TRUE(f.StartAt(rec("", "AAAA"), Rel::NotLess, 1, 4).ok());
  EXPECT_EQ(scan(f), (std::vector<std::string>{"K40", "K50", "K30", "K20", "K10"}));
}

// Keys compare as unsigned bytes: 0xE7 and 0xFF come after 'a', and a zero byte is part of the
// key. A comparison of signed chars would put them before 0x00.
TEST_F(Drive, KeysSortByteByByte) {
  FileDef def{"BYTESFN", 4, {0, 2}, {}};
  IndexedFile f(def);
  ASSERT_EQ(f.OpenOutput().str(), "00");
  // The explicit length of 2 keeps the zero bytes; without it a string would end at the first one.
  std::vector<std::string> keys = {std::string("\xff\x00", 2), std::string("\xe7\x20", 2), std::string("\x20\xff", 2),
                                   std::string("\x00\x00", 2), std::string("\x20\x20", 2), std::string("a\xe7", 2)};
  for (const std::string& k : keys) ASSERT_EQ(f.WriteRecord(k + "xx").str(), "00");
  f.CloseFile();
  EXPECT_TRUE(f.OpenInput().ok());
  EXPECT_TRUE(f.StartAt(std::string(4, '\0'), Rel::NotLess).ok());
  std::vector<std::string> got;
  std::string area(4, ' ');
  while (f.ReadNext(area) == "00") got.push_back(area.substr(0, 2));
  std::vector<std::string> want = {std::string("\x00\x00", 2), std::string("\x20\x20", 2), std::string("\x20\xff", 2),
                                   std::string("a\xe7", 2),    std::string("\xe7\x20", 2), std::string("\xff\x00", 2)};
  EXPECT_EQ(got, want);
}

TEST_F(Filled, FilesThatAreNotOursAreRefused) {
  // The files are put where the assign name leads, this folder plus the name and ".VLM", so
  // changing assignName below is enough to open them.
  std::string dir = root + "/VelmorInformatica/Tarnel/Arquivos/";
  std::string good = dir + "TESTEFN.VLM";
  auto bytes = [&] {
    std::ifstream in(good, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {{"EMPTYFN", ""},
               {"GARBGFN", std::string(5000, 'x')},
               {"TRUNCFN", bytes.substr(0, 1500)},
               {"HALFFN", bytes.substr(0, bytes.size() / 2)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the open below.
    std::ofstream(dir + c.name + ".VLM", std::ios::binary) << c.content;
    FileDef def = testDef();
    def.assignName = c.name;
    IndexedFile f(def);
    Status s = f.OpenInput();
    if (s == "00") {  // a cut file may open: then reading it must fail, never pass as data
      std::string area = rec("");
      s = f.StartAt(area, Rel::NotLess);
      if (s == "00") s = f.ReadNext(area);
      while (s == "00") s = f.ReadNext(area);
      EXPECT_FALSE(s == "10") << "a damaged file read to its end";
    } else {
      // "35" would say the file is missing, but it is there and unusable, so the refusal needs
      // another status.
      EXPECT_FALSE(s == "35");
    }
  }
  FileDef other = testDef();
  // The definition is checked against the file: 31 bytes against the stored 30 is refused at the
  // open, before a record is read.
  other.recordLength = 31;
  IndexedFile f(other);
  EXPECT_EQ(f.OpenInput().str(), "39");
  EXPECT_EQ(f.OpenUpdate().str(), "39");
}

TEST_F(Filled, LocksBetweenTwoOpensOfOneProcess) {
  // Three opens of one file: reg takes the locks, other competes with it for update, and input
  // reads without locking. A lock held by reg stops all three kinds of access: read, rewrite and
  // delete.
  IndexedFile reg(testDef()), other(testDef()), input(testDef());
  ASSERT_EQ(reg.OpenUpdate().str(), "00");
  ASSERT_EQ(other.OpenUpdate().str(), "00");
  ASSERT_EQ(input.OpenInput().str(), "00");
  std::string area = rec("K30");
  ASSERT_EQ(reg.ReadByKey(area).str(), "00");

  std::string seen = rec("K30");
  EXPECT_EQ(other.ReadByKey(seen).str(), "99");
  EXPECT_EQ(seen, rec("K30")) << "no record with 99";
  EXPECT_EQ(input.ReadByKey(seen).str(), "99");
  EXPECT_EQ(other.RewriteRecord(rec("K30")).str(), "99");
  EXPECT_EQ(other.DeleteRecord(rec("K30")).str(), "99");

  // A read next that meets the lock keeps its position.
  EXPECT_TRUE(input.StartAt(rec("K20"), Rel::NotLess).ok());
  EXPECT_EQ(input.ReadNext(seen).str(), "00");
  // Asked twice on purpose: if the refused read had moved on, the read after the unlock would give
  // K40 and not K30.
  EXPECT_EQ(input.ReadNext(seen).str(), "99");
  EXPECT_EQ(input.ReadNext(seen).str(), "99");
  reg.UnlockRecord();
  EXPECT_EQ(input.ReadNext(seen).str(), "00");
  EXPECT_EQ(seen.substr(0, 3), "K30");

  // Rewrite releases the lock (once its run of writes is committed).
  ASSERT_EQ(reg.ReadByKey(area).str(), "00");
  ASSERT_EQ(reg.RewriteRecord(rec("K30", "CCCC", "changed")).str(), "00");
  seen = rec("K30");
  EXPECT_EQ(other.ReadByKey(seen).str(), "00");
  EXPECT_EQ(seen, rec("K30", "CCCC", "changed"));
  // The read by other took the lock on K30 for itself; without this unlock the next read by reg
  // would answer "99".
  other.UnlockRecord();

  // Close releases too.
  ASSERT_EQ(reg.ReadByKey(area).str(), "00");
  reg.CloseFile();
  EXPECT_EQ(other.ReadByKey(seen).str(), "00");
}

// The reader stands on K10 while the writer adds K15 just ahead, deletes K20, which was next, and
// appends K60. The reader must give K15 and skip K20, so the next record cannot be one fixed
// before the changes.
TEST_F(Filled, ScansStayRightWhileOthersInsertAndDelete) {
  IndexedFile reader(testDef()), writer(testDef());
  ASSERT_EQ(reader.OpenInput().str(), "00");
  ASSERT_EQ(writer.OpenUpdate().str(), "00");
  std::string area = rec("");
  EXPECT_TRUE(reader.StartAt(area, Rel::NotLess).ok());
  ASSERT_EQ(reader.ReadNext(area).str(), "00");  // K10
  ASSERT_EQ(writer.WriteRecord(rec("K15")).str(), "02");
  ASSERT_EQ(writer.DeleteRecord(rec("K20")).str(), "00");
  ASSERT_EQ(writer.WriteRecord(rec("K60", "ZZZZ")).str(), "00");
  EXPECT_EQ(scan(reader), (std::vector<std::string>{"K15", "K30", "K40", "K50", "K60"}));
}

// Runs `child` in a forked process; returns its pid. The child never returns to the test.
template <class F>
pid_t forkChild(F child) {
  pid_t pid = fork();
  if (pid == 0) {
    child();
    // Leaves without exit handlers and without returning into the test, so the child does not run
    // TearDown and delete the folder the parent still uses.
    _exit(0);
  }
  return pid;
}

// The holder signals inside its event, before its transaction ends: a read with lock of another
// process waits for that transaction and so always meets the lock; a read without lock may miss
// it until then (it cannot change the record), and once the read with lock has met it, it is on
// the lock file for every reader.
TEST_F(Filled, LocksBetweenProcessesAndAKilledHolder) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = forkChild([&] {
    IndexedFile f(testDef());
    EXPECT_TRUE(f.OpenUpdate().ok());
    std::string area = rec("K40");
    // A failed expectation in the child is not counted in the parent, so the result of the read
    // travels through the pipe as a byte.
    char ok = f.ReadByKey(area) == "00" ? 'y' : 'n';
    (void)!write(ready[1], &ok, 1);
    // Keeps the record locked, with the file open, until the parent kills the process.
    pause();
  });
  char ok = 0;
  // Blocks until the child has tried its read, so the checks below do not run before the lock is
  // taken.
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');

  IndexedFile input(testDef()), update(testDef());
  ASSERT_EQ(input.OpenInput().str(), "00");
  ASSERT_EQ(update.OpenUpdate().str(), "00");
  std::string area = rec("K40");
  // The read with lock has to come before the one by input below: it waits for the holder's
  // transaction, after which readers without lock meet the lock too.
  EXPECT_EQ(update.ReadByKey(area).str(), "99");
  // K40 exists, yet the answer is "99" and not "22": the lock is reported ahead of the duplicate
  // key.
  EXPECT_EQ(update.WriteRecord(rec("K40")).str(), "99");
  EXPECT_EQ(update.RewriteRecord(rec("K40", "AAAA", "changed")).str(), "99");
  EXPECT_EQ(input.ReadByKey(area).str(), "99");
  area = rec("K50");
  EXPECT_EQ(update.ReadByKey(area).str(), "00") << "other records are free";
  update.UnlockRecord();

  kill(holder, SIGKILL);
  // Waits until the holder is really gone, as its lock ends with the process and not with the
  // sending of the signal.
  waitpid(holder, nullptr, 0);
  area = rec("K40");
  // Input reads first: the read by update locks K40 again and would make this one answer "99".
  EXPECT_EQ(input.ReadByKey(area).str(), "00");
  EXPECT_EQ(update.ReadByKey(area).str(), "00");
  close(ready[0]);
  close(ready[1]);
}

TEST_F(Drive, AProcessKilledDuringARunOfWritesLosesOnlyItsLastRun) {
  // More than one run of 20,000 writes, so at least one run is complete before the process is
  // killed.
  constexpr int kWritten = 30000;
  pid_t writer = forkChild([] {
    IndexedFile f(testDef());
    // A normal exit, which the WIFSIGNALED check in the parent tells apart from the intended kill.
    if (!(f.OpenOutput() == "00")) _exit(2);
    for (int i = 0; i < kWritten; ++i) {
      char key[8];
      // Six digits with leading zeros fill the key and make byte order equal to number order, so
      // the reader can expect 000000, 000001 and so on.
      snprintf(key, sizeof key, "%06d", i);
      EXPECT_TRUE(f.WriteRecord(rec(key, "AAAA", "payload")).ok());
    }
    kill(getpid(), SIGKILL);  // no close, no exit handlers
  });
  int status = 0;
  waitpid(writer, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));

  IndexedFile f(testDef());
  ASSERT_EQ(f.OpenInput().str(), "00");
  std::string area = rec("");
  ASSERT_EQ(f.StartAt(area, Rel::NotLess).str(), "00");
  int count = 0;
  while (f.ReadNext(area) == "00") {
    char key[8];
    snprintf(key, sizeof key, "%06d", count);
    ASSERT_EQ(area, rec(key, "AAAA", "payload")) << "records before the last run are kept whole and in order";
    ++count;
  }
  // The loop also stops on an error; this makes sure it stopped at the real end of the file.
  EXPECT_TRUE(f.atEnd());
  EXPECT_GE(count, kWritten - 20000) << "only the last run (at most 20,000 writes) may be lost";
}

TEST_F(Drive, KeysAreBoundNotSpliced) {
  FileDef def{"QUOTEFN", 12, {0, 12}, {}};
  IndexedFile f(def);
  ASSERT_EQ(f.OpenOutput().str(), "00");
  // Eleven characters with a quote and a comment mark, filled to the 12-byte key. Pasted into the
  // text of a statement they would break it; bound as a value they come back by key unchanged.
  std::string tricky = "'); DROP --";
  tricky.resize(12, ' ');
  EXPECT_EQ(f.WriteRecord(tricky).str(), "00");
  f.CloseFile();
  EXPECT_TRUE(f.OpenInput().ok());
  std::string area = tricky;
  EXPECT_EQ(f.ReadByKey(area).str(), "00");
}

TEST_F(Drive, WorkFilesAtTheirOwnPath) {
  FileDef def{"ARQSOR", 10, {0, 4}, {}, true};
  // The second argument replaces the usual place and extension: the file is found at this path,
  // not in the data folder as ARQSOR.VLM.
  IndexedFile f(def, "C:\\VelmorInformatica\\Temp\\ARQSOR.TMP");
  EXPECT_FALSE(f.OpenOutput() == "00") << "the work folder does not exist yet";
  fs::create_directories(root + "/VelmorInformatica/Temp");
  // The same object opens after its failed attempt, so a refused open leaves it ready for another
  // try.
  ASSERT_EQ(f.OpenOutput().str(), "00");
  f.CloseFile();
  ASSERT_EQ(f.OpenUpdate().str(), "00");
  // Written in descending order, so reading 0001 first shows that the key decides and not the
  // order of writing.
  EXPECT_EQ(f.WriteRecord("0002xxxxxx").str(), "00");
  EXPECT_EQ(f.WriteRecord("0001xxxxxx").str(), "00");
  EXPECT_TRUE(f.StartAt(std::string(10, ' '), Rel::NotLess).ok());
  std::string area(10, ' ');
  EXPECT_EQ(f.ReadNext(area).str(), "00");
  EXPECT_EQ(area.substr(0, 4), "0001");
  EXPECT_TRUE(fs::exists(root + "/VelmorInformatica/Temp/ARQSOR.TMP"));
}

// Fixes the stored form for other tools: a table records with the record bytes in data and an
// order by pk that matches the primary key.
TEST_F(Filled, TheFileReadsWithPlainSqlite) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((root + "/VelmorInformatica/Tarnel/Arquivos/TESTEFN.VLM").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  // sqlite3_open would also create a missing file, so it is this statement that proves the table
  // is there.
  ASSERT_EQ(sqlite3_prepare_v2(db, "select data from records order by pk", -1, &s, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  // The blob carries no end mark, hence the length of 30, and it is copied here because its memory
  // is valid only until the statement moves on or is finalized.
  EXPECT_EQ(std::string(static_cast<const char*>(sqlite3_column_blob(s, 0)), 30), rec("K10", "BBBB"));
  sqlite3_finalize(s);
  sqlite3_close(db);
}

}  // namespace
}  // namespace vlm

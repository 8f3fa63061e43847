// Record locks between processes under load: a record locked by another open is never changed by
// this one, a read with lock gets its turn while others write without pause, and a lock file
// that cannot be used refuses the open for update.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <thread>

#include "common/records/locks.h"
#include "common/records/records.h"

namespace vlm {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

FileDef def() { return FileDef{"LOCKSFN", 40, {0, 8}, {}}; }

std::string rec(std::string_view key, std::string_view data = "") {
  std::string r(40, ' ');
  r.replace(0, key.size(), key);
  r.replace(8, data.size(), data);
  return r;
}

class Locking : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vlm-locking-XXXXXX";
    root = mkdtemp(tmpl);
    setenv("VELMOR_DRIVE", root.c_str(), 1);
    fs::create_directories(folder());
    IndexedFile f(def());
    ASSERT_EQ(f.OpenOutput().str(), "00");
    for (const char* k : {"K1", "K2", "K3"}) ASSERT_EQ(f.WriteRecord(rec(k, "0")).str(), "00");
    ASSERT_EQ(f.CloseFile().str(), "00");
    // Counters shared with the children.
    shared =
        static_cast<std::atomic<int>*>(mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    for (int i = 0; i < 8; ++i) new (&shared[i]) std::atomic<int>(0);
  }
  void TearDown() override {
    for (pid_t p : children) {
      kill(p, SIGKILL);
      waitpid(p, nullptr, 0);
    }
    munmap(shared, 4096);
    fs::remove_all(root);
  }
  std::string folder() { return root + "/VelmorInformatica/Tarnel/Arquivos"; }
  pid_t child(const std::function<void()>& body) {
    pid_t pid = fork();
    if (pid == 0) {
      body();
      _exit(0);
    }
    children.push_back(pid);
    return pid;
  }
  void waitFor(std::atomic<int>& flag, int value) {
    while (flag.load() < value) std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  std::string root;
  std::atomic<int>* shared = nullptr;
  std::vector<pid_t> children;
};

// Read with lock, rewrite, read with lock again (as a structure import adds two components to
// one product): the lock stays through the second read, so no one else changes the record.
TEST_F(Locking, AReadAgainAfterAPendingRewriteKeepsTheLock) {
  constexpr int kRounds = 20;
  std::atomic<int>& held = shared[0];
  std::atomic<int>& tried = shared[1];
  child([&] {
    IndexedFile f(def());
    if (!(f.OpenUpdate() == "00")) _exit(2);
    for (int round = 1; round <= kRounds; ++round) {
      std::string area = rec("K1");
      static_cast<void>(f.ReadByKey(area));
      static_cast<void>(f.RewriteRecord(rec("K1", "holder " + std::to_string(round))));
      f.UnlockRecord();  // the rewrite's lock stays until its run commits
      if (!(f.ReadByKey(area) == "00")) _exit(3);
      held = round;
      waitFor(tried, round);
      static_cast<void>(f.RewriteRecord(rec("K1", "holder again")));
      f.UnlockRecord();
      flushRecordFiles();
    }
  });
  IndexedFile other(def());
  ASSERT_EQ(other.OpenUpdate().str(), "00");
  int passed = 0;
  for (int round = 1; round <= kRounds; ++round) {
    waitFor(held, round);
    std::string area = rec("K1");
    Status read = other.ReadByKey(area);
    other.UnlockRecord();
    Status rewrite = other.RewriteRecord(rec("K1", "other"));
    flushRecordFiles();
    if (!(read == "99") || !(rewrite == "99")) ++passed;
    tried = round;
  }
  std::cout << passed << " of " << kRounds << " holds let another open read or rewrite the record\n";
  EXPECT_EQ(passed, 0);
}

// One process holds a record again and again; two others rewrite it without reading it, as the
// imports do. No hold may see the record change under its lock.
TEST_F(Locking, RewritesWithoutAReadNeverPassAHold) {
  constexpr int kHolds = 1500;
  std::atomic<int>& done = shared[0];
  std::atomic<int>& changed = shared[1];
  std::atomic<int>& holds = shared[2];
  for (int w = 0; w < 2; ++w)
    child([&, w] {
      IndexedFile f(def());
      if (!(f.OpenUpdate() == "00")) _exit(2);
      for (int n = 0; !done.load(); ++n) {
        static_cast<void>(f.RewriteRecord(rec("K2", "w" + std::to_string(w) + " " + std::to_string(n))));
        flushRecordFiles();  // one row an event, as a register or a slow import writes
        std::this_thread::sleep_for(std::chrono::microseconds(200 + 300 * w));
      }
    });
  pid_t holder = child([&] {
    IndexedFile f(def());
    if (!(f.OpenUpdate() == "00")) _exit(2);
    while (holds.load() < kHolds) {
      std::string first = rec("K2");
      if (!(f.ReadByKey(first) == "00")) continue;
      std::this_thread::sleep_for(std::chrono::microseconds(300));
      std::string again = rec("K2");
      static_cast<void>(f.ReadByKey(again));
      if (again != first) ++changed;
      ++holds;
      f.UnlockRecord();
      flushRecordFiles();
      std::this_thread::sleep_for(std::chrono::microseconds(500));  // the user's next step
    }
    done = 1;
  });
  waitpid(holder, nullptr, 0);
  children.erase(std::find(children.begin(), children.end(), holder));
  done = 1;
  std::cout << changed.load() << " of " << holds.load() << " holds saw the record change under their lock\n";
  EXPECT_EQ(holds.load(), kHolds) << "the holder ended early";
  EXPECT_EQ(changed.load(), 0);
}

// Another process writes without pause (an import): a read with lock still gets its turn within
// the busy timeout, every time (ALongRunOfWritesGivesWayToAWaitingReadWithLock shows how).
TEST_F(Locking, AReadWithLockGetsItsTurnBetweenAnotherProcesssRunsOfWrites) {
  std::atomic<int>& started = shared[0];
  std::atomic<int>& done = shared[1];
  child([&] {
    IndexedFile f(def());
    if (!(f.OpenUpdate() == "00")) _exit(2);
    for (int n = 0; !done.load(); ++n) {
      char key[9];
      snprintf(key, sizeof key, "W%07d", n % 9000000);
      static_cast<void>(f.WriteRecord(rec(key, "import")));
      if (n == 100) started = 1;
    }
    f.CloseFile();
  });
  waitFor(started, 1);
  IndexedFile reader(def());
  ASSERT_EQ(reader.OpenUpdate().str(), "00");
  double longest = 0;
  for (int i = 0; i < 4; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    std::string area = rec("K3");
    auto t = Clock::now();
    Status s = reader.ReadByKey(area);
    double waited = std::chrono::duration<double>(Clock::now() - t).count();
    longest = std::max(longest, waited);
    EXPECT_EQ(s.str(), "00") << "read " << i << " after " << waited << " s";
    reader.UnlockRecord();
    flushRecordFiles();
  }
  done = 1;
  std::cout << "longest wait of a read with lock: " << longest << " s\n";
}

// A long run of writes gives way to a read with lock that waits for it, shown by the order of
// events alone. Each round, a writer process holds a run open (it has changed K1 and goes on), the
// reader process begins its read with lock of K1, and once the writer sees the reader wait (the
// lock file's wait byte, as its runs see it) it writes on without pause, a change of K1 to the next
// number each time. The reader then reads the number of the commit that gave it its turn: the
// first commit of the writer after the wait (the writer notes it when a change leaves nothing
// pending), so the writer's run ended for the reader, long before a run's own 20,000 changes, and
// the writer's next run came after the reader; the writer's next numbers come after that read.
TEST_F(Locking, ALongRunOfWritesGivesWayToAWaitingReadWithLock) {
  constexpr int kRounds = 5;
  constexpr int kRunChanges = 20000;        // a run that nobody waits for commits by itself then
  std::atomic<int>& paused = shared[0];     // the round whose run the writer holds open
  std::atomic<int>& written = shared[1];    // the writer's last number answered "00"
  std::atomic<int>& gaveWay = shared[2];    // the round of the next two
  std::atomic<int>& gaveWayAt = shared[3];  // the number of the writer's first commit after the wait
  std::atomic<int>& runFrom = shared[4];    // the first number of that run
  std::atomic<int>& readDone = shared[5];   // the round the reader has read
  std::atomic<int>& failed = shared[6];     // why the writer gave up
  const std::string lockPath = folder() + "/LOCKSFN.VLM.lck";
  pid_t writer = child([&] {
    auto quit = [&](int why) {
      failed = why;
      _exit(why);
    };
    IndexedFile f(def());
    if (!(f.OpenUpdate() == "00")) quit(2);
    LockFile watch;
    if (watch.open(lockPath) != 0) quit(3);
    int n = 0, from = 1;
    // One change of K1 to the next number, again while another open's lock keeps it ("99").
    auto change = [&] {
      ++n;
      Status s;
      while ((s = f.RewriteRecord(rec("K1", std::to_string(n)))).locked()) {}
      if (!s.ok()) quit(4);
      if (f.pendingChanges() == 1) from = n;
      written = n;
      return f.pendingChanges() == 0;  // the run committed with this change
    };
    for (int round = 1; round <= kRounds; ++round) {
      if (!(f.Commit() == "00")) quit(5);  // each round's run starts here
      for (int i = 0; i < 50 || f.pendingChanges() == 0; ++i) change();
      paused = round;
      while (!watch.otherWaits()) std::this_thread::yield();
      while (!change()) {}
      gaveWayAt = n;
      runFrom = from;
      gaveWay = round;
      while (readDone.load() < round) change();
    }
    if (!(f.CloseFile() == "00")) quit(6);
  });
  // Waits for the writer's step, or for its end when it gave up.
  auto writerAt = [&](std::atomic<int>& flag, int value) {
    while (flag.load() < value && failed.load() == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
    return failed.load() == 0;
  };
  IndexedFile reader(def());
  ASSERT_EQ(reader.OpenUpdate().str(), "00");
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(writerAt(paused, round)) << "the writer gave up: " << failed.load();
    std::string area = rec("K1");
    ASSERT_EQ(reader.ReadByKey(area).str(), "00");
    reader.UnlockRecord();
    flushRecordFiles();
    int read = std::stoi(area.substr(8));
    ASSERT_TRUE(writerAt(gaveWay, round)) << "the writer gave up: " << failed.load();
    EXPECT_EQ(read, gaveWayAt.load()) << "the reader's turn came after the writer's first commit after the wait";
    EXPECT_LT(read - runFrom.load() + 1, kRunChanges) << "the run ended for the reader, not by its length";
    // The writer's next numbers, after the reader's turn.
    ASSERT_TRUE(writerAt(written, read + 1)) << "the writer gave up: " << failed.load();
    std::cout << "round " << round << ": the run of " << runFrom.load() << " to " << read
              << " gave way to the reader\n";
    readDone = round;
  }
  int status = 0;
  waitpid(writer, &status, 0);
  children.clear();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer failed: " << status;
  std::string area = rec("K1");
  ASSERT_EQ(reader.ReadByKey(area).str(), "00");
  EXPECT_EQ(std::stoi(area.substr(8)), written.load()) << "every change the writer was answered is on file";
}

// A program that reads without pause and without returning to an event (a generation) shares one
// read transaction and one answer that nobody holds a lock; both still end in time: a lock that
// another process takes meanwhile shows, and that process's change gets its turn within its busy
// timeout. The reader waits for these events alone, and for the end of the other process.
TEST_F(Locking, AReaderWithoutPauseSeesNewLocksAndLetsAChangeIn) {
  std::atomic<int>& step = shared[0];
  std::atomic<int>& done = shared[1];
  pid_t changer = child([&] {
    IndexedFile f(def());
    if (!(f.OpenUpdate() == "00")) _exit(2);
    waitFor(step, 1);
    std::string area = rec("K2");
    if (!(f.ReadByKey(area) == "00")) _exit(3);
    done = 1;
    waitFor(step, 2);
    if (!(f.RewriteRecord(rec("K2", "changed")) == "00") || !(f.Commit() == "00")) _exit(4);
    done = 2;
    waitFor(step, 3);
  });
  int status = 0;
  bool ended = false;
  auto running = [&] {
    if (!ended && waitpid(changer, &status, WNOHANG) == changer) ended = true;
    return !ended;
  };
  IndexedFile reader(def());
  ASSERT_EQ(reader.OpenInput().str(), "00");
  auto read = [&](const char* key) {
    std::string area = rec(key);
    Status s = reader.ReadByKey(area);
    reader.UnlockRecord();
    return s;
  };
  ASSERT_EQ(read("K2").str(), "00");
  step = 1;
  // The lock is on the lock file once the other process's transaction ends (2 ms after its read):
  // the reader's answer that nobody holds a lock lasts no longer.
  Status seen = read("K2");
  while (!seen.locked() && running()) seen = read("K2");
  EXPECT_EQ(seen.str(), "99") << "the lock taken meanwhile never showed";
  step = 2;
  // The change gets its turn within its busy timeout, or its process ends with the failure.
  while (done.load() < 2 && running()) static_cast<void>(read("K1"));
  EXPECT_EQ(done.load(), 2) << "the change waited for the reader";
  step = 3;
  if (!ended) waitpid(changer, &status, 0);
  children.pop_back();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the changing process failed: " << status;
}

// Runs `body` as a user without the right to override file permissions (the tests may run as
// root); its exit status is the test's answer.
int asUser(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

// What OpenUpdate answers, as a user, with the data folder's files set up by `setUp`; 0 when it
// answers `want` and the file opened for input still reads.
TEST_F(Locking, ALockFileThatCannotBeUsedRefusesTheOpenForUpdate) {
  std::string lck = folder() + "/LOCKSFN.VLM.lck";
  std::string vlm = folder() + "/LOCKSFN.VLM";
  struct Case {
    const char* what;
    std::function<void()> setUp;
    const char* want;
  } cases[] = {
      {"read-only data folder", [&] { chmod(folder().c_str(), 0555); }, "37"},
      {"read-only lock file",
       [&] {
         chmod(vlm.c_str(), 0666);
         chmod(lck.c_str(), 0444);
       },
       "37"},
      {"read-only data file", [&] { chmod(vlm.c_str(), 0444); }, "37"},
      {"lock file that is a folder",
       [&] {
         fs::remove(lck);
         fs::create_directory(lck);
       },
       "30"},
      {"lock file that is a link",
       [&] {
         fs::remove(lck);
         fs::create_symlink(root + "/elsewhere", lck);
       },
       "37"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder open to everyone, then the case's change.
    fs::remove_all(folder());
    fs::create_directories(folder());
    {
      IndexedFile f(def());
      ASSERT_EQ(f.OpenOutput().str(), "00");
      static_cast<void>(f.WriteRecord(rec("K1", "0")));
      f.CloseFile();
    }
    for (std::string p = folder(); p.size() >= root.size(); p = fs::path(p).parent_path().string())
      chmod(p.c_str(), 0777);
    chmod(vlm.c_str(), 0666);
    chmod(lck.c_str(), 0666);
    c.setUp();
    std::string want = c.want;
    int answer = asUser([&] {
      IndexedFile f(def());
      Status s = f.OpenUpdate();
      if (s == "00") {
        std::string area = rec("K1");
        std::cout << "open for update 00, then read with lock " << f.ReadByKey(area).str() << std::endl;
      }
      if (!(s.str() == want)) return 1;
      IndexedFile input(def());
      std::string area = rec("K1");
      if (!(input.OpenInput() == "00") || !(input.ReadByKey(area) == "00")) return 2;
      return 0;
    });
    EXPECT_EQ(answer, 0) << "1: OpenUpdate did not answer " << want << "; 2: the file open for input did not read";
    chmod(folder().c_str(), 0777);
  }
}

}  // namespace
}  // namespace vlm

/*
 * Puts a SQLite file system in front of the default one: calls pass through to it, but while
 * armed, writes past a byte budget are refused. SQLite opens a file through shimOpen, which places
 * the real file behind a ShimFile; from then on kMethods forwards its calls, with shimWrite
 * checking the budget and shimSync counting. The switches are process-wide, so arming also affects
 * files already open through the shim. Connections opened before installShim keep the file system
 * they started with.
 */
#include "common/records/faultvfs.h"

#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace vlm::faults {
namespace {

std::atomic<bool> g_armed{false};
std::atomic<int64_t> g_budget{0};
std::atomic<int64_t> g_written{0};
std::atomic<int> g_fault{SQLITE_FULL};
std::atomic<bool> g_kill{false};
// Runs on across arming and disarming, so a caller measures a job by the difference between two
// readings.
std::atomic<int64_t> g_syncs{0};
std::atomic<bool> g_dataOnly{false};

sqlite3_vfs* g_real = nullptr;
// SQLite keeps the pointer given at registration, so this structure has to live as long as the
// process uses SQLite.
sqlite3_vfs g_vfs;

// Our file: the real file's structure follows it in the same allocation.
struct ShimFile {
  // Has to stay the first member: SQLite hands back a pointer to it, which is cast to ShimFile.
  sqlite3_file base;
  sqlite3_file* real;
  bool data;  // a database file itself, not its journal
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

int shimClose(sqlite3_file* f) {
  sqlite3_file* r = real(f);
  return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}
int shimRead(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off) {
  return real(f)->pMethods->xRead(real(f), buf, amt, off);
}
// A full disk refuses the writes that need new space (a longer journal, a longer database) and
// still takes those over bytes already there, so the files stay as SQLite left them.
int shimWrite(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off) {
  sqlite3_file* r = real(f);
  if (!g_armed.load()) return r->pMethods->xWrite(r, buf, amt, off);  // unarmed: only the syncs count
  int64_t need = amt;
  // Tested before the SQLITE_FULL case because AtCommit reports that code too: a data file write
  // is charged in full, even over existing bytes.
  if (g_dataOnly.load()) {
    if (!reinterpret_cast<ShimFile*>(f)->data) need = 0;
  } else if (g_fault.load() == SQLITE_FULL) {
    sqlite3_int64 size = 0;
    // Charges the part past the present end: 4,096 bytes at offset 4,096 of a 6,000-byte file need
    // 8,192 - 6,000 = 2,192, and of an 8,192-byte file none. If the size can't be read, the whole
    // write is charged.
    if (r->pMethods->xFileSize(r, &size) == SQLITE_OK) need = off + amt > size ? off + amt - size : 0;
  }
  // Adding and reading in one atomic step keeps two threads from claiming the same room. With a
  // budget of 100 and 90 written, 20 more make 110 and are refused and given back; a later 10 make
  // exactly 100 and pass.
  if (need > 0 && g_written.fetch_add(need) + need > g_budget.load()) {
    // Comes before the real write, so the bytes that would pass the budget don't reach the file.
    if (g_kill.load()) ::kill(::getpid(), SIGKILL);
    g_written.fetch_sub(need);
    return g_fault.load();
  }
  return r->pMethods->xWrite(r, buf, amt, off);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
int shimSync(sqlite3_file* f, int flags) {
  // Counted before the outcome is known, so a sync that fails counts too.
  g_syncs.fetch_add(1);
  return real(f)->pMethods->xSync(real(f), flags);
}
int shimFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int shimLock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
int shimUnlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int shimCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int shimFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int shimSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int shimDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int shimShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int shimShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void shimShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int shimShmUnmap(sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }

// Version 2 at most (no memory-mapped reads: they would pass our file by).
const sqlite3_io_methods kMethods = {
    2,
    shimClose,
    shimRead,
    shimWrite,
    shimTruncate,
    shimSync,
    shimFileSize,
    shimLock,
    shimUnlock,
    shimCheckReservedLock,
    shimFileControl,
    shimSectorSize,
    shimDeviceCharacteristics,
    shimShmMap,
    shimShmLock,
    shimShmBarrier,
    shimShmUnmap,
    nullptr,
    nullptr,
};

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  ShimFile* s = reinterpret_cast<ShimFile*>(f);
  s->real = reinterpret_cast<sqlite3_file*>(s + 1);
  s->data = (flags & SQLITE_OPEN_MAIN_DB) != 0;
  std::memset(s->real, 0, size_t(g_real->szOsFile));
  int rc = g_real->xOpen(g_real, name, s->real, flags, outFlags);
  // SQLite closes a file whose pMethods is set even after a failed open, so ours is set exactly
  // when the real file has something to close.
  s->base.pMethods = s->real->pMethods ? &kMethods : nullptr;
  return rc;
}
// The real file system is given its own structure, not the shim's, since it may keep private data
// there.
int shimDelete(sqlite3_vfs*, const char* name, int sync) { return g_real->xDelete(g_real, name, sync); }
int shimAccess(sqlite3_vfs*, const char* name, int flags, int* out) {
  return g_real->xAccess(g_real, name, flags, out);
}
int shimFullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return g_real->xFullPathname(g_real, name, n, out);
}
void* shimDlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void shimDlError(sqlite3_vfs*, int n, char* out) { g_real->xDlError(g_real, n, out); }
void (*shimDlSym(sqlite3_vfs*, void* h, const char* sym))(void) { return g_real->xDlSym(g_real, h, sym); }
void shimDlClose(sqlite3_vfs*, void* h) { g_real->xDlClose(g_real, h); }
int shimRandomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int shimSleep(sqlite3_vfs*, int us) { return g_real->xSleep(g_real, us); }
int shimCurrentTime(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int shimGetLastError(sqlite3_vfs*, int n, char* out) {
  return g_real->xGetLastError ? g_real->xGetLastError(g_real, n, out) : 0;
}
int shimCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); }

}  // namespace

void installShim() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_initialize();
    // Has to come before the registration below: afterwards the default would be the shim itself,
    // and its calls would forward to themselves.
    g_real = sqlite3_vfs_find(nullptr);
    std::memset(&g_vfs, 0, sizeof g_vfs);
    g_vfs.iVersion = 2;
    // SQLite allocates this many bytes per open file, so it has to cover both structures; shimOpen
    // places the real one at s + 1.
    g_vfs.szOsFile = int(sizeof(ShimFile)) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = "vlm-faults";
    g_vfs.xOpen = shimOpen;
    g_vfs.xDelete = shimDelete;
    g_vfs.xAccess = shimAccess;
    g_vfs.xFullPathname = shimFullPathname;
    g_vfs.xDlOpen = shimDlOpen;
    g_vfs.xDlError = shimDlError;
    g_vfs.xDlSym = shimDlSym;
    g_vfs.xDlClose = shimDlClose;
    g_vfs.xRandomness = shimRandomness;
    g_vfs.xSleep = shimSleep;
    g_vfs.xCurrentTime = shimCurrentTime;
    g_vfs.xGetLastError = shimGetLastError;
    g_vfs.xCurrentTimeInt64 = shimCurrentTimeInt64;
    sqlite3_vfs_register(&g_vfs, 1);
  });
}

void failWritesAfter(int64_t bytes, Fault fault) {
  installShim();
  // Kill takes the I/O error code here, which makes shimWrite charge whole writes rather than just
  // growth.
  g_fault = fault == Fault::DiskFull || fault == Fault::AtCommit ? SQLITE_FULL : SQLITE_IOERR_WRITE;
  g_kill = fault == Fault::Kill;
  g_dataOnly = fault == Fault::AtCommit;
  g_written = 0;
  g_budget = bytes;
  // Set last, so that a thread which sees the shim go from unarmed to armed also sees the new
  // budget and fault.
  g_armed = true;
}

void stopFailing() { g_armed = false; }

int64_t syncs() { return g_syncs.load(); }

}  // namespace vlm::faults

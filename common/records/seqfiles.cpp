#include "common/records/seqfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/records/paths.h"
#include "common/text/text.h"

namespace vlm {
namespace {

constexpr size_t kByteBuffer = 8192;

// The status of a failed open or write; `missing` is what a file that does not exist gives.
Status statusOf(int err, Status missing = st::kUnreachable) {
  switch (err) {
    case ENOENT: return missing;
    case EACCES:
    case EPERM:
    case EROFS:
    case ELOOP:                            // a link where the file itself should be
    case ENXIO: return st::kNoPermission;  // a FIFO nobody reads
    case ENOSPC:
    case EDQUOT: return st::kDiskFull;
    case EISDIR:
    default: return st::kUnreachable;
  }
}

// Status of what a path names when it is not a regular file.
Status notRegular(mode_t m) { return S_ISDIR(m) ? st::kUnreachable : st::kNoPermission; }

// Opens for writing without following a link at the name, and without waiting on a FIFO that
// nobody reads; the flags then go back to blocking writes.
int openWriting(const std::string& local, int flags) {
  int fd = ::open(local.c_str(), flags | O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  if ((flags & O_TRUNC) == 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) == 0)
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// A sync that fails with a real error means the bytes may not be on disk. Devices and pipes
// that cannot sync (EINVAL, EROFS) are no failure.
int syncError(int fd) {
  if (::fsync(fd) == 0) return 0;
  return errno == EINVAL || errno == EROFS ? 0 : errno;
}

}  // namespace

Status openRegularFile(const std::string& localPath, int& fd) {
  fd = -1;
  struct stat st {};
  if (::lstat(localPath.c_str(), &st) != 0) return statusOf(errno, st::kMissing);
  if (!S_ISREG(st.st_mode)) return notRegular(st.st_mode);  // not even opened: a device may act on open
  int f = ::open(localPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (f < 0) return statusOf(errno, st::kMissing);
  if (::fstat(f, &st) != 0 || !S_ISREG(st.st_mode)) {  // swapped since the look
    ::close(f);
    return st::kNoPermission;
  }
  ::fcntl(f, F_SETFL, ::fcntl(f, F_GETFL) & ~O_NONBLOCK);
  fd = f;
  return st::kOk;
}

Status readRegularFile(const std::string& localPath, std::string& content, size_t most) {
  int fd = -1;
  Status s = openRegularFile(localPath, fd);
  if (!(s == st::kOk)) return s;
  content.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0 && size_t(n) > most - content.size()) {
      content.clear();
      s = st::kDamaged;
      break;
    } else if (n > 0) {
      content.append(buf, size_t(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      if (n < 0) s = st::kUnreachable;
      break;
    }
  }
  ::close(fd);
  return s;
}

bool isRegularFile(const std::string& localPath) {
  struct stat st {};
  return ::lstat(localPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// ---- LineFile ----

LineFile::LineFile(std::string systemPath, std::string lineEnd)
    : m_path(std::move(systemPath)), m_lineEnd(std::move(lineEnd)) {}

LineFile::~LineFile() {
  if (m_file) static_cast<void>(CloseFile());  // the program that wrote it has checked its close, or left
}

void LineFile::setPath(std::string systemPath) { m_path = std::move(systemPath); }

Status LineFile::OpenInput() {
  if (m_file) return st::kAlreadyOpen;
  m_local = vlm::localPath(m_path);
  int fd = -1;
  Status s = openRegularFile(m_local, fd);
  if (!(s == st::kOk)) return s;
  m_file = ::fdopen(fd, "rb");
  if (!m_file) {
    ::close(fd);
    return st::kUnreachable;
  }
  m_output = false;
  m_atEnd = false;
  m_overlong = false;
  m_error = st::kOk;
  return st::kOk;
}

Status LineFile::openForWriting(int flags, const char* mode) {
  if (m_file) return st::kAlreadyOpen;
  m_local = vlm::localPath(m_path);
  int fd = openWriting(m_local, flags);
  if (fd < 0) return statusOf(errno);
  m_file = ::fdopen(fd, mode);
  if (!m_file) {
    ::close(fd);
    return st::kUnreachable;
  }
  m_output = true;
  m_atEnd = false;
  m_error = st::kOk;
  return st::kOk;
}

Status LineFile::OpenOutput() { return openForWriting(O_TRUNC, "wb"); }

Status LineFile::OpenExtend() { return openForWriting(O_APPEND, "ab"); }

Status LineFile::CloseFile() {
  if (!m_file) return st::kNotOpen;
  Status result = m_error;
  if (m_output) {
    if (std::fflush(m_file) != 0 && result == st::kOk) result = statusOf(errno);
    if (int err = syncError(fileno(m_file)); err && result == st::kOk) result = statusOf(err);
  }
  if (std::fclose(m_file) != 0 && result == st::kOk && m_output) result = statusOf(errno);
  m_file = nullptr;
  m_output = false;
  return result;
}

Status LineFile::ReadLine(std::string& line, size_t width) {
  if (!m_file || m_output) return st::kWrongModeRead;
  if (m_atEnd) return st::kAtEnd;
  if (m_overlong) return st::kDamaged;
  std::string text;
  bool any = false;
  int c;
  while ((c = std::getc(m_file)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (c == '\r') {
      int next = std::getc(m_file);
      if (next != '\n' && next != EOF) std::ungetc(next, m_file);
      break;
    }
    // A line without end would take the memory of the whole file.
    if (text.size() == kMaxLine) {
      m_overlong = true;
      return st::kDamaged;
    }
    text += char(c);
  }
  if (c == EOF && std::ferror(m_file)) return st::kUnreachable;
  if (!any) {
    m_atEnd = true;
    return st::kAtEnd;
  }
  line = width ? pad(text, width) : std::move(text);
  return st::kOk;
}

Status LineFile::WriteLine(std::string_view text) {
  if (!m_file || !m_output) return st::kWrongModeWrite;
  if (m_error != st::kOk) return m_error;
  std::string out(rtrim(text));
  out += m_lineEnd;
  if (std::fwrite(out.data(), 1, out.size(), m_file) != out.size()) {
    m_error = statusOf(errno);
    return m_error;
  }
  return st::kOk;
}

// ---- ByteFile ----

ByteFile::~ByteFile() {
  if (m_fd >= 0) static_cast<void>(CloseByteFile());  // the program that wrote it has checked its close, or left
}

Status ByteFile::OpenByteFile(std::string_view systemPath) {
  if (m_fd >= 0) return st::kAlreadyOpen;
  m_local = vlm::localPath(systemPath);
  int fd = openWriting(m_local, O_TRUNC);
  if (fd < 0) return statusOf(errno);
  m_fd = fd;
  m_buffer.clear();
  m_buffer.reserve(kByteBuffer);
  m_failed = false;
  m_error = st::kOk;
  return st::kOk;
}

Status ByteFile::flushBuffer() {
  size_t done = 0;
  while (!m_failed && done < m_buffer.size()) {
    ssize_t n = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
    if (n > 0) {
      done += size_t(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      m_failed = true;
      m_error = n < 0 ? statusOf(errno) : st::kUnreachable;
    }
  }
  m_buffer.clear();
  return m_failed ? m_error : st::kOk;
}

Status ByteFile::WriteByte(char byte) {
  if (m_fd < 0) return st::kWrongModeWrite;
  if (m_failed) return m_error;
  m_buffer += byte;
  return m_buffer.size() >= kByteBuffer ? flushBuffer() : st::kOk;
}

Status ByteFile::WriteBytes(std::string_view bytes) {
  if (m_fd < 0) return st::kWrongModeWrite;
  if (m_failed) return m_error;
  m_buffer.append(bytes);
  return m_buffer.size() >= kByteBuffer ? flushBuffer() : st::kOk;
}

Status ByteFile::CloseByteFile() {
  if (m_fd < 0) return st::kNotOpen;
  flushBuffer();
  if (int err = syncError(m_fd); err && !m_failed) {
    m_failed = true;
    m_error = statusOf(err);
  }
  if (::close(m_fd) != 0 && errno != EINTR && !m_failed) {
    m_failed = true;
    m_error = statusOf(errno);
  }
  m_fd = -1;
  return m_failed ? m_error : st::kOk;
}

}  // namespace vlm

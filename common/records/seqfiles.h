// Sequential files: line-sequential text files (a record a line) and byte files
// (one byte a write, buffered). Paths are system paths (see paths.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/records/status.h"

namespace vlm {

// Opens a regular file of a local path for reading, never a FIFO, a device or a link (reading
// one could hang or be led elsewhere). "00" and the descriptor (close it); otherwise fd is -1 and
// "35" missing, "30" a folder or an I/O error, "37" no permission or not a regular file.
Status openRegularFile(const std::string& localPath, int& fd);
// The whole content of such a file; "98" and an empty content for one of more than `most` bytes.
Status readRegularFile(const std::string& localPath, std::string& content, size_t most = SIZE_MAX);
// Whether the path itself, not followed through a link, is a regular file.
bool isRegularFile(const std::string& localPath);

class LineFile {
 public:
  // `lineEnd` is what WriteLine adds ("\r\n" as on Windows, unless a file says otherwise).
  explicit LineFile(std::string systemPath = {}, std::string lineEnd = "\r\n");
  ~LineFile();
  LineFile(const LineFile&) = delete;
  LineFile& operator=(const LineFile&) = delete;

  void setPath(std::string systemPath);
  // Reads a regular file only (see openRegularFile).
  [[nodiscard]] Status OpenInput();
  // Create or replace, and append; never through a link at the file's own name ("37").
  [[nodiscard]] Status OpenOutput();
  [[nodiscard]] Status OpenExtend();
  [[nodiscard]] Status CloseFile();
  // The next line without its line end (CR LF, LF or CR), blank-filled or cut to `width`
  // when `width` is not 0. Past the last line: atEnd(), "10" and `line` unchanged.
  // Statuses: "35" missing file at OpenInput, "37" no permission, "30" missing folder or I/O
  // error, "24" disk full, "41" already open, "42" close when not open, "47"/"48" read or
  // write in the wrong mode, "98" a line longer than kMaxLine (no file of lines: it and every
  // later read answer "98", `line` unchanged). OpenExtend creates a missing file.
  [[nodiscard]] Status ReadLine(std::string& line, size_t width = 0);
  static constexpr size_t kMaxLine = 1 << 20;  // bytes; a SPED line holds a few hundred
  // Writes the text (trailing blanks removed, as a line-sequential record) and the line end.
  [[nodiscard]] Status WriteLine(std::string_view text);
  bool atEnd() const { return m_atEnd; }
  const std::string& localPath() const { return m_local; }

 private:
  std::string m_path, m_local, m_lineEnd;
  std::FILE* m_file = nullptr;
  bool m_atEnd = false;
  bool m_overlong = false;  // a line longer than kMaxLine was met
  bool m_output = false;
  Status m_error;  // the first write failure, reported again by every later write and the close
  Status openForWriting(int flags, const char* mode);
};

class ByteFile {
 public:
  ByteFile() = default;
  ~ByteFile();
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;

  // Creates or replaces the file of that system path (trailing blanks are not part of it);
  // never through a link at the file's own name ("37").
  [[nodiscard]] Status OpenByteFile(std::string_view systemPath);
  [[nodiscard]] Status WriteByte(char byte);
  [[nodiscard]] Status WriteBytes(std::string_view bytes);
  // Flushes and closes; a failed write or close shows here as a status other than "00".
  [[nodiscard]] Status CloseByteFile();
  bool isOpen() const { return m_fd >= 0; }
  const std::string& localPath() const { return m_local; }

 private:
  Status flushBuffer();
  std::string m_local;
  std::string m_buffer;
  int m_fd = -1;
  bool m_failed = false;
  Status m_error;  // what the first failed write gave; later writes and the close give it too
};

}  // namespace vlm

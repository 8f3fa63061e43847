// What the scanner (scanner.h) reads: the bytes of one part, a chunk at a time, with the place to
// put the first failure. The part stream (partstream.h) is one; a test can be another.
#pragma once

#include <string>

namespace vlm::sheet {

class ChunkSource {
 public:
  virtual ~ChunkSource() = default;
  // Appends the next chunk to `to` (nothing once at the end, see eof()); false at a failure.
  virtual bool read(std::string& to) = 0;
  // True once read() has met the end of the part.
  virtual bool eof() const = 0;
  // Keeps `why` as the reason of the failure, unless one is kept already; returns false.
  virtual bool fail(std::string why) = 0;
  virtual const std::string& name() const = 0;
};

}  // namespace vlm::sheet

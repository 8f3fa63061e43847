// One part of an .xlsx package as it comes out of the zip: in chunks, screened (partscreen.h), so
// that no part is ever held whole and no part may grow past its cap, whatever its zip entry
// claims; read to its end, so that libzip checks its checksum. The XML readers read from it: the
// scanner (scanner.h) and the streaming reader (xmlstream.h).
//
// What it keeps: the open entry, the bytes read so far (against the cap), whether the end has been
// met, and the first failure, which ends the reading: nothing reads a part after it failed.
#pragma once

#include <zip.h>

#include <cstdint>
#include <memory>
#include <string>

#include "common/sheet/chunksource.h"
#include "common/sheet/partscreen.h"

namespace vlm::sheet {

class ReadAhead;
class ZipArchive;

class PartStream : public ChunkSource {
 public:
  // The part `name` of `zip`, refused when it inflates to more than `cap` bytes.
  PartStream(const ZipArchive& zip, const std::string& name, uint64_t cap);
  PartStream(const PartStream&) = delete;
  PartStream& operator=(const PartStream&) = delete;
  ~PartStream() override;

  bool exists() const;
  // False, with the reason (see error()), for a part missing, named twice, larger than its cap by
  // what its entry says, or that cannot be opened.
  bool open();
  // The part is inflated ahead of its reading, on a thread of its own (after open).
  void readAhead();
  // Appends the next chunk of the part, screened, to `to` (nothing once at its end, see eof()).
  bool read(std::string& to) override;
  // Reads what is left of the part without looking at it, so that its checksum is checked: libzip
  // compares it only when an entry has been read to its end.
  bool drain();
  bool eof() const override { return m_eof; }

  const std::string& error() const { return m_error; }
  bool failed() const { return !m_error.empty(); }
  bool fail(std::string why) override;
  const std::string& name() const override { return m_name; }

 private:
  bool damaged();
  bool tooLarge();

  const ZipArchive& m_zip;
  std::string m_name;
  uint64_t m_cap;
  zip_file_t* m_file = nullptr;
  std::unique_ptr<ReadAhead> m_ahead;  // reads m_file while it lives
  std::string m_raw;
  uint64_t m_read = 0;  // bytes inflated so far
  bool m_eof = false;
  PartScreen m_screen;
  std::string m_error;
};

}  // namespace vlm::sheet

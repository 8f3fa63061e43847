/*
 * Inflates one zip entry in chunks, counts its bytes against the cap and passes them through the
 * screen into the caller's buffer. open() comes first, readAhead() may follow, then read() or
 * drain() runs until m_eof; both take bytes from the ReadAhead when there is one and from
 * zip_fread otherwise. Refusals go through fail(), which keeps the first reason.
 */
#include "common/sheet/partstream.h"

#include <string_view>
#include <system_error>

#include "common/sheet/readahead.h"
#include "common/sheet/ziparchive.h"

namespace vlm::sheet {

PartStream::PartStream(const ZipArchive& zip, const std::string& name, uint64_t cap)
    : m_zip(zip), m_name(name), m_cap(cap), m_screen(name) {}

PartStream::~PartStream() {
  m_ahead.reset();  // its thread reads the entry
  if (m_file) zip_fclose(m_file);
}

void PartStream::readAhead() {
  if (!m_file || m_ahead) return;
  try {
    m_ahead = std::make_unique<ReadAhead>(m_file);
  } catch (const std::system_error&) {
    // no thread to be had: the part is inflated as it is read
  }
}

bool PartStream::exists() const { return m_zip.locate(m_name) >= 0; }

bool PartStream::open() {
  zip_int64_t index = m_zip.locate(m_name);
  if (index == -2) return fail("two parts named " + m_name);
  if (index < 0) return fail("part " + m_name + " missing");
  zip_stat_t st;
  zip_stat_init(&st);
  // The claimed size serves only to refuse early; where it is absent or too small, the count in
  // read() and drain() still holds the part to its cap.
  if (zip_stat_index(m_zip.get(), zip_uint64_t(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && st.size > m_cap)
    return tooLarge();
  m_file = zip_fopen_index(m_zip.get(), zip_uint64_t(index), 0);
  if (!m_file) return fail("part " + m_name + " unreadable");
  return true;
}

bool PartStream::fail(std::string why) {
  if (m_error.empty()) m_error = std::move(why);
  return false;
}

bool PartStream::read(std::string& to) {
  constexpr size_t kChunk = ReadAhead::kChunk;
  if (m_eof) return true;
  zip_int64_t n;
  if (m_ahead) {
    n = m_ahead->next(m_raw);
  } else {
    m_raw.resize(kChunk);
    n = zip_fread(m_file, m_raw.data(), kChunk);
  }
  if (n < 0) return damaged();
  if (n == 0) m_eof = true;
  m_read += uint64_t(n);
  if (m_read > m_cap) return tooLarge();
  // Only the first n bytes of m_raw belong to this chunk. At the end n is 0, and the screen is
  // still fed, so that it learns of the end.
  if (!m_screen.feed(std::string_view(m_raw.data(), size_t(n)), m_eof, to)) return fail(m_screen.error());
  return true;
}

bool PartStream::drain() {
  char sink[1 << 16];
  while (!m_eof) {
    // Once the thread runs, m_file is its alone, so even bytes to be thrown away come through
    // next().
    zip_int64_t n = m_ahead ? m_ahead->next(m_raw) : zip_fread(m_file, sink, sizeof sink);
    if (n < 0) return damaged();
    if (n == 0) m_eof = true;
    m_read += uint64_t(n);
    if (m_read > m_cap) return tooLarge();
  }
  return true;
}

bool PartStream::damaged() {
  // With a read-ahead this relies on its thread having stopped at the chunk whose n is below 0.
  zip_error_t* e = zip_file_get_error(m_file);
  if (zip_error_code_zip(e) == ZIP_ER_CRC) return fail("damaged workbook: part " + m_name + " fails its checksum");
  return fail("part " + m_name + " damaged");
}

bool PartStream::tooLarge() { return fail("part " + m_name + " larger than " + std::to_string(m_cap >> 20) + " MiB"); }

}  // namespace vlm::sheet

#include "common/sheet/ziparchive.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>

#include "common/sheet/sheetdata.h"

namespace vlm::sheet {
namespace {

uint64_t le(const char* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes; i-- > 0;) v = v << 8 | uint8_t(p[i]);
  return v;
}

// The most entries any end-of-directory record near the end of the zip declares (its zip64 record
// too): libzip sets room aside for each before it reads one, so a count that no workbook reaches
// is refused before it opens. -1 when the file cannot be read.
int64_t declaredEntries(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (!in || size < 0) return -1;
  const std::streamoff from = std::max<std::streamoff>(0, size - (22 + 0xFFFF));
  std::string tail(size_t(size - from), '\0');
  in.seekg(from);
  if (!in.read(tail.data(), std::streamsize(tail.size()))) return -1;
  int64_t most = 0;
  for (size_t at = tail.size() >= 22 ? tail.size() - 22 + 1 : 0; at-- > 0;) {
    if (tail.compare(at, 4, "PK\5\6") != 0) continue;
    most = std::max<int64_t>({most, int64_t(le(&tail[at + 8], 2)), int64_t(le(&tail[at + 10], 2))});
    if (at < 20 || tail.compare(at - 20, 4, "PK\6\7") != 0) continue;
    char record[56];
    in.clear();
    in.seekg(std::streamoff(std::min<uint64_t>(le(&tail[at - 20 + 8], 8), uint64_t(size))));
    if (!in.read(record, sizeof record) || std::string_view(record, 4) != "PK\6\6") continue;
    for (int field : {24, 32})
      most = std::max<int64_t>(most, int64_t(std::min<uint64_t>(le(record + field, 8), INT64_MAX)));
  }
  return most;
}

}  // namespace

ZipArchive::~ZipArchive() {
  if (m_zip) zip_discard(m_zip);
}

bool ZipArchive::open(const std::string& path, std::string& error) {
  if (declaredEntries(path) > int64_t(kMaxZipEntries)) {
    error = "damaged workbook: a zip directory of more than " + std::to_string(kMaxZipEntries) + " entries";
    return false;
  }
  int code = 0;
  m_zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (!m_zip) {
    error = code == ZIP_ER_NOZIP ? "damaged or truncated workbook (no zip directory)"
                                 : "damaged workbook (zip error " + std::to_string(code) + ")";
    return false;
  }
  // Part names are matched without regard to case, and some Windows exporters write them with
  // backslashes: both name the same part.
  zip_int64_t count = zip_get_num_entries(m_zip, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_RAW);
    if (!name) continue;
    auto [it, added] = m_index.try_emplace(key(name), i);
    if (!added) it->second = -2;  // two entries of one name: another reader might take the other
  }
  return true;
}

zip_int64_t ZipArchive::locate(const std::string& name) const {
  auto it = m_index.find(key(name));
  return it == m_index.end() ? -1 : it->second;
}

std::string ZipArchive::key(std::string_view name) {
  std::string k(name);
  for (char& c : k) c = c == '\\' ? '/' : char(std::tolower(static_cast<unsigned char>(c)));
  return k;
}

}  // namespace vlm::sheet

// The zip of an .xlsx, opened with libzip, and its entries found by part name. Used by the part
// stream (partstream.h) and the workbook reader (xlsx.cpp), which opens a second one on the same
// file to read the shared strings beside the sheet.
#pragma once

#include <zip.h>

#include <string>
#include <string_view>
#include <unordered_map>

namespace vlm::sheet {

class ZipArchive {
 public:
  ZipArchive() = default;
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;
  ~ZipArchive();

  // False, with the reason, for a file that is no zip, a damaged one, or one whose directory
  // declares more than kMaxZipEntries entries.
  bool open(const std::string& path, std::string& error);
  zip_t* get() const { return m_zip; }
  // The entry of a part name; -1 when there is none, -2 when two entries bear it.
  zip_int64_t locate(const std::string& name) const;

 private:
  static std::string key(std::string_view name);

  zip_t* m_zip = nullptr;
  std::unordered_map<std::string, zip_int64_t> m_index;  // by key(): every entry's name
};

}  // namespace vlm::sheet

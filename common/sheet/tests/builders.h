// Workbooks built byte by byte for the reader's tests and its bench: an .xlsx of given parts (and
// as many extra zip entries as wanted), and an .xls of given BIFF records in a compound file of
// our own making, so that a test can build a file just under a cap and one just over it.
#pragma once

#include <zip.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vlm::sheet::test {

inline const std::string kSheetHead =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
inline const std::string kSheetTail = "</sheetData></worksheet>";

// A zip at `path` of these parts (deflated) and `fillers` empty entries more.
inline std::string writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& parts,
                            int fillers = 0) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) throw std::runtime_error("cannot create " + path);
  for (const auto& [name, content] : parts) {
    zip_source_t* src = zip_source_buffer(z, content.data(), content.size(), 0);
    zip_int64_t index = zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE);
    if (index < 0) throw std::runtime_error("cannot add " + name);
    zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
  }
  for (int i = 0; i < fillers; ++i) {
    zip_source_t* src = zip_source_buffer(z, nullptr, 0, 0);
    const std::string name = "filler/" + std::to_string(i);
    zip_int64_t index = zip_file_add(z, name.c_str(), src, 0);
    if (index < 0) throw std::runtime_error("cannot add " + name);
    zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0);
  }
  if (zip_close(z) != 0) throw std::runtime_error("cannot write " + path);
  return path;
}

// The parts of a workbook of one sheet (and a table of shared texts, when given).
inline std::vector<std::pair<std::string, std::string>> workbookParts(std::string sheet, std::string shared = {}) {
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  std::vector<std::pair<std::string, std::string>> parts = {
      {"_rels/.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" +
           rel +
           "/officeDocument\" Target=\"xl/workbook.xml\"/>"
           "</Relationships>"},
      {"xl/workbook.xml", "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"" +
                              rel + "\"><sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" +
           rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>" +
           (shared.empty()
                ? ""
                : "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>") +
           "</Relationships>"},
      {"xl/worksheets/sheet1.xml", std::move(sheet)},
  };
  if (!shared.empty()) parts.push_back({"xl/sharedStrings.xml", std::move(shared)});
  return parts;
}

inline void put16(std::string& s, uint16_t v) {
  s += char(v & 0xFF);
  s += char(v >> 8);
}
inline void put32(std::string& s, uint32_t v) {
  put16(s, uint16_t(v & 0xFFFF));
  put16(s, uint16_t(v >> 16));
}

inline std::string biffRecord(uint16_t type, std::string_view body) {
  std::string r;
  put16(r, type);
  put16(r, uint16_t(body.size()));
  r.append(body);
  return r;
}

// A NUMBER record of row and column (from 0) holding the double of these bits.
inline std::string biffNumber(uint16_t row, uint16_t column, uint64_t bits) {
  std::string b;
  put16(b, row);
  put16(b, column);
  put16(b, 0);
  put32(b, uint32_t(bits));
  put32(b, uint32_t(bits >> 32));
  return biffRecord(0x0203, b);
}

// A BIFF8 workbook stream: the globals with `sheets` BOUNDSHEET records, all naming one worksheet
// that holds `cells` (records).
inline std::string biffWorkbook(size_t sheets, std::string_view cells) {
  auto bof = [](uint16_t kind) {
    std::string b;
    put16(b, 0x0600);
    put16(b, kind);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    return biffRecord(0x0809, b);
  };
  const std::string eof = biffRecord(0x000A, "");
  const size_t boundSheet = 4 + 9;
  const uint32_t sheetAt = uint32_t(bof(5).size() + sheets * boundSheet + eof.size());
  std::string s = bof(5);
  std::string b;
  put32(b, sheetAt);
  b += std::string("\0\0\1\0S", 5);  // visible worksheet, a name of one 8-bit character
  const std::string record = biffRecord(0x0085, b);
  s.reserve(sheetAt + cells.size() + 64);
  for (size_t i = 0; i < sheets; ++i) s += record;
  s += eof;
  s += bof(0x0010);
  s.append(cells);
  s += eof;
  return s;
}

// A compound file (version 3, 512-byte sectors) holding one stream of 4096 bytes or more: its
// sector table, the table's own list past 109 sectors (DIFAT), the directory, then the stream.
inline std::string compoundFile(std::string stream, const std::string& name = "Workbook") {
  constexpr uint32_t kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFatSector = 0xFFFFFFFD, kDifatSector = 0xFFFFFFFC;
  if (stream.size() < 4096) stream.resize(4096, '\0');
  const size_t streamSectors = (stream.size() + 511) / 512;
  size_t fatSectors = 1, difatSectors = 0;
  for (;;) {
    difatSectors = fatSectors > 109 ? (fatSectors - 109 + 126) / 127 : 0;
    if (fatSectors * 128 >= fatSectors + difatSectors + 1 + streamSectors) break;
    ++fatSectors;
  }
  const size_t dirSector = fatSectors + difatSectors, first = dirSector + 1;
  std::string head;
  head += std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(16, '\0');
  put16(head, 0x003E);
  put16(head, 3);
  put16(head, 0xFFFE);
  put16(head, 9);
  put16(head, 6);
  head += std::string(6, '\0');
  put32(head, 0);  // directory sectors (version 3)
  put32(head, uint32_t(fatSectors));
  put32(head, uint32_t(dirSector));
  put32(head, 0);
  put32(head, 4096);
  put32(head, kEnd);  // no mini FAT
  put32(head, 0);
  put32(head, difatSectors ? uint32_t(fatSectors) : kEnd);
  put32(head, uint32_t(difatSectors));
  for (size_t i = 0; i < 109; ++i) put32(head, i < fatSectors ? uint32_t(i) : kFree);
  std::string difat;
  for (size_t d = 0; d < difatSectors; ++d) {
    for (size_t i = 0; i < 127; ++i) {
      const size_t fat = 109 + d * 127 + i;
      put32(difat, fat < fatSectors ? uint32_t(fat) : kFree);
    }
    put32(difat, d + 1 < difatSectors ? uint32_t(fatSectors + d + 1) : kEnd);
  }
  std::string fat;
  fat.reserve(fatSectors * 512);
  for (size_t i = 0; i < fatSectors; ++i) put32(fat, kFatSector);
  for (size_t i = 0; i < difatSectors; ++i) put32(fat, kDifatSector);
  put32(fat, kEnd);  // the directory
  for (size_t i = 0; i < streamSectors; ++i) put32(fat, i + 1 < streamSectors ? uint32_t(first + i + 1) : kEnd);
  fat.resize(fatSectors * 512, '\xFF');
  auto entry = [](const std::string& n, uint8_t type, uint32_t start, uint32_t size) {
    std::string e;
    for (char c : n) put16(e, uint8_t(c));
    put16(e, 0);
    e.resize(64, '\0');
    put16(e, uint16_t(2 * (n.size() + 1)));
    e += char(type);
    e += char(1);
    put32(e, kFree);
    put32(e, kFree);
    put32(e, type == 5 ? 1 : kFree);
    e.resize(116, '\0');
    put32(e, start);
    put32(e, size);
    put32(e, 0);
    return e;
  };
  const uint32_t size = uint32_t(stream.size());
  std::string dir = entry("Root Entry", 5, kEnd, 0) + entry(name, 2, uint32_t(first), size);
  dir.resize(512, '\0');
  stream.resize(streamSectors * 512, '\0');
  return head + fat + difat + dir + stream;
}

}  // namespace vlm::sheet::test

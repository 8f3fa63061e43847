// Our own PDF writer for the listings (internal to common/print): fixed-pitch lines of
// Windows-1252 text, one text operation a line, each page compressed and written to the file as
// soon as it is complete, so a document of any length takes no more memory than one page. The
// font is embedded as a subset of the glyphs printed; positions are those Qt's PDF engine gives
// the same lines, so the writer and Qt's painter (preview, printer) put each character alike.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/print/truetype.h"

namespace vlm::print {

struct PdfFont {
  std::string postscriptName;  // "DejaVuSansMono"
  FontTables tables;           // the font program's tables
  FontFacts facts;
  std::array<uint32_t, 256> glyphs{};   // the glyph of each byte; 0: the byte prints nothing
  std::array<uint16_t, 256> unicode{};  // what each byte reads back as
};

// Where the lines stand: page units are Qt's device units at the writer's resolution.
struct PdfPageLayout {
  int width = 0, height = 0;  // the page in points (MediaBox)
  double scale = 0.1;         // points per page unit
  double left = 0, top = 0;   // the page units' origin: the top left corner inside the margins, in points
  double fontSize = 0;        // in page units
  double narrowing = 1;       // the glyphs' width, in parts of the font's own (condensed type)
  double advance = 0;         // from one column to the next, in page units
  double ascent = 0;          // from the top of a line to its baseline
  double pitch = 0;           // from one line to the next
};

class PdfWriter {
 public:
  PdfWriter(PdfPageLayout layout, PdfFont font, std::u16string title);
  ~PdfWriter();  // an unfinished file is closed and removed
  PdfWriter(const PdfWriter&) = delete;
  PdfWriter& operator=(const PdfWriter&) = delete;

  // Creates the file; false when it cannot be created.
  bool open(const std::string& localPath);
  // Writes one page of printed lines (Windows-1252, blank-padded or not).
  bool writePage(const std::vector<std::string>& lines);
  // Writes the fonts, the page tree and the trailer, and closes the file flushed to the disk.
  bool finish();
  // Closes and removes the file.
  void discard();
  int pages() const { return m_pages; }

 private:
  bool put(std::string_view bytes);
  bool object(uint32_t number, std::string_view body);
  double columnWidth() const;
  std::string content(const std::vector<std::string>& lines);
  std::string fontObjects();

  PdfPageLayout m_layout;
  PdfFont m_font;
  std::u16string m_title;
  std::string m_path;
  std::FILE* m_file = nullptr;
  bool m_failed = false;
  uint64_t m_offset = 0;
  std::vector<uint64_t> m_offsets;  // of each object, by number
  int m_pages = 0;
  std::array<bool, 256> m_used{};
  std::string m_buffer;  // a page's content, then its compressed bytes
  std::string m_compressed;
};

}  // namespace vlm::print

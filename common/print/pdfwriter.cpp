// The file: a header, then each page (its dictionary and its compressed content) as it comes,
// and at the end the font, the page tree, the catalog, the information dictionary, the
// cross-reference table and the trailer. Objects 1 to 6 are those written at the end; page n
// (from 0) is object 7 + 2n and its content 8 + 2n, so nothing but the objects' offsets is kept.
#include "common/print/pdfwriter.h"

#include <unistd.h>
#include <zlib.h>

#include <charconv>
#include <cmath>
#include <ctime>

namespace vlm::print {

namespace {

// The numbers are fixed in advance so that a page can refer to the page tree and the font before
// either is written. The references spelled out in the dictionaries, such as "2 0 R" and "4 0 R",
// must follow any change here.
constexpr uint32_t kCatalog = 1, kPages = 2, kInfo = 3, kFont = 4, kDescriptor = 5, kFontFile = 6, kFirstPage = 7;

// PDF numbers have no exponent form, hence the fixed notation; to_chars also keeps the decimal
// point whatever the locale. Values under 1e-9 become a plain 0 instead of a long run of zeros.
std::string num(double v) {
  if (std::abs(v) < 1e-9) return "0";
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  std::string s(buf, r.ptr);
  if (s.find('.') != std::string::npos) {
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
  }
  return s;
}

// A fixed-point number of at most six decimals: what the text operators need.
std::string num6(double v) { return num(std::round(v * 1e6) / 1e6); }

// Four digits of the low 16 bits, filled from the last one: 0x41 gives "0041".
std::string hex16(uint32_t v) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s(4, '0');
  for (int i = 3; i >= 0; --i, v >>= 4) s[size_t(i)] = digits[v & 15];
  return s;
}

bool deflate(const std::string& in, std::string& out) {
  // The worst-case size goes in, and compress2 replaces it with the real one, to which the output
  // is then cut.
  uLongf size = compressBound(uLong(in.size()));
  out.resize(size);
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(in.data()),
                uLong(in.size()), Z_BEST_SPEED) != Z_OK)
    return false;
  out.resize(size);
  return true;
}

std::string stream(std::string_view dictionary, std::string_view data) {
  std::string s = "<< ";
  s += dictionary;
  // The length covers the data alone, not the line break before "endstream".
  s += " /Length " + std::to_string(data.size()) + " >>\nstream\n";
  s += data;
  s += "\nendstream";
  return s;
}

}  // namespace

PdfWriter::PdfWriter(PdfPageLayout layout, PdfFont font, std::u16string title)
    : m_layout(layout), m_font(std::move(font)), m_title(std::move(title)) {}

// finish() clears m_file, so a finished document is not removed here.
PdfWriter::~PdfWriter() {
  if (m_file) discard();
}

bool PdfWriter::open(const std::string& localPath) {
  m_path = localPath;
  m_file = std::fopen(localPath.c_str(), "wb");
  if (!m_file) return false;
  std::setvbuf(m_file, nullptr, _IOFBF, 1 << 16);
  // Reserves the slots of objects 1 to 6, which are written last; object() fills in their offsets
  // then.
  m_offsets.assign(kFirstPage, 0);
  return put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

// A failure sticks: every later write is refused, and finish() ends up removing the file. m_offset
// counts the bytes itself, and the cross-reference table rests on it, so all output has to go
// through here.
bool PdfWriter::put(std::string_view bytes) {
  if (m_failed || !m_file) return false;
  if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size()) m_failed = true;
  m_offset += bytes.size();
  return !m_failed;
}

bool PdfWriter::object(uint32_t number, std::string_view body) {
  if (m_offsets.size() <= number) m_offsets.resize(number + 1, 0);
  // The offset must be that of the object's first byte, so it is noted before the number is
  // written.
  m_offsets[number] = m_offset;
  return put(std::to_string(number) + " 0 obj\n") && put(body) && put("\nendobj\n");
}

// The width every glyph is declared with, in thousandths of the type size: the font's advance,
// rounded as Qt's PDF engine rounds it.
double PdfWriter::columnWidth() const {
  const FontFacts& f = m_font.facts;
  // An advance of 1233 in an em of 2048 units gives 602.
  return std::round(double(f.advances[m_font.glyphs['0']]) * 1000.0 / f.unitsPerEm);
}

std::string PdfWriter::content(const std::vector<std::string>& lines) {
  const PdfPageLayout& l = m_layout;
  // The character spacing that makes every glyph advance exactly one column of the page.
  const double width = columnWidth();
  std::string& c = m_buffer;
  c.clear();
  // Moves the origin to the top left corner inside the margins and turns the vertical axis, so
  // baselines grow down the page.
  c += num(l.scale) + " 0 0 " + num(-l.scale) + " " + num(l.left) + " " + num(l.height - l.top) + " cm\nBT\n/F1 " +
       num(l.fontSize) + " Tf\n";
  if (l.narrowing != 1) c += num(l.narrowing * 100) + " Tz\n";
  // A glyph moves by its width plus this spacing, both multiplied by the narrowing, so the column
  // is divided by the narrowing first. With advance 6, narrowing 0.8, width 602 and size 10 the
  // spacing is 7.5 - 6.02 = 1.48, and (6.02 + 1.48) * 0.8 is 6 again.
  c += num(l.advance / l.narrowing - width * l.fontSize / 1000.0) + " Tc\n";
  double baseline = l.ascent;
  for (const std::string& line : lines) {
    size_t first = line.find_first_not_of(' ');
    size_t last = line.find_last_not_of(' ');
    // Leading blanks become a horizontal offset and trailing ones are dropped. A blank line writes
    // nothing, but the baseline below still moves on. The -1 in the text matrix turns the glyphs
    // upright again under the turned axis.
    if (first != std::string::npos) {
      // Qt places glyphs in 64ths of a unit, cut towards zero.
      c += "1 0 0 -1 " + num(l.advance * double(first)) + " " + num(std::trunc(baseline * 64) / 64) + " Tm\n(";
      for (size_t i = first; i <= last; ++i) {
        unsigned char b = static_cast<unsigned char>(line[i]);
        // The blank keeps the column, so the rest of the line stays aligned.
        if (b != ' ' && m_font.glyphs[b] == 0) b = ' ';  // a byte the font has no glyph for prints nothing
        if (b == '(' || b == ')' || b == '\\') c += '\\';
        c += char(b);
        // Gathered over all pages; fontObjects() embeds just these glyphs.
        m_used[b] = true;
      }
      c += ") Tj\n";
    }
    baseline += l.pitch;
  }
  c += "ET\n";
  return c;
}

bool PdfWriter::writePage(const std::vector<std::string>& lines) {
  if (!m_file || m_failed) return false;
  const uint32_t page = kFirstPage + 2 * uint32_t(m_pages);
  ++m_pages;
  // The assignment marks the writer as failed, and its negation returns false.
  if (!deflate(content(lines), m_compressed)) return !(m_failed = true);
  return object(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(m_layout.width) + " " +
                          std::to_string(m_layout.height) + "] /Resources << /Font << /F1 4 0 R >> >> /Contents " +
                          std::to_string(page + 1) + " 0 R >>") &&
         object(page + 1, stream("/Filter /FlateDecode", m_compressed));
}

std::string PdfWriter::fontObjects() {
  const FontFacts& f = m_font.facts;
  auto units = [&](int v) { return num6(double(v) * 1000.0 / f.unitsPerEm); };
  // The blank is always included, so a document of empty pages still gets a font, provided the
  // font has a glyph for the blank.
  m_used[' '] = true;
  std::vector<std::pair<uint8_t, uint32_t>> codes;
  uint32_t tag = 2166136261u;
  for (int b = 0; b < 256; ++b)
    if (m_used[size_t(b)] && m_font.glyphs[size_t(b)] != 0) {
      codes.emplace_back(uint8_t(b), m_font.glyphs[size_t(b)]);
      tag = (tag ^ uint32_t(b)) * 16777619u;
    }
  if (codes.empty()) return {};
  std::string name(6, 'A');  // the subset's tag, from the codes it holds
  // Six base-26 digits, lowest first: a tag of 28 would give "CBAAAA".
  for (char& ch : name) ch = char('A' + tag % 26), tag /= 26;
  name += "+" + m_font.postscriptName;
  const std::string program = subsetFont(m_font.tables, codes, m_font.postscriptName);
  std::string compressed;
  if (program.empty() || !deflate(program, compressed)) return {};

  const uint8_t firstCode = codes.front().first, lastCode = codes.back().first;
  const std::string width = num(columnWidth());
  std::string widths;
  // The array needs an entry for every code from the first to the last, with 0 for those not
  // printed: codes 32 and 40 alone still take nine entries.
  for (int b = firstCode; b <= lastCode; ++b) widths += (m_used[size_t(b)] ? width : std::string("0")) + " ";
  std::string cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n/CIDSystemInfo << /Registry (Adobe) "
      "/Ordering (UCS) /Supplement 0 >> def\n/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
  // A bfchar block may hold at most 100 entries, so 150 codes make one of 100 and one of 50.
  for (size_t i = 0; i < codes.size(); i += 100) {
    const size_t n = std::min<size_t>(100, codes.size() - i);
    cmap += std::to_string(n) + " beginbfchar\n";
    for (size_t k = i; k < i + n; ++k)
      cmap += "<" + hex16(codes[k].first).substr(2) + "> <" + hex16(m_font.unicode[codes[k].first]) + ">\n";
    cmap += "endbfchar\n";
  }
  cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

  const uint32_t toUnicode = kFirstPage + 2 * uint32_t(m_pages);  // the one object after the pages
  const bool ok =
      object(kFont, "<< /Type /Font /Subtype /TrueType /BaseFont /" + name + " /FirstChar " +
                        std::to_string(firstCode) + " /LastChar " + std::to_string(lastCode) + " /Widths [" + widths +
                        "] /FontDescriptor 5 0 R /ToUnicode " + std::to_string(toUnicode) + " 0 R >>") &&
      object(kDescriptor, "<< /Type /FontDescriptor /FontName /" + name + " /Flags 5 /FontBBox [" + units(f.xMin) +
                              " " + units(f.yMin) + " " + units(f.xMax) + " " + units(f.yMax) +
                              "] /ItalicAngle 0 /Ascent " + units(f.ascender) + " /Descent " + units(f.descender) +
                              " /CapHeight " + units(f.capHeight) + " /StemV 80 /FontFile2 6 0 R >>") &&
      object(kFontFile, stream("/Length1 " + std::to_string(program.size()) + " /Filter /FlateDecode", compressed)) &&
      object(toUnicode, stream("", cmap));
  // The name doubles as the sign of success; finish() takes an empty one as failure.
  return ok ? name : std::string();
}

// The font is written inside the condition, after the test for pages, because only now are m_used
// and the page count final. Any failure up to there removes the file.
bool PdfWriter::finish() {
  if (!m_file || m_failed || m_pages == 0 || fontObjects().empty()) {
    discard();
    return false;
  }
  std::string kids;
  for (int p = 0; p < m_pages; ++p) kids += std::to_string(kFirstPage + 2 * uint32_t(p)) + " 0 R\n";
  std::string title;
  // UTF-16 units with the high byte first, as the FEFF mark before them announces.
  for (char16_t u : m_title) title += hex16(u);
  char date[32];
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  std::strftime(date, sizeof date, "D:%Y%m%d%H%M%SZ", &utc);
  bool ok = object(kPages, "<< /Type /Pages /Count " + std::to_string(m_pages) + " /Kids [\n" + kids + "] >>") &&
            object(kCatalog, "<< /Type /Catalog /Pages 2 0 R >>") &&
            object(kInfo, "<< /Title <FEFF" + title + "> /Creator (Tarnel) /Producer (Tarnel) /CreationDate (" + date +
                              ") >>");
  // Taken before the table is written, since startxref must point at its first byte.
  const uint64_t xref = m_offset;
  std::string table = "xref\n0 " + std::to_string(m_offsets.size()) + "\n0000000000 65535 f \n";
  for (size_t n = 1; n < m_offsets.size(); ++n) {
    char entry[24];
    // Each entry must be exactly 20 bytes, line end included, because readers find an object's
    // entry by multiplying; hence the blank before the line break.
    std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(m_offsets[n]));
    table += entry;
  }
  table += "trailer\n<< /Size " + std::to_string(m_offsets.size()) + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
  ok = ok && put(table) && std::fflush(m_file) == 0 && fsync(fileno(m_file)) == 0;
  // fclose stands on the left so that it runs even after a failure, and its own error still
  // counts, as it may be the first to report a failed write.
  ok = std::fclose(m_file) == 0 && ok;
  m_file = nullptr;
  if (!ok) std::remove(m_path.c_str());
  return ok;
}

// Clearing m_file keeps the destructor from closing it twice. The path is empty if open() was
// never called, and then there is nothing to remove.
void PdfWriter::discard() {
  if (m_file) std::fclose(m_file);
  m_file = nullptr;
  if (!m_path.empty()) std::remove(m_path.c_str());
}

}  // namespace vlm::print

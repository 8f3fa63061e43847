// TrueType tables are big-endian; every read is checked against the table's length, since the
// font comes from the machine and a damaged one must not take the print down with it.
#include "common/print/truetype.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace vlm::print {

namespace {

// Reads the facts a PDF needs from a TrueType font and builds a smaller font holding the glyphs
// printed. Tables arrive through a callback that returns the bytes for a tag. Subsetting gathers
// the wanted glyphs and the components they draw on, numbers them anew, and rewrites the tables
// that depend on those numbers before assembling a file with its checksums. Reads past a table's
// end give 0, so the entry points also test table sizes and give an empty result when one is too
// short.
uint32_t get16(const std::string& t, size_t at) {
  return at + 2 <= t.size() ? uint32_t(uint8_t(t[at])) << 8 | uint8_t(t[at + 1]) : 0;
}
uint32_t get32(const std::string& t, size_t at) { return get16(t, at) << 16 | get16(t, at + 2); }
int signed16(const std::string& t, size_t at) { return int16_t(uint16_t(get16(t, at))); }

void put16(std::string& out, uint32_t v) {
  out += char(v >> 8 & 0xFF);
  out += char(v & 0xFF);
}
void put32(std::string& out, uint32_t v) {
  put16(out, v >> 16);
  put16(out, v & 0xFFFF);
}
// Unlike the reads, this does not test the range: the caller must have made sure that at + 2 is
// within the string.
void set16(std::string& t, size_t at, uint32_t v) {
  t[at] = char(v >> 8 & 0xFF);
  t[at + 1] = char(v & 0xFF);
}
void set32(std::string& t, size_t at, uint32_t v) {
  set16(t, at, v >> 16);
  set16(t, at + 2, v & 0xFFFF);
}

// Missing bytes of the last word count as zero, so a table gives the same sum before and after
// padding: 00 01 02 adds 0x00010200. The sum wraps at 32 bits.
uint32_t checksum(const std::string& t) {
  uint32_t sum = 0;
  for (size_t i = 0; i < t.size(); i += 4) {
    uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k) word = word << 8 | (i + k < t.size() ? uint8_t(t[i + k]) : 0);
    sum += word;
  }
  return sum;
}

// Where each glyph's outline lies in glyf, from loca (short or long offsets).
struct Outlines {
  std::string glyf, loca;
  bool longOffsets = false;
  uint32_t count = 0;
  // False for a glyph number out of range or offsets that are reversed or beyond glyf. Equal
  // offsets are valid and mean an empty outline, as a blank has.
  bool at(uint32_t glyph, size_t& from, size_t& to) const {
    if (glyph >= count) return false;
    if (longOffsets) {
      from = get32(loca, 4 * glyph);
      to = get32(loca, 4 * glyph + 4);
    } else {
      // Short offsets are stored halved: 100 stands for byte 200.
      from = 2 * size_t(get16(loca, 2 * glyph));
      to = 2 * size_t(get16(loca, 2 * glyph + 2));
    }
    return from <= to && to <= glyf.size();
  }
};

// The components of a composite glyph: for each, the offset of its glyph index in the outline.
constexpr uint32_t kArgsAreWords = 0x0001, kHasScale = 0x0008, kMoreComponents = 0x0020, kHasXYScale = 0x0040,
                   kHasTwoByTwo = 0x0080;
std::vector<size_t> componentsOf(const std::string& outline) {
  std::vector<size_t> at;
  // A negative contour count marks a composite; the components start after the 10-byte header.
  if (outline.size() < 10 || signed16(outline, 0) >= 0) return at;
  size_t p = 10;
  for (;;) {
    if (p + 4 > outline.size()) return {};
    const uint32_t flags = get16(outline, p);
    at.push_back(p + 2);
    // Flags and glyph index take 4 bytes, the arguments 4 or 2, then an optional scale. Flags
    // 0x0029 (words, scale, more) put the next component 10 bytes on.
    p += 4 + (flags & kArgsAreWords ? 4 : 2);
    if (flags & kHasScale) p += 2;
    else if (flags & kHasXYScale) p += 4;
    else if (flags & kHasTwoByTwo) p += 8;
    if (!(flags & kMoreComponents)) break;
  }
  return p <= outline.size() ? at : std::vector<size_t>{};
}

// cmap: (1,0) format 6 for the codes themselves, (3,0) format 4 for 0xF000 + code.
std::string cmapFor(const std::array<uint16_t, 256>& glyphOf) {
  std::string mac;
  put16(mac, 6);
  put16(mac, 10 + 2 * 256);
  put16(mac, 0);
  put16(mac, 0);    // first code
  put16(mac, 256);  // entries
  for (uint16_t g : glyphOf) put16(mac, g);

  std::string win;  // two segments: 0xF000-0xF0FF through the glyph array, and the closing 0xFFFF
  put16(win, 4);
  put16(win, 32 + 2 * 256);
  put16(win, 0);
  put16(win, 4);  // segCountX2
  put16(win, 4);  // searchRange
  put16(win, 1);  // entrySelector
  put16(win, 0);  // rangeShift
  put16(win, 0xF0FF);
  put16(win, 0xFFFF);
  put16(win, 0);  // reserved pad
  put16(win, 0xF000);
  put16(win, 0xFFFF);
  put16(win, 0);  // idDelta
  // The delta maps 0xFFFF to glyph 0, since the sum wraps at 16 bits.
  put16(win, 1);
  // For code 0x41, 0xF041 lies 4 + 2 * 0x41 = 134 bytes from this word, which is entry 0x41 of the
  // array.
  put16(win, 4);  // idRangeOffset: from this word to the glyph array, two words on
  put16(win, 0);
  for (uint16_t g : glyphOf) put16(win, g);

  std::string out;
  put16(out, 0);
  put16(out, 2);
  put16(out, 1);
  put16(out, 0);
  // The subtables follow a 4-byte header and two 8-byte records: the first at 20, the second at 20
  // + 522 = 542.
  put32(out, 4 + 8 * 2);
  put16(out, 3);
  put16(out, 0);
  put32(out, 4 + 8 * 2 + uint32_t(mac.size()));
  return out + mac + win;
}

// A name table of the few records viewers ask for, in UTF-16BE for Windows.
std::string nameFor(const std::string& postscriptName) {
  const std::pair<int, std::string> names[] = {
      {1, postscriptName}, {2, "Regular"}, {4, postscriptName}, {6, postscriptName}};
  std::string strings, records;
  for (const auto& [id, text] : names) {
    std::string utf16;
    for (char c : text) put16(utf16, uint8_t(c));
    put16(records, 3);
    put16(records, 1);
    put16(records, 0x409);
    put16(records, uint32_t(id));
    put16(records, uint32_t(utf16.size()));
    // The offset is taken before the text is appended: for "Font" the records point to 0, 8, 22
    // and 30.
    put16(records, uint32_t(strings.size()));
    strings += utf16;
  }
  std::string out;
  put16(out, 0);
  put16(out, 4);
  put16(out, uint32_t(6 + records.size()));
  return out + records + strings;
}

}  // namespace

std::optional<FontFacts> readFontFacts(const FontTables& tables) {
  const std::string head = tables("head"), hhea = tables("hhea"), maxp = tables("maxp"), hmtx = tables("hmtx");
  // Fonts with other outlines, such as CFF, have no glyf or loca and end here too.
  if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || tables("glyf").empty() || tables("loca").empty())
    return std::nullopt;
  FontFacts f;
  f.unitsPerEm = int(get16(head, 18));
  f.xMin = signed16(head, 36);
  f.yMin = signed16(head, 38);
  f.xMax = signed16(head, 40);
  f.yMax = signed16(head, 42);
  f.ascender = signed16(hhea, 4);
  f.descender = signed16(hhea, 6);
  const std::string os2 = tables("OS/2");
  // OS/2 holds the capital height from version 2 on; otherwise the ascender stands in for it.
  f.capHeight = os2.size() >= 90 && get16(os2, 0) >= 2 ? signed16(os2, 88) : f.ascender;
  const uint32_t metrics = get16(hhea, 34), glyphs = get16(maxp, 4);
  if (f.unitsPerEm == 0 || metrics == 0 || metrics > glyphs || hmtx.size() < 4 * size_t(metrics)) return std::nullopt;
  f.advances.resize(glyphs);
  // Glyphs beyond the last full metric share its advance: with 3 metrics, glyph 7 reads entry 2.
  for (uint32_t g = 0; g < glyphs; ++g) f.advances[g] = uint16_t(get16(hmtx, 4 * std::min(g, metrics - 1)));
  return f;
}

std::string postscriptName(const FontTables& tables) {
  const std::string t = tables("name");
  const uint32_t count = get16(t, 2), strings = get16(t, 4);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t r = 6 + 12 * size_t(i);
    const uint32_t platform = get16(t, r), id = get16(t, r + 6), length = get16(t, r + 8);
    const size_t at = strings + size_t(get16(t, r + 10));
    // Records past the table's end read as id 0 and are skipped here as well.
    if (id != 6 || at + length > t.size() || (platform != 1 && platform != 3)) continue;
    std::string name;
    const size_t step = platform == 3 ? 2 : 1;  // Windows names are UTF-16BE
    // Starting at step - 1 takes the low byte of a UTF-16BE pair: 00 41 gives A. Blanks and other
    // signs are dropped.
    for (size_t k = step - 1; k < length; k += step) {
      const char c = t[at + k];
      if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') name += c;
    }
    if (!name.empty()) return name;
  }
  return {};
}

std::string subsetFont(const FontTables& tables, const std::vector<std::pair<uint8_t, uint32_t>>& codes,
                       const std::string& postscriptName) {
  std::string head = tables("head"), hhea = tables("hhea"), maxp = tables("maxp"), post = tables("post");
  const std::string hmtx = tables("hmtx");
  Outlines outlines;
  outlines.glyf = tables("glyf");
  outlines.loca = tables("loca");
  if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6) return {};
  outlines.longOffsets = get16(head, 50) != 0;
  outlines.count = get16(maxp, 4);
  const uint32_t metrics = get16(hhea, 34);
  // hmtx has 4 bytes per full metric and 2 per remaining glyph; loca has one entry more than there
  // are glyphs, as an outline ends where the next begins.
  if (metrics == 0 || metrics > outlines.count || hmtx.size() < 4 * size_t(metrics) + 2 * (outlines.count - metrics) ||
      outlines.loca.size() < (outlines.longOffsets ? 4 : 2) * (size_t(outlines.count) + 1))
    return {};

  // The glyphs kept, old numbers in new order; glyph 0 (.notdef) stays first.
  std::vector<uint32_t> kept{0};
  std::map<uint32_t, uint16_t> renumbered{{0, 0}};
  // Returns the new number of an old glyph, adding it on first sight; asking again gives the same
  // number.
  auto keep = [&](uint32_t old) {
    auto [it, added] = renumbered.emplace(old, uint16_t(kept.size()));
    if (added) kept.push_back(old);
    return it->second;
  };
  std::array<uint16_t, 256> glyphOf{};
  for (const auto& [code, glyph] : codes) glyphOf[code] = keep(glyph);

  std::string glyf, loca, newHmtx;
  // Walked by index because keep() may reallocate the vector; components of components are reached
  // the same way.
  for (size_t i = 0; i < kept.size(); ++i) {  // components join `kept` while it is walked
    size_t from = 0, to = 0;
    if (!outlines.at(kept[i], from, to)) return {};
    std::string outline = outlines.glyf.substr(from, to - from);
    for (size_t at : componentsOf(outline)) set16(outline, at, keep(get16(outline, at)));
    put32(loca, uint32_t(glyf.size()));
    glyf += outline;
    glyf.resize((glyf.size() + 3) & ~size_t(3), '\0');
    const uint32_t m = std::min(kept[i], metrics - 1);
    put16(newHmtx, get16(hmtx, 4 * m));
    // Past the full metrics the bearing comes from the short list: with 1 metric, glyph 5 reads
    // byte 4 + 2 * 4 = 12. The new table has a full entry per glyph, matching the count set in
    // hhea.
    put16(newHmtx, kept[i] < metrics ? get16(hmtx, 4 * m + 2) : get16(hmtx, 4 * metrics + 2 * (kept[i] - metrics)));
    if (kept.size() > 0xFFFF) return {};
  }
  // The closing entry gives the last outline its end.
  put32(loca, uint32_t(glyf.size()));

  set32(head, 8, 0);   // checkSumAdjustment, set once the file is whole
  set16(head, 50, 1);  // long loca offsets
  set16(hhea, 34, uint32_t(kept.size()));
  set16(maxp, 4, uint32_t(kept.size()));
  if (post.size() >= 32) {
    post.resize(32);
    set32(post, 0, 0x00030000);  // no glyph names
  }

  std::map<std::string, std::string> out{
      {"cmap", cmapFor(glyphOf)}, {"glyf", glyf}, {"head", head}, {"hhea", hhea},
      {"hmtx", newHmtx},          {"loca", loca}, {"maxp", maxp}, {"name", nameFor(postscriptName)}};
  if (!post.empty()) out["post"] = post;
  // Copied whole, since the instructions kept in the outlines rely on these functions and values.
  for (const char* tag : {"cvt ", "fpgm", "prep", "OS/2"}) {
    std::string t = tables(tag);
    if (!t.empty()) out[tag] = std::move(t);
  }

  // The table directory, tables in tag order, each on a 4-byte boundary.
  const uint32_t n = uint32_t(out.size());
  // The largest power of two within n: 13 tables give 8 and 3, so the search fields are 128, 3 and
  // 80.
  uint32_t power = 1, log2 = 0;
  while (power * 2 <= n) power *= 2, ++log2;
  std::string file;
  put32(file, 0x00010000);
  put16(file, n);
  put16(file, power * 16);
  put16(file, log2);
  put16(file, n * 16 - power * 16);
  size_t offset = 12 + 16 * size_t(n);
  std::string body;
  size_t headAt = 0;
  for (const auto& [tag, table] : out) {
    file += tag;
    put32(file, checksum(table));
    put32(file, uint32_t(offset + body.size()));
    put32(file, uint32_t(table.size()));
    if (tag == "head") headAt = offset + body.size();
    body += table;
    body.resize((body.size() + 3) & ~size_t(3), '\0');
  }
  file += body;
  // With the adjustment still zero in the sum, this makes the whole file add up to 0xB1B0AFBA. It
  // works because head starts on a 4-byte boundary, so the field is one whole word.
  set32(file, headAt + 8, 0xB1B0AFBA - checksum(file));
  return file;
}

}  // namespace vlm::print

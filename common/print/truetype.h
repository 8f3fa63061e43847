// A subset of a TrueType font for embedding in a PDF (internal to common/print): only the glyphs
// a document printed, renumbered from 1 in the order they are first named, with the components
// of composite glyphs after them, and cmaps that map each byte code c (and 0xF000 + c) to its
// glyph, as a symbolic PDF font without an encoding looks glyphs up.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vlm::print {

// A font's tables by tag ("glyf", "head" ...): the table's bytes, or empty when it has none.
using FontTables = std::function<std::string(const char* tag)>;

struct FontFacts {
  int unitsPerEm = 0;
  int xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // head: the box of every glyph
  int ascender = 0, descender = 0;             // hhea
  int capHeight = 0;                           // OS/2, when it has one; else the ascender
  std::vector<uint16_t> advances;              // hmtx, one per glyph
};

// The facts of a TrueType (glyf) font; nothing when the tables are missing or malformed.
std::optional<FontFacts> readFontFacts(const FontTables& tables);

// The font's PostScript name (name 6 of its name table), only the characters a PDF name may
// hold; empty when it has none.
std::string postscriptName(const FontTables& tables);

// The subset font program: `codes` pairs each byte code used with the original glyph it shows.
// Empty on malformed data.
std::string subsetFont(const FontTables& tables, const std::vector<std::pair<uint8_t, uint32_t>>& codes,
                       const std::string& postscriptName);

}  // namespace vlm::print
